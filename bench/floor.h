// The bare floor of each timing: the same database work sent by a small
// program with statements prepared once on the same connection (same
// journal settings), writes in one transaction. On PostgreSQL that is one
// round trip per statement. The bench prints the program's median beside
// it and their ratio.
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
    void plain(const QString &sql);

    Db &m_db;
    std::map<QString, QSqlQuery> m_queries;
};

}  // namespace tavk::bench
