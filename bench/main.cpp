// tavk-bench: makes a fresh SQLite main database with synthetic data and
// times what a shop feels. Prints one line per timing:
//     name: median X ms (limit Y ms)
// It is a report: the exit code is 0 whatever the figures (1 only when the
// run fails).
//
//     tavk-bench [--products N]
#include "bench/generator.h"
#include "bench/sales_bill_bench.h"
#include "core/data_module.h"
#include "core/session.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "schema/schema.h"
#include "stock/product_catalogue_screen.h"
#include "stock/purchase_receipt_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tavk;

namespace {

double medianMs(int runs, const std::function<void()> &op)
{
    op();  // warm-up: caches, prepared plans
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        op();
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return runs % 2 ? ms[runs / 2] : (ms[runs / 2 - 1] + ms[runs / 2]) / 2;
}

void report(const QString &name, double ms, double limit)
{
    if (limit > 0)
        std::printf("%s: median %.1f ms (limit %.0f ms)\n", name.toUtf8().constData(), ms, limit);
    else
        std::printf("%s: %.1f ms\n", name.toUtf8().constData(), ms);
    std::fflush(stdout);
}

// Saving a purchase receipt of 100 lines through its screen: lines, header,
// stock movements, latest prices and the payable in one transaction. Only
// the save is timed; each run starts a new bill and enters its lines first.
double receiptSaveMs(Db &db, int products, int runs)
{
    Session &s = session();
    s.gOperatorName = QStringLiteral("测试");
    s.gOperatorId = 1;
    s.gMachineNo = 1;
    s.setSingleBranch();
    s.gToday = QDate::currentDate();
    s.gTodayText = s.gToday.toString(Qt::ISODate);
    s.gDefaultWarehouseId = 1;
    s.gPayableDays = 30;
    // A supplier and a buyer of our own, after whatever the generator made.
    const int supplier = db.scalar(QStringLiteral("select coalesce(max(编号),0)+1 from 供货商资料")).toInt();
    const int buyer = db.scalar(QStringLiteral("select coalesce(max(编号),0)+1 from 雇员资料")).toInt();
    db.exec(QStringLiteral("insert into 供货商资料 (编号,名称) values (:a,'测试供应商')"), {{QStringLiteral("a"), supplier}});
    db.exec(QStringLiteral("insert into 雇员资料 (编号,名字,标志,离职) values (:a,'测试员',-1,0)"), {{QStringLiteral("a"), buyer}});
    DM()->OpenAllLookups();

    FakeDesktop desk;
    PurchaseReceiptScreen w;
    w.show();
    QVector<double> ms;
    for (int run = 0; run <= runs; ++run) {
        w.AddButtonClick();
        DataSet *h = w.headerQuery();
        h->setValue(QStringLiteral("进货商编号"), supplier);
        h->setValue(QStringLiteral("收货人编号"), buyer);
        DataSet *l = w.lineQuery();
        for (int i = 0; i < 100; ++i) {
            l->append();
            l->setValue(QStringLiteral("单号"), w.currentNumber());
            l->setValue(QStringLiteral("商品编号"), 1 + (run * 100 + i) * 7 % products);
            l->setValue(QStringLiteral("数量"), Money(1 + i % 5).toVariant());
            l->setValue(QStringLiteral("单位编号"), 0);
            l->setValue(QStringLiteral("商品价格"), Money(10 + i % 13).toVariant());
            l->setValue(QStringLiteral("订单号"), QStringLiteral("-"));
            l->post();
        }
        desk.messages().expectQuestion(QStringLiteral("是否新增进货单"), true).expectInformation(QStringLiteral("新增成功"));
        QElapsedTimer t;
        t.start();
        w.AddButtonClick();
        const double took = t.nsecsElapsed() / 1e6;
        if (w.editState() != 0)
            throw DbError("purchase receipt was not saved");
        if (run > 0)  // the first one warms caches up
            ms << took;
    }
    std::sort(ms.begin(), ms.end());
    return runs % 2 ? ms[runs / 2] : (ms[runs / 2 - 1] + ms[runs / 2]) / 2;
}

void usage()
{
    std::printf("tavk-bench [--products N]\n"
                "  Makes a fresh SQLite database with N synthetic products (default 100000)\n"
                "  and prints the median time of each operation with its limit.\n");
}

// The offscreen platform warns on every window it shows; the figures are
// what this program prints.
void quietOffscreen(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (msg.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, QMessageLogContext(), msg)));
}

}  // namespace

int main(int argc, char **argv)
{
    // The screens are timed as widgets; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    int products = 100000;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--products") && i + 1 < args.size()) {
            bool ok = false;
            products = args[++i].toInt(&ok);
            if (!ok || products < 1) {
                usage();
                return 2;
            }
        } else {
            usage();
            return args[i] == QLatin1String("--help") ? 0 : 2;
        }
    }

    try {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/bench.db");
        DataModule dm;
        setDM(&dm);
        dm.Connection1 = Db::open(QStringLiteral("Connection1"), DbParams::sqlite(file));
        Db &db = *dm.Connection1;

        QElapsedTimer t;
        t.start();
        schema::create(db, schema::Target::Main);
        bench::generateProducts(db, products);
        // A shop's file has long been checkpointed; the timings should not
        // read a fresh write-ahead log.
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        report(QStringLiteral("generate %1 products").arg(products), t.nsecsElapsed() / 1e6, 0);

        // A fragment of a product word as a clerk types it, and a scanned
        // barcode.
        const QString fragment = QStringLiteral("牛肉");
        dm.FindProducts(fragment);
        const int hits = dm.Q_foundpro->recordCount();
        report(QStringLiteral("FindProducts \"%1\" (%2 hits)").arg(fragment).arg(hits),
               medianMs(20, [&] { dm.FindProducts(fragment); }), 50);

        const QString barcode = QStringLiteral("69%1").arg(10000000000LL + (products + 1) / 2, 11, 10, QLatin1Char('0'));
        report(QStringLiteral("FindProducts barcode"), medianMs(20, [&] { dm.FindProducts(barcode); }), 50);

        report(QStringLiteral("open Q_Product (%1 rows)").arg(products), medianMs(5, [&] {
                   dm.Q_Product->close();
                   dm.EnsureOpen(dm.Q_Product);
               }),
               1000);

        // The product catalogue as it opens: its list and the offers of its
        // category, unit, loose-unit and quality-note boxes.
        report(QStringLiteral("open product catalogue ProductCatalogueScreen (%1 products)").arg(products), medianMs(5, [&] {
                   ProductCatalogueScreen screen;
                   screen.FormShow();
               }),
               1000);
        {
            // Typing a new product's name lists the products like it.
            session().gAutoMnemonic = 1;
            ProductCatalogueScreen screen;
            screen.FormShow();
            screen.AddButtonClick();
            report(QStringLiteral("product catalogue name hits \"%1\" (%2 hits)").arg(fragment).arg(hits),
                   medianMs(20, [&] {
                       screen.e_name->setText(fragment);
                       Q_EMIT screen.e_name->textEdited(fragment);
                   }),
                   50);
            screen.ModifyButtonClick();
        }
        {
            // The list's search box: name, mnemonic or barcode, with the
            // category box empty.
            ProductCatalogueScreen screen;
            screen.FormShow();
            screen.e_find->setText(fragment);
            screen.FindButtonClick();
            const int listed = screen.Qpro->recordCount();
            report(QStringLiteral("product catalogue list search \"%1\" (%2 listed)").arg(fragment).arg(listed),
                   medianMs(20, [&] { screen.FindButtonClick(); }), 100);
            // The query panel's "所有商品查询" lists the whole catalogue.
            screen.R_every->setChecked(true);
            report(QStringLiteral("product catalogue list all products (%1)").arg(products),
                   medianMs(5, [&] { screen.QueryButtonClick(); }), 1000);
        }
        report(QStringLiteral("save purchase receipt (100 lines)"), receiptSaveMs(db, products, 9), 300);
        bench::runSalesBillTimings(db, products);
        setDM(nullptr);
    } catch (const std::exception &e) {
        // Slow figures are still a report; a run that could not finish is not.
        std::fprintf(stderr, "tavk-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
