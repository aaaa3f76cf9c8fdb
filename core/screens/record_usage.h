// The delete guards of the master records: for each master table, the
// columns of other tables that hold the id of one of its records. Core
// lists the tables its own services write; each area adds its documents'
// tables when it registers its screens, so the guard grows with the areas
// and core names none of their tables.
#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

namespace tavk {

class Db;

// A column of some table that holds the id of a master record.
struct UsageColumn {
    const char *table;
    const char *column;
};

// Adds columns that name a record of masterTable (its table name, such as
// 供货商资料); a column already listed is not added twice, so a second
// registration changes nothing.
void addUsage(const QString &masterTable, std::initializer_list<UsageColumn> columns);
// Every column that names a record of masterTable, in the order added.
const QList<UsageColumn> &usageOf(const QString &masterTable);

// The first usage column that names id, or nullptr when none does.
const UsageColumn *findUsage(Db &db, const QList<UsageColumn> &columns, int id);

}  // namespace tavk
