/*
 * Times the save of a 100-line transfer between two warehouses, made on the transfer screen as a
 * clerk would. It first books opening stock for the products to be moved, then enters and saves
 * ten transfers one after another, with a temporary database in place of the local one and
 * scripted answers to the dialogs.
 */
#include "bench/stock_document_bench.h"

#include "bench/floor.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "schema/schema.h"
#include "stock/transfer_screen.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace tavk::bench {

namespace {

int transferBenchProduct(int run, int line, int products) { return 1 + (run * 100 + line) * 7 % products; }

}  // namespace

void runStockDocumentTimings(Db &db, int products)
{
    // The lines are entered in the scratch copy of the local file.
    QTemporaryDir dir;
    DataModule *dm = DM();
    DbPtr keptLocal = dm->Connection2;
    dm->Connection2 = Db::open(QStringLiteral("Connection2"), DbParams::sqlite(dir.path() + QStringLiteral("/local.db")));
    schema::create(*dm->Connection2, schema::Target::Local);

    Session &s = session();
    s.gOperatorName = QStringLiteral("测试");
    s.gOperatorId = 1;
    s.gMachineNo = 1;
    s.setSingleBranch();
    s.gToday = QDate::currentDate();
    s.gTodayText = s.gToday.toString(Qt::ISODate);
    s.gDefaultWarehouseId = 1;
    // The stock check runs: every product transferred has stock to give.
    s.gAllowNegativeStock = 0;
    const int from = 1;
    // One past the highest number, so the target warehouse is new even on a reused database.
    const int to = db.scalar(QStringLiteral("select coalesce(max(仓库编号),0)+1 from 仓库资料")).toInt();
    db.exec(QStringLiteral("insert into 仓库资料 (仓库编号,仓库名字) values (:a,'调入库')"), {{QStringLiteral("a"), to}});
    const int clerk = db.scalar(QStringLiteral("select coalesce(max(编号),0)+1 from 雇员资料")).toInt();
    db.exec(QStringLiteral("insert into 雇员资料 (编号,名字,标志,离职) values (:a,'调拨员',-1,0)"), {{QStringLiteral("a"), clerk}});
    const int runs = 9;
    {
        QVector<StockMovement> opening;
        // 100 units for each run and line, far above the 1 to 5 that a line moves, so the stock
        // check has enough to pass.
        for (int run = 0; run <= runs; ++run)
            for (int i = 0; i < 100; ++i)
                opening.append({QStringLiteral("BENCHOPEN"), transferBenchProduct(run, i, products), from, s.gToday,
                                Money(100), Money(), QStringLiteral("期初"), Money(1)});
        Transaction tr(db);
        postStockMovements(db, opening);
        tr.commit();
    }
    dm->OpenAllLookups();

    FakeDesktop desk;
    QVector<double> ms;
    {
        // The block ends the screen before the local connection it worked on is swapped back.
        TransferScreen w;
        w.show();
        for (int run = 0; run <= runs; ++run) {
            w.AddButtonClick();
            DataSet *h = w.headerQuery();
            h->setValue(QStringLiteral("调出仓"), from);
            h->setValue(QStringLiteral("调入仓"), to);
            h->setValue(QStringLiteral("经手人"), clerk);
            DataSet *l = w.lineQuery();
            for (int i = 0; i < 100; ++i) {
                l->append();
                l->setValue(QStringLiteral("单号"), w.currentNumber());
                l->setValue(QStringLiteral("商品编号"), transferBenchProduct(run, i, products));
                l->setValue(QStringLiteral("数量"), Money(1 + i % 5).toVariant());
                l->setValue(QStringLiteral("单位编号"), 0);
                l->setValue(QStringLiteral("商品价格"), Money(10 + i % 13).toVariant());
                l->post();
            }
            // Queued before the click that saves, since the dialogs come up during it.
            desk.messages()
                .expectQuestion(QStringLiteral("是否新增仓库调拨单"), true)
                .expectInformation(QStringLiteral("新增仓库调拨单成功"));
            QElapsedTimer t;
            t.start();
            // The same button that began the transfer now saves it; entering the lines is not
            // timed.
            w.AddButtonClick();
            const double took = t.nsecsElapsed() / 1e6;
            // A refused save could be quick too, so it must not count as a time.
            if (w.editState() != 0)
                throw DbError("transfer was not saved");
            if (run > 0)  // the first one warms caches up
                ms << took;
        }
    }
    std::printf("save transfer (100 lines, 200 movements): median %.1f ms (limit 300 ms)\n", median(ms));
    std::fflush(stdout);
    dm->Connection2 = keptLocal;
}

}  // namespace tavk::bench
