// The bare floor of each timing: the same database work sent by a small
// program with statements prepared once on the same connection (same
// journal settings), writes in one transaction. The statements have the
// program's shape: rows of one table go in multi-row inserts of the same
// chunks (64, 32, ... rows), the rest one statement each, so on PostgreSQL
// the floor pays the program's round trips and no more or fewer. The bench
// prints the program's median beside it and their ratio.
#pragma once

#include "platform/db.h"

#include <QSqlQuery>
#include <QVector>
#include <functional>
#include <map>

namespace tavk::bench {

double median(QVector<double> ms);
// Runs op once to warm up, then runs times; the median in ms.
double medianOf(int runs, const std::function<void()> &op);
// "name: median X ms, floor Y ms, ratio Z" (or without a floor when it is 0).
void printTiming(const QString &name, double ms, double floorMs);
// On PostgreSQL, whether the server's commits reach the disk (fsync,
// synchronous_commit): a save's timing includes that flush only when they
// do. The test cluster runs without it.
void printServerDurability(Db &db);

class Floor {
public:
    explicit Floor(Db &db) : m_db(db) {}
    // The rows a 100-line sales bill's save writes: log line, lines, header,
    // a movement, a stock row and the product total per line, audit row and
    // receivable. Returns the time of one such transaction in ms.
    double salesBill(const QString &no, const QVector<int> &products);
    // The rows of a purchase receipt's save: log line, lines, header, a
    // movement, a stock row and the product's total and prices per line,
    // payable.
    double receipt(const QString &no, const QVector<int> &products);
    // The same select prepared once, its rows read.
    double select(const QString &sql, const DbParamList &params);

private:
    QSqlQuery &prepared(const QString &sql);
    void run(const QString &sql, const QVariantList &values);
    // Rows of one table in multi-row inserts, chunked as Db::insertRows
    // chunks them; tail follows each statement (an on-conflict clause).
    void runRows(const QString &table, const QStringList &columns, const QVector<QVariantList> &rows,
                 const QString &tail = {});
    void plain(const QString &sql);

    Db &m_db;
    std::map<QString, QSqlQuery> m_queries;
};

}  // namespace tavk::bench
