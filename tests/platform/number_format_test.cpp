/*
 * Checks how amounts are written through display masks and how typed amounts are read back. The
 * mask table holds a mask, a value and the exact text expected, and each value goes through
 * Money::parse before formatNumber sees it. Whole numbers are tried without a Money in between,
 * and parseAmount has a table of its own with accepted and refused input.
 */
#include "platform/number_format.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

class NumberFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void masks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Names each row after its mask and value, so a failure tells which pair went wrong;
        // fromUtf8 keeps the Chinese text of the literals intact.
        auto row = [](const char *mask, const char *value, const char *expected) {
            QTest::addRow("%s | %s", mask, value) << QString::fromUtf8(mask) << QString::fromUtf8(value) << QString::fromUtf8(expected);
        };
        row("￥0.00", "1234.5", "￥1234.50");
        row("￥0.00", "0", "￥0.00");
        row("￥0.00", "-5", "-￥5.00");
        row("￥0.00", "2.345", "￥2.35");
        row("￥0.00", "-2.345", "-￥2.35");
        row("￥0.00", "0.005", "￥0.01");
        row("￥0.00", "-0.004", "￥0.00");  // rounds to zero: no minus
        row("￥0.00", "123456789012.345", "￥123456789012.35");

        row("0.00", "1.005", "1.01");
        row("0.00", "-1.005", "-1.01");
        row("0.00", "0.5", "0.50");
        row("0.0000", "1.2345", "1.2345");
        // Money keeps four decimals, so further places asked for by the mask are filled with
        // zeros.
        row("0.000000", "1.5", "1.500000");

        row("0.##", "5", "5");
        row("0.##", "5.10", "5.1");
        row("0.##", "5.125", "5.13");
        row("0.##", "0", "0");
        row("0.##", "0.004", "0");
        row("0.##", "-0.5", "-0.5");
        row("0.##", "1.999", "2");

        // "#" shows no leading zero, so a zero value shows nothing.
        row("#.##", "0", "");
        row("#.##", "0.5", ".5");
        row("#.##", "12.30", "12.3");
        row("#.##", "12", "12");
        row("#.##", "-0.25", "-.25");
        row("#.##", "1234567.891", "1234567.89");
        row("#.00", "0.5", ".50");
        row("￥#.00", "12", "￥12.00");

        row("#,##0.00", "1234567.891", "1,234,567.89");
        row("#,##0.00", "0", "0.00");
        row("#,##0.00", "999.995", "1,000.00");
        row("#,##0.00", "100", "100.00");
        row("#,##0.00", "-1234.5", "-1,234.50");

        // A second section after ";" serves negative values and brings its own sign: -1234 under
        // ",0;(,0)" gives (1,234) with no extra minus. A value that rounds to zero, such as -0.001
        // here, does not use it.
        row(",0.00;-,0.00", "1234.5", "1,234.50");
        row(",0.00;-,0.00", "-1234.5", "-1,234.50");
        row(",0.00;-,0.00", "0", "0.00");
        row(",0.00;-,0.00", "-0.001", "0.00");
        row(",0.00;-,0.00", "123", "123.00");
        row(",0.00;-,0.00", "922337203685.4775", "922,337,203,685.48");
        row(",0;(,0)", "1234", "1,234");
        row(",0;(,0)", "-1234", "(1,234)");
        row(",0;(,0)", "-0.4", "0");
        row(",0;(,0)", "0.5", "1");
        row("￥,0.00;(￥,0.00)", "-5", "(￥5.00)");
        row("￥,0.000;-￥,0.000", "1234.5678", "￥1,234.568");
        row("￥,0.000;-￥,0.000", "-1234.5678", "-￥1,234.568");
        // The third section is chosen after rounding, so 0.001 counts as zero. An empty second
        // section falls back to the first with a minus in front.
        row("0.00;;零", "0.001", "零");
        row("0.00;;零", "-5", "-5.00");

        row("0", "12.5", "13");
        row("0", "-12.5", "-13");
        row("0", "0.49", "0");
        row("00", "5", "05");
        row("000.0", "5", "005.0");
        // The percent sign is plain text; the value is not multiplied by 100.
        row("0.00%", "12.345", "12.35%");
        row("0%", "5", "5%");

        row("查询商品共= 0 项", "12", "查询商品共= 12 项");
        row("查询商品共= 0 项", "0", "查询商品共= 0 项");
        row("发生业务共= 0  项", "7", "发生业务共= 7  项");
        row("0条数据", "1000", "1000条数据");
        row("合计:0.00", "3.14159", "合计:3.14");
        row("合计:0.00", "-3", "合计:-3.00");
        row("合计=￥0.00", "-5", "合计=-￥5.00");
        row("（件数量= #.## 件）", "12.5", "（件数量= 12.5 件）");
        // A zero under "#.##" leaves nothing between the two spaces of the mask, so both remain.
        row("（件数量= #.## 件）", "0", "（件数量=  件）");
        row("（小计金额）：￥0.##", "8.8", "（小计金额）：￥8.8");
        row("企业机构利润汇总", "12", "企业机构利润汇总");

        // Quoted text is literal, placeholders and ";" included.
        row("'0.00'0", "5", "0.005");
        row("\"a;b\"0", "5", "a;b5");

        // An empty mask means two decimals.
        row("", "1234.5", "1234.50");
        row("", "-0.001", "0.00");
    }
    void masks()
    {
        QFETCH(QString, mask);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        auto v = Money::parse(value);
        // Guards the dereference below against a value in the table that does not parse.
        QVERIFY(v.has_value());
        QCOMPARE(formatNumber(*v, mask), expected);
    }

    void wholeNumbers()
    {
        // Twelve elements, so size() passes a row count as a screen would.
        const QList<int> rows(12);
        QCOMPARE(formatNumber(rows.size(), QStringLiteral("查询商品共= 0 项")), QStringLiteral("查询商品共= 12 项"));
        QCOMPARE(formatNumber(-1234567, QStringLiteral(",0;(,0)")), QStringLiteral("(1,234,567)"));
    }

    void parseAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("value");
        // Empty input is refused rather than read as zero, unlike the "0" row.
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("blank") << "   " << false << "";
        QTest::newRow("letters") << "abc" << false << "";
        QTest::newRow("unit after number") << "12元" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
        QTest::newRow("grouped") << "1,234.5" << true << "1234.5";
        QTest::newRow("negative") << "-3" << true << "-3";
        QTest::newRow("yuan") << "￥12" << true << "12";
        QTest::newRow("spaces") << " 12.50 " << true << "12.5";
        QTest::newRow("zero") << "0" << true << "0";
        QTest::newRow("full-width digits") << "１２．５" << true << "12.5";
        QTest::newRow("full-width minus") << "－３" << true << "-3";
        QTest::newRow("full-width comma") << "￥1，234" << true << "1234";
    }
    void parseAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, value);
        // The qualifier is needed because this slot has the same name and would hide the function
        // inside the class.
        auto got = tavk::parseAmount(text);
        QCOMPARE(got.has_value(), valid);
        if (valid)
            QCOMPARE(got->toPlainString(), value);
    }
};

TAVK_TEST_CLASS(NumberFormatTest)
#include "number_format_test.moc"
