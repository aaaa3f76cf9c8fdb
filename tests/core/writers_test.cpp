/*
 * Runs the data module's writing helpers and document guards on a real test database and checks
 * the outcome with plain SQL, so a helper's return value is not the only evidence. Each test
 * builds its own fixture, which holds a fresh database and a fixed session; some then change the
 * session's branch to see which branch a row ends up with. The writer tests mostly save the same
 * document twice, because what matters is which columns the second save replaces and which it
 * keeps. The guard tests queue the message they expect on the test desktop before making the call.
 */
#include "core/services/data_module.h"
#include "core/services/ledger_service.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/dataset_values.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QTest>

using namespace tavk;

namespace {

// A data module on a fresh main database, installed as DM(), with the
// session of a logged-in operator of branch 1.
struct WritersFixture {
    DataModule dm;
    DbPtr db;
    // The session is reset first, since a later reset would drop the branch and dates set here.
    // The fixed day makes stored dates predictable: cashFlow expects it back as an entry date.
    WritersFixture()
    {
        resetSession();
        session().gShopId = 1;
        session().gToday = QDate(2026, 3, 14);
        session().gTodayText = "2026-03-14";
        db = test::freshMainDb();
        // Module and tests share one connection, so the SQL in a test sees what the module wrote.
        dm.Connection1 = db;
        // DM() now points at a member of this fixture, so the fixture has to stay alive and in
        // place while code under test runs.
        setDM(&dm);
    }
};

using test::M;

// Reads a single value and converts it to Money, so amounts are compared as Money and not in
// whatever type the engine returns.
Money moneyOf(Db &db, const QString &sql, const DbParamList &params = {})
{
    return Money::fromVariant(db.scalar(sql, params));
}

using test::countOf;

// A date-time column as "yyyy-MM-dd HH:mm:ss" whatever the engine returns.
QString dateText(const QVariant &v)
{
    // A value that can't be read as a date-time gives an empty string, which then fails the
    // comparison with the expected text.
    const auto dt = values::toDateTime(v);
    return dt ? dt->toString("yyyy-MM-dd HH:mm:ss") : QString();
}

// Sets only the number and name. stockRows needs the row because the product's total stock is
// stored on it.
void addProduct(Db &db, int id) { db.exec("insert into 商品资料 (商品编号,品名) values (:a,'货')", {{"a", id}}); }

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself but
// supplies the rows for its namesake.
class WritersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and again before each data row, so a branch or date set
    // by one can't reach the next.
    void init() { resetSession(); }

    void stockRows()
    {
        WritersFixture f;
        Db &db = *f.db;
        addProduct(db, 7);
        // The count below has no product filter, so the table must start empty.
        db.exec("delete from 仓库库存");

        // The arguments are product, warehouse and quantity. A zero product or a zero warehouse is
        // refused with false, and no row is left behind.
        QVERIFY(!f.dm.AddStock(0, 1, 5));
        QVERIFY(!f.dm.SubtractStock(7, 0, 5));
        QCOMPARE(countOf(db, "select count(*) from 仓库库存"), 0);

        // No row yet: SubtractStock makes one with the negated quantity.
        QVERIFY(f.dm.SubtractStock(7, 1, M("2.5")));
        QCOMPARE(moneyOf(db, "select 数量 from 仓库库存 where 商品编号=7 and 仓库编号=1"), M("-2.5"));
        QVERIFY(f.dm.AddStock(7, 1, M("0.1")));
        QVERIFY(f.dm.AddStock(7, 1, M("0.2")));
        // A second warehouse gets its own row, and warehouse 1 stays as it was: -2.5 + 0.1 + 0.2 =
        // -2.2. The fractions must add up exactly, without rounding residue.
        QVERIFY(f.dm.AddStock(7, 2, M("10.0001")));
        QCOMPARE(countOf(db, "select count(*) from 仓库库存 where 商品编号=7"), 2);
        QCOMPARE(moneyOf(db, "select 数量 from 仓库库存 where 商品编号=7 and 仓库编号=1"), M("-2.2"));
        // The product's total follows its rows.
        QCOMPARE(moneyOf(db, "select 现有库存 from 商品资料 where 商品编号=7"), M("7.8001"));
        // Emptying warehouse 2 takes 10.0001 off the total of 7.8001, which leaves the -2.2 of
        // warehouse 1. Neither stock nor total is held at zero.
        QVERIFY(f.dm.SubtractStock(7, 2, M("10.0001")));
        QCOMPARE(moneyOf(db, "select 现有库存 from 商品资料 where 商品编号=7"), M("-2.2"));
    }

    // SaveCashFlow finds its row by document number, while AddCashFlow doesn't look for one. Both
    // take the business date as a date or as text.
    void cashFlow()
    {
        WritersFixture f;
        Db &db = *f.db;
        f.dm.SaveCashFlow("S01202603141001", "销售收款", "张三", QDate(2026, 3, 10), "管理员", 10901, 3, 1, 2,
                          M("100.5"), Money());
        // Set by hand between the two saves, so that a second save which deleted and reinserted
        // the row, or reset the flag, would show.
        db.exec("update 财_现金流量表 set 结算=1");
        // Saved again: the one row is updated, its 结算 kept.
        f.dm.SaveCashFlow("S01202603141001", "维护收费", "李四", "2026-03-11 08:30:00", "王五", 10902, 4, 5, 1,
                          Money(), M("20"));
        const DbRows rows = db.select("select 款项类别,款项说明,机号,输入日期,业务日期,操作员编号,操作员,收入金额,支出金额,账户,结算,类别编号 "
                                      "from 财_现金流量表 where 单号='S01202603141001'");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(0, "款项类别").toString(), QString("维护收费"));
        QCOMPARE(rows.value(0, "款项说明").toString(), QString("李四"));
        QCOMPARE(rows.value(0, "机号").toInt(), 4);
        // The entry date is the session's day, 14 March, and not the business date of 11 March
        // passed in.
        QCOMPARE(dateText(rows.value(0, "输入日期")), QString("2026-03-14 00:00:00"));
        QCOMPARE(dateText(rows.value(0, "业务日期")), QString("2026-03-11 08:30:00"));
        QCOMPARE(rows.value(0, "操作员编号").toInt(), 5);
        QCOMPARE(rows.value(0, "操作员").toString(), QString("王五"));
        // The amounts are replaced, not added to: the 100.5 received in the first save is gone,
        // and only the 20 paid out remains.
        QCOMPARE(Money::fromVariant(rows.value(0, "收入金额")), Money());
        QCOMPARE(Money::fromVariant(rows.value(0, "支出金额")), M("20"));
        QCOMPARE(rows.value(0, "账户").toInt(), 1);
        QCOMPARE(rows.value(0, "类别编号").toInt(), 10902);
        QVERIFY(rows.value(0, "结算").toInt() != 0);

        // AddCashFlow inserts even when the number has a row.
        f.dm.AddCashFlow("S01202603141001", "预付款", "赵六", QDate(2026, 3, 12), "王五", 10905, 4, 5, 1, M("30"),
                         Money());
        f.dm.AddCashFlow("S01202603141001", "预付款", "赵六", QDate(2026, 3, 12), "王五", 10905, 4, 5, 1, M("30"),
                         Money());
        QCOMPARE(countOf(db, "select count(*) from 财_现金流量表 where 单号='S01202603141001'"), 3);
        // The saved row now has no income, so the sum comes from the two added rows alone: 0 + 30
        // + 30 = 60.
        QCOMPARE(moneyOf(db, "select sum(收入金额) as s from 财_现金流量表"), M("60"));
    }

    void auditRecord()
    {
        WritersFixture f;
        Db &db = *f.db;
        // Overrides the fixture's branch 1, so the first save is made from branch 2.
        session().gShopId = 2;
        f.dm.SaveAuditRecord("K01202603141001", "采购订单", "2026-03-14", 10101, 3, M("88.8"));
        QCOMPARE(db.scalar("select shopid from 财_审核 where 单号='K01202603141001'").toInt(), 2);
        // A new record starts out unaudited.
        QCOMPARE(db.scalar("select 审核 from 财_审核 where 单号='K01202603141001'").toInt(), 0);

        // Audited meanwhile: a new save changes code, note and amount, and
        // the document stays audited in its branch.
        db.exec("update 财_审核 set 审核=1, 审核人=9 where 单号='K01202603141001'");
        // The second save comes from another branch; if it rewrote shopid, the last check would
        // find 1 instead of 2.
        session().gShopId = 1;
        f.dm.SaveAuditRecord("K01202603141001", "采购订单改", QDateTime(QDate(2026, 3, 15), QTime(9, 5)), 10102, 4,
                             M("99"));
        const DbRows rows = db.select("select 业务编号,业务时间,说明,金额,操作员,审核,审核人,shopid from 财_审核");
        // The query has no filter, so one row proves that the second save updated the record and
        // inserted nothing.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(0, "业务编号").toInt(), 10102);
        QCOMPARE(dateText(rows.value(0, "业务时间")), QString("2026-03-15 09:05:00"));
        QCOMPARE(rows.value(0, "说明").toString(), QString("采购订单改"));
        QCOMPARE(Money::fromVariant(rows.value(0, "金额")), M("99"));
        QCOMPARE(rows.value(0, "操作员").toInt(), 4);
        QVERIFY(rows.value(0, "审核").toInt() != 0);
        QCOMPARE(rows.value(0, "审核人").toInt(), 9);
        QCOMPARE(rows.value(0, "shopid").toInt(), 2);
    }

    void openBill()
    {
        WritersFixture f;
        Db &db = *f.db;
        // Two rows under one number, each 50 borrowed and 20 settled, show that a save replaces
        // all rows of the bill and carries over the sum of their settled amounts.
        for (int i = 0; i < 2; ++i)
            db.exec("insert into 财_借贷表 (单号,借款,结算金额,结算) values ('X01202603141001',50,20,0)");

        // Flag 0: nothing written, the rows stay as they are.
        QVERIFY(!f.dm.SaveOpenBill("2026-03-14", "2026-04-13", "借", "X01202603141001", "销售", Money(), M("80"),
                                   Money(), 5, -1, 10901));
        QCOMPARE(countOf(db, "select count(*) from 财_借贷表"), 2);
        QCOMPARE(moneyOf(db, "select sum(借款) as s from 财_借贷表"), M("100"));

        // A bad date is refused before the old rows go.
        QVERIFY_THROWS_EXCEPTION(DbError, f.dm.SaveOpenBill("14/03/2026", "2026-04-13", "借", "X01202603141001", "销售",
                                                            1, M("80"), Money(), 5, -1, 10901));
        // Both old rows are still there after the exception, so a failed save loses nothing.
        QCOMPARE(countOf(db, "select count(*) from 财_借贷表"), 2);

        QVERIFY(f.dm.SaveOpenBill(QDate(2026, 3, 14), "2026-04-13", "借", "X01202603141001", "销售", 1, M("80"),
                                  Money(), 5, -1, 10901));
        const DbRows rows = db.select("select 单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,期限日期,结算金额 from 财_借贷表");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(0, "单位编号").toInt(), 5);
        // The second party number is stored as passed, -1 included.
        QCOMPARE(rows.value(0, "单位编号1").toInt(), -1);
        QCOMPARE(rows.value(0, "备注").toString(), QString("销售"));
        QCOMPARE(Money::fromVariant(rows.value(0, "借款")), M("80"));
        QCOMPARE(Money::fromVariant(rows.value(0, "贷款")), Money());
        QCOMPARE(rows.value(0, "类别").toString(), QString("借"));
        QCOMPARE(rows.value(0, "项目").toInt(), 10901);
        QCOMPARE(dateText(rows.value(0, "业务日期")), QString("2026-03-14 00:00:00"));
        QCOMPARE(dateText(rows.value(0, "期限日期")), QString("2026-04-13 00:00:00"));
        // What the two rows had settled stays with the one that replaced them.
        QCOMPARE(Money::fromVariant(rows.value(0, "结算金额")), M("40"));
    }

    // A bill saved again keeps what was received against it; the settled
    // flag follows the new amount.
    void openBillKeepsTheSettledAmount_data()
    {
        // Both rows start from a bill of 100 with 30 received. Saved again as 80, it still has 50
        // open, so the flag is 0; saved as 30, nothing is left open and the flag is 1.
        QTest::addColumn<Money>("amount");
        QTest::addColumn<int>("settled");
        QTest::newRow("more than paid stays open") << M("80") << 0;
        QTest::newRow("down to what was paid is settled") << M("30") << 1;
    }
    void openBillKeepsTheSettledAmount()
    {
        QFETCH(Money, amount);
        QFETCH(int, settled);
        WritersFixture f;
        Db &db = *f.db;
        QVERIFY(f.dm.SaveOpenBill("2026-03-14", "2026-04-13", "借", "X01202603141001", "销售", 1, M("100"), Money(), 5,
                                  -1, 10901));
        // The payment goes through the ledger service on the same database, so the settled amount
        // is written by program code and not by the test's own SQL.
        LedgerService(db).settleBill("X01202603141001", M("30"));
        QVERIFY(f.dm.SaveOpenBill("2026-03-15", "2026-04-14", "借", "X01202603141001", "销售", 1, amount, Money(), 6, -1,
                                  10901));
        const DbRows rows = db.select("select 单位编号,借款,结算金额,结算 from 财_借贷表");
        QCOMPARE(rows.size(), 1);
        // The party changes from 5 to 6 with the second save, unlike the settled amount, which is
        // carried over.
        QCOMPARE(rows.value(0, "单位编号").toInt(), 6);
        QCOMPARE(Money::fromVariant(rows.value(0, "借款")), amount);
        QCOMPARE(Money::fromVariant(rows.value(0, "结算金额")), M("30"));
        // Any nonzero flag counts as settled, whatever number the engine stores for true.
        QCOMPARE(rows.value(0, "结算").toInt() != 0 ? 1 : 0, settled);
    }

    void copyDetailRows_data()
    {
        QTest::addColumn<bool>("withCost");
        QTest::newRow("plain") << false;
        QTest::newRow("with cost") << true;
    }
    void copyDetailRows()
    {
        QFETCH(bool, withCost);
        WritersFixture f;
        Db &db = *f.db;
        DataSet source;
        // The source lives in memory without a connection, so its fields are declared by hand
        // before it is opened.
        source.setMode(DataSet::Unconnected);
        source.addField("单号", FieldType::String);
        source.addField("商品编号", FieldType::Integer);
        source.addField("单位编号", FieldType::Integer);
        source.addField("数量", FieldType::Money);
        source.addField("商品价格", FieldType::Money);
        source.addField("进价", FieldType::Money);
        source.addField("商品备注", FieldType::String);
        source.open();
        // Product, party, quantity, price and note all depend on the row number, so a skipped row
        // or swapped columns would show. Row 3 has party 13, quantity 3 and price 3.75.
        for (int i = 1; i <= 4; ++i) {
            source.append();
            source.setValue("单号", "T01202603141001");
            source.setValue("商品编号", i);
            source.setValue("单位编号", 10 + i);
            source.setValue("数量", Money(i).toVariant());
            source.setValue("商品价格", (M("1.25") * Money(i)).toVariant());
            source.setValue("进价", M("0.5").toVariant());
            source.setValue("商品备注", QString("备注%1").arg(i));
            source.post();
        }
        DataSet target(f.db);
        target.setSql("select * from 销售退货明细 order by 自动编号");
        // The target's posted rows go to this table, and the query further down reads them back
        // from there.
        target.setUpdateTable("销售退货明细");
        target.setCounterField("自动编号");
        target.open();

        // Started on the third row: only the third and fourth are copied.
        source.setRecNo(3);
        if (withCost)
            f.dm.CopyDetailRowsWithCost(&source, &target);
        else
            f.dm.CopyDetailRows(&source, &target);
        // The copy leaves the source past its last row; the second copy at the end of the test
        // starts from there.
        QVERIFY(source.eof());
        const DbRows rows = db.select("select 单号,商品编号,单位编号,数量,商品价格,进价,商品备注 from 销售退货明细 order by 自动编号");
        QCOMPARE(rows.size(), 2);
        for (int r = 0; r < 2; ++r) {
            // The first copied row is source row 3, so result row 0 is compared with i = 3 and row
            // 1 with i = 4.
            const int i = r + 3;
            QCOMPARE(rows.value(r, "单号").toString(), QString("T01202603141001"));
            QCOMPARE(rows.value(r, "商品编号").toInt(), i);
            QCOMPARE(rows.value(r, "单位编号").toInt(), 10 + i);
            QCOMPARE(Money::fromVariant(rows.value(r, "数量")), Money(i));
            QCOMPARE(Money::fromVariant(rows.value(r, "商品价格")), M("1.25") * Money(i));
            // Only the copy with cost carries the purchase price and the note. After the plain
            // copy the price reads as zero and the note as empty.
            QCOMPARE(Money::fromVariant(rows.value(r, "进价")), withCost ? M("0.5") : Money());
            QCOMPARE(rows.value(r, "商品备注").toString(), withCost ? QString("备注%1").arg(i) : QString());
        }
        // Started past the end: nothing more.
        f.dm.CopyDetailRows(&source, &target);
        QCOMPARE(countOf(db, "select count(*) from 销售退货明细"), 2);
    }

    void deletePictures()
    {
        WritersFixture f;
        Db &db = *f.db;
        db.exec("delete from 图片库");
        // Two equal rows, one with another number and one of another kind, so both conditions of
        // the delete are tested.
        for (const auto &[kind, id] : {std::pair{"商品", 3}, {"商品", 3}, {"商品", 4}, {"雇员", 3}})
            db.exec("insert into 图片库 (类别,图片编号) values (:a,:b)", {{"a", QString(kind)}, {"b", id}});
        // A number that isn't numeric deletes nothing; the 3 inside it is not picked out.
        f.dm.DeletePictures("商品", "x3");
        QCOMPARE(countOf(db, "select count(*) from 图片库"), 4);
        f.dm.DeletePictures("商品", "3");
        // Both duplicates go, which leaves 4 - 2 = 2 rows. The one still numbered 3 belongs to the
        // other kind.
        QCOMPARE(countOf(db, "select count(*) from 图片库"), 2);
        QCOMPARE(countOf(db, "select count(*) from 图片库 where 图片编号=3"), 1);
    }

    // Each guard: the case that refuses (with its message) and the case
    // that lets the action go on (silently).
    void guards_data()
    {
        // The number selects the check in the switch of guards(): 0 audited, 1 settled, 2 document
        // serials, 3 product serials.
        QTest::addColumn<int>("guard");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<QString>("message");
        const QString audited = "业务已审核,不能更改或删除,如要继续操作,请先执行反审核~!";
        const QString settled = "本单据已收或付款,不能更改或删除,请与上级联系!";
        const QString docSerials = "本单已录入序列号条形码,如要删除单据,请先进入序列条码库先行删除序列号条码记录~!";
        const QString productSerials = "本商品已录入序列号条形码,如要删除单据,请先双击进入序列条码库先行删除序列号条码记录~!";
        QTest::newRow("audit: unaudited row") << 0 << "insert into 财_审核 (单号,审核) values ('D1',0)" << false << "";
        QTest::newRow("audit: audited") << 0 << "insert into 财_审核 (单号,审核) values ('D1',1)" << true << audited;
        QTest::newRow("audit: audited as -1") << 0 << "insert into 财_审核 (单号,审核) values ('D1',-1)" << true << audited;
        // Only D2 has a row here, so D1 has none, and a missing audit row stops the action just as
        // an audited one does.
        QTest::newRow("audit: no row at all") << 0 << "insert into 财_审核 (单号,审核) values ('D2',0)" << true << audited;
        // A payment of 1 out of 100 is enough to lock the bill; it need not be paid in full.
        QTest::newRow("settled: partly") << 1 << "insert into 财_结算明细 (单号,单据号,总金额,本次款项) values ('S1','D1',100,1)"
                                         << true << settled;
        QTest::newRow("settled: other bill") << 1 << "insert into 财_结算明细 (单号,单据号) values ('S1','D2')" << false << "";
        QTest::newRow("doc serials: bought") << 2 << "insert into 商品条码库 (条形码,商品编号,采购单号) values ('SN1',5,'D1')"
                                             << true << docSerials;
        // A document number counts in the sales column as well as in the purchase column.
        QTest::newRow("doc serials: sold") << 2 << "insert into 商品条码库 (条形码,商品编号,销售单号) values ('SN1',5,'D1')"
                                           << true << docSerials;
        QTest::newRow("doc serials: none") << 2 << "insert into 商品条码库 (条形码,商品编号,采购单号) values ('SN1',5,'D2')"
                                           << false << "";
        QTest::newRow("product serials: this product") << 3 << "insert into 商品条码库 (条形码,商品编号,销售单号) values ('SN1',5,'D1')"
                                                       << true << productSerials;
        // The serial is on the same document but belongs to product 6, so a check for product 5
        // lets the action go on.
        QTest::newRow("product serials: other product") << 3 << "insert into 商品条码库 (条形码,商品编号,采购单号) values ('SN1',6,'D1')"
                                                        << false << "";
    }
    void guards()
    {
        QFETCH(int, guard);
        QFETCH(QString, setup);
        QFETCH(bool, stops);
        QFETCH(QString, message);
        WritersFixture f;
        f.db->exec(setup);
        test::TestDesktop desk;
        // The expectation must be in place before the guard runs, because the guard shows its
        // message during the call. The trailing space belongs to the title.
        if (stops)
            desk.messages().expect(MessageKind::Information, message, MessageAnswer::Ok, "温馨提示 ");
        bool result = false;
        switch (guard) {
        case 0: result = f.dm.CheckAudited("D1"); break;
        case 1: result = f.dm.CheckSettled("D1"); break;
        case 2: result = f.dm.CheckDocumentSerials("D1"); break;
        case 3: result = f.dm.CheckProductSerials("D1", 5); break;
        }
        // True from a guard means stop, so a caller goes on only when it gets false.
        QCOMPARE(result, stops);
        if (stops)
            QCOMPARE(desk.messages().shownTexts(), QStringList{message});
    }

    void otherBranch()
    {
        WritersFixture f;
        session().gShopId = 1;
        DataSet bills(f.db);
        // Sorted by branch, so the dataset opens on X1 of branch 1 and last() moves to X2 of
        // branch 2. The check looks at the current row.
        bills.setSql("select 销售单号,shopid from 销售主表 order by shopid");
        f.db->exec("insert into 销售主表 (销售单号,shopid) values ('X1',1)");
        f.db->exec("insert into 销售主表 (销售单号,shopid) values ('X2',2)");
        bills.open();
        {
            // The inner block ends this desktop before the next one is created, so two never exist
            // at once.
            test::TestDesktop desk;
            QVERIFY(!f.dm.CheckOtherBranch(&bills));
        }
        bills.last();
        test::TestDesktop desk;
        desk.messages().expect(MessageKind::Information,
                               "当前操作人员不能操作非所属机构业务单据，请联系所属业务机构操作人员修改！",
                               MessageAnswer::Ok, "温馨提示 ");
        QVERIFY(f.dm.CheckOtherBranch(&bills));
    }
};

TAVK_DB_TEST_CLASS(WritersTest)
#include "writers_test.moc"
