/*
 * Drives the piece-entry sales bill, the plain sales bill beside it and the weight calculator
 * dialog through their own boxes and buttons, then checks what the screens show and what the
 * database holds. A typical bill test starts a bill, enters lines and either saves it or leaves it
 * unsaved, with one small helper for each step. The bill number returned at the start ties the
 * steps together: the save question names it and the later queries look rows up by it. Settings
 * are shared through session(), so a test sets the ones it depends on before it acts. Expected
 * messages are registered before the click that raises them.
 */
#include "core/services/data_module.h"
#include "core/services/local_settings.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "core/shell/document_opener.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/print_device_fake.h"
#include "platform/report_data.h"
#include "platform/dataset.h"
#include "sales/piece_sales_bill_screen.h"
#include "sales/sales_bill_screen.h"
#include "sales/weight_calculator_dialog.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace tavk;

namespace {

using test::M;

// Two products in warehouse 1: 矿泉水 (50 in stock, 2 a bottle) and 雪碧
// (4 in stock); the customer 老王商店 with delivery data, salesperson 李四.
struct PieceBillFixture : test::DocumentDb {
    // The seed figures are the base of the sums in the tests: price 2 and stock 50 for product 3,
    // price 4 and stock 4 for product 2. Changing one of them changes expected totals, stock
    // checks and refusal messages further down.
    PieceBillFixture()
    {
        Session &s = session();
        // These defaults are set before a screen is opened. A new bill then starts with customer
        // 101, which some tests rely on without choosing a customer themselves.
        s.gDefaultWarehouseId = 1;
        s.gDefaultCustomerId = 101;
        s.gReceivableDays = 30;
        Db &d = *db;
        test::insertRows<test::CustomerRow>(d, {{.id = 101, .name = "老王商店", .card = 0}});
        d.exec("update Quenda_客户资料 set 联系人='王五',电话='020-1234',地址='南街8号' where 编号=101");
        // startPieceBill() puts number 5 into the bill as its salesperson, so this row has to keep
        // that number.
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',1,0)");
        const test::UnitRow bottle{.unit = "瓶", .price = M("2")};
        test::insertRows<test::ProductRow>(
            d, {{.id = 3, .name = "矿泉水", .mnemonic = "KQS", .category = "饮料", .unit = "瓶",
                 .barcode = "6900000000035", .price = M("2"), .average = M("1"), .units = {bottle}},
                {.id = 2, .name = "雪碧", .mnemonic = "XB", .category = "饮料", .unit = "瓶",
                 .barcode = "6900000000028", .price = M("4"), .average = M("2"), .units = {bottle}}});
        // The opening stock goes in as movements, like later sales, and warehouseStock() gives the
        // balance of them all: 50 in and two sales of 24 leave 2.
        postStockMovements(d, {{"期初", 3, 1, s.gToday, Money(50), Money(), "期初", Money()},
                               {"期初", 2, 1, s.gToday, Money(4), Money(), "期初", Money()}});
    }
};

// Types the search text one character at a time into the product box and picks with Return. The
// box is cleared first, so a second product on the same bill does not continue the first search. A
// failed check at the end leaves only this helper, with the test already marked as failed.
void typeProduct(SalesBillScreen &w, const QString &search)
{
    w.E_tm->setFocus();
    w.E_tm->clear();
    for (const QChar ch : search) {
        // The key code is 0 and the character travels as the event's text, so no table from
        // characters to keys is needed. Press and release are both sent, as a real keystroke would
        // do, and sendEvent() handles each before the next one starts.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w.E_tm, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w.E_tm, &release);
    }
    QTest::keyClick(w.E_tm, Qt::Key_Return);
    QVERIFY2(!w.e_proname->text().isEmpty(), qPrintable("no product picked for " + search));
}

// The piece entry: per piece, piece unit, pieces, then "提交".
void enterPieceLine(PieceSalesBillScreen &w, const QString &search, const QString &perPiece, const QString &pieces,
                    const QString &unit = QStringLiteral("箱"))
{
    // The product comes first, then the figures that belong to it. The total quantity is not
    // typed: the screen works it out from the per-piece and pieces boxes, so 24 and 12 submit a
    // line of 288.
    typeProduct(w, search);
    w.e1->setText(perPiece);
    w.e2->setCurrentText(unit);
    w.e4->setText(pieces);
    w.Bpos->click();
}

// Takes the base screen type, so the piece bill and the plain bill are started by the same steps.
// The number is read while the bill is still being entered, because the save question has to be
// expected with it.
QString startPieceBill(SalesBillScreen &w)
{
    // The same button starts a bill here and saves it in savePieceBill(); what a click does
    // depends on whether a bill is being entered.
    w.AddButton->click();
    w.headerQuery()->setValue("销售员", 5);
    return w.headerQuery()->value("销售单号").toString();
}

// Call it only with a bill started by startPieceBill() and with that bill's number. Both messages
// are registered first because click() runs the whole save, dialogs included, before it returns.
void savePieceBill(test::TestDesktop &desk, SalesBillScreen &w, const QString &no)
{
    desk.messages().expectQuestion("是否新增销售单-" + no, true);
    desk.messages().expectInformation("销售单据新增成功!");
    w.AddButton->click();
}

// What a saved bill wrote, without its number: lines, movements, header
// totals, audit row and open receivable.
QStringList writtenRows(Db &db, const QString &no)
{
    // Lines and movements are sorted by product number, so two bills compare equal whatever order
    // their rows were written in. The bill number serves only as the filter and is not selected,
    // since it differs between any two bills.
    const QList<QPair<QString, QString>> selects = {
        {"销售明细", "select 商品编号,单位编号,数量,商品价格,进价,客户订单号 from 销售明细 where 单号=:n order by 商品编号"},
        {"商品流通表", "select 商品编号,进出仓,进数量,出数量,类型 from 商品流通表 where 单号=:n order by 商品编号"},
        {"销售主表", "select 客户编号,销售仓库,销售员,销售总额,折扣金额,应交税金,实收金额,销售成本 from 销售主表 "
                     "where 销售单号=:n"},
        {"财_审核", "select 业务编号,说明,金额,审核 from 财_审核 where 单号=:n"},
        {"财_借贷表", "select 借款,贷款,类别,项目,备注,结算 from 财_借贷表 where 单号=:n"}};
    QStringList out;
    for (const auto &[table, sql] : selects) {
        const DbRows rows = db.select(sql, {{"n", no}});
        // A table without rows leaves a visible mark instead of nothing, so a caller can tell a
        // missing row from a match by searching the result for "none".
        if (rows.isEmpty())
            out << table + ": none";
        for (const QVariantList &r : rows.rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            out << table + ": " + cells.join(',');
        }
    }
    return out;
}

}  // namespace

// The tests declare the desktop first, then the fixture, then the screen. Locals are destroyed in
// reverse, so a screen goes away while its database and the message handling are still there; keep
// that order in new tests.
class PieceSalesBillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The total quantity is always pieces × quantity per piece; a figure
    // that is no number gives none.
    void piecesTimesQuantityPerPiece_data()
    {
        // The totals are compared as text, so the format counts too: 1.5 × 4 must read "6", not
        // "6.00", and an unusable figure must read "0", not an empty box.
        QTest::addColumn<QString>("perPiece");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("total");
        QTest::newRow("12 pieces of 24") << "24" << "12" << "288";
        QTest::newRow("4 bags of 1.5") << "1.5" << "4" << "6";
        QTest::newRow("pieces no number") << "24" << "abc" << "0";
        QTest::newRow("per piece empty") << "" << "3" << "0";
    }
    void piecesTimesQuantityPerPiece()
    {
        QFETCH(QString, perPiece);
        QFETCH(QString, pieces);
        QFETCH(QString, total);
        test::TestDesktop desk;
        PieceBillFixture f;
        PieceSalesBillScreen w;
        w.show();
        // No product is picked and no bill is started: the total follows the two boxes as soon as
        // their text changes. Since the box is read-only, the user can alter it only through these
        // figures.
        w.e1->setText(perPiece);
        w.e4->setText(pieces);
        QCOMPARE(w.e_quantity->text(), total);
        QVERIFY(w.e_quantity->isReadOnly());
    }

    // A line of 12 × 24 stores 288 with its piece figures; changing its
    // pieces to 10 in the grid makes it 240, which the save stores.
    void lineQuantityFollowsItsPieces()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        PieceSalesBillScreen w;
        w.show();
        // The line asks for 288 bottles and the warehouse has 50, so the save would be refused
        // without this.
        session().gAllowNegativeStock = 1;
        const QString no = startPieceBill(w);
        enterPieceLine(w, "KQS", "24", "12");
        DataSet *q2 = w.lineQuery();
        QCOMPARE(q2->recordCount(), 1);
        QCOMPARE(q2->fieldByName("数量").asMoney(), M("288"));
        QCOMPARE(q2->fieldByName("件规格").asMoney(), M("24"));
        QCOMPARE(q2->fieldByName("件数量").asMoney(), M("12"));
        QCOMPARE(q2->fieldByName("件单位").asString(), QString("箱"));
        // The change is made on the line dataset itself, and the quantity is checked after post().
        // The per-piece figure stays 24, so 10 pieces give 240, and at 2 a bottle the bill comes
        // to 480.
        q2->edit();
        q2->setValue("件数量", 10);
        q2->post();
        QCOMPARE(q2->fieldByName("数量").asMoney(), M("240"));
        QCOMPARE(w.total(), M("480"));
        savePieceBill(desk, w, no);
        // Both figures are read from the database, not from the screen, to show that the changed
        // pieces were stored together with the quantity derived from them.
        QCOMPARE(f.money("select 数量 from 销售明细 where 单号=:n", {{"n", no}}), M("240"));
        QCOMPARE(f.money("select 件数量 from 销售明细 where 单号=:n", {{"n", no}}), M("10"));
    }

    // The main window's status panes count the bill's lines and quantity
    // while it is open, and are cleared when it closes.
    void statusPanesCountTheLines()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        // The current main window is global, so the earlier one is kept and put back. The guard is
        // declared after the local window and therefore runs before that window is destroyed,
        // which leaves no pointer to a dead window behind, even when a check ends the test early.
        MainWindow *before = Mainfrm();
        MainWindow main;
        setMainfrm(&main);
        auto restore = qScopeGuard([before] { setMainfrm(before); });
        session().gAllowNegativeStock = 1;
        {
            // The inner block ends the screen's life before the panes are read again, while the
            // window that owns the panes lives on.
            PieceSalesBillScreen w;
            w.show();
            const QString no = startPieceBill(w);
            enterPieceLine(w, "KQS", "24", "12");
            // The first pane counts lines, not items: one entry of 12 × 24 shows 1 there and 288
            // in the second pane.
            QCOMPARE(main.s2()->text(), QString("【企业销售开单 】【销售商品种类 】1"));
            QCOMPARE(main.s3()->text(), QString("       【销售商品总数量 】288"));
            savePieceBill(desk, w, no);
            w.close();
        }
        QVERIFY(main.s2()->text().isEmpty());
        QVERIFY(main.s3()->text().isEmpty());
    }

    // Each figure missing or unusable is named, and no line is added.
    void badEntryAddsNoLine_data()
    {
        QTest::addColumn<QString>("perPiece");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("message");
        // Each row spoils one figure and keeps the others usable, so only one message can be due.
        // Text that is no number is reported like an empty box. Zero pieces pass as a number, but
        // 24 × 0 gives no quantity, so that row gets the message about the total instead.
        QTest::newRow("no quantity per piece") << "" << "件" << "12" << "请输入件数规格!";
        QTest::newRow("no piece unit") << "24" << "" << "12" << "请输入件数单位!";
        QTest::newRow("no pieces") << "24" << "件" << "" << "请输入件数数量!";
        QTest::newRow("pieces no number") << "24" << "件" << "十二" << "请输入件数数量!";
        QTest::newRow("no total") << "24" << "件" << "0" << "请输入销售商品总数量!";
    }
    void badEntryAddsNoLine()
    {
        QFETCH(QString, perPiece);
        QFETCH(QString, unit);
        QFETCH(QString, pieces);
        QFETCH(QString, message);
        test::TestDesktop desk;
        PieceBillFixture f;
        PieceSalesBillScreen w;
        w.show();
        startPieceBill(w);
        desk.messages().expectInformation(message);
        enterPieceLine(w, "KQS", perPiece, pieces, unit);
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        // Leaves the open bill without saving it. The table is counted afterwards, so a line that
        // had slipped through to the database would show up here.
        w.ModifyButton->click();
        QCOMPARE(f.count("select count(*) from 销售明细"), 0);
    }

    // A product already on the bill asks whether these are loose items;
    // No adds nothing.
    void productAgainAsksFirst()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        PieceSalesBillScreen w;
        w.show();
        startPieceBill(w);
        enterPieceLine(w, "KQS", "24", "1");
        // The second entry has another unit and another per-piece figure and is still asked about:
        // being the same product is enough. The answer false stands for No, and the count stays at
        // 1.
        desk.messages().expectQuestion("表单中已有商品数据，请确认是否为散数商品", false);
        enterPieceLine(w, "KQS", "1", "3", "个");
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        // The entry is typed again in full and asks again, so an earlier No is not remembered.
        // With Yes, the product gets a second line of its own instead of being added to the first.
        desk.messages().expectQuestion("表单中已有商品数据，请确认是否为散数商品", true);
        enterPieceLine(w, "KQS", "1", "3", "个");
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        w.ModifyButton->click();
    }

    // The same lines entered by the piece and by the item write the same
    // rows: lines, stock, header, audit row and open receivable.
    void writesWhatTheSalesOutBillWrites()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        PieceSalesBillScreen piece;
        piece.show();
        const QString pieceNo = startPieceBill(piece);
        // 2 × 12 makes 24 of product 3, and 1 × 2 makes 2 of product 2. The plain bill below types
        // 24 and 2 directly, so the two bills must come out alike.
        enterPieceLine(piece, "KQS", "12", "2");
        enterPieceLine(piece, "XB", "1", "2", "瓶");
        savePieceBill(desk, piece, pieceNo);
        piece.close();

        SalesBillScreen item;
        item.show();
        const QString itemNo = startPieceBill(item);
        // With equal numbers the comparison below would read the same bill twice and could not
        // fail.
        QVERIFY(itemNo != pieceNo);
        for (const auto &[search, qty] : {std::pair<QString, QString>{"KQS", "24"}, {"XB", "2"}}) {
            typeProduct(item, search);
            item.e_quantity->setText(qty);
            item.Bpos->click();
        }
        savePieceBill(desk, item, itemNo);

        const QStringList pieceRows = writtenRows(*f.db, pieceNo);
        QCOMPARE(pieceRows, writtenRows(*f.db, itemNo));
        // Two bills that both wrote nothing would also compare equal, so the marks for empty
        // tables are ruled out separately.
        QCOMPARE(pieceRows.filter("none").size(), 0);
        QCOMPARE(pieceRows.size(), 7);  // 2 lines, 2 movements, header, audit row, open bill
        // Both bills have left the warehouse: 50 - 24 - 24 = 2 and 4 - 2 - 2 = 0. The second
        // product is used up exactly, so larger quantities here would run into the stock check.
        QCOMPARE(warehouseStock(*f.db, 3, 1), Money(2));
        QCOMPARE(warehouseStock(*f.db, 2, 1), Money(0));
    }

    // More than the warehouse holds (negative stock off): the entry takes
    // the line, the save refuses it inside its transaction and writes
    // nothing, the bill stays as typed; also when another workstation
    // sold the stock after the line was entered.
    void moreThanStockIsRefusedAtTheSave()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        session().gAllowNegativeStock = 0;
        PieceSalesBillScreen w;
        w.show();
        const QString no = startPieceBill(w);
        // One piece of 6 against a stock of 4. The entry itself does not refuse it, so the line
        // count is 1 before the save is tried.
        enterPieceLine(w, "XB", "6", "1", "箱");
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        desk.messages().expectQuestion("是否新增销售单-" + no, true);
        desk.messages().expectInformation("本仓库存不足，禁止出库");
        w.AddButton->click();
        // The bill is still in the state of a new one being entered, with its line, so the user
        // can correct it and save again. The empty tables and the unchanged stock of 4 show that
        // nothing of the failed save was kept.
        QCOMPARE(w.editState(), 1);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(f.count("select count(*) from 销售主表"), 0);
        QCOMPARE(f.count("select count(*) from 财_借贷表"), 0);
        QCOMPARE(warehouseStock(*f.db, 2, 1), Money(4));
        w.ModifyButton->click();

        // All 4 on a bill, then another workstation sells 1 before the
        // save: the save reads the stock again under its lock and refuses.
        DbPtr other = test::secondConnection(*f.db);
        // The first bill was left without saving, so the same screen starts a new one and gets a
        // new number for the question.
        const QString no2 = startPieceBill(w);
        enterPieceLine(w, "XB", "2", "2", "箱");
        // The sale goes through a second connection, as from another workstation. It takes 1 of
        // the 4, so 3 are left and this bill of 2 × 2 would end at 3 - 4 = -1, the two figures
        // named in the message.
        postStockMovements(*other, {{"X-OTHER", 2, 1, session().gToday, Money(), Money(1), "销售出仓", Money()}});
        desk.messages().expectQuestion("是否新增销售单-" + no2, true);
        desk.messages().expectInformation("现有库存3，本单保存后库存将为-1。本仓库存不足，禁止出库");
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 销售主表"), 0);
        // Only the other workstation's sale counts: 4 - 1 = 3. The refused bill took nothing.
        QCOMPARE(warehouseStock(*f.db, 2, 1), Money(3));
        w.ModifyButton->click();
    }

    // The customer fills the delivery data; the order's prepayment is set
    // against the amount due: 1200.00 less 500.00 leaves 700.00.
    void deliveryDataAndPrepayment()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        session().gAllowNegativeStock = 1;
        PieceSalesBillScreen w;
        w.show();
        startPieceBill(w);
        // A new bill already carries customer 101, so writing 101 again would be no change. Going
        // through 0 makes the second write a real change of customer, which fills the delivery
        // boxes.
        w.headerQuery()->setValue("客户编号", 0);
        w.headerQuery()->setValue("客户编号", 101);
        QCOMPARE(w.a23->text(), QString("王五"));
        QCOMPARE(w.a12->text(), QString("020-1234"));
        QCOMPARE(w.a13->text(), QString("南街8号"));
        enterPieceLine(w, "KQS", "50", "12");  // 600 bottles at 2
        // The prepayment lowers only what is still to be paid. The net amount stays at 1200, so
        // the two figures must not be used for one another.
        w.headerQuery()->setValue("预付款", test::moneyValue("500"));
        QCOMPARE(w.netAmount(), M("1200"));
        QCOMPARE(w.amountDue(), M("700"));
        QCOMPARE(w.m6->text(), QString("￥700.00"));
        w.ModifyButton->click();
    }

    // Both prints hand over the lines with their piece figures, the
    // delivery data and the amount still to pay; the templates print with
    // them.
    void printsTheDeliveryNote()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        MainWindow main;
        // The fake device keeps the jobs it is given, so the test can read back what would have
        // gone to a printer. The pointer is shared between the window and the test.
        auto device = std::make_shared<FakePrintDevice>();
        main.setPrintDevice(device);
        session().gCompanyName = "好运商行";
        PieceSalesBillScreen w;
        w.show();
        const QString no = startPieceBill(w);
        w.headerQuery()->setValue("客户编号", 0);
        w.headerQuery()->setValue("客户编号", 101);
        enterPieceLine(w, "KQS", "12", "2");
        savePieceBill(desk, w, no);
        // The prepayment is written straight to the saved row, so the screen does not know of it
        // yet. The header is read again, the cursor is put on this bill, and then the totals are
        // recomputed; printing before that would use the old amount due.
        f.db->exec("update 销售主表 set 预付款=10 where 销售单号=:n", {{"n", no}});
        w.headerQuery()->refresh();
        QVERIFY(w.headerQuery()->locate("销售单号", no));
        w.recomputeTotals();
        for (const char *name : {"企业销售单", "企业销售单1"}) {
            w.printBill(QString::fromUtf8(name));
            // The reference points into the device's list and is used only within this round,
            // because the next print adds to that list.
            const PrintJob &job = device->jobs.last().job;
            QVERIFY(job.templatePath.endsWith(QString::fromUtf8(name) + ".apt"));
            QHash<QString, QString> vars;
            for (const ReportVariable &v : job.variables)
                vars.insert(v.name, v.value);
            QCOMPARE(vars.value("单据标题"), QString("好运商行出仓单"));
            QCOMPARE(vars.value("Pos单号"), no);
            QCOMPARE(vars.value("送货地址"), QString("南街8号"));
            // Two pieces of 12 bottles at 2 make 48.00; less the prepayment of 10.00, 38.00 is
            // still to be paid.
            QCOMPARE(vars.value("总金额"), QString("48.00"));
            QCOMPARE(vars.value("预付金额"), QString("10.00"));
            QCOMPARE(vars.value("应付金额"), QString("38.00"));
            TAVK_VERIFY_SHIPPED_TEMPLATE(QString::fromUtf8(name), job);
        }
        QCOMPARE(device->jobs.size(), 2);
    }

    // The installation's setting picks the screen of X numbers.
    void settingChoosesThePieceEntryBill()
    {
        test::TestDesktop desk;
        // The test expects the setting to be off at the start and switches it off again at the
        // end, so the stored value is left as it was found.
        QVERIFY(!pieceEntrySalesSetting());
        savePieceEntrySalesSetting(true);
        QVERIFY(pieceEntrySalesSetting());
        // Storing the setting and applying it are separate steps: the saved value is read back and
        // handed over here, and only then is the route of an X number checked.
        setPieceEntrySales(pieceEntrySalesSetting());
        QCOMPARE(DocumentOpener::routeOf("X01202612130001")->formClass, QString("TSellQY_frm"));
        savePieceEntrySalesSetting(false);
        setPieceEntrySales(pieceEntrySalesSetting());
        QCOMPARE(DocumentOpener::routeOf("X01202612130001")->formClass, QString("TSell_frm"));
    }

    // Picking a product shows the customer's open orders of it (not a
    // delivered line, not another customer's order) and the customer's
    // earlier prices; a double-click on an order makes the line deliver
    // against it, and the saved bill moves that order's progress.
    void pickingAProductShowsTheCustomersOpenOrders()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        session().gAllowNegativeStock = 1;
        Db &d = *f.db;
        test::insertRows<test::CustomerRow>(d, {{.id = 102, .name = "李记", .card = 0}});
        // D1 and D2 belong to the bill's customer and D3 to another one. Product 3 is on all
        // three, so only the delivered line and the foreign order can be what keeps D1 and D3 off
        // the list.
        d.exec("insert into 销售订单主表 (订单号,客户,客户订单号,交货日期,完成,终止) values "
               "('D1',101,'KH-7','2026-12-20 00:00:00',0,0),('D2',101,'KH-9','2026-12-28 00:00:00',0,0),"
               "('D3',102,'LJ-1','2026-12-20 00:00:00',0,0)");
        // Product 3 in its main unit (0); D1's line of 3 is delivered.
        d.exec("insert into 销售订单明细 (单号,商品编号,单位编号,数量,商品价格,完成,完成数量) values "
               "('D1',3,0,30,'1.9',1,30),('D2',3,0,100,'1.8',0,0),('D2',2,0,5,'3.5',0,0),('D3',3,0,40,'2',0,0)");
        // An earlier sale to the same customer at 1.75, a price that appears in none of the
        // orders, so the price list cannot have taken it from one of them.
        d.exec("insert into 销售主表 (销售单号,销售日期,客户编号,shopid) values ('X-OLD','2026-11-02 00:00:00',101,1)");
        d.exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格,进价) values ('X-OLD',3,0,24,'1.75',1)");

        PieceSalesBillScreen w;
        w.show();
        const QString no = startPieceBill(w);
        QCOMPARE(w.headerQuery()->value("客户编号").toInt(), 101);
        typeProduct(w, "KQS");
        // The pick alone opens the list. D2's line of product 2 is also open, but the list holds
        // one row because it is limited to the product just picked.
        QVERIFY(w.g4->isVisible());
        QCOMPARE(w.q6->recordCount(), 1);
        QCOMPARE(w.q6->value("客户订单号").toString(), QString("KH-9"));
        QCOMPARE(w.q6->value("订货客商").toString(), QString("老王商店"));
        QCOMPARE(w.q6->value("单位").toString(), QString("瓶"));
        QCOMPARE(Money::fromVariant(w.q6->value("数量")), M("100"));
        QVERIFY(w.g2->isVisible());
        QCOMPARE(w.q5->recordCount(), 1);
        QCOMPARE(Money::fromVariant(w.q5->value("商品价格")), M("1.75"));

        // "显示订单" hides the list and shows it again.
        w.OrdersButton->click();
        QVERIFY(!w.g4->isVisible());
        w.OrdersButton->click();
        QVERIFY(w.g4->isVisible());

        // Works on the list's current row, and the list has just one. The order number the
        // customer gave, KH-9, goes into the entry line, and the list closes.
        w.g4DblClick();
        QCOMPARE(w.e_dj->text(), QString("KH-9"));
        QVERIFY(!w.g4->isVisible());
        // The figures are typed by hand here, because enterPieceLine() would pick the product
        // again first, after the order has been chosen.
        w.e1->setText("12");
        w.e2->setCurrentText("箱");
        w.e4->setText("2");
        w.Bpos->click();
        QCOMPARE(w.e_dj->text(), QString("-"));  // the entry line starts again
        // A line without an order of its own delivers against the bill's.
        enterPieceLine(w, "XB", "1", "2", "瓶");
        savePieceBill(desk, w, no);

        // D2 also has an open line for product 2, yet only one saved line carries KH-9: the chosen
        // order stays with the line it was chosen for.
        QCOMPARE(f.count("select count(*) from 销售明细 where 单号='" + no + "' and 客户订单号='KH-9'"), 1);
        // Two pieces of 12 move the order's delivered quantity from 0 to 24 of 100. D3 orders the
        // same product for another customer and must stay at 0.
        QCOMPARE(Money::fromVariant(d.scalar("select 完成数量 from 销售订单明细 where 单号='D2' and 商品编号=3")),
                 M("24"));
        QCOMPARE(Money::fromVariant(d.scalar("select 完成数量 from 销售订单明细 where 单号='D3'")), M("0"));
    }

    // "历史记录": every line sold to the bill's customer, newest bill first,
    // with its total; another customer's lines stay out.
    void historyListsTheCustomersLines()
    {
        test::TestDesktop desk;
        PieceBillFixture f;
        Db &d = *f.db;
        test::insertRows<test::CustomerRow>(d, {{.id = 102, .name = "李记", .card = 0}});
        // X-2 is the customer's newer bill and is inserted after X-1, so a list in insertion order
        // would fail the check. Y-1 is newer than both, but belongs to the other customer.
        d.exec("insert into 销售主表 (销售单号,销售日期,客户编号,shopid) values "
               "('X-1','2026-10-01 00:00:00',101,1),('X-2','2026-11-02 00:00:00',101,1),"
               "('Y-1','2026-11-05 00:00:00',102,1)");
        d.exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格,进价,商品备注) values "
               "('X-1',3,0,24,'1.75',1,'旧'),('X-2',3,0,10,'2',1,''),('X-2',2,0,3,'3.5',1,''),"
               "('Y-1',3,0,99,'9',1,'')");

        PieceSalesBillScreen w;
        w.show();
        startPieceBill(w);
        QCOMPARE(w.headerQuery()->value("客户编号").toInt(), 101);
        w.HistoryButton->click();
        QVERIFY(w.HistoryPanel->isVisible());
        QCOMPARE(w.q4h->recordCount(), 3);
        QStringList order;
        for (w.q4h->first(); !w.q4h->eof(); w.q4h->next())
            order << w.q4h->value("销售单号").toString() + "/" + w.q4h->value("品名").toString();
        // Only the two ends are compared. X-2 has two lines, and their order among themselves is
        // left open.
        QCOMPARE(order.first().section('/', 0, 0), QString("X-2"));
        QCOMPARE(order.last().section('/', 0, 0), QString("X-1"));
        QVERIFY(!order.last().section('/', 1).isEmpty());  // the name is read with the line
        // 10 × 2 + 3 × 3.5 + 24 × 1.75 = 72.50
        QCOMPARE(w.HistoryTotal->text(), QString("销售总额：72.50"));
        // The loop above ran past the last row, so the cursor is brought back to a record before
        // the double-click is raised on the grid, which closes the panel.
        w.q4h->first();
        w.g5->recordDoubleClicked();
        QVERIFY(!w.HistoryPanel->isVisible());
    }

    // Without a customer on the bill, or for a product the customer has no
    // open order of, no order list shows.
    void noOpenOrdersNoList_data()
    {
        QTest::addColumn<int>("customer");
        QTest::addColumn<QString>("product");
        // Customer 101 has an order line for product 2, but it is delivered in full, 30 of 30.
        // Product 3 is still open, but for customer 101, so customer 102 must not see it.
        QTest::newRow("only a delivered line") << 101 << "XB";
        QTest::newRow("another customer's order") << 102 << "KQS";
    }
    void noOpenOrdersNoList()
    {
        QFETCH(int, customer);
        QFETCH(QString, product);
        test::TestDesktop desk;
        PieceBillFixture f;
        Db &d = *f.db;
        test::insertRows<test::CustomerRow>(d, {{.id = 102, .name = "李记", .card = 0}});
        d.exec("insert into 销售订单主表 (订单号,客户,客户订单号,完成,终止) values ('D1',101,'KH-7',0,0)");
        d.exec("insert into 销售订单明细 (单号,商品编号,单位编号,数量,商品价格,完成,完成数量) values "
               "('D1',2,0,30,'1.9',1,30),('D1',3,0,30,'1.9',0,0)");
        PieceSalesBillScreen w;
        w.show();
        startPieceBill(w);
        // The customer is set before the product is typed, because the open orders are looked up
        // for the customer on the bill at the moment of the pick.
        w.headerQuery()->setValue("客户编号", customer);
        typeProduct(w, product);
        QVERIFY(!w.g4->isVisible());
        // The button shows the list on request in other cases; with no open order to show, it has
        // to stay hidden.
        w.OrdersButton->click();
        QVERIFY(!w.g4->isVisible());
        w.ModifyButton->click();
    }
};

// These tests need no sales data and so build no fixture. A dialog is created with new, and
// nothing touches it after its close().
class WeightCalculatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totals_data()
    {
        QTest::addColumn<QStringList>("weights");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("average");
        const QStringList none;
        // The average is rounded to two decimals: 4.00 / 3 shows as 1.33. In the row with refused
        // entries only the 2 counts, so its average is 2.00 and not a quarter of that.
        QTest::newRow("1.2 + 1.3 + 1.5") << QStringList{"1.2", "1.3", "1.5"} << none << "4.00" << "3" << "1.33";
        QTest::newRow("0.5 is a weight") << QStringList{"0.5"} << none << "0.50" << "1" << "0.50";
        QTest::newRow("0, -1 and text are refused")
            << QStringList{"0", "-1", "abc", "2"} << QStringList{"0", "-1", "abc"} << "2.00" << "1" << "2.00";
        QTest::newRow("thousands grouped") << QStringList{"1000", "234.5"} << none << "1,234.50" << "2" << "617.25";
    }
    void totals()
    {
        QFETCH(QStringList, weights);
        QFETCH(QStringList, refused);
        QFETCH(QString, total);
        QFETCH(QString, count);
        QFETCH(QString, average);
        test::TestDesktop desk;
        auto *w = new WeightCalculatorDialog;
        w->show();
        for (const QString &weight : weights) {
            // The message is expected only for weights named in the refused column; the accepted
            // ones must pass without any.
            if (refused.contains(weight))
                desk.messages().expectInformation("请输入重量!");
            w->weightBox->setText(weight);
            QTest::keyClick(w->weightBox, Qt::Key_Return);
            // The box is emptied after an accepted and after a refused weight alike, so the next
            // one can be typed at once.
            QVERIFY(w->weightBox->text().isEmpty());
        }
        QCOMPARE(w->totalLabel->text(), total);
        QCOMPARE(w->countLabel->text(), count);
        QCOMPARE(w->averageLabel->text(), average);
        // The last row's number equals the number of rows, so refused entries leave no gaps: after
        // "0", "-1" and "abc", the 2 is number 1.
        QCOMPARE(w->weights->fieldByName("序号").asInt(), w->weights->recordCount());
        w->close();
    }

    void printsTheList()
    {
        test::TestDesktop desk;
        MainWindow main;
        auto device = std::make_shared<FakePrintDevice>();
        main.setPrintDevice(device);
        session().gCompanyName = "好运商行";
        auto *w = new WeightCalculatorDialog;
        w->show();
        w->printList();  // an empty list prints nothing
        QCOMPARE(device->jobs.size(), 0);
        // Weights are added by calling the method directly; the way through the Return key is
        // covered by totals().
        for (const char *weight : {"1.2", "1.3"}) {
            w->weightBox->setText(weight);
            w->addWeight();
        }
        w->printList();
        QCOMPARE(device->jobs.size(), 1);
        const PrintJob &job = device->jobs.first().job;
        QCOMPARE(job.datasets.first().name, QString("重量计算"));
        QCOMPARE(job.datasets.first().data->rowCount(), 2);
        TAVK_VERIFY_SHIPPED_TEMPLATE(QStringLiteral("重量计算表"), job);
        w->close();
    }

    // Every opening starts from an empty list numbered from 1; "清空重来"
    // does too.
    void startsEmptyEveryTime()
    {
        test::TestDesktop desk;
        auto *first = new WeightCalculatorDialog;
        first->show();
        for (const char *weight : {"1", "2"}) {
            first->weightBox->setText(weight);
            first->addWeight();
        }
        QCOMPARE(first->weights->recordCount(), 2);
        // Two rows are in the list at this point, so if the numbering merely went on, the next
        // weight would be number 3 instead of 1.
        first->clearList();
        QCOMPARE(first->weights->recordCount(), 0);
        first->weightBox->setText("3");
        first->addWeight();
        QCOMPARE(first->weights->fieldByName("序号").asInt(), 1);
        first->close();

        // The first dialog was closed with one row still in it, so an empty list here shows that
        // rows are not carried from one opening to the next.
        auto *second = new WeightCalculatorDialog;
        second->show();
        QCOMPARE(second->weights->recordCount(), 0);
        QCOMPARE(second->countLabel->text(), QString("0"));
        second->weightBox->setText("4");
        second->addWeight();
        QCOMPARE(second->weights->fieldByName("序号").asInt(), 1);
        second->close();
    }
};

// The bill tests work on a database and the weight tests do not, hence the two kinds of
// registration. The moc file is included at the end because the Q_OBJECT classes are declared in
// this source file and not in a header.
TAVK_DB_TEST_CLASS(PieceSalesBillTest)
TAVK_TEST_CLASS(WeightCalculatorTest)
#include "piece_sales_bill_screen_test.moc"
