/*
 * Drives the shared save, change, cancel and delete path of `DocumentScreen` through two small
 * screens and checks what reaches the database, the stock and the message boxes. `AddButtonClick`
 * starts a document when the screen is idle and saves it while one is being edited;
 * `ModifyButtonClick` likewise starts a change or cancels the edit. A message is answered during
 * the click that raises it, so the tests queue each expected one beforehand. The session is global
 * and shared by the screens, the fixture and the assertions.
 */
#include "core/shell/document_opener.h"
#include "core/services/data_module.h"
#include "core/screens/document_screen.h"
#include "core/services/movement_kinds.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace tavk;

namespace {

// A transfer between two warehouses: lines in a scratch copy, stock out of
// one warehouse and into the other, an unaudited audit row.
class TransferScreen : public DocumentScreen {
public:
    // Static because the constructor calls it to build the argument for the base class, before the
    // object itself exists.
    static DocumentSpec makeSpec()
    {
        DocumentSpec s;
        s.formClass = QStringLiteral("TPurTrunfrm");
        s.screenName = QStringLiteral("仓库调拨");
        s.headerTable = QStringLiteral("仓库调拨主表");
        s.numberColumn = QStringLiteral("单号");
        s.prefix = QStringLiteral("H");
        s.lineTable = QStringLiteral("仓库调拨明细");
        s.lineMode = DocumentSpec::LineMode::ScratchCopy;
        s.hasStock = true;
        s.auditCode = 90110;
        return s;
    }
    explicit TransferScreen(QWidget *parent = nullptr) : DocumentScreen(makeSpec(), parent) {}

    // Set by a test to make the save fail at its last point in `writeSideRecords`, after the stock
    // has already been posted.
    bool failInSideRecords = false;

    // Needs a document in editing. The quantity is text so that a fraction such as 2.5 goes in as
    // a decimal; the parse result is used unchecked, so pass well-formed numbers only.
    void addLine(int product, const char *qty)
    {
        DataSet *l = lineQuery();
        l->append();
        // The number is left empty here. The tests later find the stored lines under the header's
        // number, so it is the save that fills it in.
        l->setValue("单号", QString());
        l->setValue("商品编号", product);
        l->setValue("数量", Money::parse(qty)->toVariant());
        l->setValue("商品价格", Money(10).toVariant());
        l->post();
    }

protected:
    // The stock assertions count on this direction: warehouse 1 loses what warehouse 2 gains.
    void fillDefaults(DataSet &h) override
    {
        h.setValue("调出仓", 1);
        h.setValue("调入仓", 2);
        h.setValue("日期", session().gToday);
        h.setValue("开单人", session().gOperatorName);
    }
    // Turns each line into two movements, so a transfer of two lines posts four. The lines are
    // read by row index, straight from the screen's line dataset.
    void writeSideRecords(Db &main, const QString &no) override
    {
        DataSet *h = headerQuery();
        const int from = h->value("调出仓").toInt(), to = h->value("调入仓").toInt();
        QVector<StockMovement> moves;
        DataSet *l = lineQuery();
        for (int r = 0; r < l->recordCount(); ++r) {
            const int product = l->valueAt(r, l->fieldIndex("商品编号")).toInt();
            const Money qty = Money::fromVariant(l->valueAt(r, l->fieldIndex("数量")));
            // The quantity in comes before the quantity out. For 5 pieces this row has zero in and
            // 5 out at the source warehouse, and the next has 5 in and zero out at the target.
            moves.append({no, product, from, session().gToday, Money(), qty, movement::transferOut(), Money(10)});
            moves.append({no, product, to, session().gToday, qty, Money(), movement::transferIn(), Money(10)});
        }
        postStockMovements(main, moves);
        // Thrown after the posting on purpose: the failure test then shows that movements already
        // written are undone too, not merely skipped.
        if (failInSideRecords)
            throw DbError("模拟的写入失败");
    }
};

// A bill whose lines are held in a batch on the main table and whose
// in-memory twin keeps them without any connection.
class BillScreen : public DocumentScreen {
public:
    // The line mode is the one thing that varies, so both variants must pass the same assertions.
    static DocumentSpec makeSpec(DocumentSpec::LineMode mode)
    {
        DocumentSpec s;
        s.formClass = QStringLiteral("TBillFixture");
        s.screenName = QStringLiteral("销售出仓");
        s.headerTable = QStringLiteral("销售主表");
        // The header keeps its number under this column, while the lines and the audit row are
        // looked up by 单号.
        s.numberColumn = QStringLiteral("销售单号");
        s.prefix = QStringLiteral("X");
        s.lineTable = QStringLiteral("销售明细");
        s.lineMode = mode;
        s.isBill = true;
        s.auditCode = 10901;
        return s;
    }
    explicit BillScreen(DocumentSpec::LineMode mode) : DocumentScreen(makeSpec(mode)) {}

    // Sets no document number at all; the save has to supply it, as the count of lines by number
    // shows.
    void addLine(int product, int qty)
    {
        DataSet *l = lineQuery();
        l->append();
        l->setValue("商品编号", product);
        l->setValue("数量", Money(qty).toVariant());
        l->setValue("商品价格", Money(3).toVariant());
        l->post();
    }
};

Money stockOf(Db &db, int product, int warehouse) { return warehouseStock(db, product, warehouse); }

int count(Db &db, const QString &sql) { return db.scalar(sql).toInt(); }

// Only product 1 gets opening stock, 20 pieces in warehouse 1. Product 2 starts at zero, so
// sending 2.5 of it away takes that warehouse to -2.5. The expected figures in the tests all start
// from these two values.
struct DocumentScreenFixture : test::DocumentDb {
    DocumentScreenFixture()
    {
        Session &s = session();
        test::insertRow(*db, test::WarehouseRow{.id = 2, .name = "二号库"});
        // The row type is spelled out because a nested braced list gives the compiler nothing to
        // deduce it from.
        test::insertRows<test::ProductRow>(*db, {{.id = 1, .name = "螺丝", .unit = "个"}, {.id = 2, .name = "螺母", .unit = "个"}});
        // Stock there before the transfer, so taking back is seen exactly.
        postStockMovements(*db, {{"期初", 1, 1, s.gToday, Money(20), Money(), "期初", Money()}});
    }
};

}  // namespace

// The tests that open a screen create the desktop first, then the fixture, then the screen. Locals
// are destroyed in reverse, so the screen goes while the database and the message handling still
// exist. The edit states compared throughout are 0 for idle, 1 for a new document and 2 for a
// change.
class DocumentScreenTest : public QObject {
    Q_OBJECT

    // Adds a transfer of 5 + 2.5 from warehouse 1 to 2 and saves it.
    QString addTransfer(test::TestDesktop &desk, TransferScreen &w)
    {
        w.AddButtonClick();
        // The number is given when the document is started, not at the save, which is why the
        // confirmation text can already contain it.
        const QString no = w.headerQuery()->value("单号").toString();
        w.addLine(1, "5");
        w.addLine(2, "2.5");
        // The second argument is the answer, here yes. Both messages have to be queued before the
        // second click, which asks, saves and reports in one go.
        desk.messages().expectQuestion("是否保存新增仓库调拨-" + no, true);
        desk.messages().expectInformation("保存成功");
        w.AddButtonClick();
        return no;
    }

private Q_SLOTS:
    void saveWritesEverything()
    {
        test::TestDesktop desk;
        DocumentScreenFixture f;
        TransferScreen w;
        w.show();
        QCOMPARE(w.editState(), 0);
        const QString no = addTransfer(desk, w);
        QCOMPARE(no, QString("H03202612131001"));
        QCOMPARE(w.editState(), 0);
        Db &db = *f.db;
        QCOMPARE(count(db, "select count(*) from 仓库调拨主表 where 单号='H03202612131001'"), 1);
        QCOMPARE(count(db, "select count(*) from 仓库调拨明细 where 单号='H03202612131001'"), 2);
        QCOMPARE(count(db, "select count(*) from 财_审核 where 单号='H03202612131001' and 审核=0"), 1);
        // Two lines, each with one movement out and one in.
        QCOMPARE(count(db, "select count(*) from 商品流通表 where 单号='H03202612131001'"), 4);
        QCOMPARE(count(db, "select count(*) from 操作流程"), 1);
        // 20 at the start less 5 sent leaves 15. Product 2 had none, and the transfer is still
        // accepted with its stock below zero.
        QCOMPARE(stockOf(db, 1, 1), Money(15));
        QCOMPARE(stockOf(db, 1, 2), Money(5));
        QCOMPARE(stockOf(db, 2, 1), *Money::parse("-2.5"));
        // The scratch copy is empty again; the saved lines show.
        QCOMPARE(count(*f.local, "select count(*) from 仓库调拨明细"), 0);
        QCOMPARE(w.currentNumber(), no);
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        // The next one numbers on.
        w.AddButtonClick();
        QCOMPARE(w.headerQuery()->value("单号").toString(), QString("H03202612131002"));
        // Closing while a document is being edited is refused with this message, and the window
        // stays open for the cancel that follows.
        desk.messages().expectInformation("业务正在进行,请先保存或取消-仓库调拨!");
        QVERIFY(!w.close());
        w.ModifyButtonClick();  // cancel
        QCOMPARE(w.editState(), 0);
    }

    // The list holds the latest 30 of the branch: a branch whose documents
    // are older than another branch's latest 30 still sees its own.
    void latestListIsTheBranchsOwn()
    {
        test::TestDesktop desk;
        DocumentScreenFixture f;
        auto insert = [&](const QString &no, int shop) {
            f.db->exec("insert into 仓库调拨主表 (单号,调出仓,调入仓,shopid) values (:a,1,2,:b)", {{"a", no}, {"b", shop}});
        };
        // The other branch's two rows go in first, so the 31 that follow push them out of the
        // overall latest 30. If the limit were applied before the branch filter, branch 2 would
        // see an empty list.
        insert("H-B2-1", 2);
        insert("H-B2-2", 2);
        // Numbers run from 00 to 30, one more than the list holds, so 00 is the row that must drop
        // out.
        for (int i = 0; i < 31; ++i)
            insert(QString("H-B1-%1").arg(i, 2, 10, QChar('0')), 1);
        Session &s = session();
        const QString where = s.gShopWhereFilter, andFilter = s.gShopAndFilter;
        // The session outlives this test and a failing QCOMPARE returns at once, so the filters
        // are put back by a guard instead of by closing lines.
        auto restore = qScopeGuard([&] {
            s.gShopWhereFilter = where;
            s.gShopAndFilter = andFilter;
        });
        // The same condition is kept in two forms, one that opens a where clause and one that
        // extends it. Change both together, and before the screen is built and shown.
        s.gShopWhereFilter = " where shopid=2";
        s.gShopAndFilter = " and shopid=2";
        {
            TransferScreen w;
            w.show();
            QCOMPARE(w.headerQuery()->recordCount(), 2);
            // The screen opens on the newest document, at the end of the list.
            QCOMPARE(w.currentNumber(), QString("H-B2-2"));
        }
        s.gShopWhereFilter = " where shopid=1";
        s.gShopAndFilter = " and shopid=1";
        TransferScreen w;
        w.show();
        QCOMPARE(w.headerQuery()->recordCount(), 30);
        // The newest 30 are chosen but listed in ascending order, so the first row is 01 and not
        // 30.
        w.headerQuery()->first();
        QCOMPARE(w.currentNumber(), QString("H-B1-01"));
    }

    // Answering no is not a cancel: the screen stays in state 1 with the document still open, and
    // not even the operation log gets a row.
    void noAtConfirmationWritesNothing()
    {
        test::TestDesktop desk;
        DocumentScreenFixture f;
        TransferScreen w;
        w.show();
        w.AddButtonClick();
        w.addLine(1, "5");
        desk.messages().expectQuestion("是否保存新增", false);
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        Db &db = *f.db;
        for (const char *t : {"仓库调拨主表", "仓库调拨明细", "财_审核", "操作流程"})
            QCOMPARE(count(db, QString("select count(*) from ") + t), 0);
        // The fixture's own opening movement is left out of the count.
        QCOMPARE(count(db, "select count(*) from 商品流通表 where 单号<>'期初'"), 0);
        QCOMPARE(stockOf(db, 1, 1), Money(20));
    }

    void failedSaveLeavesNothing()
    {
        test::TestDesktop desk;
        DocumentScreenFixture f;
        TransferScreen w;
        w.show();
        w.failInSideRecords = true;
        w.AddButtonClick();
        w.addLine(1, "5");
        desk.messages().expectQuestion("是否保存新增", true);
        desk.messages().expectError("单据保存失败");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);  // still editing, nothing lost on screen
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        Db &db = *f.db;
        // The log table is checked as well, so a failed save leaves no trace of an operation that
        // didn't happen.
        for (const char *t : {"仓库调拨主表", "仓库调拨明细", "财_审核", "操作流程"})
            QCOMPARE(count(db, QString("select count(*) from ") + t), 0);
        QCOMPARE(count(db, "select count(*) from 商品流通表 where 单号<>'期初'"), 0);
        QCOMPARE(stockOf(db, 1, 1), Money(20));
        QCOMPARE(stockOf(db, 1, 2), Money(0));
        // Mended, it saves.
        w.failInSideRecords = false;
        desk.messages().expectQuestion("是否保存新增", true);
        desk.messages().expectInformation("保存成功");
        w.AddButtonClick();
        QCOMPARE(count(db, "select count(*) from 仓库调拨主表"), 1);
        // 5 and not 10: the retry posts the movements once, with nothing left over from the failed
        // attempt.
        QCOMPARE(stockOf(db, 1, 2), Money(5));
    }

    void modifyCancelAndDelete()
    {
        test::TestDesktop desk;
        DocumentScreenFixture f;
        TransferScreen w;
        w.show();
        const QString no = addTransfer(desk, w);
        Db &db = *f.db;

        // Cancelling a change leaves the saved lines as they were.
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 2);
        QCOMPARE(w.lineQuery()->recordCount(), 2);  // copied into the scratch copy
        w.lineQuery()->first();
        // Removes the line from the scratch copy only, so the cancel has nothing to undo in the
        // main table.
        w.lineQuery()->remove();
        w.ModifyButtonClick();  // 取消
        QCOMPARE(w.editState(), 0);
        QCOMPARE(count(db, "select count(*) from 仓库调拨明细 where 单号='" + no + "'"), 2);

        // A change: one line dropped, the other doubled.
        w.ModifyButtonClick();
        DataSet *l = w.lineQuery();
        QVERIFY(l->locate("商品编号", 2));
        l->remove();
        QVERIFY(l->locate("商品编号", 1));
        l->edit();
        l->setValue("数量", Money(10).toVariant());
        l->post();
        desk.messages().expectQuestion("是否保存修改的仓库调拨-" + no, true);
        desk.messages().expectInformation("修改成功");
        w.AddButtonClick();
        QCOMPARE(count(db, "select count(*) from 仓库调拨明细 where 单号='" + no + "'"), 1);
        // The old movement is taken back before the new one is posted: 20 - 10 = 10. Without the
        // taking back it would be 20 - 5 - 10 = 5. The dropped line's product returns from -2.5 to
        // 0 in the same way.
        QCOMPARE(stockOf(db, 1, 1), Money(10));
        QCOMPARE(stockOf(db, 1, 2), Money(10));
        QCOMPARE(stockOf(db, 2, 1), Money(0));
        QCOMPARE(count(db, "select count(*) from 仓库调拨主表"), 1);

        // Delete: everything goes and the stock is as before the transfer.
        desk.messages().expectQuestion("数据被删除后将不能恢复", true);
        desk.messages().expectInformation("数据删除成功");
        w.DeleteButtonClick();
        for (const char *t : {"仓库调拨主表", "仓库调拨明细", "财_审核"})
            QCOMPARE(count(db, QString("select count(*) from ") + t), 0);
        QCOMPARE(stockOf(db, 1, 1), Money(20));
        QCOMPARE(stockOf(db, 1, 2), Money(0));
        QCOMPARE(stockOf(db, 2, 1), Money(0));
        // The product row carries a stock figure of its own beside the stock per warehouse, and
        // the two have to agree after the delete.
        QCOMPARE(db.scalar("select 现有库存 from 商品资料 where 商品编号=1").toString().toDouble(), 20.0);
    }

    void guardsRefuseChanges()
    {
        test::TestDesktop desk;
        DocumentScreenFixture f;
        TransferScreen w;
        w.show();
        const QString no = addTransfer(desk, w);
        Db &db = *f.db;

        // Marks the document audited behind the screen's back. The screen isn't refreshed before
        // the click, so the refusal has to come from the state in the database.
        db.exec("update 财_审核 set 审核=-1 where 单号=:a", {{"a", no}});
        desk.messages().expectInformation("业务已审核,不能更改或删除");
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 0);
        desk.messages().expectInformation("业务已审核,不能更改或删除");
        w.DeleteButtonClick();
        QCOMPARE(count(db, "select count(*) from 仓库调拨主表"), 1);

        // Another branch's document can be seen but not changed.
        db.exec("update 财_审核 set 审核=0 where 单号=:a", {{"a", no}});
        // The audit mark was cleared just before, so that the branch check is what refuses now.
        // The header was changed directly in the table, and `FormShow` makes the screen read it
        // again.
        db.exec("update 仓库调拨主表 set shopid=2");
        w.FormShow();
        QCOMPARE(w.currentNumber(), no);
        desk.messages().expectInformation("当前操作人员不能操作非所属机构业务单据");
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 0);
    }

    // The batch and in-memory variants write their lines only at the save,
    // and a bill with money settled against it can't be changed.
    void batchAndMemoryLines_data()
    {
        // The mode travels through the data table as a plain int and is cast back in the test.
        QTest::addColumn<int>("mode");
        QTest::newRow("direct batch") << int(DocumentSpec::LineMode::DirectBatch);
        QTest::newRow("in memory") << int(DocumentSpec::LineMode::InMemory);
    }
    void batchAndMemoryLines()
    {
        QFETCH(int, mode);
        test::TestDesktop desk;
        DocumentScreenFixture f;
        Db &db = *f.db;
        // Braces are needed: with parentheses this would declare a function taking a parameter
        // called mode.
        BillScreen w{DocumentSpec::LineMode(mode)};
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        w.addLine(1, 2);
        w.addLine(2, 5);
        QCOMPARE(count(db, "select count(*) from 销售明细"), 0);  // nothing written yet
        desk.messages().expectQuestion("是否保存新增销售出仓-" + no, true);
        desk.messages().expectInformation("保存成功");
        w.AddButtonClick();
        QCOMPARE(count(db, "select count(*) from 销售明细 where 单号='" + no + "'"), 2);
        QCOMPARE(count(db, "select count(*) from 财_审核 where 单号='" + no + "' and 业务编号=10901"), 1);

        // Change: one line less.
        w.ModifyButtonClick();
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        w.lineQuery()->remove();
        desk.messages().expectQuestion("是否保存修改的", true);
        desk.messages().expectInformation("修改成功");
        w.AddButtonClick();
        QCOMPARE(count(db, "select count(*) from 销售明细 where 单号='" + no + "'"), 1);

        // Money received against it: no more changes.
        db.exec("insert into 财_结算明细 (单号,单据号,总金额,本次款项,结算金额) values ('S1',:a,6,1,1)", {{"a", no}});
        desk.messages().expectInformation("本单据已收或付款,不能更改或删除");
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 0);
    }

    // An empty screen name means that no route is expected. Length counts as well as prefix: the
    // dated numbers have 15 characters and the JC one 12, while the last row has a known prefix
    // but only 14 characters.
    void openerRoutes_data()
    {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("screen");
        QTest::newRow("J dated") << "J01202612131001" << "TIn_profrm";
        QTest::newRow("JC undated") << "JC0110000001" << "TInWarefrm";
        QTest::newRow("PF opens nothing") << "PF0110000001" << "";
        QTest::newRow("K") << "K01202612131001" << "TPur_DJfrm";
        QTest::newRow("X") << "X01202612131001" << "TSell_frm";
        QTest::newRow("S") << "S01202612131001" << "Tkfskfrm";
        QTest::newRow("W") << "W01202612131001" << "TZServicefrm";
        QTest::newRow("4") << "401202612131001" << "TKfgzfrm";
        QTest::newRow("other length") << "X0120261213100" << "";
    }
    void openerRoutes()
    {
        QFETCH(QString, no);
        QFETCH(QString, screen);
        auto r = DocumentOpener::routeOf(no);
        // A missing route becomes a null QString, which compares equal to the empty text in the
        // data rows.
        QCOMPARE(r ? r->formClass : QString(), screen);
    }

    void openerShowsOneDocumentAndRefusesWhileEditing()
    {
        test::TestDesktop desk;
        DocumentScreenFixture f;
        TransferScreen w;
        w.show();
        const QString first = addTransfer(desk, w);
        addTransfer(desk, w);
        QVERIFY(w.currentNumber() != first);
        QCOMPARE(w.headerQuery()->recordCount(), 2);
        // The registry finds the open screen; the opener shows only the
        // document asked for.
        w.openByNumber(first);
        // Two documents are stored, yet the list now holds just the one asked for.
        QCOMPARE(w.headerQuery()->recordCount(), 1);
        QCOMPARE(w.currentNumber(), first);

        w.AddButtonClick();
        desk.messages().expectInformation("业务正在进行中,请先保存单据!");
        // With a new document started, the opener says why it refuses and returns false, leaving
        // the edit in place for the cancel below.
        QVERIFY(!DocumentOpener::OpenDocument(first));
        w.ModifyButtonClick();
        // Neither the refusal nor the cancel clears the request: the session still holds the
        // number that was asked for.
        QCOMPARE(session().gOpenByNo, 10);
        QCOMPARE(session().gOpenNo, first);
    }
};

TAVK_DB_TEST_CLASS(DocumentScreenTest)
#include "document_screen_test.moc"
