// Fresh databases for tests. The engine comes from TAVK_TEST_ENGINE
// ("sqlite" or "pg"); the PostgreSQL server from TAVK_PG (libpq keywords,
// e.g. "host=127.0.0.1 port=5432 user=postgres password=x").
#pragma once

#include "platform/db.h"

#include <QString>

namespace tavk::test {

DbEngine currentEngine();
bool pgAvailable();

// A main database made from the schema: every table and view with the
// system rows, nothing else. Each call gives a new one.
DbPtr freshMainDb();
// A local file (always SQLite) made from the schema's local part.
DbPtr freshLocalDb();
// An empty database of the current engine, for tests of the platform layer.
DbPtr freshEmptyDb();
// Another connection to the same database as db (for concurrency tests).
DbPtr secondConnection(const Db &db);

// Makes db a file made before the stock value was kept per warehouse: its
// table and triggers dropped.
void dropKeptStockValue(Db &db);

// The plan the engine makes for sql (values written in as literals), one
// line per step: PostgreSQL's explain, SQLite's query plan.
QString queryPlan(Db &db, const QString &sql);

// The number a counting select gives (select count(*) ...).
inline int countOf(Db &db, const QString &sql, const DbParamList &params = {}) { return db.scalar(sql, params).toInt(); }

// A temporary folder that lives until the process ends.
QString tempDir();

// Drops the PostgreSQL databases this process made, unless
// TAVK_PG_THROWAWAY=1 says the cluster is thrown away after the run.
void dropCreatedDatabases();

}  // namespace tavk::test
