// The schema: one source for every table, view and system row of the main
// database and of the local file, and the DDL generated from it per engine.
#pragma once

#include "platform/db.h"

#include <QStringList>

namespace tavk::schema {

enum class Target { Main, Local };

// The DDL statements (tables, indexes, functions, views) for an engine.
QStringList ddl(DbEngine engine, Target target);
// The statements that insert the system rows.
QStringList systemRows(DbEngine engine, Target target);
// Runs ddl() and systemRows() on an empty database in one transaction.
void create(Db &db, Target target);
// Counts the characters of the tables that keep them by category ("letters"
// in tavk.schema) again from their rows, making the count tables and their
// triggers where the database lacks them; one transaction. Returns the
// count rows.
int recountLetters(Db &db);
// Adds up the stock value per warehouse again from the stock rows (making
// the table and its triggers in a file made before them); the rows made.
int rebuildStockValue(Db &db);
// Makes the plain indexes of the main database's tables that the database
// lacks (a file made before they were added); one transaction. Returns the
// names of the indexes made.
QStringList addMissingIndexes(Db &db);

}  // namespace tavk::schema
