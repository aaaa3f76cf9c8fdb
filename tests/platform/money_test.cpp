/*
 * Checks a decimal amount type that keeps four decimals in a whole number, so 12 has the raw value
 * 120000. Four of the tests are table driven: a function ending in _data fills the rows and QTest
 * runs the slot of the same name once for each of them. The other slots check exact sums, doubles,
 * QVariants and text output directly. Expected amounts are themselves read from text in many
 * places, so a fault in parsing shows up in the other tests as well.
 */
#include "platform/dataset_values.h"
#include "platform/money.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QTest>

using namespace tavk;

namespace tavk {
// Readable values in failure messages (found by QTest through ADL).
static char *toString(const Money &v) { return qstrdup(qPrintable(v.toPlainString())); }
}  // namespace tavk

namespace {
using test::M;
}  // namespace

class MoneyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The raw column is the amount times 10000, so 1,234.5678 is expected as 12345678. Refused
    // texts carry 0, which is also what fromString has to give for them.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("whole") << "12" << true << qint64(120000);
        QTest::newRow("spaces") << " 3 " << true << qint64(30000);
        QTest::newRow("negative") << "-12.5" << true << qint64(-125000);
        QTest::newRow("plus") << "+7" << true << qint64(70000);
        QTest::newRow("grouped") << "1,234.5678" << true << qint64(12345678);
        QTest::newRow("yuan sign") << "￥12.30" << true << qint64(123000);
        QTest::newRow("point first") << ".5" << true << qint64(5000);
        QTest::newRow("point last") << "1." << true << qint64(10000);
        // The fifth decimal is one more than is kept, so it decides the rounding: 1.23455 becomes
        // raw 12346, 1.23454 stays 12345, and -1.23455 moves away from zero to -12346.
        QTest::newRow("fifth decimal rounds up") << "1.23455" << true << qint64(12346);
        QTest::newRow("fifth decimal rounds down") << "1.23454" << true << qint64(12345);
        QTest::newRow("negative fifth decimal") << "-1.23455" << true << qint64(-12346);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("trailing text") << "12a" << false << qint64(0);
        QTest::newRow("exponent") << "1e5" << false << qint64(0);
        QTest::newRow("double sign") << "--1" << false << qint64(0);
        // Twenty nines exceed a signed 64-bit value even before the scaling by 10000; such a text
        // has to be refused, not wrapped round.
        QTest::newRow("too large") << "99999999999999999999" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, raw);
        auto v = Money::parse(text);
        // A failed QCOMPARE leaves the slot, so this check keeps the dereference below from
        // reaching an empty optional.
        QCOMPARE(v.has_value(), valid);
        if (valid)
            QCOMPARE(v->raw(), raw);
        // fromString cannot report a failure: a text that parse refuses comes back as zero, just
        // like a real "0".
        QCOMPARE(Money::fromString(text).raw(), valid ? raw : 0);
    }

    // Numbers handed over as text (PostgreSQL's numeric columns) read as
    // the general rule reads them: plain numbers only, then Money::parse.
    void textReadsAsNumber_data()
    {
        // Declares the columns and adds the rows of the parse test first, so a text added there is
        // tried here too.
        parse_data();
        QTest::newRow("leading zeros") << "00012.50000" << true << qint64(125000);
        QTest::newRow("tiny negative rounds away") << "-0.00005" << true << qint64(-1);
        QTest::newRow("rounding carries to the whole") << "1.99995" << true << qint64(20000);
        QTest::newRow("fourteen digits") << "12345678901234.5" << true << qint64(123456789012345000);
        // Fifteen whole digits still fit: scaled by 10000 they make about 1.23e18, below the
        // signed 64-bit limit of about 9.22e18.
        QTest::newRow("fifteen digits") << "123456789012345" << true << qint64(1234567890123450000);
        QTest::newRow("point only") << "." << false << qint64(0);
        QTest::newRow("full-width digit") << "１2" << false << qint64(0);
        QTest::newRow("point first, signed") << "-.5" << true << qint64(-5000);
        QTest::newRow("infinity") << "inf" << false << qint64(0);
        QTest::newRow("not a number") << "nan" << false << qint64(0);
        QTest::newRow("ideographic spaces") << "　12　" << true << qint64(120000);
        QTest::newRow("space inside") << "12 34" << false << qint64(0);
        QTest::newRow("a bill number") << "Z000123" << false << qint64(0);
        QTest::newRow("a date") << "2026-12-01" << false << qint64(0);
        QTest::newRow("a hundred digits") << QString(100, QLatin1Char('9')) << false << qint64(0);
    }
    void textReadsAsNumber()
    {
        QFETCH(QString, text);
        bool ok = false;
        text.trimmed().toDouble(&ok);
        const std::optional<Money> general = ok ? Money::parse(text) : std::nullopt;
        const std::optional<Money> read = values::toNumber(QVariant(text));
        QCOMPARE(read.has_value(), general.has_value());
        if (general)
            QCOMPARE(read->raw(), general->raw());
    }

    // Half away from zero at the last kept place, the same on both sides of 0.
    void rounded_data()
    {
        // The expected text is turned into a Money before comparing, so "1000" stands for 1000.00
        // and trailing zeros do not matter.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2.345") << "2.345" << 2 << "2.35";
        QTest::newRow("-2.345") << "-2.345" << 2 << "-2.35";
        QTest::newRow("2.3449") << "2.3449" << 2 << "2.34";
        QTest::newRow("0.005") << "0.005" << 2 << "0.01";
        QTest::newRow("-0.005") << "-0.005" << 2 << "-0.01";
        QTest::newRow("0.0049") << "0.0049" << 2 << "0";
        QTest::newRow("2.5 whole") << "2.5" << 0 << "3";
        QTest::newRow("-2.5 whole") << "-2.5" << 0 << "-3";
        QTest::newRow("1.5 whole") << "1.5" << 0 << "2";
        QTest::newRow("three places") << "1.2345" << 3 << "1.235";
        QTest::newRow("four places unchanged") << "1.2345" << 4 << "1.2345";
        QTest::newRow("carry") << "999.995" << 2 << "1000";
    }
    void rounded()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(Money::fromString(value).rounded(decimals), Money::fromString(expected));
    }

    void arithmetic_data()
    {
        // The operators run here, while the table is built; the slot only compares the two
        // finished amounts.
        QTest::addColumn<Money>("got");
        QTest::addColumn<Money>("expected");
        QTest::newRow("price x quantity") << M("12.3456") * M("2.5") << M("30.864");
        // The exact product is 0.50005, so the dropped fifth decimal rounds it up to 0.5001.
        QTest::newRow("product rounds half up") << M("1.0001") * M("0.5") << M("0.5001");
        QTest::newRow("negative product rounds away") << M("-1.0001") * M("0.5") << M("-0.5001");
        QTest::newRow("times int") << M("0.3333") * 3 << M("0.9999");
        // The raw values 999999999900 and 99999999 multiply to about 1e20, more than 64 bits hold,
        // although the scaled result fits.
        QTest::newRow("large product") << M("99999999.99") * M("9999.9999") << M("999999989900");
        QTest::newRow("10/3") << Money(10) / Money(3) << M("3.3333");
        QTest::newRow("2/3") << Money(2) / Money(3) << M("0.6667");
        QTest::newRow("-2/3") << Money(-2) / Money(3) << M("-0.6667");
        QTest::newRow("2/-3") << Money(2) / Money(-3) << M("-0.6667");
        // Division by zero has a defined result, zero, and neither traps nor throws.
        QTest::newRow("divide by zero") << Money(5) / Money() << Money();
        QTest::newRow("divide by int") << Money(10) / 3 << M("3.3333");
        // 8.5 percent of 199.99 is 16.99915, which rounds to 16.9992.
        QTest::newRow("percent") << M("199.99").percent(M("8.5")) << M("16.9992");
        QTest::newRow("sum minus") << M("0.1") + M("0.2") - M("0.3") << Money();
        QTest::newRow("negate and abs") << (-M("5.5")).abs() << M("5.5");
    }
    void arithmetic()
    {
        QFETCH(Money, got);
        QFETCH(Money, expected);
        QCOMPARE(got, expected);
    }

    // A hundred additions of 0.1 give exactly 10, where a double drifts.
    void sumsStayExact()
    {
        Money total;
        for (int i = 0; i < 100; ++i)
            total += M("0.1");
        QCOMPARE(total, Money(10));
    }

    // Values read back from SQLite arrive as the nearest double; the
    // conversion recovers the decimal, so 2.675 rounds to 2.68 (printf on the
    // double gives 2.67).
    void fromDoubleRecoversDecimals()
    {
        QCOMPARE(Money::fromDouble(2.675), M("2.675"));
        QCOMPARE(Money::fromDouble(2.675).rounded(2), M("2.68"));
        QCOMPARE(Money::fromDouble(0.1 + 0.2), M("0.3"));
        QCOMPARE(Money::fromDouble(-1234.56789), M("-1234.5679"));
        // NaN has no decimal to recover and becomes zero.
        QCOMPARE(Money::fromDouble(qQNaN()), Money());
    }

    void fromVariant()
    {
        // An invalid QVariant and a typed null, as a database NULL may arrive, both read as zero,
        // and so does text that is no number.
        QCOMPARE(Money::fromVariant(QVariant()), Money());
        QCOMPARE(Money::fromVariant(QVariant(QMetaType::fromType<double>())), Money());
        QCOMPARE(Money::fromVariant(5), Money(5));
        QCOMPARE(Money::fromVariant(qint64(-7)), Money(-7));
        QCOMPARE(Money::fromVariant(1.1), M("1.1"));
        QCOMPARE(Money::fromVariant(QStringLiteral("12.5")), M("12.5"));
        QCOMPARE(Money::fromVariant(QStringLiteral("abc")), Money());
        QCOMPARE(Money::fromVariant(M("3.1416").toVariant()), M("3.1416"));
    }

    void text()
    {
        QCOMPARE(M("1234.5").toString(2), QStringLiteral("1234.50"));
        QCOMPARE(M("1234.5").toString(0), QStringLiteral("1235"));
        // The sign is settled after rounding: -0.004 shows as 0.00 without a minus, while -0.005
        // still rounds to -0.01.
        QCOMPARE(M("-0.004").toString(2), QStringLiteral("0.00"));
        QCOMPARE(M("-0.005").toString(2), QStringLiteral("-0.01"));
        QCOMPARE(M("1234.5").toPlainString(), QStringLiteral("1234.5"));
        QCOMPARE(Money(12).toPlainString(), QStringLiteral("12"));
        QCOMPARE(M("-0.0001").toPlainString(), QStringLiteral("-0.0001"));
    }
};

// The .moc file below is included here because the Q_OBJECT class is defined in a .cpp file.
TAVK_TEST_CLASS(MoneyTest)
#include "money_test.moc"
