#include "tests/common/testmain.h"
#include "platform/reader_lanes.h"

#include "platform/guarded_application.h"
#include "platform/local_time_zone.h"
#include "platform/money.h"
#include "tests/common/testdb.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavk::test {

static std::vector<Registration> &registry()
{
    static std::vector<Registration> r;
    return r;
}

int registerTest(const Registration &r)
{
    registry().push_back(r);
    return int(registry().size());
}

}  // namespace tavk::test

// Runs every registered class. Arguments: --db-only (the PostgreSQL run),
// -only Name[,Name...] (those classes; a name that is not registered is an
// error, so a renamed class can't drop out of a run unnoticed), --part K/N
// (every N-th class in name order, starting with the K-th: CTest runs a
// large binary as N entries side by side, and every class is in exactly one
// of them), anything else goes to QTest (e.g. a function name works only
// with -only).
int main(int argc, char **argv)
{
    tavk::readLocalTimeZoneOnce();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    tavk::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavk-test"));
    QApplication::setOrganizationName(QStringLiteral("tavk-test"));
    qRegisterMetaType<tavk::Money>();

    bool dbOnly = false;
    QStringList only;
    int part = 0, parts = 0;
    QStringList passOn{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--db-only")) {
            dbOnly = true;
        } else if (a == QLatin1String("-only") && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--part") && i + 1 < argc) {
            const QStringList kn = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char('/'));
            part = kn.value(0).toInt();
            parts = kn.size() == 2 ? kn.value(1).toInt() : 0;
            if (parts < 1 || part < 1 || part > parts) {
                std::fprintf(stderr, "--part wants K/N with 1 <= K <= N\n");
                return 2;
            }
        } else {
            passOn << a;
        }
    }
    auto &all = tavk::test::registry();
    // Registration order follows the files' order in the build (and the
    // batches of a unity build); name order is the same on every build.
    std::sort(all.begin(), all.end(), [](const auto &x, const auto &y) { return std::strcmp(x.name, y.name) < 0; });
    for (const QString &name : only) {
        if (std::none_of(all.begin(), all.end(), [&](const auto &r) { return name == QLatin1String(r.name); })) {
            std::fprintf(stderr, "no test class named %s\n", qPrintable(name));
            return 2;
        }
    }
    const bool pg = tavk::test::currentEngine() == tavk::DbEngine::Postgres;
    if (pg && !tavk::test::pgAvailable()) {
        std::fprintf(stderr, "TAVK_PG is not set: PostgreSQL run skipped\n");
        return 77;
    }
    int failed = 0, ran = 0, index = 0;
    for (const auto &r : all) {
        if (dbOnly && !r.usesDatabase)
            continue;
        if (!only.isEmpty() && !only.contains(QLatin1String(r.name)))
            continue;
        if (parts > 0 && index++ % parts != part - 1)
            continue;
        auto obj = r.make();
        ++ran;
        if (QTest::qExec(obj.get(), passOn) != 0)
            ++failed;
    }
    tavk::test::dropCreatedDatabases();
    tavk::closeIdleReaders();
    return failed == 0 ? 0 : 1;
}
