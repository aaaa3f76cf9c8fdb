#include "tests/common/testmain.h"

#include "platform/guarded_application.h"
#include "platform/money.h"
#include "tests/common/testdb.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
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
// -only Name (one class), anything else goes to QTest (e.g. a function name
// works only with -only).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    tavk::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavk-test"));
    QApplication::setOrganizationName(QStringLiteral("tavk-test"));
    qRegisterMetaType<tavk::Money>();

    bool dbOnly = false;
    QString only;
    QStringList passOn{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--db-only"))
            dbOnly = true;
        else if (a == QLatin1String("-only") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else
            passOn << a;
    }
    const bool pg = tavk::test::currentEngine() == tavk::DbEngine::Postgres;
    if (pg && !tavk::test::pgAvailable()) {
        std::fprintf(stderr, "TAVK_PG is not set: PostgreSQL run skipped\n");
        return 77;
    }
    int failed = 0, ran = 0;
    for (const auto &r : tavk::test::registry()) {
        if (dbOnly && !r.usesDatabase)
            continue;
        if (!only.isEmpty() && only != QLatin1String(r.name))
            continue;
        auto obj = r.make();
        ++ran;
        if (QTest::qExec(obj.get(), passOn) != 0)
            ++failed;
    }
    tavk::test::dropCreatedDatabases();
    return failed == 0 ? 0 : 1;
}
