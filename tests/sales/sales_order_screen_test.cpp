/*
 * These tests drive the sales order screen through its own buttons, boxes and grid, then read the
 * database tables, the screen's figures and the print jobs to see what came of it. A typical case
 * starts an order, enters lines through the entry boxes, saves, and compares the stored rows with
 * hand-worked numbers. Expected messages are queued on the test desktop before the click that
 * raises them, in the order the screen shows them. The session, the main window and the data
 * module are reached as globals, so the fixture must exist before the screen is built and outlive
 * it.
 */
#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/screen_registry.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "platform/report_engine.h"
#include "sales/sales_order_screen.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/test_values.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tavk;

namespace {

using test::M;

// Seeds what the cases need: one complete customer, two customers that must be refused on saving,
// and three products, the last with no unit. Ids and prices are repeated as plain numbers in the
// tests below, so changing a seed value means reworking the expected totals.
struct SalesOrderScreenFixture : test::DocumentDb {
    // A member, so it is built before the constructor body publishes its address and destroyed
    // after the destructor body has withdrawn it.
    MainWindow mainfrm;

    SalesOrderScreenFixture()
    {
        // The company name ends up in the printed title, which searchAndPrint expects as 好运商行销售订单.
        Session &s = session();
        s.gCompanyName = "好运商行";
        setMainfrm(&mainfrm);
        using test::CustomerRow;
        // Customer 11 carries contact, address and a prepaid amount of 100, which a new order
        // copies. Customer 12 is stopped, and the contact of customer 13 has eleven characters,
        // too long for the order. badInput reaches them as 10 plus a digit.
        test::insertRows<CustomerRow>(*db, {{.id = 11,
                                             .name = "甲公司",
                                             .contact = "张经理",
                                             .phone = "0755-1",
                                             .fax = "0755-2",
                                             .address = "深圳南山",
                                             .prepaid = M("100"),
                                             .stopped = 0},
                                            {.id = 12, .name = "停用客户", .stopped = -1},
                                            {.id = 13, .name = "长名客户", .contact = "欧阳一二三四五六七八九"}});
        // The salesperson that startOrder picks as number 5.
        db->exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',1,0)");
        using test::ProductRow;
        // Product 1 sells by the 个 and by the 盒 of 12. With an average cost of 2, a 盒 line must
        // store a cost of 2 × 12 = 24. Product 3 gets no unit rows, so entering it has to fail for
        // want of a main unit.
        test::insertRows<ProductRow>(*db, {{.id = 1,
                                            .name = "螺丝",
                                            .category = "五金",
                                            .origin = "广州",
                                            .unit = "个",
                                            .warranty = "一年",
                                            .average = M("2"),
                                            .stopped = 0,
                                            .units = {{.id = 11, .unit = "个", .price = M("3.5")},
                                                      {.id = 12, .unit = "盒", .price = M("30"), .ratio = Money(12), .main = false}}},
                                           {.id = 2,
                                            .name = "螺母",
                                            .category = "五金",
                                            .unit = "个",
                                            .average = M("1"),
                                            .stopped = 0,
                                            .units = {{.id = 21, .unit = "个", .price = M("5")}}},
                                           {.id = 3, .name = "无单位件", .category = "五金", .stopped = 0}});
        // Comes after the inserts so that the lists it opens can hold the seeded rows. The shared
        // product and unit lists are not among those left open: linesShowTheirProductsAsTheyAreNow
        // checks that they are closed.
        dm.OpenAllLookups();
    }
    // Runs before the members and the base are destroyed, so the global pointers are cleared while
    // the objects behind them still exist.
    ~SalesOrderScreenFixture()
    {
        setDM(nullptr);
        setMainfrm(nullptr);
    }

};

// What the product picker (mode 6) writes, then the user's piece figures.
struct LineInput {
    // The defaults describe one piece of one 个, and a test overrides just the leading values it
    // cares about, as in {1, "2", "12"} for 2 pieces of 12. The figures are text, not numbers, so
    // that badInput can pass "abc" or "12元" through the same path.
    LineInput(int product = 1, const QString &pieces = "1", const QString &perPiece = "1", const QString &unit = {},
              const QString &price = {})
        : product(product), pieces(pieces), perPiece(perPiece), unit(unit), price(price)
    {
    }
    // The product id as the picker writes it into the product box, not a barcode or a search text.
    int product;
    QString pieces;
    QString perPiece;
    QString unit;   // another unit than the main one
    QString price;  // empty: the unit's price stays
    QString pieceUnit = "件";
};

// Any id other than 1 and 2 gets the name of product 3, so a new seeded product needs its own
// branch here.
const char *productName(int id) { return id == 1 ? "螺丝" : id == 2 ? "螺母" : "无单位件"; }

// Fills the entry line and submits it. Whether the line was accepted is left to the caller, which
// checks the record count or queues a refusal message first. A QVERIFY that fails in here returns
// from this helper alone; the test is marked failed but carries on.
void enterOrderLine(SalesOrderScreen &w, const LineInput &in)
{
    // setText does not emit textEdited, so these writes start no product search. They must come
    // before the unit choice, since the unit list has to hold the units of this product by then.
    w.E_tm->setText(QString::number(in.product));
    w.e_type->setText("五金");
    w.e_proname->setText(productName(in.product));
    w.e8->setText(in.pieceUnit);
    if (!in.unit.isEmpty()) {
        // setCurrentIndex does not emit activated, the signal a user's choice sends, so it is
        // emitted by hand. A unit the product lacks gives -1 and fails at once.
        const int i = w.e_unit->findText(in.unit);
        QVERIFY(i >= 0);
        w.e_unit->setCurrentIndex(i);
        Q_EMIT w.e_unit->activated(i);
    }
    // Pieces and size per piece multiply to the line's quantity: "2" and "12" give 24.
    w.e7->setText(in.pieces);
    w.e9->setText(in.perPiece);
    // The price goes in after the unit because a chosen unit brings its own price: 盒 comes with
    // 30, which a typed 28.5 has to replace.
    if (!in.price.isEmpty())
        w.e_price->setText(in.price);
    w.SubmitButton->click();
}

// Typing into a bound box, as a user does.
void typeAndLeave(QLineEdit *e, const QString &text)
{
    // Setting the text alone looks like a change made by the program. The two signals are what
    // typing and leaving the box would send, and the handlers behind them do the searching and
    // checking.
    e->setText(text);
    Q_EMIT e->textEdited(text);
    Q_EMIT e->editingFinished();
}

using test::chooseCombo;

// A new order with customer 1 and salesperson 5.
QString startOrder(SalesOrderScreen &w, int customer = 11)
{
    // The add button has two roles: outside editing it starts a new order, and while editing it
    // saves. The order number is assigned by this first click, so it can be returned before
    // anything is stored.
    w.AddButton->click();
    chooseCombo(w.e4, customer);
    chooseCombo(w.a9, 5);
    return w.currentNumber();
}

// Saves a new order that is ready to go. customerNo must be what the customer order number box
// holds now, because both questions quote it. The order must be complete, since a refusal would
// raise a different message from the three queued here.
void saveNew(test::TestDesktop &desk, SalesOrderScreen &w, const QString &customerNo)
{
    desk.messages().expectQuestion("本订单的客户订单号是：" + customerNo, true);
    desk.messages().expectQuestion("请再次确认客户订单号-" + customerNo, true);
    desk.messages().expectInformation("销售订单据新增成功!");
    w.AddButton->click();
}

// An order of two lines: 螺丝 2 件 × 12 个 at 3.5, 螺母 3 件 × 1 个 at 5.
QString addOrder(test::TestDesktop &desk, SalesOrderScreen &w)
{
    // The total is 2 × 12 × 3.5 + 3 × 1 × 5 = 84 + 15 = 99, a figure that
    // failedModifyLeavesOrderIntact and searchAndPrint rely on.
    const QString no = startOrder(w);
    enterOrderLine(w, {1, "2", "12"});
    enterOrderLine(w, {2, "3", "1"});
    saveNew(desk, w, no);
    return no;
}

}  // namespace

// Each test function declares the desktop, the fixture and then the screen. Locals are destroyed
// in reverse, so the screen goes while the main window and data module are still set. The edit
// state reads 0 when viewing, 1 for a new order and 2 for a change.
class SalesOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new order of several lines: the header with the customer's data,
    // the lines as entered, the audit row, the log line; no stock.
    void createWithSeveralLines()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        SalesOrderScreen w;
        w.show();
        const QString no = startOrder(w);
        // The number holds the day 20261213 followed by 1001. The order added at the end of this
        // test must get 1002.
        QCOMPARE(no, QString("D03202612131001"));
        QCOMPARE(w.a8->text(), no);  // the customer order number defaults to the order's own
        QCOMPARE(w.l2->text(), QString("张经理"));
        enterOrderLine(w, {1, "2", "12"});                 // 24 个 at 3.5
        // A line is a duplicate by product and unit together, so 盒 is accepted next to 个.
        enterOrderLine(w, {1, "1", "1", "盒", "28.5"});    // a second unit of the same product
        enterOrderLine(w, {2, "3", "1"});                  // 3 个 at 5
        QCOMPARE(w.lineQuery()->recordCount(), 3);
        QCOMPARE(w.e_proname->text(), QString());  // the entry line starts afresh
        QCOMPARE(w.e9->text(), QString("1"));
        // The same product in the same unit again is refused.
        desk.messages().expectInformation("销售订单表中已有本商品，请更改数量!");
        // The quantity differs from the first line, yet the line is refused rather than merged
        // into it.
        enterOrderLine(w, {1, "5", "1"});
        QCOMPARE(w.lineQuery()->recordCount(), 3);
        // 24 × 3.5 + 1 × 28.5 + 3 × 5 = 84 + 28.5 + 15 = 127.50; the refused line adds nothing.
        QCOMPARE(w.m1->text(), QString("￥127.50"));

        // Declining either question writes nothing and keeps the order.
        desk.messages().expectQuestion("本订单的客户订单号是：" + no, false);
        // Just the first question is queued: a no here has to end the save before the second one
        // is asked.
        w.AddButton->click();
        desk.messages().expectQuestion("本订单的客户订单号是：" + no, true);
        desk.messages().expectQuestion("请再次确认客户订单号-" + no, false);
        w.AddButton->click();
        // Still a new order in entry, so the save below can go on with the same lines and number.
        QCOMPARE(w.editState(), 1);
        // The header, lines and audit tables are checked separately, because a save that stopped
        // halfway could leave rows in one of them.
        QCOMPARE(f.count("select count(*) from 销售订单主表"), 0);
        QCOMPARE(f.count("select count(*) from 销售订单明细"), 0);
        QCOMPARE(f.count("select count(*) from 财_审核"), 0);

        saveNew(desk, w, no);
        QCOMPARE(w.editState(), 0);
        const DbRows h = f.db->select("select * from 销售订单主表");
        QCOMPARE(h.size(), 1);
        QCOMPARE(h.value(0, "订单号").toString(), no);
        QCOMPARE(h.value(0, "客户订单号").toString(), no);
        QCOMPARE(h.value(0, "客户").toInt(), 11);
        QCOMPARE(h.value(0, "联系人").toString(), QString("张经理"));
        QCOMPARE(h.value(0, "地址").toString(), QString("深圳南山"));
        // The prepaid amount was not typed in; it came from the customer's record when the
        // customer was chosen.
        QCOMPARE(Money::fromVariant(h.value(0, "预付款")), Money(100));
        QCOMPARE(h.value(0, "业务员").toInt(), 5);
        // The stored amount is the sum over the lines, the same 127.5 the screen showed before
        // saving.
        QCOMPARE(Money::fromVariant(h.value(0, "订单金额")), *Money::parse("127.5"));
        QCOMPARE(h.value(0, "开单人").toString(), QString("张三"));
        QCOMPARE(h.value(0, "完成").toInt(), 0);
        QCOMPARE(h.value(0, "终止").toInt(), 0);
        QCOMPARE(h.value(0, "shopid").toInt(), 1);
        QVERIFY(h.value(0, "开单日期").toString().startsWith("2026-12-13"));

        // The sort by product and unit fixes the row order, so that row r can be compared with
        // expect[r].
        const DbRows l = f.db->select("select 商品编号,单位编号,数量,商品价格,进价,件数量,件单位,件规格,完成数量,完成 "
                                      "from 销售订单明细 where 单号=:a order by 商品编号,单位编号",
                                      {{"a", no}});
        QCOMPARE(l.size(), 3);
        // The quantity counts the unit sold, so one 盒 is stored as 1, not 12. Its cost is for that
        // unit too: the average of 2 times the ratio of 12 gives 24, while a 个 costs 2.
        struct Expect {
            int product, unit;
            const char *qty, *price, *cost, *pieces, *perPiece;
        } expect[] = {{1, 11, "24", "3.5", "2", "2", "12"}, {1, 12, "1", "28.5", "24", "1", "1"},
                      {2, 21, "3", "5", "1", "3", "1"}};
        // Figures are compared as Money and not as text, so the way the database writes a decimal
        // doesn't matter.
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(l.value(r, "商品编号").toInt(), expect[r].product);
            QCOMPARE(l.value(r, "单位编号").toInt(), expect[r].unit);
            QCOMPARE(Money::fromVariant(l.value(r, "数量")), *Money::parse(expect[r].qty));
            QCOMPARE(Money::fromVariant(l.value(r, "商品价格")), *Money::parse(expect[r].price));
            QCOMPARE(Money::fromVariant(l.value(r, "进价")), *Money::parse(expect[r].cost));
            QCOMPARE(Money::fromVariant(l.value(r, "件数量")), *Money::parse(expect[r].pieces));
            QCOMPARE(Money::fromVariant(l.value(r, "件规格")), *Money::parse(expect[r].perPiece));
            QCOMPARE(l.value(r, "件单位").toString(), QString("件"));
            QCOMPARE(Money::fromVariant(l.value(r, "完成数量")), Money());
            QCOMPARE(l.value(r, "完成").toInt(), 0);
        }
        // The save also creates one audit row for the order, not yet audited; modifyAndDelete
        // checks that it is neither doubled by a change nor left behind by a deletion.
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a and 审核=0", {{"a", no}}), 1);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "新增销售订单-" + no}}), 1);
        // Orders touch no stock; the scratch copy is empty again.
        QCOMPARE(f.count("select count(*) from 商品流通表"), 0);
        QCOMPARE(f.count("select count(*) from 仓库库存"), 0);
        QCOMPARE(f.local->scalar("select count(*) from 销售订单明细").toInt(), 0);
        // The screen shows the saved order.
        QCOMPARE(w.currentNumber(), no);
        // The lines on screen must outlast the emptying of the scratch table, so they have to come
        // from the saved order.
        QCOMPARE(w.lineQuery()->recordCount(), 3);
        QCOMPARE(w.m1->text(), QString("￥127.50"));

        // The next order numbers on and takes its own number as customer order number.
        const QString second = addOrder(desk, w);
        // addOrder passes the order's own number to saveNew, whose questions quote it, so the
        // default customer order number is checked again on the way.
        QCOMPARE(second, QString("D03202612131002"));
        QCOMPARE(f.count("select count(*) from 销售订单主表 where 客户订单号=:a", {{"a", second}}), 1);
    }

    // What the lines show of their products (name, barcode, spec, unit,
    // 现库存) is read for the order's own products as they are now, never
    // from the whole product list: goods received and a product renamed
    // since show on a new line and on the saved order read again, and the
    // shared product and unit lists stay closed.
    void linesShowTheirProductsAsTheyAreNow()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        f.db->exec("update 商品资料 set 条形码='6901',规格='M3' where 商品编号=1");
        // Two additions for product 1 that differ in their second argument. The lines show the
        // sum, 40 + 2.5 = 42.5.
        QVERIFY(f.dm.AddStock(1, 1, Money(40)));
        QVERIFY(f.dm.AddStock(1, 2, *Money::parse("2.5")));
        SalesOrderScreen w;
        w.show();
        // What one line displays, gathered so that a single comparison covers all five values.
        struct Shown {
            QString name, barcode, spec, unit;
            Money stock;
            bool operator==(const Shown &o) const
            {
                return name == o.name && barcode == o.barcode && spec == o.spec && unit == o.unit && stock == o.stock;
            }
        };
        // Looks a line up by product and unit through valueAt, which takes a row number, so the
        // current record need not move. If no line matches, the result carries the name "(none)"
        // and a stock of -1, which equals none of the expected values.
        auto shown = [&](int product, int unit) {
            DataSet *l = w.lineQuery();
            for (int r = 0; r < l->recordCount(); ++r) {
                auto at = [&](const char *field) { return l->valueAt(r, l->fieldIndex(field)); };
                if (at("商品编号").toInt() == product && at("单位编号").toInt() == unit)
                    return Shown{at("品名").toString(), at("条形码").toString(), at("商品规格").toString(),
                                 at("单位").toString(), Money::fromVariant(at("现库存"))};
            }
            return Shown{"(none)", {}, {}, {}, Money(-1)};
        };
        const QString no = startOrder(w);
        enterOrderLine(w, {1, "2", "12"});
        enterOrderLine(w, {1, "1", "1", "盒"});
        enterOrderLine(w, {2, "3", "1"});
        QVERIFY(shown(1, 11) == (Shown{"螺丝", "6901", "M3", "个", *Money::parse("42.5")}));
        // The 盒 line shows 42.5 as well: the stock is the product's own and is not divided by the
        // unit's ratio of 12.
        QVERIFY(shown(1, 12) == (Shown{"螺丝", "6901", "M3", "盒", *Money::parse("42.5")}));
        // No barcode, spec or stock was given for product 2, so the texts are empty and the stock
        // is zero.
        QVERIFY(shown(2, 21) == (Shown{"螺母", "", "", "个", Money()}));
        saveNew(desk, w, no);
        // These changes go straight to the database after the save, without passing through the
        // screen. They can show up only if showDocument reads the products again.
        QVERIFY(f.dm.AddStock(2, 1, Money(7)));
        f.db->exec("update 商品资料 set 品名='六角螺母',规格='M4' where 商品编号=2");
        f.db->exec("update 商品价格 set 单位='只' where 编号=21");
        w.showDocument(no);
        QVERIFY(shown(1, 11) == (Shown{"螺丝", "6901", "M3", "个", *Money::parse("42.5")}));
        QVERIFY(shown(2, 21) == (Shown{"六角螺母", "", "M4", "只", Money(7)}));
        QVERIFY(!f.dm.Q_Product->isOpen());
        // If either list were open, the values above might have come from it, and this test would
        // prove little.
        QVERIFY(!f.dm.Q_unit->isOpen());
    }

    // Enter walks the entry line and adds the line from the remark box.
    void enterWalksTheEntryLineAndAddsIt()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        SalesOrderScreen w;
        w.show();
        startOrder(w);
        // The size per piece is not set and keeps its starting value of 1, so the 2 pieces make
        // the quantity of 2 checked at the end.
        w.E_tm->setText("1");
        w.e_type->setText("五金");
        w.e_proname->setText("螺丝");
        w.e8->setText("件");
        w.e7->setText("2");
        // Enter in these four boxes may move on but must not add the line; the count is checked
        // after every key so that a failure shows before the next box.
        for (QLineEdit *box : {w.e7, w.e8, w.e9, w.e_price}) {
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(w.lineQuery()->recordCount(), 0);
        }
        QTest::keyClick(w.e_bz, Qt::Key_Return);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(Money::fromVariant(w.lineQuery()->value("数量")), Money(2));
    }

    // Runs through the checks on the customer order number: one already used, the placeholder "-",
    // and a number of the user's own that is used up once saved.
    void duplicateCustomerOrderNumberRefused()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        SalesOrderScreen w;
        w.show();
        const QString first = addOrder(desk, w);

        // Refused before any field check: no salesperson and no lines yet.
        w.AddButton->click();
        const QString no = w.currentNumber();
        // The first order kept its own number as customer order number, so typing that number
        // makes a clash.
        typeAndLeave(w.a8, first);
        desk.messages().expectInformation("客户订单号已存在，请检查~！");
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 销售订单主表"), 1);

        // "-" is no customer order number.
        chooseCombo(w.e4, 11);
        // The fields are completed first so that the "-" is the one thing left to refuse.
        chooseCombo(w.a9, 5);
        enterOrderLine(w, {2, "1", "1"});
        typeAndLeave(w.a8, "-");
        desk.messages().expectInformation("如果没有可以复制本订单号作为客户订单号");
        w.AddButton->click();
        QCOMPARE(f.count("select count(*) from 销售订单主表"), 1);

        typeAndLeave(w.a8, "KH-2026-7");
        saveNew(desk, w, "KH-2026-7");
        // A customer order number of its own leaves the order number as it was assigned.
        QCOMPARE(f.count("select count(*) from 销售订单主表 where 订单号=:a and 客户订单号='KH-2026-7'", {{"a", no}}), 1);
        // And that number is taken now too.
        w.AddButton->click();
        typeAndLeave(w.a8, "KH-2026-7");
        desk.messages().expectInformation("客户订单号已存在，请检查~！");
        w.AddButton->click();
        // While editing, the modify button cancels. The clashing third order is dropped, which
        // leaves the two saved ones.
        w.ModifyButton->click();  // 取消
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.count("select count(*) from 销售订单主表"), 2);
    }

    // Follows one order through a cancelled change, a saved change and its deletion.
    void modifyAndDelete()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        SalesOrderScreen w;
        w.show();
        const QString no = addOrder(desk, w);
        // Another operator and the next day, so the header checks further down can tell the change
        // from the original entry.
        session().gOperatorName = "王五";
        session().gToday = QDate(2026, 12, 14);

        // Cancelling a change leaves the saved lines alone.
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 2);
        QVERIFY(!w.a8->isEnabled());  // fixed once the order is added
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        w.lineQuery()->first();
        // The removal affects the lines being edited. The table keeps both rows until a save,
        // which is why the cancel can bring the order back.
        w.DeleteLineClick();
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.count("select count(*) from 销售订单明细 where 单号=:a", {{"a", no}}), 2);

        // A change: 螺丝 goes to 3 件 in the grid, 螺母 is removed, 螺丝 by the 盒 is added.
        w.ModifyButton->click();
        DataSet *l = w.lineQuery();
        QVERIFY(l->locate("商品编号", 1));
        DataSetModel *m = w.lineGrid->model();
        // setData is the path a grid edit takes. recNo counts from 1 and model rows from 0, hence
        // the - 1.
        QVERIFY(m->setData(m->index(l->recNo() - 1, m->columnOfField("件数量")), "3"));
        // The piece count drives the rest: 3 × 12 = 36 个, 36 × 3.5 = 126, and with the 15 of 螺母
        // the total is 141.
        QCOMPARE(Money::fromVariant(l->value("数量")), Money(36));
        QCOMPARE(Money::fromVariant(l->value("小计")), Money(126));
        QCOMPARE(w.m1->text(), QString("￥141.00"));
        QVERIFY(l->locate("商品编号", 2));
        w.DeleteLineClick();
        // No price is given, so the 盒 keeps its unit price of 30, and the order comes to 126 + 30
        // = 156.
        enterOrderLine(w, {1, "1", "1", "盒"});
        desk.messages().expectQuestion("是否修改销售订单?", true);
        desk.messages().expectInformation("销售订单据修改成功!");
        w.AddButton->click();
        QCOMPARE(w.editState(), 0);
        const DbRows lines = f.db->select(
            "select 单位编号,数量,商品价格 from 销售订单明细 where 单号=:a order by 单位编号", {{"a", no}});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(Money::fromVariant(lines.value(0, "数量")), Money(36));
        QCOMPARE(lines.value(1, "单位编号").toInt(), 12);
        QCOMPARE(Money::fromVariant(lines.value(1, "商品价格")), Money(30));
        // The change overwrites who entered the order and when, but keeps the customer order
        // number. There is one order in the table, so no filter is needed.
        const DbRows h = f.db->select("select 订单金额,开单人,输入日期,客户订单号 from 销售订单主表");
        QCOMPARE(Money::fromVariant(h.value(0, "订单金额")), Money(156));
        QCOMPARE(h.value(0, "开单人").toString(), QString("王五"));
        QVERIFY(h.value(0, "输入日期").toString().startsWith("2026-12-14"));
        QCOMPARE(h.value(0, "客户订单号").toString(), no);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "修改销售订单-" + no}}), 1);
        // Still one audit row: saving a change must not add a second.
        QCOMPARE(f.count("select count(*) from 财_审核 where 单号=:a", {{"a", no}}), 1);

        // Delete: the order, its lines and its audit row go.
        desk.messages().expectQuestion("数据被删除后将不能恢复", true);
        desk.messages().expectInformation("数据删除成功");
        w.DeleteButton->click();
        for (const char *t : {"销售订单主表", "销售订单明细", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from ") + t), 0);
        // The log entry outlives the order, as the record that it was deleted.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "删除销售订单-" + no}}), 1);
    }

    // A save that fails inside its transaction leaves the saved order as it
    // was: the lines deleted and written again come back.
    void failedModifyLeavesOrderIntact()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        SalesOrderScreen w;
        w.show();
        const QString no = addOrder(desk, w);
        // An older order carries the same customer order number (data from
        // before the check); the modify's check inside the save finds it.
        f.db->exec("insert into 销售订单主表 (订单号,客户订单号,客户,流水号) values ('D03202601011001',:a,11,0)", {{"a", no}});
        w.ModifyButton->click();
        w.lineQuery()->first();
        // One line is removed so that a save that got through would leave one row where the table
        // must still hold two.
        w.DeleteLineClick();
        desk.messages().expectQuestion("是否修改销售订单?", true);
        desk.messages().expectError("单据保存失败，所有修改已撤销");
        w.AddButton->click();
        QCOMPARE(w.editState(), 2);  // still editing, the input kept
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        // The table keeps both lines and the amount of 99 while the screen keeps the one remaining
        // line, so the user can correct the input and try again.
        QCOMPARE(f.count("select count(*) from 销售订单明细 where 单号=:a", {{"a", no}}), 2);
        QCOMPARE(Money::fromVariant(f.db->scalar("select 订单金额 from 销售订单主表 where 订单号=:a", {{"a", no}})),
                 Money(99));
        // The log line of the change must not survive either, or the log would report a change
        // that never took effect.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程 like '修改%'"), 0);
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 0);
    }

    // Finished and stopped are the user's flags; a finished order is locked,
    // a delivered line or order can't be removed.
    void completionTracking()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        SalesOrderScreen w;
        w.show();
        const QString no = addOrder(desk, w);

        // Stopped.
        w.ModifyButton->click();
        w.c2->click();
        desk.messages().expectQuestion("是否修改销售订单?", true);
        desk.messages().expectInformation("修改成功");
        w.AddButton->click();
        // count simply returns the number selected, here the flag itself. It is compared with 0
        // because a set flag need not be 1; the seeded stopped customer has -1.
        QVERIFY(f.count("select 终止 from 销售订单主表 where 订单号=:a", {{"a", no}}) != 0);
        // Stopping an order does not finish it: the two flags are independent.
        QCOMPARE(f.count("select count(*) from 销售订单主表 where 完成=0 and 终止<>0"), 1);

        // Partly delivered (the sales-out bill's import): the order can't be
        // deleted, the delivered line can't be removed, a change keeps the
        // delivered quantity.
        f.db->exec("update 销售订单明细 set 完成数量=24 where 单号=:a and 商品编号=1", {{"a", no}});
        f.db->exec("update 销售订单明细 set 完成数量=1 where 单号=:a and 商品编号=2", {{"a", no}});
        w.FormShow();
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        // The line counts as delivered when it is filled: 24 of 24 does, 1 of 3 does not. The
        // argument is a row counted from 0, the record number from 1.
        QVERIFY(w.isLineDelivered(w.lineQuery()->recNo() - 1));  // drawn in red
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        QVERIFY(!w.isLineDelivered(w.lineQuery()->recNo() - 1));
        // The refusal comes in place of the usual question about deleting, so no question is
        // queued.
        desk.messages().expectInformation("本订单已产生销售数据,不能删除~！");
        w.DeleteButton->click();
        QCOMPARE(f.count("select count(*) from 销售订单主表"), 1);
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 2);
        // The line with 1 of 3 is chosen on purpose: any delivered quantity blocks the removal,
        // even where isLineDelivered says no.
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        desk.messages().expectInformation("本商品已有交易数据，不能删除~!");
        w.DeleteLineClick();
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        w.c1->click();  // finished
        desk.messages().expectQuestion("是否修改销售订单?", true);
        desk.messages().expectInformation("修改成功");
        w.AddButton->click();
        QCOMPARE(f.count("select count(*) from 销售订单主表 where 完成<>0 and 终止<>0"), 1);
        // A change writes the lines anew, so the delivered quantities must be carried over; losing
        // them would make the order look undelivered.
        QCOMPARE(Money::fromVariant(f.db->scalar("select 完成数量 from 销售订单明细 where 商品编号=1")), Money(24));
        QCOMPARE(Money::fromVariant(f.db->scalar("select 完成数量 from 销售订单明细 where 商品编号=2")), Money(1));

        // Finished: locked.
        desk.messages().expectInformation("订单已完成,不能修改!");
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 0);
        desk.messages().expectInformation("订单已完成,不能删除!");
        w.DeleteButton->click();
        QCOMPARE(f.count("select count(*) from 销售订单主表"), 1);
    }

    // Bad input stops with its message; nothing is added or saved.
    void badInput_data()
    {
        // kind is split at the colons: first the step to spoil, then the value or the way to spoil
        // it. For the grid, the field name comes before the value.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("pieces not a number") << "pieces:abc" << "请输入正确件数数量!";
        QTest::newRow("half a piece") << "pieces:0.5" << "请输入正确件数数量!";
        QTest::newRow("negative pieces") << "pieces:-2" << "请输入正确件数数量!";
        QTest::newRow("no piece unit") << "pieceUnit:" << "请输入件数单位!";
        QTest::newRow("per piece zero") << "perPiece:0" << "请输入件数规格数量!";
        QTest::newRow("per piece negative") << "perPiece:-1" << "请输入件数规格数量!";
        QTest::newRow("per piece not a number") << "perPiece:x" << "请输入件数规格数量!";
        QTest::newRow("price not a number") << "price:12元" << "请输入正确的商品售价!";
        QTest::newRow("negative price") << "price:-1" << "请输入正确的商品售价!";
        QTest::newRow("no main unit") << "product:3" << "没有商品主单位";
        QTest::newRow("grid: half a piece") << "grid:件数量:0.5" << "请输入正确件数数量!";
        QTest::newRow("grid: negative price") << "grid:商品价格:-3" << "请输入正确的商品售价!";
        QTest::newRow("grid: price not a number") << "grid:商品价格:abc" << "";
        // 大号纸箱子 has five characters, one over the limit.
        QTest::newRow("grid: piece unit too long") << "grid:件单位:大号纸箱子" << "件单位最多4个字";
        QTest::newRow("save: prepaid not a number") << "save:prepaid" << "不是字段 预付款 的有效";
        QTest::newRow("save: no lines") << "save:nolines" << "请输入订单明细数据!";
        // The digit after "customer" is added to 10, so this is customer 12, who is stopped.
        // customer3 below is customer 13 with the long contact.
        QTest::newRow("save: disabled customer") << "save:customer2" << "该收货单位已停用";
        QTest::newRow("save: no customer") << "save:nocustomer" << "收货单位不能为空";
        QTest::newRow("save: no salesperson") << "save:nosalesperson" << "业务人员不能为空,请重新选择!";
        QTest::newRow("save: contact too long") << "save:customer3" << "联系人太长";
        QTest::newRow("product without customer") << "typing" << "请选择销售客户!";
    }
    // Four branches, by where the input goes wrong: searching a product, saving, editing in the
    // grid, or the entry line. Each spoils one thing in otherwise usable input, so the message can
    // have just one cause, and the tables must stay empty in the end.
    void badInput()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        SalesOrderScreen w;
        w.show();
        const QStringList k = kind.split(':');
        const QString what = k.value(0);
        if (what == "typing") {
            w.AddButton->click();
            // The text is set first and the typing signal sent after the message is queued,
            // because the refusal comes from that signal. The box is cleared again.
            w.E_tm->setText("螺");
            desk.messages().expectInformation(message);
            Q_EMIT w.E_tm->textEdited("螺");
            QCOMPARE(w.E_tm->text(), QString());
        } else if (what == "save") {
            const QString how = k.value(1);
            w.AddButton->click();
            // "customer" is eight letters long, so mid(8) is the digit: customer2 selects 10 + 2 =
            // 12. "nocustomer" does not begin with the word and falls through to no choice at all.
            if (how.startsWith("customer"))
                chooseCombo(w.e4, 10 + how.mid(8).toInt());
            else if (how != "nocustomer")
                chooseCombo(w.e4, 11);
            if (how != "nosalesperson")
                chooseCombo(w.a9, 5);
            if (how != "nolines")
                enterOrderLine(w, {1, "1", "1"});
            // The same message is expected twice: once on leaving the box and once more from the
            // save, which must not accept the bad amount either.
            if (how == "prepaid") {
                desk.messages().expectInformation(message);  // on leaving the box
                typeAndLeave(w.a7, "一百");
            }
            desk.messages().expectInformation(message);
            w.AddButton->click();
            // The order stays in entry after the refusal, so the user can correct it.
            QCOMPARE(w.editState(), 1);
        } else if (what == "grid") {
            startOrder(w);
            enterOrderLine(w, {1, "2", "12"});
            DataSetModel *m = w.lineGrid->model();
            if (!message.isEmpty())
                desk.messages().expectInformation(message);
            else
                desk.messages().expectInformation("");  // the grid's conversion error
            // The model must report the edit as refused, and the line keeps its 2 pieces, its
            // price of 3.5 and its quantity of 2 × 12 = 24.
            QVERIFY(!m->setData(m->index(0, m->columnOfField(k.value(1))), k.value(2)));
            QCOMPARE(Money::fromVariant(w.lineQuery()->value("件数量")), Money(2));
            QCOMPARE(Money::fromVariant(w.lineQuery()->value("商品价格")), *Money::parse("3.5"));
            QCOMPARE(Money::fromVariant(w.lineQuery()->value("数量")), Money(24));
        } else {
            startOrder(w);
            // Starts from a valid line and replaces one value, so that the others can't be the
            // cause of the refusal.
            LineInput in{1, "2", "3"};
            if (what == "pieces")
                in.pieces = k.value(1);
            else if (what == "pieceUnit")
                in.pieceUnit = k.value(1);
            else if (what == "perPiece")
                in.perPiece = k.value(1);
            else if (what == "price")
                in.price = k.value(1);
            else if (what == "product")
                in.product = k.value(1).toInt();
            desk.messages().expectInformation(message);
            enterOrderLine(w, in);
            QCOMPARE(w.lineQuery()->recordCount(), 0);
        }
        QCOMPARE(f.count("select count(*) from 销售订单主表"), 0);
        QCOMPARE(f.count("select count(*) from 销售订单明细"), 0);
        QCOMPARE(f.count("select count(*) from 财_审核"), 0);
        // Cancels an order still in entry before the screen is destroyed at the end of the
        // function.
        if (w.isEditing())
            w.ModifyButton->click();  // 取消
    }

    // The lookup dialog, the product picker and the quick new-product
    // dialog find the order by its class and write by control name.
    void sharedDialogsWriteIntoTheOrder()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        SalesOrderScreen w;
        w.show();
        w.AddButton->click();
        desk.messages().expectInformation("请选择销售客户!");
        // Without a customer the picker must not open; no picker is registered yet at this point,
        // and the message is all that may appear.
        w.SpeedButton2->click();

        // Kind 23: the customer and its data.
        LookupDialog dlg(&f.mainfrm);
        // The handler is set before the click because a modal dialog keeps the click from
        // returning until it is closed.
        test::whenModal<LookupDialog>(&dlg, [&dlg](LookupDialog *) {
            dlg.E_found->setText("甲公司");
            dlg.BtnOKClick();
        });
        w.SB1->click();
        QCOMPARE(w.headerQuery()->value("客户").toInt(), 11);
        QCOMPARE(w.l2->text(), QString("张经理"));
        // Everything but digits and the point is stripped, so the check is on the amount and not
        // on its currency format.
        QCOMPARE(w.a7->text().remove(QRegularExpression("[^0-9.]")).toDouble(), 100.0);
        QCOMPARE(w.e4->currentText(), QString("甲公司"));
        chooseCombo(w.a9, 5);

        // The picker in mode 6 fills the entry line.
        int modeSeen = -1;
        screenRegistry().registerFactory("Tggfoundprofrm", [&modeSeen](QWidget *p) -> QWidget * {
            modeSeen = session().gFormMode;
            auto *d = new QDialog(p);
            // The dialog frees itself on closing, so neither this test nor the screen has to
            // delete it.
            d->setAttribute(Qt::WA_DeleteOnClose);
            test::whenModal<QDialog>(d, [d](QDialog *) {
                // The caller is looked up by the class name TSell_Djfrm and its boxes by control
                // name. Renaming either would cut the shared dialogs off from this screen.
                FormLookupTarget t(findCallerScreen("TSell_Djfrm"));
                t.setControlValue("E_tm", 2);
                t.setControlValue("e_proname", "螺母");
                t.setControlValue("e_type", "五金");
                t.setControlValue("e_cd", "-");
                t.setControlValue("e_bz", "保一年");
                t.setControlValue("e8", "件");
                t.focusControl("e7");
                d->accept();
            });
            return d;
        });
        w.SpeedButton2->click();
        // The factory holds a reference to a local of this test, so it is taken out of the
        // registry as soon as it has served.
        screenRegistry().unregisterFactory("Tggfoundprofrm");
        QCOMPARE(modeSeen, 6);
        // The picker wrote no unit and no price. Both follow from the product: its main unit 个 at
        // 5.
        QCOMPARE(w.e_unit->currentText(), QString("个"));
        QCOMPARE(w.e_price->text(), QString("5"));
        // The size per piece is still 1, so 4 pieces make a quantity of 4.
        w.e7->setText("4");
        w.SubmitButton->click();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(Money::fromVariant(w.lineQuery()->value("数量")), Money(4));
        QCOMPARE(w.lineQuery()->value("商品备注").toString(), QString("保一年"));

        // Enter on a search that found nothing: the quick new product
        // (caller code 3), whose product is then taken from the hits.
        int callerSeen = -1;
        // Stands in for the quick new-product dialog. It adds product 4 with its unit, runs the
        // product search so the hits contain it, puts the search text back and shows the hit list,
        // leaving the choice to the user.
        screenRegistry().registerFactory("TproPFfrm", [&callerSeen, &f](QWidget *p) -> QWidget * {
            callerSeen = session().gNewProductCaller;
            auto *d = new QDialog(p);
            d->setAttribute(Qt::WA_DeleteOnClose);
            test::whenModal<QDialog>(d, [d, &f](QDialog *) {
                f.db->exec("insert into 商品资料 (商品编号,品名,类别,停用) values (4,'垫圈','五金',0)");
                f.db->exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (41,4,'片',0.2,1,1)");
                DM()->FindProducts("垫圈");
                QWidget *caller = findCallerScreen("TSell_Djfrm");
                FormLookupTarget(caller).setControlValue("E_tm", "垫圈");
                caller->findChild<QWidget *>("g3")->setVisible(true);
                d->accept();
            });
            return d;
        });
        typeAndLeave(w.E_tm, "垫圈");
        // The search found nothing, so the hit list stays hidden, and Enter leads to the new
        // product rather than to a hit.
        QVERIFY(w.g3->isHidden());
        Q_EMIT w.E_tm->returnPressed();
        screenRegistry().unregisterFactory("TproPFfrm");
        QCOMPARE(callerSeen, 3);
        QVERIFY(!w.g3->isHidden());
        Q_EMIT w.E_tm->returnPressed();  // takes the hit
        // Taking a hit replaces the search text with the product's id.
        QCOMPARE(w.E_tm->text(), QString("4"));
        QCOMPARE(w.e_proname->text(), QString("垫圈"));
        QCOMPARE(w.e_unit->currentText(), QString("片"));
        QCOMPARE(w.e8->text(), QString("件"));
    }

    // Over the internet the list starts empty and products are searched
    // only on Enter.
    void internetMode()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        // Inserted before the screen opens, so an empty list there means that it was not loaded,
        // not that there was nothing to load.
        f.db->exec("insert into 销售订单主表 (订单号,客户订单号,客户) values ('D03202612011001','D03202612011001',11)");
        // Set before the screen is built, so that it is in force when the screen opens and decides
        // whether to load its list.
        session().gRunMode = "互联网";
        SalesOrderScreen w;
        w.show();
        QCOMPARE(w.headerQuery()->recordCount(), 0);
        w.SearchBox->setText("202612");
        desk.messages().expectInformation("共查询业务单据共：1 单");
        w.SearchButtonClick();
        QCOMPARE(w.currentNumber(), QString("D03202612011001"));

        startOrder(w);
        // Typing alone must not search in this mode. The first Enter searches and shows the hits,
        // the second takes one.
        typeAndLeave(w.E_tm, "螺");
        QVERIFY(w.g3->isHidden());
        Q_EMIT w.E_tm->returnPressed();
        QVERIFY(!w.g3->isHidden());
        // Both 螺丝 and 螺母 match 螺. Which of them the next Enter takes is left open, so the checks
        // that follow ask just for a product id and a name.
        QCOMPARE(DM()->Q_foundpro->recordCount(), 2);
        Q_EMIT w.E_tm->returnPressed();
        QVERIFY(w.g3->isHidden());
        QVERIFY(w.E_tm->text().toInt() > 0);
        QVERIFY(!w.e_proname->text().isEmpty());
        QCOMPARE(w.e8->text(), QString("件"));
        w.ModifyButton->click();
    }

    // Covers the search box and the two print menu entries used here, with a fake device that
    // keeps the jobs in place of a printer.
    void searchAndPrint()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        // Shared with the main window, so the test can read the jobs after the screen has printed.
        auto device = std::make_shared<FakePrintDevice>();
        f.mainfrm.setPrintDevice(device);
        SalesOrderScreen w;
        w.show();
        // The search box starts with the year and month of the session's day.
        QCOMPARE(w.SearchBox->text(), QString("202612"));
        const QString first = addOrder(desk, w);
        addOrder(desk, w);

        // By customer name (a % typed matches itself, not everything).
        w.SearchBox->setText("甲公");
        desk.messages().expectInformation("共查询业务单据共：2 单");
        w.SearchButtonClick();
        // If the % worked as a wildcard, 甲% would find both orders.
        w.SearchBox->setText("甲%");
        desk.messages().expectInformation("没有查找到业务数据");
        w.SearchButtonClick();
        // The last four characters are 1001, and the second order ends in 1002, so one order
        // matches.
        w.SearchBox->setText(first.right(4));
        desk.messages().expectInformation("共查询业务单据共：1 单");
        w.SearchButtonClick();
        QCOMPARE(w.currentNumber(), first);

        w.printMenu->findChild<QAction *>("N_print2")->trigger();
        QCOMPARE(device->jobs.size(), 1);
        const PrintJob &job = device->jobs.first().job;
        QVERIFY(job.templatePath.endsWith("/销售订单-A4.apt"));
        QCOMPARE(job.datasets.size(), 1);
        QCOMPARE(job.datasets[0].name, QString("POS销售"));
        QCOMPARE(job.datasets[0].data->rowCount(), 2);
        // Collected by name so that the checks don't depend on the order of the variables in the
        // job.
        QHash<QString, QString> vars;
        for (const ReportVariable &v : job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("订单单号"), first);
        QCOMPARE(vars.value("客户订单号"), first);
        QCOMPARE(vars.value("客户名称"), QString("甲公司"));
        QCOMPARE(vars.value("订单日期"), QString("2026-12-13"));
        // The printed total is the 99 of addOrder, without the currency sign the screen puts
        // before it.
        QCOMPARE(vars.value("总金额"), QString("99.00"));
        QCOMPARE(vars.value("制单人员"), QString("张三"));
        QCOMPARE(vars.value("单据标题"), QString("好运商行销售订单"));
        // The one job is checked against all three shipped templates, as they are filled from the
        // same data set and variables.
        for (const char *name : {"销售订单-普通", "销售订单-A4", "销售进货需求订单"})
            TAVK_VERIFY_SHIPPED_TEMPLATE(QString::fromUtf8(name), job);
        // job refers into the device's list of jobs, so the checks on it come before this second
        // print, which adds to that list.
        w.printMenu->findChild<QAction *>("N_print3")->trigger();
        QVERIFY(device->jobs.last().job.templatePath.endsWith("/销售进货需求订单.apt"));
        QCOMPARE(SalesOrderScreen::printTemplateName(0), QString("销售订单-普通"));
    }

    // The order's own texts and tools: a grid change not posted stops the
    // save with its message, 退出 heads the tool bar, the prepaid amount
    // shows as money.
    void toolBarAndSaveMessage()
    {
        test::TestDesktop desk;
        SalesOrderScreenFixture f;
        // Created with new because the exit button makes the screen delete itself; the QPointer
        // turns null when that happens.
        QPointer<SalesOrderScreen> w = new SalesOrderScreen;
        w->show();
        QPushButton *exit = w->findChild<QPushButton *>("ExitButton");
        QVERIFY(exit);
        QCOMPARE(exit->text(), QString("退出"));
        QVERIFY(exit->isVisible());
        // Left of the add button and at the same height, which puts it first in the same row.
        QVERIFY(exit->x() < w->AddButton->x());
        QCOMPARE(exit->y(), w->AddButton->y());

        const QString no = startOrder(*w);
        QCOMPARE(w->a7->text(), QString("￥100.00"));
        enterOrderLine(*w, {1, "2", "12"});
        DataSet *lines = w->lineQuery();
        // Opens the line for editing and leaves it unposted, as a user does who clicks save from
        // within a grid cell.
        lines->edit();
        lines->setValue("件数量", 3);
        desk.messages().expectInformation("更改数据没有提交,请刷新修改数据!");
        w->AddButton->click();
        QCOMPARE(w->editState(), 1);
        // Once the change is posted, the same order saves normally.
        lines->post();
        saveNew(desk, *w, no);
        QCOMPARE(w->a7->text(), QString("￥100.00"));

        exit->click();
        // Waits for the deletion instead of testing at once, since it may come through the event
        // loop after the click has returned.
        QTRY_VERIFY(w.isNull());
    }
};

// The class is declared in a source file, so its moc output has to be included here for the
// Q_OBJECT parts to be built.
TAVK_DB_TEST_CLASS(SalesOrderTest)
#include "sales_order_screen_test.moc"
