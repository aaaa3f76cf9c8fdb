// The finance and business summary's figures: purchases, sales, returns,
// profits, material, repairs, other income and expenses, settlements, loans
// and the standing assets, one figure per row of 财_业务总结.
#pragma once

#include <QDate>

namespace tavk {

class Db;

// Rebuilds this workstation's rows of 财_业务总结 (机号 = machine) in one
// transaction: copies the figure names of machine 0, then writes every
// figure. Period figures count the days from..to whole (a time on the last
// day included); standing figures cover every row. Another workstation's
// rows are never touched, so two rebuilding at once each keep their own.
void rebuildBusinessSummary(Db &db, int machine, const QDate &from, const QDate &to);

}  // namespace tavk
