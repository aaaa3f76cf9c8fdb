#include "bench/stock_taking_bench.h"

#include "bench/floor.h"
#include "core/services/session.h"
#include "platform/money.h"
#include "stock/stock_taking.h"

#include <QElapsedTimer>
#include <cstdio>

namespace tavk::bench {

namespace {

// A new warehouse holding a stock row for products 1..count.
int stockTakingBenchWarehouse(Db &db, int count, const QString &name)
{
    const int id = db.scalar(QStringLiteral("select coalesce(max(仓库编号),0)+1 from 仓库资料")).toInt();
    Transaction tr(db);
    db.exec(QStringLiteral("insert into 仓库资料 (仓库编号,仓库名字) values (:a,:b)"),
            {{QStringLiteral("a"), id}, {QStringLiteral("b"), name}});
    QVector<QVariantList> rows;
    rows.reserve(count);
    for (int p = 1; p <= count; ++p)
        rows.append({p, id, Money(p % 50).toVariant()});
    db.insertRows(QStringLiteral("仓库库存"), {QStringLiteral("商品编号"), QStringLiteral("仓库编号"), QStringLiteral("数量")},
                  rows);
    tr.commit();
    return id;
}

}  // namespace

void runStockTakingTimings(Db &db, int products)
{
    const Session &s = session();
    const StockTakingActor actor{QStringLiteral("测试"), 1, 1, s.gToday.isValid() ? s.gToday : QDate::currentDate(),
                                 QDateTime::currentDateTime(), 1};
    const int big = qMin(products, 100000);
    const int bigWarehouse = stockTakingBenchWarehouse(db, big, QStringLiteral("盘点大库"));
    QVector<double> gen;
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer t;
        t.start();
        generateStockTakingSheet(db, {bigWarehouse, QString(), StockFilter::All}, actor);
        if (run > 0)
            gen << t.nsecsElapsed() / 1e6;
    }
    std::printf("generate stock-taking sheet (warehouse of %d products): median %.1f ms (limit 2000 ms)\n", big,
                median(gen));

    const int lines = qMin(products, 10000);
    const int warehouse = stockTakingBenchWarehouse(db, lines, QStringLiteral("盘点小库"));
    QVector<double> upd;
    for (int run = 0; run < 4; ++run) {
        const QString no = generateStockTakingSheet(db, {warehouse, QString(), StockFilter::All}, actor);
        // Every line counted one more than booked.
        db.exec(QStringLiteral("update 仓库盘点明细 set 数量=数量+1 where 单号=:a"), {{QStringLiteral("a"), no}});
        QElapsedTimer t;
        t.start();
        if (updateStockFromSheet(db, no, actor.today, actor) != SheetUpdate::Updated)
            throw DbError("stock-taking sheet was not updated");
        if (run > 0)
            upd << t.nsecsElapsed() / 1e6;
    }
    std::printf("update stock from a stock-taking sheet (%d lines): median %.1f ms (limit 3000 ms)\n", lines,
                median(upd));
    std::fflush(stdout);
}

}  // namespace tavk::bench
