/*
 * Loads four fixed rows into an unconnected DataSet, applies filter texts and checks which ids
 * stay visible. A text is checked in two respects: its syntax, and its field names, which matter
 * only while filtering is on. The tests read the result by walking the cursor from first to eof,
 * so they also show that navigation skips hidden rows. Each case fills its own data set, so
 * nothing carries over from one to the next.
 */
#include "platform/dataset.h"
#include "platform/dataset_filter.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

namespace {

// Rows with the kinds of values the lookups filter on: flags, names with
// quotes, amounts, dates, nulls.
void fill(DataSet &ds)
{
    ds.setMode(DataSet::Unconnected);
    ds.addField("id", FieldType::Integer);
    ds.addField("名称", FieldType::String);
    ds.addField("停用", FieldType::Integer);
    ds.addField("标志", FieldType::Integer);
    ds.addField("金额", FieldType::Money);
    ds.addField("日期", FieldType::DateTime);
    ds.open();
    // The dates come as a QDateTime, a null, a QDate and a text on purpose: the field has to bring
    // them to one comparable form. Values stand in the order of the addField calls, because they
    // are stored by position.
    const QVariantList rows[] = {
        {1, "苹果", 0, 1, "10.5", QDateTime(QDate(2026, 1, 5), QTime(8, 0))},
        {2, "O'Neil", 0, 0, "3", QVariant()},
        {3, "梨", 1, 1, "0", QDate(2026, 2, 1)},
        {4, QVariant(), 0, 2, "-1.25", "2026-03-01 12:00:00"},
    };
    for (const auto &r : rows) {
        ds.append();
        for (int i = 0; i < r.size(); ++i)
            ds.field(i).setValue(r[i]);
        ds.post();
    }
}

// Moves the cursor and leaves it at eof, so a caller that needs a current row must position again
// afterwards.
QList<int> ids(DataSet &ds)
{
    QList<int> out;
    ds.first();
    while (!ds.eof()) {
        out << ds.fieldByName("id").asInt();
        ds.next();
    }
    return out;
}

}  // namespace

class DataSetFilterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("flag") << "停用=0" << QList<int>{1, 2, 4};
        QTest::newRow("and") << "停用=0 and 标志<>0" << QList<int>{1, 4};
        QTest::newRow("or") << "停用=1 or 标志=0" << QList<int>{2, 3};
        QTest::newRow("not") << "not (停用=0)" << QList<int>{3};
        // The bracket lets all four rows through, and the amount then keeps 10.5 and 3. Without
        // the brackets row 4 would pass too, by 停用=0 alone.
        QTest::newRow("brackets") << "(停用=0 or 标志=1) and 金额>=3" << QList<int>{1, 2};
        // "and" binds tighter than "or": row 3 passes by 停用=1, row 4 by 标志=2 with -1.25. Grouping
        // from left to right would give row 4 only.
        QTest::newRow("precedence") << "停用=1 or 标志=2 and 金额<0" << QList<int>{3, 4};
        QTest::newRow("quote in text") << "名称='O''Neil'" << QList<int>{2};
        QTest::newRow("chinese text") << "名称<>'梨'" << QList<int>{1, 2};  // null never compares
        QTest::newRow("is null") << "名称 is null" << QList<int>{4};
        QTest::newRow("is not null") << "名称 IS NOT NULL" << QList<int>{1, 2, 3};
        // Unlike SQL, a comparison with the word null finds the empty values.
        QTest::newRow("= null") << "日期 = null" << QList<int>{2};
        QTest::newRow("ascii case") << "ID=3" << QList<int>{3};
        QTest::newRow("bracket name") << "[停用]=0 AND 标志=2" << QList<int>{4};
        QTest::newRow("decimals") << "金额=10.50" << QList<int>{1};
        QTest::newRow("negative") << "金额 > -2 and 金额 < 1" << QList<int>{3, 4};
        // Row 3 holds exactly the bound, midnight of 1 February, and row 4 was entered as text;
        // the null date of row 2 fails.
        QTest::newRow("date text") << "日期>='2026-02-01'" << QList<int>{3, 4};
        QTest::newRow("<=") << "标志<=0 or 标志>=2" << QList<int>{2, 4};
        QTest::newRow("!=") << "标志!=1" << QList<int>{2, 4};
        QTest::newRow("number as text") << "标志='2'" << QList<int>{4};
        QTest::newRow("empty") << "  " << QList<int>{1, 2, 3, 4};
        QTest::newRow("in numbers") << "ID in (1, 3,4)" << QList<int>{1, 3, 4};
        QTest::newRow("in texts") << "名称 in ('梨', 'O''Neil')" << QList<int>{2, 3};
        // "not" takes in the whole "in" test but stops before "and": rows 1, 3 and 4 remain, then
        // 停用=0 drops row 3.
        QTest::newRow("not in") << "not ID in (2) and 停用=0" << QList<int>{1, 4};
        QTest::newRow("in one value") << "金额 in (10.5)" << QList<int>{1};
    }
    void filters()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        DataSet ds;
        fill(ds);
        ds.setFilter(text);
        QCOMPARE(ids(ds), (QList<int>{1, 2, 3, 4}));  // not yet on
        ds.setFiltered(true);
        QCOMPARE(ids(ds), expected);
        QCOMPARE(ds.recordCount(), expected.size());
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 4);
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no value") << "停用=";
        QTest::newRow("dangling and") << "停用=0 and";
        QTest::newRow("open bracket") << "(停用=0";
        QTest::newRow("close bracket") << "停用=0)";
        QTest::newRow("open quote") << "名称='abc";
        QTest::newRow("double op") << "停用 = = 1";
        QTest::newRow("or or") << "停用=0 or or 标志=1";
        QTest::newRow("stray char") << "停用=0 # 1";
        QTest::newRow("in without brackets") << "ID in 1";
        QTest::newRow("in empty list") << "ID in ()";
        QTest::newRow("in field in list") << "ID in (停用)";
        QTest::newRow("in open list") << "ID in (1, 2";
        QTest::newRow("stray comma") << "ID=1, 2";
        // Null is accepted with = (see the filters cases) but has no order, so > is a syntax
        // error.
        QTest::newRow("null order") << "金额 > null";
        QTest::newRow("glued") << "停用=0and 标志=1";
    }
    void malformed()
    {
        QFETCH(QString, text);
        // Parsing alone, without a data set, must already fail, so the refusal comes from the
        // syntax and not from a missing field.
        QVERIFY_THROWS_EXCEPTION(DataSetError, FilterExpression::parse(text));
        DataSet ds;
        fill(ds);
        ds.setFilter("停用=0");
        ds.setFiltered(true);
        try {
            ds.setFilter(text);
            QFAIL("accepted a malformed filter");
        } catch (const DataSetError &e) {
            QVERIFY(e.message().startsWith("过滤条件有误"));
        }
        // The old filter stays in force.
        QCOMPARE(ds.filter(), QString("停用=0"));
        QCOMPARE(ids(ds), (QList<int>{1, 2, 4}));
    }

    void unknownFieldIsAnError()
    {
        DataSet ds;
        fill(ds);
        ds.setFilter("不存在=1");  // not checked while off
        // The refused switch must leave filtering off and all four rows visible, not a
        // half-applied filter.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFiltered(true));
        QVERIFY(!ds.isFiltered());
        QCOMPARE(ds.recordCount(), 4);
        // While filtering, a new text naming an unknown field is refused at once.
        ds.setFilter("标志=1");
        ds.setFiltered(true);
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFilter("不存在=1"));
        QCOMPARE(ids(ds), (QList<int>{1, 3}));
    }

    void navigationSeesOnlyPassingRows()
    {
        DataSet ds;
        fill(ds);
        ds.setFilter("停用=0");
        ds.setFiltered(true);
        QVERIFY(!ds.locate("id", 3));
        ds.last();
        QCOMPARE(ds.fieldByName("id").asInt(), 4);
        // recNo counts visible rows from 1: ids 1, 2 and 4 pass, so id 4 is number 3.
        QCOMPARE(ds.recNo(), 3);
        // A row edited out of the filter leaves the view after its post.
        ds.setRecNo(2);
        // Record 2 of the view is id 2. The filter is not applied to the row again until post, so
        // the count stays at 3 while the edit is open.
        ds.setValue("停用", 1);
        QCOMPARE(ds.recordCount(), 3);
        ds.post();
        QCOMPARE(ids(ds), (QList<int>{1, 4}));
        // A new row stays visible while it is being entered.
        ds.append();
        ds.setValue("id", 5);
        ds.setValue("停用", 1);
        // Ids 1 and 4 plus the unfinished row make 3; its 停用=1 hides it only once it is posted.
        QCOMPARE(ds.recordCount(), 3);
        ds.post();
        QCOMPARE(ds.recordCount(), 2);
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 5);
        // lookupValue sees every row whatever the filter.
        ds.setFiltered(true);
        QCOMPARE(ds.lookupValue("id", 3, "名称").toString(), QString("梨"));
    }
};

TAVK_TEST_CLASS(DataSetFilterTest)

#include "dataset_filter_test.moc"
