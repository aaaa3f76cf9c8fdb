#include "bench/login_bench.h"
#include "platform/reader_lanes.h"

#include "bench/floor.h"
#include "bench/generator.h"

#include "core/services/data_module.h"
#include "platform/dataset.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <cstdio>

namespace tavk::bench {

namespace {

constexpr int kSmallCatalogue = 100;
constexpr int kSmallPartners = 100;

void closeLists(DataModule &dm)
{
    for (DataSet *q : dm.findChildren<DataSet *>())
        if (q->objectName().startsWith(QLatin1String("Q_")))
            q->close();
}

// The lists as a login finds them: closed, then opened by the data module.
// withGrowing adds the lists a login used to read as well (the whole
// product list, its units, the contacts, the second customer list, the
// customers, suppliers and employees), for the figure of the earlier start
// beside the present one.
double timeOpenLists(DataModule &dm, bool withGrowing)
{
    return medianOf(withGrowing ? 3 : 5, [&] {
        closeLists(dm);
        dm.OpenAllLookups();
        if (withGrowing)
            for (DataSet *q : {dm.Q_Product, dm.Q_unit, dm.Q_Phone, dm.Q_MCustomer, dm.Q_Customer, dm.Q_Provider,
                               dm.Q_Employee})
                dm.EnsureOpen(q);
    });
}

int customerCount(Db &db)
{
    return db.select(QStringLiteral("select count(*) from Quenda_客户资料")).rows.value(0).value(0).toInt();
}

}  // namespace

void runLoginTimings(int products, int customers, const DbParams &server, const QString &smallDir)
{
    DataModule &dm = *DM();
    const DbPtr big = dm.Connection1;
    if (customers > 0) {
        generatePartners(*big, customers);
        big->execScript(QStringLiteral("ANALYZE;"));
    }
    const int bigCustomers = customerCount(*big);
    const double atSize = timeOpenLists(dm, false);
    const double atSizeBefore = timeOpenLists(dm, true);

    // The same start on a shop of 100 products.
    DbParams small;
    QString smallDb;
    if (server.database.isEmpty()) {
        small = DbParams::sqlite(smallDir + QStringLiteral("/login_small.db"));
    } else {
        smallDb = QStringLiteral("tavk_bench_%1_small").arg(QCoreApplication::applicationPid());
        auto admin = Db::open(QStringLiteral("bench_login_admin"), server);
        admin->execScript(QStringLiteral("CREATE DATABASE ") + smallDb + QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0;"));
        small = server;
        small.database = smallDb;
    }
    double atSmall = 0, atSmallBefore = 0;
    int smallCustomers = 0;
    {
        DbPtr db = Db::open(QStringLiteral("bench_login_small"), small);
        schema::create(*db, schema::Target::Main);
        generateProducts(*db, kSmallCatalogue);
        generateSales(*db, kSmallCatalogue, 5, 2, kSmallCatalogue);
        if (customers > 0)
            generatePartners(*db, kSmallPartners);
        db->execScript(QStringLiteral("ANALYZE;"));
        dm.Connection1 = db;
        smallCustomers = customerCount(*db);
        atSmall = timeOpenLists(dm, false);
        atSmallBefore = timeOpenLists(dm, true);
        dm.Connection1 = big;
        // Back on the bench's database for the timings that follow; no list
        // keeps the small database's connection.
        closeLists(dm);
        for (DataSet *q : dm.findChildren<DataSet *>())
            if (q->db() == db)
                q->setDb(big);
        dm.OpenAllLookups();
    }
    if (!smallDb.isEmpty()) {
        closeIdleReaders();
        auto admin = Db::open(QStringLiteral("bench_login_admin"), server);
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS ") + smallDb + QLatin1Char(';'));
    }
    std::printf("login: open the shared lists, %d products, %d customers: median %.1f ms (with the whole lists as "
                "read before: %.1f ms)\n",
                kSmallCatalogue, smallCustomers, atSmall, atSmallBefore);
    std::printf("login: open the shared lists, %d products, %d customers: median %.1f ms (with the whole lists as "
                "read before: %.1f ms)\n",
                products, bigCustomers, atSize, atSizeBefore);
    std::printf("login: %d products and %d customers against %d and %d: %+.1f ms (limit 1000 ms; before %+.1f ms)\n",
                products, bigCustomers, kSmallCatalogue, smallCustomers, atSize - atSmall, atSizeBefore - atSmallBefore);
    std::fflush(stdout);
}

}  // namespace tavk::bench
