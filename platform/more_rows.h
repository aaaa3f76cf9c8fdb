// A long result opened on its first rows: the rest is read on demand. The
// reader appends the next piece to the dataset (DataSet::appendRows) and
// says whether any remain; it is kept beside the dataset until the dataset
// closes (or is destroyed), so a search opened again starts afresh.
#pragma once

#include <functional>

class QAbstractItemView;

namespace tavk {

class DataSet;

using MoreRowsReader = std::function<bool(DataSet &)>;

void setMoreRows(DataSet &dataSet, MoreRowsReader reader);
bool hasMoreRows(const DataSet &dataSet);
// Reads one more piece (nothing when none remain).
void readMoreRows(DataSet &dataSet);
// Reads every remaining piece, for code that needs all the rows.
void readAllRows(DataSet &dataSet);

// The view reads on when scrolled to its end, or at once while the rows it
// has do not fill it, so the user reaches every row by scrolling.
void readOnWhenScrolled(QAbstractItemView *view, DataSet *dataSet);

}  // namespace tavk
