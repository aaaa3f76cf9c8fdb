/*
 * Checks the conversion between QString and GBK bytes, and the functions that measure and cut text
 * by its GBK size instead of its characters. Lengths are compared with the size of the encoded
 * bytes, and cuts are then measured with that same length function. A cut must stay within the
 * limit without splitting a character.
 */
#include "platform/gbk.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

class GbkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qInfo("GBK codec in use: %s", qPrintable(gbkCodecName())); }

    void encodeDecode()
    {
        const QString text = QStringLiteral("A公司1");
        // Four characters become six bytes: one each for A and 1, two each for 公 and 司.
        QCOMPARE(toGbk(text), QByteArray::fromHex("41b9abcbbe31"));
        // Decodes fixed bytes instead of the result above, so matching errors in both directions
        // cannot cancel out.
        QCOMPARE(fromGbk(QByteArray::fromHex("41b9abcbbe31")), text);
        const QString mixed = QStringLiteral("进销存管理系统 ABC-123，￥0.00");
        QCOMPARE(fromGbk(toGbk(mixed)), mixed);
    }

    void length_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("ascii") << "abc" << 3;
        QTest::newRow("chinese") << "公司" << 4;
        QTest::newRow("mixed") << "A公司1" << 6;
        QTest::newRow("full-width punctuation") << "，！" << 4;
    }
    void length()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(gbkLength(text), qsizetype(bytes));
        QCOMPARE(gbkLength(text), toGbk(text).size());
    }

    void cut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chinese even") << "公司名称" << 4 << "公司";
        // 公司 takes four bytes; the fifth cannot hold half of 名 and stays unused.
        QTest::newRow("chinese odd: no half character") << "公司名称" << 5 << "公司";
        QTest::newRow("chinese 3") << "公司名称" << 3 << "公";
        QTest::newRow("chinese 1") << "公司名称" << 1 << "";
        QTest::newRow("zero") << "公司名称" << 0 << "";
        QTest::newRow("negative") << "abc" << -1 << "";
        QTest::newRow("room to spare") << "公司名称" << 100 << "公司名称";
        QTest::newRow("exact") << "公司名称" << 8 << "公司名称";
        QTest::newRow("ascii") << "abcdef" << 4 << "abcd";
        QTest::newRow("mixed at odd boundary") << "ab公司" << 3 << "ab";
        QTest::newRow("mixed at even boundary") << "ab公司" << 4 << "ab公";
        // After a, one byte is left and 公 needs two. The cut ends there; b would fit but must not
        // be pulled forward.
        QTest::newRow("chinese then ascii") << "a公b" << 2 << "a";
        QTest::newRow("ascii fills after chinese") << "公ab" << 3 << "公a";
        // The operation log: 30 Chinese characters keep the first 20.
        QTest::newRow("log 30 chinese") << QString(30, QChar(0x5355)) << 40 << QString(20, QChar(0x5355));
        QTest::newRow("log 41 ascii") << QString(41, QLatin1Char('x')) << 40 << QString(40, QLatin1Char('x'));
        // 16 bytes of Chinese, 17 of ASCII and 客户张 with 6 make 39; 三 would end at 41, so it is
        // dropped.
        QTest::newRow("log mixed, 40th byte mid-character") << "删除销售出库单据-X03202612131001-客户张三" << 40 << "删除销售出库单据-X03202612131001-客户张";
        // One digit fewer: 16 + 16 + 8 for 客户张三 is exactly 40, and 李 is dropped.
        QTest::newRow("log mixed, ends on a character") << "修改销售出库单据-X0320261213100-客户张三李" << 40 << "修改销售出库单据-X0320261213100-客户张三";
    }
    void cut()
    {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, expected);
        const QString got = gbkLeft(text, maxBytes);
        QCOMPARE(got, expected);
        // A negative limit gives an empty text of length 0, which would not pass against -1, hence
        // the floor at zero.
        QVERIFY(gbkLength(got) <= qMax(maxBytes, 0));
    }

    // A character outside the BMP is one unit of two UTF-16 halves: a cut
    // keeps both or neither, whatever it counts as in bytes.
    void cutKeepsSurrogatePairs()
    {
        const QString text = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
        // Tries every limit instead of assuming a byte count for the emoji. Even at four bytes the
        // whole text is 1 + 4 + 1 = 6, within the range.
        for (int n = 0; n <= 8; ++n) {
            const QString got = gbkLeft(text, n);
            // A high surrogate at the end would mean its other half was cut off. Emptiness is
            // tested first because back() needs a character.
            QVERIFY2(got.isEmpty() || !got.back().isHighSurrogate(), qPrintable(QString::number(n)));
        }
    }
};

TAVK_TEST_CLASS(GbkTest)
#include "gbk_test.moc"
