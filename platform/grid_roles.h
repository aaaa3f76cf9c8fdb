// The item roles the grids' models answer beyond Qt's own, for the prints
// and exports that read any model.
#pragma once

#include <Qt>

namespace tavk {

// Asked of a row's first cell: the text that runs across the whole row (a
// group's header), or nothing for a row of cells. Prints and exports lay
// such a row out as one cell.
inline constexpr int WholeRowTextRole = Qt::UserRole + 0x100;

}  // namespace tavk
