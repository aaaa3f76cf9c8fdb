// tavk-bench: makes a fresh SQLite main database with synthetic data and
// times what a shop feels. Prints one line per timing:
//     name: median X ms (limit Y ms)
// It is a report: the exit code is 0 whatever the figures (1 only when the
// run fails).
//
//     tavk-bench [--products N]
#include "bench/generator.h"
#include "core/dm.h"
#include "core/session.h"
#include "platform/dataset.h"
#include "schema/schema.h"
#include "stock/product_catalogue.h"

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

void usage()
{
    std::printf("tavk-bench [--products N]\n"
                "  Makes a fresh SQLite database with N synthetic products (default 100000)\n"
                "  and prints the median time of each operation with its limit.\n");
}

}  // namespace

int main(int argc, char **argv)
{
    // The catalogue screen is timed as a widget; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
        TDM dm;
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
        report(QStringLiteral("open product catalogue Tproglfrm (%1 products)").arg(products), medianMs(5, [&] {
                   Tproglfrm screen;
                   screen.FormShow();
               }),
               1000);
        {
            // Typing a new product's name lists the products like it.
            session().gAutoMnemonic = 1;
            Tproglfrm screen;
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
            Tproglfrm screen;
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
        setDM(nullptr);
    } catch (const std::exception &e) {
        // Slow figures are still a report; a run that could not finish is not.
        std::fprintf(stderr, "tavk-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
