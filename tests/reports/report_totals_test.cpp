#include "platform/dataset_values.h"
#include "platform/db.h"
#include "reports/report_spec.h"
#include "reports/report_totals.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

namespace {

// A row as the select gives it, for the calculations made row by row.
class MapRow : public ReportRowAccess {
public:
    QHash<QString, std::optional<Money>> values;
    Money money(const QString &f) const override { return values.value(f.toLower()).value_or(Money()); }
    QString text(const QString &f) const override
    {
        const auto v = values.value(f.toLower());
        return v ? v->toPlainString() : QString();
    }
    void set(const QString &f, std::optional<Money> v) override { values.insert(f.toLower(), v); }
};

// Rows that test every side of the calculations: empty values, zeros on
// either side, negatives, a fifth decimal that rounds, values that round
// only once multiplied.
const char *const kRows[][4] = {
    {"1", "10.5", "2", "3"},          {"2", nullptr, "4", "1.25"},        {"3", "0", "0", "7"},
    {"4", "-3.33335", "0", "-1"},     {"5", "0", "-8.5", "2.5"},          {"6", "0.00005", "0.00004", "1.23456"},
    {"7", "123.4567", "3.3333", "0"}, {"8", "2.5", "2.5", nullptr},       {"9", "-0.0001", "12", "99.99995"},
    {"10", "3.14159", "-2.71828", "1.41421"}, {"11", "0.5", "1", "0.0001"},     {"12", "0.5", "3", "0.0001"},
    // Quotients on half of the last place, either sign, and one far past
    // the server's sixteen digits.
    {"13", "0.0001", "2", "5"},       {"14", "-0.0003", "2", "-4"},       {"15", "99999999.9999", "0.0001", "1"},
    {"16", "1", "-16000", "3"},
};

// The footers readReportTotals gives equal the calculations made row by row.
void checkTotals(const DbPtr &db, const QString &sql, const DbParamList &params, const ReportSpec &spec,
                 const QStringList &fields)
{
    const DbRows rows = db->select(sql, params);
    QHash<QString, ColumnTotal> expected;
    for (const QVariantList &r : rows.rows) {
        MapRow row;
        for (int c = 0; c < rows.columns.size(); ++c)
            row.values.insert(rows.columns[c].toLower(), values::toNumber(r[c]));
        applyReportCalcs(spec.calcs, row);
        for (const QString &f : fields)
            if (auto v = row.values.value(f.toLower()))
                expected[f.toLower()].add(*v);
    }

    const ResultTotals got = readReportTotals(db, sql, params, spec, rows.columns, {});
    QCOMPARE(got.rows, qint64(rows.size()));
    for (const QString &f : fields) {
        const ColumnTotal want = expected.value(f.toLower()), have = got.columns.value(f.toLower());
        const QString what = QStringLiteral("%1: sum %2/%3 min %4/%5 max %6/%7 any %8/%9")
                                 .arg(f, have.sum.toPlainString(), want.sum.toPlainString(),
                                      have.min.toPlainString(), want.min.toPlainString(),
                                      have.max.toPlainString(), want.max.toPlainString())
                                 .arg(have.any)
                                 .arg(want.any);
        // The least and the most are asked only where a footer shows them.
        QVERIFY2(have.sum == want.sum && have.any == want.any, qPrintable(what));
        for (const GridColumn &c : spec.columns) {
            if (c.field.compare(f, Qt::CaseInsensitive) != 0)
                continue;
            if (c.footer == FooterKind::Min)
                QVERIFY2(have.min == want.min, qPrintable(what));
            if (c.footer == FooterKind::Max)
                QVERIFY2(have.max == want.max, qPrintable(what));
        }
    }
}

}  // namespace

// The footers of a long report are added up apart from the rows shown: on
// PostgreSQL by the server where it can repeat the calculations exactly.
// Whichever way, they equal the calculations made row by row.
class ReportTotalsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totalsEqualTheRowsCalculations_data()
    {
        QTest::addColumn<QList<ReportCalc>>("calcs");
        QTest::addColumn<QStringList>("unshown");  // calculations without a footer
        using K = ReportCalcKind;
        QTest::newRow("minus") << QList<ReportCalc>{{"差", K::Minus, "a", "b"}} << QStringList{};
        QTest::newRow("times") << QList<ReportCalc>{{"积", K::Times, "a", "c"}} << QStringList{};
        QTest::newRow("minus times") << QList<ReportCalc>{{"余额", K::MinusTimes, "a", "b", "c"}} << QStringList{};
        QTest::newRow("discounted") << QList<ReportCalc>{{"折后", K::Discounted, "a", "b"}} << QStringList{};
        QTest::newRow("if positive and negative")
            << QList<ReportCalc>{{"收入", K::IfPositive, "c", "a"}, {"支出", K::IfNegative, "c", "a"}} << QStringList{};
        QTest::newRow("one side of the ledger")
            << QList<ReportCalc>{{"已结", K::SideSettled, "a", "b", "c"}, {"未结", K::SideBalance, "a", "b", "c"}} << QStringList{};
        QTest::newRow("a calculation of a calculation")
            << QList<ReportCalc>{{"差", K::Minus, "a", "b"}, {"积", K::Times, "差", "c"}} << QStringList{};
        QTest::newRow("one read before it is made")
            << QList<ReportCalc>{{"积", K::Times, "差", "c"}, {"差", K::Minus, "a", "b"}} << QStringList{};
        QTest::newRow("over") << QList<ReportCalc>{{"商", K::Over, "a", "b"}, {"差", K::Minus, "a", "b"}} << QStringList{};
        QTest::newRow("a missing column counts 0") << QList<ReportCalc>{{"差", K::Minus, "a", "无此列"}} << QStringList{};
        QTest::newRow("a division nobody shows")
            << QList<ReportCalc>{{"商", K::Over, "a", "b"}, {"差", K::Minus, "a", "b"}} << QStringList{"商"};
        QTest::newRow("built on a division nobody shows")
            << QList<ReportCalc>{{"商", K::Over, "a", "b"}, {"积", K::Times, "商", "c"}} << QStringList{"商"};
    }
    void totalsEqualTheRowsCalculations()
    {
        QFETCH(QList<ReportCalc>, calcs);
        QFETCH(QStringList, unshown);
        DbPtr db = test::freshEmptyDb();
        db->exec("create table 合计试验 (编号 integer primary key, a numeric(19,6), b numeric(19,6), c numeric(19,6))");
        for (const auto &r : kRows) {
            DbParamList p{{"n", QString::fromLatin1(r[0])}};
            const char *names[] = {"a", "b", "c"};
            for (int i = 0; i < 3; ++i)
                p.append({names[i], r[i + 1] ? QVariant(QString::fromLatin1(r[i + 1])) : QVariant()});
            db->exec("insert into 合计试验 (编号,a,b,c) values (cast(:n as integer),cast(:a as numeric(19,6)),"
                     "cast(:b as numeric(19,6)),cast(:c as numeric(19,6)))",
                     p);
        }
        ReportSpec spec;
        spec.calcs = calcs;
        QStringList fields{"a", "c"};
        for (const ReportCalc &c : calcs)
            if (!unshown.contains(c.field))
                fields << c.field;
        // a's footer is its least, c's its most; a calculation shows its
        // sum in one column and its least and most in two more.
        spec.columns << GridColumn::number("a", "a", "0.00", 80, FooterKind::Min)
                     << GridColumn::number("c", "c", "0.00", 80, FooterKind::Max);
        for (const QString &f : fields.mid(2))
            for (FooterKind k : {FooterKind::Sum, FooterKind::Min, FooterKind::Max})
                spec.columns << GridColumn::number(f, f, "0.00", 80, k);
        const QString sql = "select 编号,a,b,c from 合计试验 where 编号 > :n order by 编号";
        const DbParamList params{{"n", 0}};

        checkTotals(db, sql, params, spec, fields);
    }

    // Numbers kept as text, a text that is no number and products past the
    // 64-bit integers: the footers still equal the calculation row by row.
    void unsureValuesAddedUpAsRead_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("c");
        QTest::newRow("numbers as text") << "cast(a as varchar(20))" << "c";
        QTest::newRow("a text that is no number") << "coalesce(cast(a as varchar(20)),'甲')" << "c";
        QTest::newRow("a product past the integers") << "a*1000000+0.0001" << "c*1000000+0.0007";
        QTest::newRow("plain numbers") << "a" << "c";
    }
    void unsureValuesAddedUpAsRead()
    {
        QFETCH(QString, a);
        QFETCH(QString, c);
        DbPtr db = test::freshEmptyDb();
        db->exec("create table 合计试验 (编号 integer primary key, a numeric(19,4), c numeric(19,4))");
        db->exec("insert into 合计试验 (编号,a,c) values (1,3.5,4.25),(2,-2.0001,3),(3,null,1),(4,0.0001,0.5)");
        ReportSpec spec;
        spec.calcs = {{"积", ReportCalcKind::Times, "a", "c"}};
        const QStringList fields{"a", "c", "积"};
        for (const QString &f : fields)
            spec.columns << GridColumn::number(f, f, "0.00", 80, FooterKind::Sum);
        const QString sql = QStringLiteral("select 编号,%1 as a,%2 as c from 合计试验 order by 编号").arg(a, c);
        checkTotals(db, sql, {}, spec, fields);
    }
};

TAVK_DB_TEST_CLASS(ReportTotalsTest)
#include "report_totals_test.moc"
