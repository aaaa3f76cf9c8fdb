// Saving, changing and deleting purchase receipts where a new user trips:
// another client taking the same number, texts and decimals the columns
// can't hold, taking back goods already sold, and what shows afterwards.
// What the receipt shows here the document screen base does for every
// document.
#include "core/services/data_module.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "stock/purchase_receipt_screen.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"
#include "tests/stock/purchase_fixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <thread>

using namespace tavk;
using tavk::test::PurchaseFixture;

namespace {

int count(Db &db, const QString &sql, const DbParamList &params = {}) { return db.scalar(sql, params).toInt(); }

// A new receipt of 4 of 螺母 into warehouse 1, not yet saved; its number.
QString startReceipt(PurchaseFixture &f, PurchaseReceiptScreen &w)
{
    w.AddButtonClick();
    f.fillHeader(w, 1);
    f.enterLine(w, 2, "4", "3");
    return w.currentNumber();
}

}  // namespace

class ReceiptSavingTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("receiptsavinghome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // Another client with the same machine number draws the same number
    // and stores its receipt first: ours takes the next number, and the two
    // documents never share lines, movements or payables. On PostgreSQL the
    // other client also commits while our save waits for the number.
    void numberTakenByAnotherClient_data()
    {
        QTest::addColumn<bool>("whileSaving");
        QTest::newRow("committed before the save") << false;
        QTest::newRow("committed while the save waits") << true;
    }
    void numberTakenByAnotherClient()
    {
        QFETCH(bool, whileSaving);
        test::TestDesktop desk;
        PurchaseFixture f;
        if (whileSaving && !f.db->isPostgres())
            QSKIP("SQLite lets one writer in at a time; the other client's case is the first row");
        PurchaseReceiptScreen w;
        w.show();
        const QString no = startReceipt(f, w);
        const Session &s = session();
        const DbParams params = f.db->params();
        const QDate today = s.gToday;
        const int machine = s.gMachineNo;
        std::atomic<bool> inserted{false};
        QString otherNo, otherError;
        std::thread other([&] {
            try {
                auto conn = Db::open(QString("other_client_%1").arg(whileSaving), params);
                Transaction tr(*conn);
                otherNo = nextDocumentNo(*conn, "J", "进货主表", "进货单号", today, machine);
                conn->exec("insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号) values (:a,:b,7,1)",
                           {{"a", otherNo}, {"b", today}});
                inserted = true;
                if (whileSaving) {
                    // Commit once our save waits for the number lock.
                    auto watch = Db::open(QString("other_watch_%1").arg(whileSaving), params);
                    QElapsedTimer t;
                    t.start();
                    while (t.elapsed() < 10000 &&
                           watch->scalar("select count(*) from pg_locks where locktype='advisory' and not granted").toInt() == 0)
                        std::this_thread::yield();
                }
                tr.commit();
            } catch (const DbError &e) {
                otherError = e.message();
                inserted = true;
            }
        });
        if (!whileSaving)
            other.join();
        else {
            QElapsedTimer t;
            t.start();
            while (!inserted && t.elapsed() < 10000)
                std::this_thread::yield();
        }
        desk.messages().expectQuestion("是否新增进货单-", true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        if (other.joinable())
            other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(otherNo, no);

        const QString ours = w.currentNumber();
        QVERIFY(ours != no);
        // The question named the number stored, when the other one was
        // committed before it was asked.
        if (!whileSaving)
            QVERIFY2(desk.messages().shownTexts().first().endsWith(ours), qPrintable(desk.messages().shownTexts().first()));
        QCOMPARE(w.editState(), 0);
        QCOMPARE(count(*f.db, "select count(*) from 进货主表 where 进货单号=:a", {{"a", no}}), 1);
        QCOMPARE(count(*f.db, "select count(*) from 进货主表 where 进货单号=:a", {{"a", ours}}), 1);
        QCOMPARE(count(*f.db, "select count(*) from 进货明细 where 单号=:a", {{"a", no}}), 0);
        QCOMPARE(count(*f.db, "select count(*) from 商品流通表 where 单号=:a", {{"a", no}}), 0);
        QCOMPARE(count(*f.db, "select count(*) from 财_借贷表 where 单号=:a", {{"a", no}}), 0);
        QCOMPARE(count(*f.db, "select count(*) from 进货明细 where 单号=:a", {{"a", ours}}), 1);
        QCOMPARE(warehouseStock(*f.db, 2, 1), Money(4));
    }

    // Whatever path writes a document, the database holds one per number.
    void headerNumbersAreUnique()
    {
        PurchaseFixture f;
        bool refused = false;
        try {
            f.db->exec("insert into 进货主表 (进货单号) values ('J01202612010001')");
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        for (const char *table : {"销售主表", "销售订单主表", "进货订单主表"}) {
            const QString column = QString(table) == "销售主表" ? "销售单号" : "订单号";
            f.db->exec(QString("insert into %1 (%2) values ('Z01')").arg(table, column));
            refused = false;
            try {
                f.db->exec(QString("insert into %1 (%2) values ('Z01')").arg(table, column));
            } catch (const DbError &) {
                refused = true;
            }
            QVERIFY2(refused, table);
        }
    }

    // A text longer than its column is refused with the column's width
    // before anything is asked or written, on both engines alike.
    void textsLongerThanTheirColumn_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        QTest::newRow("as wide as the column") << 50 << false;
        QTest::newRow("one more") << 51 << true;
        QTest::newRow("5000 characters") << 5000 << true;
    }
    void textsLongerThanTheirColumn()
    {
        QFETCH(int, length);
        QFETCH(bool, refused);
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        const QString no = startReceipt(f, w);
        const QString remark(length, QChar(u'备'));
        w.headerQuery()->setValue("进货备注", remark);
        if (refused) {
            desk.messages().expectInformation("进货备注太长,最多50个字,请重新输入!");
            w.AddButtonClick();
            QCOMPARE(w.editState(), 1);
            QCOMPARE(count(*f.db, "select count(*) from 进货主表 where 进货单号=:a", {{"a", no}}), 0);
            // Shortened, it saves.
            w.headerQuery()->setValue("进货备注", remark.left(50));
        }
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.db->scalar("select 进货备注 from 进货主表 where 进货单号=:a", {{"a", no}}).toString(), remark.left(50));
    }

    // What is typed is rounded to the column's decimals before anything is
    // computed from it: the line, its movement and the stock agree.
    void quantitiesRoundedToTheColumn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("half rounds away from zero") << "1.005" << "1.01";
        QTest::newRow("below half") << "1.004" << "1";
        QTest::newRow("two decimals stay") << "2.25" << "2.25";
    }
    void quantitiesRoundedToTheColumn()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        f.fillHeader(w, 1);
        f.enterLine(w, 2, typed.toUtf8().constData(), "3");
        const Money want = *Money::parse(kept);
        QCOMPARE(Money::fromVariant(w.lineQuery()->value("数量")), want);
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(Money::fromVariant(f.db->scalar("select 数量 from 进货明细 where 单号=:a", {{"a", no}})), want);
        QCOMPARE(Money::fromVariant(f.db->scalar("select 进数量 from 商品流通表 where 单号=:a", {{"a", no}})), want);
        QCOMPARE(warehouseStock(*f.db, 2, 1), want);
        QCOMPARE(Money::fromVariant(f.db->scalar("select 贷款 from 财_借贷表 where 单号=:a", {{"a", no}})),
                 (want * Money(3)).rounded(2));
    }

    // Goods received and sold since: without negative stock allowed, a
    // change or delete that would take the stock below zero is refused and
    // names the product and its stock; with it allowed, it goes through.
    void takingBackSoldGoods_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("newQty");
        QTest::addColumn<int>("allowNegative");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stockAfter");
        QTest::newRow("delete, not allowed") << true << "" << 0 << true << "0";
        QTest::newRow("delete, allowed") << true << "" << 1 << false << "-4";
        QTest::newRow("4 down to 1, not allowed") << false << "1" << 0 << true << "0";
        QTest::newRow("4 down to 1, allowed") << false << "1" << 1 << false << "-3";
        QTest::newRow("4 up to 6, not allowed") << false << "6" << 0 << false << "2";
    }
    void takingBackSoldGoods()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, newQty);
        QFETCH(int, allowNegative);
        QFETCH(bool, refused);
        QFETCH(QString, stockAfter);
        test::TestDesktop desk;
        PurchaseFixture f;
        session().gAllowNegativeStock = allowNegative;
        PurchaseReceiptScreen w;
        w.show();
        const QString no = f.receive(desk, w, 1, {{2, "4", "3"}});
        // The four have been sold since.
        postStockMovements(*f.db, {{"X01202612050001", 2, 1, session().gToday, Money(), Money(4), "销售出仓", Money(5)}});
        QCOMPARE(warehouseStock(*f.db, 2, 1), Money(0));
        const QString refusal = "商品“螺母”现有库存0，本单改动后库存将为";
        if (deleting) {
            desk.messages().expectQuestion("你是否确实删除该记录", true);
            desk.messages().expectInformation(refused ? refusal : QString("数据删除成功！"));
            w.DeleteButtonClick();
        } else {
            w.ModifyButtonClick();
            DataSet *lines = w.lineQuery();
            lines->edit();
            lines->setValue("数量", Money::parse(newQty)->toVariant());
            lines->post();
            desk.messages().expectQuestion("是否修改进货单-" + no, true);
            desk.messages().expectInformation(refused ? refusal : QString("进货单据修改成功!"));
            w.AddButtonClick();
            QCOMPARE(w.editState(), refused ? 2 : 0);
            if (refused)
                w.ModifyButtonClick();  // cancel
        }
        QCOMPARE(warehouseStock(*f.db, 2, 1), *Money::parse(stockAfter));
        QCOMPARE(count(*f.db, "select count(*) from 进货主表 where 进货单号=:a", {{"a", no}}), deleting && !refused ? 0 : 1);
        if (refused) {
            QCOMPARE(Money::fromVariant(f.db->scalar("select 数量 from 进货明细 where 单号=:a", {{"a", no}})), Money(4));
            QCOMPARE(count(*f.db, "select count(*) from 商品流通表 where 单号=:a", {{"a", no}}), 1);
        }
    }

    // A document found through the search, outside the latest 30: after a
    // save the screen shows it (in the list it was found in); after a
    // delete, the list stays and shows the document that followed.
    void savedOrDeletedOutsideTheLatest()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        // Two more old receipts, then 30 newer ones.
        for (const char *old : {"J01202612010002", "J01202612010003"})
            f.db->exec("insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号,收货人编号,进货票据,订单编号) "
                       "values (:a,'2026-12-01',7,1,5,1,'-')",
                       {{"a", QString(old)}});
        for (int i = 1; i <= 30; ++i)
            f.db->exec("insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号,收货人编号,进货票据,订单编号) "
                       "values (:a,'2026-12-03',7,1,5,1,'-')",
                       {{"a", QString("J0120261203%1").arg(1000 + i)}});
        PurchaseReceiptScreen w;
        w.show();
        w.SearchBox->setText("2026120100");
        desk.messages().expectInformation("共查询业务单据共：3 单");
        w.SearchButtonClick();
        QVERIFY(w.headerQuery()->locate("进货单号", "J01202612010001"));
        w.numberChanged();
        w.ModifyButtonClick();
        w.headerQuery()->setValue("进货备注", "改过");
        desk.messages().expectQuestion("是否修改进货单-J01202612010001", true).expectInformation("进货单据修改成功!");
        w.AddButtonClick();
        QCOMPARE(w.currentNumber(), QString("J01202612010001"));
        QCOMPARE(w.headerQuery()->recordCount(), 3);
        QCOMPARE(w.lineQuery()->recordCount(), 1);

        QVERIFY(w.headerQuery()->locate("进货单号", "J01202612010002"));
        w.numberChanged();
        desk.messages().expectQuestion("你是否确实删除该记录", true).expectInformation("数据删除成功！");
        w.DeleteButtonClick();
        QCOMPARE(w.headerQuery()->recordCount(), 2);
        QCOMPARE(w.currentNumber(), QString("J01202612010003"));
        desk.messages().expectQuestion("你是否确实删除该记录", true).expectInformation("数据删除成功！");
        w.DeleteButtonClick();  // the last one: the one before it shows
        QCOMPARE(w.currentNumber(), QString("J01202612010001"));
    }
};

TAVK_DB_TEST_CLASS(ReceiptSavingTest)
#include "receipt_saving_test.moc"
