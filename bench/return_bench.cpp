// Saving a 100-line purchase return (stock out with the stock check, the
// receivable, the audit row) and a 100-line sales return (stock back, the
// payable, the check that no line was returned against its bill before),
// each in the one transaction of its save, through the screens.
#include "bench/return_bench.h"

#include "bench/floor.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "sales/sales_return_screen.h"
#include "stock/purchase_return_screen.h"

#include <QElapsedTimer>
#include <cstdio>

namespace tavk::bench {

namespace {

int returnBenchProduct(int run, int line, int products) { return 1 + (run * 100 + line) * 13 % products; }

// Saves runs+1 returns of 100 lines on the screen (the first warms caches
// up); the median of the others, or a negative figure when one was not saved.
template <class Screen>
double timeReturnSaves(Db &db, FakeDesktop &desk, int products, int partner, int clerk, const QString &question,
                       const QString &saved)
{
    const int runs = 9;
    QVector<double> ms;
    Screen w;
    w.show();
    for (int run = 0; run <= runs; ++run) {
        w.AddButtonClick();
        DataSet *h = w.headerQuery();
        h->setValue(QStringLiteral("编号"), partner);
        h->setValue(QStringLiteral("经手人"), clerk);
        DataSet *l = w.lineQuery();
        l->disableControls();
        for (int i = 0; i < 100; ++i) {
            l->append();
            l->setValue(QStringLiteral("单号"), w.currentNumber());
            l->setValue(QStringLiteral("商品编号"), returnBenchProduct(run, i, products));
            l->setValue(QStringLiteral("单位编号"), 0);
            l->setValue(QStringLiteral("数量"), Money(1 + i % 3).toVariant());
            l->setValue(QStringLiteral("商品价格"), Money(10 + i % 7).toVariant());
            l->setValue(QStringLiteral("进价"), Money(8).toVariant());
            l->setValue(QStringLiteral("商品备注"), QStringLiteral("XB%1-%2").arg(run).arg(i));
            l->post();
        }
        l->enableControls();
        const QString no = w.currentNumber();
        desk.messages().expectQuestion(question, true).expectInformation(saved);
        QElapsedTimer t;
        t.start();
        w.AddButtonClick();
        const double took = t.nsecsElapsed() / 1e6;
        if (w.editState() != 0 ||
            db.scalar(QStringLiteral("select count(*) from 商品流通表 where 单号=:a"), {{QStringLiteral("a"), no}}).toInt() != 100)
            return -1;
        if (run > 0)
            ms << took;
    }
    return median(ms);
}

}  // namespace

void runReturnTimings(Db &db, int products)
{
    Session &s = session();
    s.gOperatorName = QStringLiteral("测试");
    s.gOperatorId = 1;
    s.gMachineNo = 1;
    s.setSingleBranch();
    s.gRunMode = QStringLiteral("单机");
    s.gToday = QDate::currentDate();
    s.gTodayText = s.gToday.toString(Qt::ISODate);
    s.gDefaultWarehouseId = 1;
    s.gReceivableDays = 30;
    s.gPayableDays = 30;
    // The stock check of the purchase return runs: every product returned
    // has stock to give.
    s.gAllowNegativeStock = 0;
    const int supplier = db.scalar(QStringLiteral("select coalesce(max(编号),0)+1 from 供货商资料")).toInt();
    db.exec(QStringLiteral("insert into 供货商资料 (编号,名称) values (:a,'退货供应商')"), {{QStringLiteral("a"), supplier}});
    const int customer = db.scalar(QStringLiteral("select coalesce(max(编号),0)+1 from Quenda_客户资料")).toInt();
    db.exec(QStringLiteral("insert into Quenda_客户资料 (编号,名称) values (:a,'退货客户')"), {{QStringLiteral("a"), customer}});
    const int clerk = db.scalar(QStringLiteral("select coalesce(max(编号),0)+1 from 雇员资料")).toInt();
    db.exec(QStringLiteral("insert into 雇员资料 (编号,名字,标志,离职) values (:a,'退货员',-1,0)"), {{QStringLiteral("a"), clerk}});
    {
        QVector<StockMovement> opening;
        for (int run = 0; run <= 9; ++run)
            for (int i = 0; i < 100; ++i)
                opening.append({QStringLiteral("BENCHRET"), returnBenchProduct(run, i, products), 1, s.gToday, Money(100),
                                Money(), QStringLiteral("期初"), Money(1)});
        Transaction tr(db);
        postStockMovements(db, opening);
        tr.commit();
    }
    DM()->OpenAllLookups();

    FakeDesktop desk;
    const double purchase = timeReturnSaves<PurchaseReturnScreen>(
        db, desk, products, supplier, clerk, QStringLiteral("是否新增进货商品退货单!"), QStringLiteral("进货商品退货单新增成功"));
    std::printf("save purchase return (100 lines) at %d products: median %.1f ms (limit 300 ms)%s\n", products, purchase,
                purchase < 0 ? " NOT SAVED" : "");
    const double sales = timeReturnSaves<SalesReturnScreen>(
        db, desk, products, customer, clerk, QStringLiteral("是否新增销售商品退货单!"), QStringLiteral("销售商品退货单新增成功"));
    std::printf("save sales return (100 lines) at %d products: median %.1f ms (limit 300 ms)%s\n", products, sales,
                sales < 0 ? " NOT SAVED" : "");
    std::fflush(stdout);
}

}  // namespace tavk::bench
