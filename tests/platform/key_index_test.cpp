#include "platform/dataset_values.h"
#include "platform/key_index.h"
#include "platform/money.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

namespace {

// The answer the hash must give: the first position equal by the value rules.
int walk(const QVariantList &column, const QVariant &key)
{
    if (values::isNull(key))
        return -1;
    for (int i = 0; i < column.size(); ++i)
        if (!values::isNull(column[i]) && values::equal(column[i], key))
            return i;
    return -1;
}

}  // namespace

class KeyIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keys as both engines deliver them (whole numbers as int or long long,
    // amounts as Money or double, numbers and dates as text on SQLite),
    // repeated keys, nulls: every probe finds the same row as walking the
    // column with values::equal.
    void findsWhatAWalkFinds_data()
    {
        QTest::addColumn<QVariantList>("column");
        const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0));
        QTest::newRow("ids") << QVariantList{1, 2, qlonglong(3), 2, QVariant(), 40};
        QTest::newRow("ids as text") << QVariantList{"1", "02", "3", "3.0", "x"};
        QTest::newRow("amounts") << QVariantList{Money(1).toVariant(), 2.5, Money::parse("2.50")->toVariant(),
                                                 Money::parse("0.0001")->toVariant(), -3};
        QTest::newRow("texts") << QVariantList{"甲", "乙", "甲", "", "Abc", "abc", " 甲"};
        QTest::newRow("dates") << QVariantList{QDate(2026, 3, 1), noon, "2026-03-01 12:00:00", "2026-03-02", QVariant()};
        QTest::newRow("mixed") << QVariantList{"12", 12, Money(12).toVariant(), "12.0", QDate(2026, 1, 1), "2026-01-01"};
    }

    void findsWhatAWalkFinds()
    {
        QFETCH(QVariantList, column);
        KeyIndex index;
        for (int i = 0; i < column.size(); ++i)
            index.add(i, column[i]);
        const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0));
        QVariantList probes = column;
        probes << QVariant() << 0 << 3 << qlonglong(12) << 12.0 << "12" << "12.00" << " 12" << "3.0" << "02" << 2
               << Money(40).toVariant() << Money::parse("2.5")->toVariant() << 2.5 << "2.5" << "0.0001" << -3.0;
        probes << "甲" << "abc" << "ABC" << QDate(2026, 3, 1) << noon << "2026-03-01" << "2026-03-01 12:00"
               << QDate(2026, 1, 1) << "2026-01-01 00:00:00" << "missing";
        for (const QVariant &probe : std::as_const(probes))
            QVERIFY2(index.find(probe) == walk(column, probe),
                     qPrintable(QStringLiteral("%1 (%2): %3 instead of %4")
                                    .arg(values::toText(probe), QString::fromLatin1(probe.typeName()))
                                    .arg(index.find(probe))
                                    .arg(walk(column, probe))));
    }
};

TAVK_TEST_CLASS(KeyIndexTest)

#include "key_index_test.moc"
