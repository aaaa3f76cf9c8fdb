/*
 * These tests run the sales bill screen against a freshly seeded database and check both what the
 * screen shows and the rows it leaves behind. The usual path is startBill, then enterBillLine for
 * the lines, then saveBill, which queues the expected message boxes and clicks the button.
 * Settings such as the default customer and warehouse travel through the shared session, so they
 * are set before the step that reads them. Boxes and modal dialogs open inside the click that
 * causes them, so their answers must be queued beforehand. Other workstations are played by a
 * second database connection, and the product picker and serial register by small dialogs
 * registered under the names the screen asks for.
 */
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "core/dialogs/payment_dialog.h"
#include "core/shell/screen_registry.h"
#include "core/services/settlement_posting.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/number_format.h"
#include "platform/print_device_fake.h"
#include "platform/report_data.h"
#include "platform/report_layout.h"
#include "platform/report_template.h"
#include "sales/sales_bill_screen.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/document_fixture.h"
#include "tests/common/movement_kinds_check.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/test_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace tavk;

namespace {

// Reads one whole number, which need not be a count: some tests use it for flags such as 完成, where
// -1 means done. A null result reads as 0.
int count(Db &db, const QString &sql, const DbParamList &params = {}) { return db.scalar(sql, params).toInt(); }
// Goes through Money rather than a floating-point number, so 49.49 can be compared with M("49.49")
// directly.
Money money(Db &db, const QString &sql, const DbParamList &params = {})
{
    return Money::fromVariant(db.scalar(sql, params));
}
using test::M;

// Three products with three price levels each, stock in warehouse 1, two
// customers (one with a VIP card) and a disabled one.
struct SalesBillScreenFixture : test::DocumentDb {
    SalesBillScreenFixture()
    {
        // A new bill takes its warehouse, customer and payment term from these, so they must be
        // set before a test starts one; newBillDefaults checks all three.
        Session &s = session();
        s.gDefaultWarehouseId = 1;
        s.gDefaultCustomerId = 101;
        s.gReceivableDays = 30;
        Db &d = *db;
        using test::CustomerRow;
        // Each customer serves a different path: 101 is the default and has no card, 102 brings
        // card 8801 and the VIP price, 103 is stopped and refused at the save, and 104 has 50
        // prepaid, which blocks payment from the bill.
        test::insertRows<CustomerRow>(d, {{.id = 101, .name = "老王商店", .card = 0},
                                          {.id = 102, .name = "贵宾李", .card = 8801},
                                          {.id = 103, .name = "已停用客户", .card = 0, .stopped = 1},
                                          {.id = 104, .name = "预付客户", .card = 0, .prepaid = M("50")}});
        // startBill writes number 5 as the salesperson, since the save refuses a bill without one.
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',1,0)");
        // All three products share this unit row at 10, yet lines are priced from the product
        // itself: 1.5 of 雪碧 is charged at 4 each, not 10.
        const test::UnitRow bottle{.unit = "瓶", .price = M("10")};
        using test::ProductRow;
        // The expected sums below rest on these prices and averages. The average is the cost side:
        // 2 of product 1, 3 more of it and 1 of product 3 cost 2×6 + 3×6 + 1×1 = 31. Product 2
        // alone is marked as discounted, which brings up an extra question on a discounted bill.
        test::insertRows<ProductRow>(
            d, {{.id = 1, .name = "可口可乐", .mnemonic = "KKKL", .category = "饮料", .unit = "瓶",
                 .barcode = "6900000000011", .price = M("10"), .vipPrice = M("7.25"), .wholesale = M("8.5"),
                 .average = M("6"), .discounted = 0, .units = {bottle}},
                {.id = 2, .name = "雪碧", .mnemonic = "XB", .category = "饮料", .unit = "瓶",
                 .barcode = "6900000000028", .price = M("4"), .vipPrice = M("3"), .wholesale = M("3.5"),
                 .average = M("2"), .discounted = 1, .units = {bottle}},
                {.id = 3, .name = "矿泉水", .mnemonic = "KQS", .category = "饮料", .unit = "瓶",
                 .barcode = "6900000000035", .price = M("2"), .vipPrice = M("1.5"), .wholesale = M("1.8"),
                 .average = M("1"), .units = {bottle}}});
        // Opening stock of 20, 4 and 50 in warehouse 1. The document number 期初 keeps these
        // movements apart from those of the bills, and failedSaveRollsEverythingBack filters on
        // it.
        postStockMovements(d, {{"期初", 1, 1, s.gToday, Money(20), Money(), "期初", Money()},
                               {"期初", 2, 1, s.gToday, Money(4), Money(), "期初", Money()},
                               {"期初", 3, 1, s.gToday, Money(50), Money(), "期初", Money()}});
    }
};

// Reads warehouse 1, the one that the fixture fills and that new bills sell from.
Money stock(SalesBillScreenFixture &f, int product) { return warehouseStock(*f.db, product, 1); }

// Drives the entry line as a clerk does: scan or type, Enter picks the hit,
// quantity, "提交".
void enterBillLine(SalesBillScreen &w, const QString &search, const QString &qty, const QString &price = QString())
{
    w.E_tm->setFocus();
    w.E_tm->clear();
    // Typed (Chinese through the input method) as one key event each, so
    // every change searches as it does for a user.
    for (const QChar ch : search) {
        // Key code 0 with the character as text delivers Chinese as well as Latin letters, so a
        // search such as 可口 works the same way as KKKL.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w.E_tm, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w.E_tm, &release);
    }
    QTest::keyClick(w.E_tm, Qt::Key_Return);
    // A failure here returns from the helper but not from the test that called it; the test is
    // marked as failed and carries on.
    QVERIFY2(!w.e_proname->text().isEmpty(), qPrintable("no product picked for " + search));
    w.e_quantity->setText(qty);
    // A null string means the caller gave no price and the one offered by the screen stays. An
    // empty or zero price is not null and would be written, which is how badInputSavesNothing
    // enters a price of 0.
    if (!price.isNull())
        w.e_price->setText(price);
    w.Bpos->click();
}

// Opens a bill that is ready for lines and returns its number, which is on the screen before
// anything has been saved. Customer 101 is already filled in from the session default, so only
// another one needs writing. The parameter therefore assumes that gDefaultCustomerId is still 101.
QString startBill(SalesBillScreen &w, int customer = 101)
{
    w.AddButton->click();
    if (customer != 101)
        w.headerQuery()->setValue("客户编号", customer);  // as the customer lookup writes it
    w.headerQuery()->setValue("销售员", 5);  // as the salesperson list writes it
    return w.headerQuery()->value("销售单号").toString();
}

// The same button starts a bill and saves it, depending on the edit state, so this must be called
// while a bill is being edited. adding has to match that state, because new and changed bills are
// confirmed with different texts. The number in the question also pins down which bill is being
// saved.
void saveBill(test::TestDesktop &desk, SalesBillScreen &w, const QString &no, bool adding = true)
{
    desk.messages().expectQuestion((adding ? "是否新增销售单-" : "是否修改销售单-") + no, true);
    desk.messages().expectInformation(adding ? "销售单据新增成功!" : "销售单据修改成功!");
    w.AddButton->click();
}

// Another workstation that acts while this one waits on its next question
// (the delete confirmation): the action runs, then the box is answered as
// scripted.
class SalesBillActWhileAsked : public Desktop {
public:
    // The action is handed on to the message boxes, the one place where it can be triggered.
    SalesBillActWhileAsked(test::TestDesktop &inner, std::function<void()> act) : m_inner(inner), m_boxes(inner, std::move(act)) {}
    // Messages are the one service replaced here; the others are forwarded to the test's own
    // desktop, so its scripted answers and its clock stay in force.
    Messages &messages() override { return m_boxes; }
    FileDialogs &fileDialogs() override { return m_inner.fileDialogs(); }
    Shell &shell() override { return m_inner.shell(); }
    Clock &clock() override { return m_inner.clock(); }
    HostInfo &hostInfo() override { return m_inner.hostInfo(); }
    Settings &settings() override { return m_inner.settings(); }

private:
    struct Boxes : Messages {
        Boxes(test::TestDesktop &inner, std::function<void()> act) : inner(inner), act(std::move(act)) {}
        MessageAnswer show(MessageKind kind, const QString &title, const QString &text) override
        {
            // The exchange empties act before the action runs, so it happens at the first question
            // only, and a question raised by the action itself could not start it again.
            // Information boxes pass straight through.
            if (kind == MessageKind::Question && act)
                std::exchange(act, nullptr)();
            // The scripted answer is given after the action, so the screen continues on a database
            // that has changed under it.
            return inner.messages().show(kind, title, text);
        }
        test::TestDesktop &inner;
        std::function<void()> act;
    };
    test::TestDesktop &m_inner;
    Boxes m_boxes;
    // Declared last on purpose: members are built in this order and destroyed in reverse, so the
    // boxes exist for as long as this desktop is installed.
    DesktopInstall m_install{this};
};

// What the receipts screen writes for a receipt of amount against the bill.
void receiveAgainstBill(Db &db, const QString &billNo, const Money &billTotal, const Money &amount)
{
    // Customer 101 is fixed, so this fits bills of the default customer. In the guard test a total
    // of 100 and an amount of 60 leave the receivable at 借款 100 with 结算金额 60.
    ManyBillSettlement doc;
    doc.receipt = true;
    doc.date = session().gToday;
    doc.partnerId = 101;
    doc.partnerName = "老王商店";
    doc.methodName = "现金";
    doc.lines = {{billNo, billTotal, Money(), amount}};
    postManyBillSettlement(db, doc);
}

}  // namespace

// The tests share no rows and no screen: each builds its own fixture, and Qt Test runs those with
// a matching _data function once per data row.
class SalesBillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newBillDefaults()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        w.AddButton->click();
        const QString no = w.headerQuery()->value("销售单号").toString();
        // The edit state is 1 for a new bill, 2 for a changed one and 0 while browsing; the other
        // tests rely on these values to see whether a save went through.
        QCOMPARE(w.editState(), 1);
        QVERIFY(no.startsWith("X"));
        DataSet *q1 = w.headerQuery();
        QCOMPARE(q1->value("客户编号").toInt(), 101);
        QCOMPARE(w.a3->text(), QString("老王商店"));
        QCOMPARE(q1->value("销售仓库").toInt(), 1);
        QCOMPARE(q1->value("销售票据").toInt(), 18);
        QCOMPARE(q1->value("订单编号").toString(), QString("-"));
        // 0 stands for no salesperson chosen. It may stay there while the bill is typed, but the
        // save refuses it.
        QCOMPARE(q1->value("销售员").toInt(), 0);
        QCOMPARE(q1->value("收款期限").toInt(), 30);
        QCOMPARE(w.R1->currentText(), QString("正常"));
        QVERIFY(w.entryPanel->isVisibleTo(&w));
        QVERIFY(w.SB2->isEnabled());
        // A customer with a card ticks the VIP box; the wholesale box unticks it.
        q1->setValue("客户编号", 102);
        QCOMPARE(w.a3->text(), QString("贵宾李"));
        QCOMPARE(q1->value("贵宾号").toInt(), 8801);
        QVERIFY(w.c3->isChecked());
        // The two boxes choose between price levels, so ticking one has to clear the other.
        w.c1->setChecked(true);
        QVERIFY(!w.c3->isChecked());
        w.ModifyButton->click();  // cancel
        QCOMPARE(w.editState(), 0);
        // Starting a bill writes nothing, so a cancelled one leaves no row behind.
        QCOMPARE(count(*f.db, "select count(*) from 销售主表"), 0);
    }

    // Each row follows the order of calculation: the discount comes off the price, the tax is
    // taken on what remains, and the net is then rounded up to a whole amount.
    void totalsDiscountAndTax_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("m2");
        QTest::addColumn<QString>("m4");
        QTest::addColumn<QString>("m3");
        QTest::addColumn<QString>("rounded");
        // Discount 10 leaves 90; 17% of 90 is 15.3, so the net is 105.3 and the rounded total 106.
        QTest::newRow("10% and 17%") << "100" << "10" << "17" << "10" << "15.3" << "105.3" << "106";
        // A whole amount stays as it is: 100 must not become 101.
        QTest::newRow("none") << "100" << "0" << "0" << "0" << "0" << "100" << "100";
        // 10% of 0.05 is 0.005, which rounds to 0.01. The net is 0.04, and rounding up makes even
        // that a total of 1.
        QTest::newRow("half cents round away") << "0.05" << "10" << "0" << "0.01" << "0" << "0.04" << "1";
        // 15% of 33.33 is 4.9995, rounded to 5.00. 6% of the remaining 28.33 is 1.6998, rounded to
        // 1.70. 28.33 + 1.70 = 30.03, which goes up to 31.
        QTest::newRow("8.5折") << "33.33" << "15" << "6" << "5" << "1.7" << "30.03" << "31";
    }
    void totalsDiscountAndTax()
    {
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, tax);
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        startBill(w);
        enterBillLine(w, "KQS", "1", price);
        // The rates are written after the line is on the bill, so the totals must follow a change
        // of the header and not just a change of the lines. The parse results are used unchecked,
        // so the data rows must hold plain numbers.
        w.headerQuery()->setValue("折扣比例", Money::parse(discount)->toVariant());
        w.headerQuery()->setValue("税项比例", Money::parse(tax)->toVariant());
        QFETCH(QString, m2);
        QFETCH(QString, m4);
        QFETCH(QString, m3);
        QFETCH(QString, rounded);
        QCOMPARE(w.discountAmount(), *Money::parse(m2));
        QCOMPARE(w.taxAmount(), *Money::parse(m4));
        QCOMPARE(w.netAmount(), *Money::parse(m3));
        QCOMPARE(w.roundedTotalText(), rounded);
        w.ModifyButton->click();
    }

    void discountBox()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        startBill(w);
        // The text names what is paid, the field what is taken off: 8.5折 is 85% to pay and so a
        // discount of 15.
        w.R1->setCurrentText("8.5折");
        QCOMPARE(w.headerQuery()->fieldByName("折扣比例").asMoney(), Money(15));
        w.R1->setCurrentText("7.7折");  // not a listed text: unchanged
        QCOMPARE(w.headerQuery()->fieldByName("折扣比例").asMoney(), Money(15));
        // The way back from rate to text: (100 − 33) / 10 = 6.7 and (100 − 2) / 10 = 9.8. These
        // need not be listed texts, and a rate of zero has a word of its own.
        QCOMPARE(SalesBillScreen::discountText(Money(33)), QString("6.7折"));
        QCOMPARE(SalesBillScreen::discountText(Money(2)), QString("9.8折"));
        QCOMPARE(SalesBillScreen::discountText(Money()), QString("正常"));
        w.ModifyButton->click();
    }

    // Several lines at several price levels: totals, lines, receivable,
    // audit row, stock and log, all from one save.
    void saveBillAtSeveralPriceLevels()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "6900000000011", "2");  // retail 报价 10
        QCOMPARE(w.stockOnHand(), Money());  // reset after the line
        // The tick comes before the next product is picked, since it decides the price offered for
        // that product. Lines already on the bill keep theirs, as the sum of three different
        // levels shows.
        w.c1->setChecked(true);
        enterBillLine(w, "可口", "3");  // wholesale 一级价 8.5
        w.c3->setChecked(true);
        enterBillLine(w, "KQS", "1");  // VIP 贵宾价 1.5
        QCOMPARE(w.lineQuery()->recordCount(), 3);
        w.headerQuery()->setValue("折扣比例", 10);
        w.headerQuery()->setValue("税项比例", 17);
        // 20 + 25.5 + 1.5 = 47; discount 4.70; tax of 42.30 = 7.191 → 7.19.
        QCOMPARE(w.total(), Money(47));
        QCOMPARE(w.netAmount(), M("49.49"));
        saveBill(desk, w, no);
        QCOMPARE(w.editState(), 0);

        Db &db = *f.db;
        const DbParamList byNo{{"a", no}};
        QCOMPARE(count(db, "select count(*) from 销售主表 where 销售单号=:a", byNo), 1);
        QCOMPARE(money(db, "select 销售总额 from 销售主表 where 销售单号=:a", byNo), Money(47));
        QCOMPARE(money(db, "select 折扣金额 from 销售主表 where 销售单号=:a", byNo), M("4.7"));
        QCOMPARE(money(db, "select 应交税金 from 销售主表 where 销售单号=:a", byNo), M("7.19"));
        QCOMPARE(money(db, "select 实收金额 from 销售主表 where 销售单号=:a", byNo), M("49.49"));
        // Cost: 2×6 + 3×6 + 1×1.
        QCOMPARE(money(db, "select 销售成本 from 销售主表 where 销售单号=:a", byNo), Money(31));
        QCOMPARE(db.scalar("select 开单人员 from 销售主表 where 销售单号=:a", byNo).toString(), QString("张三"));
        // Lines as entered by hand.
        QCOMPARE(money(db, "select 商品价格 from 销售明细 where 单号=:a and 数量=3", byNo), M("8.5"));
        QCOMPARE(money(db, "select 商品价格 from 销售明细 where 单号=:a and 商品编号=3", byNo), M("1.5"));
        // One query checks the defaults of a line entered by hand. It has to match all three
        // lines, so a single line with a different default makes the count fall short.
        QCOMPARE(count(db, "select count(*) from 销售明细 where 单号=:a and 件单位='件' and 件规格=1 and 单位编号=0 "
                           "and 客户订单号='-' and 件数量=数量", byNo), 3);
        // Receivable, with the company's days, and the audit row.
        QCOMPARE(count(db, "select count(*) from 财_借贷表 where 单号=:a", byNo), 1);
        const DbRows bill = db.select("select 借款,贷款,类别,项目,单位编号,单位编号1,备注,期限日期,业务日期 from 财_借贷表 "
                                      "where 单号=:a", byNo);
        QCOMPARE(Money::fromVariant(bill.value(0, "借款")), M("49.49"));
        QCOMPARE(bill.value(0, "类别").toString(), QString("借"));
        QCOMPARE(bill.value(0, "项目").toInt(), 10901);
        QCOMPARE(bill.value(0, "单位编号").toInt(), 101);
        QCOMPARE(bill.value(0, "单位编号1").toInt(), -1);
        QCOMPARE(bill.value(0, "备注").toString(), QString("销售未收款项"));
        // 30 days before 2027-01-12 is 2026-12-13, the working date here. The comparison is by
        // prefix because the stored value may go on with a time.
        QVERIFY(bill.value(0, "期限日期").toString().startsWith("2027-01-12"));
        const DbRows audit = db.select("select 业务编号,金额,审核,说明,业务时间 from 财_审核 where 单号=:a", byNo);
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit.value(0, "业务编号").toInt(), 90202);
        QCOMPARE(Money::fromVariant(audit.value(0, "金额")), M("49.49"));
        // 0 is not audited yet. Other tests set this column to -1 to lock the bill.
        QCOMPARE(audit.value(0, "审核").toInt(), 0);
        QCOMPARE(audit.value(0, "说明").toString(), QString("商品销售开单"));
        // Stock out of warehouse 1, with its movement rows.
        QCOMPARE(stock(f, 1), Money(15));
        QCOMPARE(stock(f, 3), Money(49));
        // The product row carries its own total beside the warehouse figure. With stock in
        // warehouse 1 alone the two must agree, 20 − 5 = 15.
        QCOMPARE(money(db, "select 现有库存 from 商品资料 where 商品编号=1"), Money(15));
        QCOMPARE(count(db, "select count(*) from 商品流通表 where 单号=:a", byNo), 3);
        TAVK_VERIFY_MOVEMENT_KINDS(db, no, {movement::salesOut()});
        QCOMPARE(count(db, "select count(*) from 操作流程 where 操作流程=:a", {{"a", "新增销售单-" + no}}), 1);
        // The screen shows the saved bill.
        QCOMPARE(w.currentNumber(), no);
        QCOMPARE(w.lineQuery()->recordCount(), 3);
        QCOMPARE(w.m3->text(), QString("￥49.49"));
        QCOMPARE(w.lineQuery()->fieldByName("品名").asString().isEmpty(), false);
        // Profit view: 47 of sales against 31 of cost.
        w.ProfitClick();
        QCOMPARE(w.q4->recordCount(), 3);
        // 47 − 31 = 16: the profit is taken from the line amounts before discount and tax, not
        // from the net of 49.49.
        QCOMPARE(w.profitTotal->text(), QString("本单利润：16.00"));
    }

    void noAtConfirmationWritesNothing()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "2");
        // Answering no cancels the save but not the bill: the screen stays in state 1 and what was
        // typed is still there to be saved later.
        desk.messages().expectQuestion("是否新增销售单-" + no, false);
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        Db &db = *f.db;
        // These are the tables that a save writes to, apart from the stock, which is checked on
        // its own below.
        for (const char *t : {"销售主表", "销售明细", "财_审核", "财_借贷表", "操作流程"})
            QCOMPARE(count(db, QString("select count(*) from ") + t), 0);
        QCOMPARE(stock(f, 1), Money(20));
    }

    // Modify and delete give stock and receivable back exactly.
    void modifyAndDeleteTakeEverythingBack()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "2");
        enterBillLine(w, "KQS", "5");
        saveBill(desk, w, no);
        Db &db = *f.db;
        const DbParamList byNo{{"a", no}};
        QCOMPARE(stock(f, 1), Money(18));
        QCOMPARE(stock(f, 3), Money(45));

        // Change: 2 → 7 of the first line, drop the second, add another.
        w.ModifyButton->click();
        // State 2 means that an existing bill is being changed. The modify button leads here from
        // browsing, while during an edit the same button cancels.
        QCOMPARE(w.editState(), 2);
        DataSet *q2 = w.lineQuery();
        QCOMPARE(q2->recordCount(), 2);
        QVERIFY(q2->locate("商品编号", 1));
        q2->edit();
        // Left unposted on purpose, so that the save below finds the lines still in edit.
        q2->setValue("数量", 7);
        // An unposted grid change blocks the save.
        desk.messages().expectInformation("更改数据没有提交,请刷新修改数据!");
        // No question is scripted for this click: the refusal has to come before the confirmation
        // is asked.
        w.AddButton->click();
        q2->post();
        QVERIFY(q2->locate("商品编号", 3));
        // Deletes the current line, so the locate just above decides which one goes.
        w.DeleteLineClick();
        enterBillLine(w, "XB", "1.5");  // 4 in stock
        saveBill(desk, w, no, false);
        // The old quantity is given back before the new one is taken: 20 − 7 = 13, not 18 − 7. The
        // dropped line returns its 5 to make 50, and the added one leaves 4 − 1.5 = 2.5.
        QCOMPARE(stock(f, 1), Money(13));
        QCOMPARE(stock(f, 3), Money(50));
        QCOMPARE(stock(f, 2), M("2.5"));
        QCOMPARE(count(db, "select count(*) from 销售明细 where 单号=:a", byNo), 2);
        // Two movements for two lines: those of the first save are replaced and not added to. The
        // single receivable below shows the same for the money side.
        QCOMPARE(count(db, "select count(*) from 商品流通表 where 单号=:a", byNo), 2);
        QCOMPARE(count(db, "select count(*) from 财_借贷表 where 单号=:a", byNo), 1);
        // 7 × 10 + 1.5 × 4 = 76, with no discount or tax on this bill.
        QCOMPARE(money(db, "select 借款 from 财_借贷表 where 单号=:a", byNo), Money(76));
        QCOMPARE(money(db, "select 金额 from 财_审核 where 单号=:a", byNo), Money(76));
        // 7 × 6 + 1.5 × 2 = 45, at average cost.
        QCOMPARE(money(db, "select 销售成本 from 销售主表 where 销售单号=:a", byNo), Money(45));

        // Delete: everything of the bill goes, stock as before the bill.
        desk.messages().expectQuestion("确实删除该记录", true);
        desk.messages().expectInformation("数据删除成功");
        w.DeleteButton->click();
        for (const char *sql : {"select count(*) from 销售主表 where 销售单号=:a", "select count(*) from 销售明细 where 单号=:a",
                                "select count(*) from 财_借贷表 where 单号=:a", "select count(*) from 财_审核 where 单号=:a",
                                "select count(*) from 商品流通表 where 单号=:a"})
            QCOMPARE(count(db, sql, byNo), 0);
        QCOMPARE(stock(f, 1), Money(20));
        QCOMPARE(stock(f, 2), Money(4));
        QCOMPARE(stock(f, 3), Money(50));
        QCOMPARE(money(db, "select 现有库存 from 商品资料 where 商品编号=2"), Money(4));
    }

    void auditedOrSettledBillIsLocked()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "1");
        saveBill(desk, w, no);
        // The audit is set directly in the database, so the screen has to read the current state
        // when the button is pressed.
        f.db->exec("update 财_审核 set 审核=-1 where 单号=:a", {{"a", no}});
        // An empty expected text accepts a message of whatever wording; what counts here is that
        // the button refuses.
        desk.messages().expectInformation("");
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 0);
        desk.messages().expectInformation("");
        w.DeleteButton->click();
        QCOMPARE(count(*f.db, "select count(*) from 销售主表"), 1);
        // 20 − 1: the refused delete has not given the stock back.
        QCOMPARE(stock(f, 1), Money(19));
    }

    // The stock check of the entry line with the setting off and on.
    void sellingPastZeroStock()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        // Off: 5 against 4 is refused, 4 goes, one more is refused too.
        desk.messages().expectInformation("本仓库存不足，禁止出库");
        // The refused line does not reach the bill, and the count of 0 confirms it.
        enterBillLine(w, "XB", "5");
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        desk.messages().expectQuestion("本单属于打折销售", true);  // 雪碧 is a discounted product
        w.R1->setCurrentText("9折");
        enterBillLine(w, "XB", "3");
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        desk.messages().expectInformation("本仓库存不足，禁止出库");
        enterBillLine(w, "XB", "2");  // 3 already on the bill: only 1 left
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        w.R1->setCurrentText("正常");
        w.ModifyButton->click();

        // On: the same bill sells past zero and the stock goes negative.
        session().gAllowNegativeStock = 1;
        const QString no2 = startBill(w);
        // The cancelled bill stored nothing, so its number is free and is handed out again.
        QCOMPARE(no2, no);
        enterBillLine(w, "XB", "5");
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        saveBill(desk, w, no2);
        // 4 in stock less 5 sold. With the setting on, neither the entry line nor the save stops
        // it.
        QCOMPARE(stock(f, 2), Money(-1));
    }

    // Another workstation's sale saved between the entry of a line and the
    // save: the save checks the stock again and refuses, keeping the bill
    // as typed. Also for a changed bill.
    void stockCheckedAgainWhenSaved()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        // A connection of its own plays the other workstation, so its changes reach the screen
        // through the database alone.
        DbPtr other = test::secondConnection(*f.db);
        const QString warehouse =
            f.db->scalar("select 仓库名字 from 仓库资料 where 仓库编号=1").toString();
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "XB", "4");  // all 4 in stock
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        // Takes all 4 pieces after the entry line has already accepted them, which leaves the
        // check at the save as the one that can catch it.
        postStockMovements(*other, {{"X-OTHER", 2, 1, session().gToday, Money(), Money(4), "销售出仓", Money()}});
        desk.messages().expectQuestion("是否新增销售单-" + no, true);
        // Nothing is left, and the bill asks for 4: 0 − 4 = -4. The question is answered first,
        // because the check belongs to the save itself.
        desk.messages().expectInformation("现有库存0，本单保存后库存将为-4。本仓库存不足，禁止出库");
        w.AddButton->click();
        // The script matched the figures; this looks at the full text for the product and
        // warehouse, which a clerk needs in order to find the line at fault.
        QVERIFY2(desk.messages().shownTexts().last().contains("商品“雪碧”在" + warehouse),
                 qPrintable(desk.messages().shownTexts().last()));
        QCOMPARE(w.editState(), 1);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(f.count("select count(*) from 销售主表"), 0);
        QCOMPARE(stock(f, 2), Money());
        // The other sale taken back, the same bill saves as typed.
        reverseStockMovements(*other, "X-OTHER");
        saveBill(desk, w, no);
        // The other sale returned its 4 and this bill took them, so the stock is zero again, this
        // time through the bill itself.
        QCOMPARE(stock(f, 2), Money());

        // A change: 2 of 20 sold, another workstation sells 16, the bill
        // asks 5 (4 left with its own 2 back).
        const QString no2 = startBill(w);
        enterBillLine(w, "KKKL", "2");
        saveBill(desk, w, no2);
        w.ModifyButton->click();
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 5);
        w.lineQuery()->post();
        // Leaves 20 − 2 − 16 = 2 in the warehouse while the change to 5 is still on the screen.
        postStockMovements(*other, {{"X-OTHER2", 1, 1, session().gToday, Money(), Money(16), "销售出仓", Money()}});
        desk.messages().expectQuestion("是否修改销售单-" + no2, true);
        // The message shows the 2 really in stock, but the result counts the bill's own 2 as
        // returned: 2 + 2 − 5 = -1. Without that return it would wrongly say -3.
        desk.messages().expectInformation("商品“可口可乐”在" + warehouse + "的库存不足：现有库存2，本单保存后库存将为-1");
        w.AddButton->click();
        QCOMPARE(w.editState(), 2);
        QCOMPARE(stock(f, 1), Money(2));
        // The 5 typed on the screen has not reached the database; the saved line still holds 2.
        QCOMPARE(f.money("select sum(数量) from 销售明细 where 单号=:a", {{"a", no2}}), Money(2));
        w.ModifyButton->click();
    }

    // The 修改/删除 guards hold until the change is written: a receipt
    // posted or an audit made meanwhile (another workstation, the receipts
    // screen) refuses the save or the delete with the button's message,
    // and the receipt stays on an open row that still shows it.
    void guardsHoldUntilTheChangeIsWritten_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("paid, then saved") << true << false;
        QTest::newRow("paid, then deleted") << true << true;
        QTest::newRow("audited, then saved") << false << false;
        QTest::newRow("audited, then deleted") << false << true;
    }
    void guardsHoldUntilTheChangeIsWritten()
    {
        QFETCH(bool, paid);
        QFETCH(bool, deleting);
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        DbPtr other = test::secondConnection(*f.db);
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "10");
        saveBill(desk, w, no);
        const DbParamList byNo{{"a", no}};
        QCOMPARE(f.money("select 借款 from 财_借贷表 where 单号=:a", byNo), Money(100));
        // Kept as a function because the moment differs: a delete needs it between the question
        // and the answer, a save needs it after the modify button has let the bill through.
        auto act = [&] {
            if (paid)
                receiveAgainstBill(*other, no, Money(100), Money(60));
            else
                other->exec("update 财_审核 set 审核=-1 where 单号=:a", byNo);
        };
        const QString refusal = paid ? "本单据已收或付款,不能更改或删除,请与上级联系!"
                                     : "业务已审核,不能更改或删除,如要继续操作,请先执行反审核~!";
        if (deleting) {
            // Installed for this block alone. The payment or audit happens once the delete has
            // passed its first check and is waiting for the clerk, so only a second check can
            // refuse it.
            SalesBillActWhileAsked meanwhile(desk, act);
            desk.messages().expectQuestion("确实删除该记录", true);
            desk.messages().expectInformation(refusal);
            w.DeleteButton->click();
        } else {
            // The first guard lets the bill through, since at this point it is neither paid nor
            // audited. The lock arrives with act, two lines below.
            w.ModifyButton->click();
            QCOMPARE(w.editState(), 2);
            act();
            QVERIFY(w.lineQuery()->locate("商品编号", 1));
            w.lineQuery()->edit();
            w.lineQuery()->setValue("数量", 8);
            w.lineQuery()->post();
            desk.messages().expectQuestion("是否修改销售单-" + no, true);
            desk.messages().expectInformation(refusal);
            w.AddButton->click();
            // Still in editing, with what was typed.
            QCOMPARE(w.editState(), 2);
            QVERIFY(w.lineQuery()->locate("商品编号", 1));
            QCOMPARE(Money::fromVariant(w.lineQuery()->value("数量")), Money(8));
            w.ModifyButton->click();
        }
        QCOMPARE(f.count("select count(*) from 销售主表 where 销售单号=:a", byNo), 1);
        QCOMPARE(f.money("select sum(数量) from 销售明细 where 单号=:a", byNo), Money(10));
        QCOMPARE(f.money("select 借款 from 财_借贷表 where 单号=:a", byNo), Money(100));
        // The receipt must still stand on the receivable. A save that rebuilt this row from
        // scratch would put 结算金额 back to zero and lose the 60.
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号=:a", byNo), paid ? Money(60) : Money());
        // The settlement lines have to agree with the receivable. In the audited rows there are
        // none, so the sum is null and coalesce turns it into 0.
        QCOMPARE(f.money("select coalesce(sum(本次款项),0) from 财_结算明细 where 单据号=:a", byNo),
                 paid ? Money(60) : Money());
        // 20 − 10: neither the change to 8 nor the delete has moved any stock.
        QCOMPARE(stock(f, 1), Money(10));
    }

    void badInputSavesNothing()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        // Entry line: quantity and price must be numbers, 0 and negatives ask.
        desk.messages().expectInformation("数量必须是数字");
        enterBillLine(w, "KKKL", "abc");
        desk.messages().expectInformation("售价必须是数字");
        enterBillLine(w, "KKKL", "1", "1.2.3");
        desk.messages().expectQuestion("价格为零,请核对是否是不是赠品或礼品!", false);
        enterBillLine(w, "KKKL", "1", "0");
        // Two questions in a row: the zero price is accepted, then the negative quantity is asked
        // about and declined. The order of the script is the order in which the screen asks.
        desk.messages().expectQuestion("价格为零", true).expectQuestion("输入数量为负数，请确认是否属于退回商品~！!", false);
        enterBillLine(w, "KKKL", "-1", "0");
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        desk.messages().expectInformation("商品编号格式不对");
        w.e_proname->setText("x");
        // With signals blocked, emptying the field does not set off the screen's reaction to
        // typing. That leaves a product name without a number, the state that the next click has
        // to refuse.
        w.E_tm->blockSignals(true);
        w.E_tm->setText("");
        w.E_tm->blockSignals(false);
        w.Bpos->click();
        w.e_proname->clear();

        // Nothing on the bill yet; then the header's checks.
        desk.messages().expectInformation("销售明细数据不能为空");
        w.AddButton->click();
        enterBillLine(w, "KKKL", "2");
        DataSet *q1 = w.headerQuery();
        struct Case {
            const char *field;
            QVariant value;
            const char *message;
        };
        // Covers both ends of the discount range, a negative tax rate, a stopped customer, a
        // missing warehouse, and the salesperson both as 0 and as null.
        const QList<Case> cases = {{"折扣比例", 150, "折扣比例须在0到100之间"},
                                   {"折扣比例", -5, "折扣比例须在0到100之间"},
                                   {"税项比例", -1, "税率比例不能为负数"},
                                   {"客户编号", 103, "该客户已停用"},
                                   {"销售仓库", 0, "出货仓库不能为空"},
                                   // 0 is a new bill's "none chosen".
                                   {"销售员", 0, "销售人员不能为空,请重新输入!"},
                                   {"销售员", QVariant(), "销售人员不能为空,请重新输入!"}};
        for (const Case &c : cases) {
            // The old value is put back after each try, so just one field is wrong at a time and
            // the message can be tied to it.
            const QVariant before = q1->value(c.field);
            q1->setValue(c.field, c.value);
            desk.messages().expectInformation(c.message);
            w.AddButton->click();
            QCOMPARE(w.editState(), 1);
            q1->setValue(c.field, before);
        }
        // Typed into the grid: a quantity that is no number is refused.
        const QModelIndex qtyCell = w.lineGrid->model()->index(0, 3);
        desk.messages().expectInformation("不是字段 数量 的有效数值");
        QVERIFY(!w.lineGrid->model()->setData(qtyCell, "abc", Qt::EditRole));
        QCOMPARE(w.lineQuery()->fieldByName("数量").asMoney(), Money(2));
        // The refused value must not leave the line open in edit, or the next save would stop at
        // the unposted change instead of at the check under test.
        QVERIFY(!w.lineQuery()->isEditing());
        // A zero total (a gift only) is refused.
        w.lineQuery()->edit();
        // A price of 0 makes the bill's total zero even though it has a line, which gets past the
        // check for an empty bill.
        w.lineQuery()->setValue("商品价格", 0);
        w.lineQuery()->post();
        desk.messages().expectInformation("销售业务不能为零或负数,请检查明细数据~！!");
        w.AddButton->click();
        // Typed text that is no number in the discount box.
        w.lineQuery()->edit();
        w.lineQuery()->setValue("商品价格", 5);
        w.lineQuery()->post();
        // The text is typed and not written to the field, so it is still waiting in the box when
        // the button is clicked. The save has to take it over first and refuse it there.
        w.a10->setFocus();
        w.a10->selectAll();
        QTest::keyClicks(w.a10, "abc");
        desk.messages().expectInformation("不是字段 折扣比例 的有效数值");
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        for (const char *t : {"销售主表", "销售明细", "财_审核", "财_借贷表", "操作流程"})
            QCOMPARE(count(*f.db, QString("select count(*) from ") + t), 0);
        QCOMPARE(stock(f, 1), Money(20));
        // The header is being edited again, so the lookups can write into it.
        QVERIFY(q1->isEditing());
        Q_UNUSED(no);
    }

    // Import of an order's open lines, and the order marked by the deliveries.
    void orderImportFillsLinesAndMarksTheOrder()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        Db &db = *f.db;
        // 完成 and 终止 at 0 make this an open order. The bill later sets 完成 to -1 when nothing is
        // left to deliver.
        db.exec("insert into 销售订单主表 (订单号,客户,客户订单号,完成,终止) values ('D2026001',101,'D2026001',0,0)");
        // 10 ordered with 4 delivered leaves 6 for the import.
        db.exec("insert into 销售订单明细 (单号,商品编号,单位编号,数量,商品价格,进价,商品备注,件规格,件数量,件单位,完成,完成数量) "
                "values ('D2026001',1,0,10,9.5,6,'加急',1,10,'箱',0,4)");
        db.exec("insert into 销售订单明细 (单号,商品编号,单位编号,数量,商品价格,进价,商品备注,件规格,件数量,件单位,完成,完成数量) "
                "values ('D2026001',3,0,5,1.9,1,'',1,5,'件',0,0)");
        db.exec("insert into 销售订单明细 (单号,商品编号,单位编号,数量,商品价格,进价,完成,完成数量) "
                "values ('D2026001',2,0,1,4,2,-1,1)");  // delivered earlier
        // The earlier bill that delivered 4 of product 1 and all of product 2:
        // an order's progress is derived from the bills delivering against it.
        db.exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格,进价,客户订单号) values "
                "('X2025120100001',1,0,4,9.5,6,'D2026001'),('X2025120100001',2,0,1,4,2,'D2026001')");
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "1");  // dropped by the import
        w.headerQuery()->setValue("订单编号", "D2026001");  // as the order lookup writes it
        w.SB2->click();
        w.SB2->click();  // twice: still one set
        DataSet *q2 = w.lineQuery();
        // The line typed by hand is gone, and the finished line of product 2 is not brought in, so
        // two of the order's three lines remain.
        QCOMPARE(q2->recordCount(), 2);
        QVERIFY(q2->locate("商品编号", 1));
        // The open part is imported, not the ordered quantity: 10 − 4 = 6.
        QCOMPARE(q2->fieldByName("数量").asMoney(), Money(6));
        QCOMPARE(q2->fieldByName("商品价格").asMoney(), M("9.5"));
        QCOMPARE(q2->fieldByName("商品备注").asString(), QString("加急"));
        QCOMPARE(q2->fieldByName("件单位").asString(), QString("箱"));
        QCOMPARE(q2->fieldByName("客户订单号").asString(), QString("D2026001"));
        QCOMPARE(w.total(), M("66.5"));  // 6 × 9.5 + 5 × 1.9
        saveBill(desk, w, no);
        // 4 from the earlier bill and 6 from this one make the 10 ordered.
        QCOMPARE(money(db, "select 完成数量 from 销售订单明细 where 商品编号=1"), Money(10));
        QCOMPARE(money(db, "select 完成数量 from 销售订单明细 where 商品编号=3"), Money(5));
        QCOMPARE(count(db, "select count(*) from 销售订单明细 where 完成=0"), 0);
        // -1 marks the order as finished: with no line open, the head is closed as well.
        QCOMPARE(count(db, "select 完成 from 销售订单主表 where 订单号='D2026001'"), -1);
        QCOMPARE(stock(f, 1), Money(14));

        // A smaller delivery on modify opens the order again; delete takes it all back.
        w.ModifyButton->click();
        QVERIFY(w.lineQuery()->locate("商品编号", 3));
        w.lineQuery()->edit();
        // 2 of 5 leaves this line short, which is enough to reopen the whole order.
        w.lineQuery()->setValue("数量", 2);
        w.lineQuery()->post();
        saveBill(desk, w, no, false);
        QCOMPARE(money(db, "select 完成数量 from 销售订单明细 where 商品编号=3"), Money(2));
        QCOMPARE(count(db, "select 完成 from 销售订单主表 where 订单号='D2026001'"), 0);
        desk.messages().expectQuestion("确实删除该记录", true).expectInformation("数据删除成功");
        w.DeleteButton->click();
        // Deleting the bill takes back its own 6, and the 4 of the earlier bill remain.
        QCOMPARE(money(db, "select 完成数量 from 销售订单明细 where 商品编号=1"), Money(4));
        QCOMPARE(money(db, "select 完成数量 from 销售订单明细 where 商品编号=3"), Money(0));
        // Product 2 stays finished, because its delivery belongs to the other bill.
        QCOMPARE(count(db, "select count(*) from 销售订单明细 where 完成<>0"), 1);
        QCOMPARE(count(db, "select 完成 from 销售订单主表 where 订单号='D2026001'"), 0);
        QCOMPARE(stock(f, 1), Money(20));
    }

    // A bill changed so that it no longer delivers against an order gives
    // the order back its open line, even though no line names it any more.
    void changedBillReleasesTheOrderItLeft()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        Db &db = *f.db;
        // The customer's own number KH-88 differs from the order number here, so progress has to
        // be found by the order number and not by the customer's.
        db.exec("insert into 销售订单主表 (订单号,客户,客户订单号,完成,终止) values ('D2026002',101,'KH-88',0,0)");
        db.exec("insert into 销售订单明细 (单号,商品编号,单位编号,数量,商品价格,进价,件规格,件数量,件单位,完成,完成数量) "
                "values ('D2026002',1,0,5,9.5,6,1,5,'箱',0,0)");
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        w.headerQuery()->setValue("订单编号", "D2026002");
        w.SB2->click();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        saveBill(desk, w, no);
        QCOMPARE(money(db, "select 完成数量 from 销售订单明细 where 单号='D2026002'"), Money(5));
        QCOMPARE(count(db, "select 完成 from 销售订单主表 where 订单号='D2026002'"), -1);

        w.ModifyButton->click();
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        w.DeleteLineClick();
        // "-" is the value a new bill carries when it belongs to no order. After this neither the
        // header nor a line points to D2026002.
        w.headerQuery()->setValue("订单编号", "-");
        enterBillLine(w, "KKKL", "1");
        saveBill(desk, w, no, false);
        // The saved bill no longer names the order, so the save must have used the old lines to
        // know which order to work out again.
        QCOMPARE(money(db, "select 完成数量 from 销售订单明细 where 单号='D2026002'"), Money(0));
        QCOMPARE(count(db, "select 完成 from 销售订单明细 where 单号='D2026002'"), 0);
        QCOMPARE(count(db, "select 完成 from 销售订单主表 where 订单号='D2026002'"), 0);
    }

    void paymentRefusals()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        // Customer 104 has money prepaid, so even after the save the payment is sent elsewhere.
        QString no = startBill(w, 104);
        enterBillLine(w, "KKKL", "1");
        desk.messages().expectInformation("业务正在进行,请先保存!");
        w.SettledStamp->click();
        saveBill(desk, w, no);
        desk.messages().expectInformation("客户已经预先付款,请在收款业务收款!");
        w.SettledStamp->click();
        no = startBill(w);
        enterBillLine(w, "KKKL", "1");
        saveBill(desk, w, no);
        // Marks the receivable as settled directly, which is all that the button has to look at
        // for the third refusal.
        f.db->exec("update 财_借贷表 set 结算=-1,结算金额=借款 where 单号=:a", {{"a", no}});
        desk.messages().expectInformation("本销售出仓单已付清款项，操作取消~！");
        w.SettledStamp->click();
    }

    // A database failure inside the save takes all of it back, and the bill
    // stays on screen as it was typed.
    void failedSaveRollsEverythingBack()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        Db &db = *f.db;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "2");
        enterBillLine(w, "KQS", "3");
        // With the receivables table renamed away, the save fails partway through its writes. The
        // question still comes first, since nothing touches the table before the answer.
        db.exec("alter table 财_借贷表 rename to 财_借贷表_x");
        desk.messages().expectQuestion("是否新增销售单-" + no, true);
        desk.messages().expectError("单据保存失败");
        w.AddButton->click();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        // The receivables table is missing from this list because it does not exist under its own
        // name at this moment.
        for (const char *t : {"销售主表", "销售明细", "财_审核", "操作流程"})
            QCOMPARE(count(db, QString("select count(*) from ") + t), 0);
        // The opening stock was posted as 期初, so what remains would be movements of the failed
        // bill.
        QCOMPARE(count(db, "select count(*) from 商品流通表 where 单号<>'期初'"), 0);
        QCOMPARE(stock(f, 1), Money(20));
        QCOMPARE(money(db, "select 现有库存 from 商品资料 where 商品编号=1"), Money(20));
        // Mended, the same bill saves.
        db.exec("alter table 财_借贷表_x rename to 财_借贷表");
        // Works with the number and lines already on screen: the failed attempt neither used up
        // the number nor changed the bill.
        saveBill(desk, w, no);
        QCOMPARE(count(db, "select count(*) from 销售明细"), 2);
        QCOMPARE(stock(f, 1), Money(18));
    }

    // Receiving the money on the bill: the receive/pay dialog in mode 3
    // settles its receivable; after that the bill is paid and locked.
    void paymentSettlesTheBill()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        session().gDefaultAccountId = 1;
        PaymentDialog pay;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "2");
        saveBill(desk, w, no);
        bool paid = false;
        // The dialog blocks inside the click further down, so the clerk's part is registered
        // before it and runs while the dialog is open.
        test::whenModal<PaymentDialog>(&pay, [&](PaymentDialog *) {
            // The screen passes the mode and the amount through the session; 2 × 10 = 20 is the
            // whole bill.
            QCOMPARE(session().gFormMode, 3);
            QCOMPARE(session().gPayAmount, Money(20));
            const int cash = pay.e0->findText("现金");
            pay.e0->setCurrentIndex(cash);
            // Setting the index from code does not emit activated, which Qt sends for a user's
            // choice, so it is emitted by hand.
            Q_EMIT pay.e0->activated(cash);
            pay.e4->clear();
            QTest::keyClicks(pay.e4, "20");
            desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
            QTest::mouseClick(pay.p1, Qt::LeftButton);
            paid = true;
        });
        w.SettledStamp->click();
        // Proves that the dialog really opened. Without this flag the checks inside the callback
        // could be skipped unnoticed.
        QVERIFY(paid);
        QVERIFY(!pay.isVisible());
        QVERIFY(f.db->scalar("select 结算 from 财_借贷表 where 单号=:a", {{"a", no}}).toInt() != 0);
        QCOMPARE(money(*f.db, "select 结算金额 from 财_借贷表 where 单号=:a", {{"a", no}}), Money(20));
        desk.messages().expectInformation("本销售出仓单已付清款项，操作取消~！");
        w.SettledStamp->click();
        // Paid in full, the bill now refuses changes too, and the state stays at 0.
        desk.messages().expectInformation("");
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 0);
    }

    // The salesperson list offers only staff still employed while it is
    // open; a departed salesperson of an old bill still shows by name.
    void salespersonListFiltersWhileOpen()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        f.db->exec("insert into 雇员资料 (编号,名字,标志,离职) values (905,'老张',1,-1)");
        f.db->exec("insert into 雇员资料 (编号,名字,标志,离职) values (906,'小李',1,0)");
        // Opened again after the inserts, so that the two new employees are in the lists.
        f.dm.OpenCoreLookups();
        f.dm.FilterEmployees(1);
        SalesBillScreen w;
        w.show();
        startBill(w);
        // Writes a departed employee, as an old bill would have it. The list cannot offer him
        // while open, but his name must still appear.
        w.headerQuery()->setValue("销售员", 905);
        QCOMPARE(w.a6->currentText(), QString("老张"));
        const int all = w.a6->count();
        w.a6->showPopup();
        // One fewer than before: the open list hides 老张, the one departed employee.
        QCOMPARE(w.a6->count(), all - 1);
        QCOMPARE(w.a6->findText("老张"), -1);
        w.a6->hidePopup();
        QCoreApplication::processEvents();  // the filter is lifted once the list has closed
        QCOMPARE(w.a6->count(), all);
        // Opening and closing the list without choosing must not change the salesperson on the
        // bill, even though his entry was gone for a while.
        QCOMPARE(w.headerQuery()->value("销售员").toInt(), 905);
        QCOMPARE(w.a6->currentText(), QString("老张"));
        w.ModifyButton->click();
    }

    // The product picker works on this screen by the names of its controls
    // and datasets. A stand-in does what the picker does in its modes 1 and
    // 31, so the names and the values handed over are held to.
    void productPickerFillsEntryAndLines()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        QList<int> seen;
        // The screen opens the picker by this registered name, so the factory decides what
        // appears. It is called once for each of the two ways of opening.
        screenRegistry().registerFactory("Tggfoundprofrm", [&seen](QWidget *parent) -> QWidget * {
            auto *d = new QDialog(parent);
            d->setAttribute(Qt::WA_DeleteOnClose);
            test::whenModal<QDialog>(d, [d, &seen](QDialog *) {
                Session &s = session();
                // Notes the mode and the flag as the picker receives them; the pairs are compared
                // once both calls are over.
                seen << s.gFormMode << s.gOpenByNo;
                QWidget *caller = findCallerScreen("TSell_frm");
                QVERIFY(caller);
                if (s.gFormMode == 1) {
                    caller->findChild<QLineEdit *>("E_tm")->setText("2");
                    caller->findChild<QLineEdit *>("e_type")->setText("饮料");
                    caller->findChild<QLineEdit *>("e_unit")->setText("瓶");
                    caller->findChild<QLineEdit *>("e_bz")->setText("冰镇");
                    caller->findChild<QLineEdit *>("e_price")->setText("3.5");
                    // The cost has no control on the entry line, so it travels through the
                    // session. It comes back below as 进价 on the saved line.
                    s.gSellLineCost = Money(2);
                    caller->findChild<QLineEdit *>("e_proname")->setText("雪碧");
                } else {
                    // In mode 31 the entry line is bypassed and the line is written straight into
                    // the bill's dataset, so the picker must supply the bill number and the order
                    // number itself.
                    DataSet *q2 = caller->findChild<DataSet *>("q2");
                    q2->append();
                    q2->setValue("单号", caller->findChild<QLineEdit *>("a8")->text());
                    q2->setValue("商品编号", 3);
                    q2->setValue("单位编号", 0);
                    q2->setValue("数量", 40);  // the picker's lines meet the same stock check when saved
                    q2->setValue("商品价格", 2);
                    q2->setValue("客户订单号", caller->findChild<QLineEdit *>("a2")->text());
                    q2->post();
                }
                d->accept();
            });
            return d;
        });
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        w.SpeedButton1Click();
        QCOMPARE(w.h2->text(), QString("4 瓶"));  // stock read for the product put on the line
        w.BposClick();
        w.G_1DblClick();
        screenRegistry().unregisterFactory("Tggfoundprofrm");
        // Mode 1 with flag 0 from the entry line, then mode 31 with flag 1 from the grid.
        QCOMPARE(seen, (QList<int>{1, 0, 31, 1}));
        QCOMPARE(session().gFormMode, 0);  // the bill's own values are back
        QCOMPARE(session().gOpenByNo, 0);
        QCOMPARE(w.lineQuery()->recordCount(), 2);
        // 1 × 3.5 + 40 × 2 = 83.5. No quantity was given for the first line, so it went in as 1.
        QCOMPARE(w.total(), M("83.5"));
        saveBill(desk, w, no);
        Db &db = *f.db;
        QCOMPARE(money(db, "select 进价 from 销售明细 where 商品编号=2"), Money(2));
        QCOMPARE(db.scalar("select 商品备注 from 销售明细 where 商品编号=2").toString(), QString("冰镇"));
        QCOMPARE(stock(f, 2), Money(3));
        // 50 − 40 = 10: the line that the picker wrote by itself moves stock like one that was
        // typed.
        QCOMPARE(stock(f, 3), Money(10));
    }

    // While a product is on the entry line: its stock, the customer's
    // earlier prices and, on request, the purchase prices.
    void pricesHistoriesWhileChoosing()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        Db &db = *f.db;
        // One supplier and one purchase, so that the list of purchase prices has exactly one row
        // to show.
        db.exec("insert into 供货商资料 (编号,名称) values (7,'饮料批发部')");
        db.exec("insert into 进货主表 (进货单号,进货日期,进货商编号) values ('K01','2026-12-01',7)");
        db.exec("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格) values ('K01',1,0,24,5.8)");
        SalesBillScreen w;
        w.show();
        QString no = startBill(w);
        // The special price of 9.9 becomes the customer's history, which the next bill should
        // display.
        enterBillLine(w, "KKKL", "2", "9.9");
        saveBill(desk, w, no);
        no = startBill(w);
        w.E_tm->setFocus();
        QTest::keyClicks(w.E_tm, "KKKL");
        // Waits instead of checking at once, because the search may start a moment after the last
        // key.
        QTRY_VERIFY(w.g3->isVisibleTo(&w));  // the hits follow the typing
        QCOMPARE(DM()->Q_foundpro->recordCount(), 1);
        QTest::keyClick(w.E_tm, Qt::Key_Return);
        QCOMPARE(w.stockOnHand(), Money(18));
        QCOMPARE(w.h2->text(), QString("18 瓶"));
        // The price offered is the normal 10, not the 9.9 of last time; the history is there to
        // look at and does not change the price.
        QCOMPARE(w.e_price->text(), QString("￥10.0000"));
        QCOMPARE(w.q5->recordCount(), 1);
        QCOMPARE(w.q5->fieldByName("商品价格").asMoney(), M("9.9"));
        QVERIFY(w.g2->isVisibleTo(&w));
        w.b9->click();
        QCOMPARE(w.q6->recordCount(), 1);
        QCOMPARE(w.q6->fieldByName("进货供应商").asString(), QString("饮料批发部"));
        QVERIFY(w.g4->isVisibleTo(&w));
        // The same button closes the purchase prices again.
        w.b9->click();
        QVERIFY(!w.g4->isVisibleTo(&w));
        w.ModifyButton->click();
    }

    // The prices beside a product on the entry line: the twenty newest of
    // that customer's lines of it by bill date (bills entered out of date
    // order), never another customer's or product's, and read through
    // indexes alone however long the history is.
    void priceHistoryIsTheCustomersNewestTwenty()
    {
        SalesBillScreenFixture f;
        Db &db = *f.db;
        QList<int> days;
        // 7 and 25 share no factor, so the steps reach each remainder once: the days begin 1, 8,
        // 15, 22, 4 and none repeats.
        for (int i = 0; i < 25; ++i)
            days << (i * 7) % 25 + 1;  // every day of 1..25 once, shuffled
        {
            // Groups the 75 small bills into one transaction, so they are written together at the
            // commit.
            Transaction tx(db);
            int n = 0;
            auto bill = [&](int customer, int day, int product, const QString &price) {
                const QString no = QStringLiteral("XS%1").arg(++n, 6, 10, QLatin1Char('0'));
                // Bill numbers rise in the order of entry while the dates jump about, so a query
                // that sorted by number would give a different list.
                db.exec("insert into 销售主表 (销售单号,销售日期,客户编号) values (:a,:b,:c)",
                        {{"a", no}, {"b", QStringLiteral("2026-01-%1 10:00:00").arg(day, 2, 10, QLatin1Char('0'))}, {"c", customer}});
                db.exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格) values (:a,:b,0,1,:c)",
                        {{"a", no}, {"b", product}, {"c", Money::fromString(price).toVariant()}});
            };
            for (int day : std::as_const(days)) {
                bill(102, day, 1, QString::number(day));  // the price tells the day
                bill(101, day, 1, "99");                   // another customer
                bill(102, day, 2, "98");                   // another product
            }
            tx.commit();
        }
        const DbRows rows = db.select(SalesBillScreen::priceHistorySql(), {{"a", 1}, {"b", 102}});
        QList<int> shown;
        // The third column is the price, which for this customer and product is the day of the
        // month, so the list of prices is a list of dates.
        for (const QVariantList &r : rows.rows)
            shown << Money::fromVariant(r[2]).toString(0).toInt();
        QList<int> expected;
        // Day 25 down to day 6 makes twenty. Days 5 to 1 fall off the end, and a 98 or 99 would
        // reveal a foreign product or customer.
        for (int day = 25; day > 5; --day)
            expected << day;
        QCOMPARE(shown, expected);

        // No table is read whole on the way: on PostgreSQL with sequential
        // scans priced out, which finds them only where no index serves.
        // EXPLAIN takes no bound values: the test's own numbers stand in.
        const QString sql = SalesBillScreen::priceHistorySql().replace(":a", "1").replace(":b", "102");
        QStringList plan;
        if (db.isPostgres()) {
            Transaction tx(db);
            // set local lasts until this transaction ends, so later queries plan as usual. The
            // setting makes whole-table scans a last resort instead of forbidding them.
            db.exec("set local enable_seqscan=off");
            for (const QVariantList &r : db.select("explain " + sql).rows)
                plan << r[0].toString();
        } else {
            for (const QVariantList &r : db.select("explain query plan " + sql).rows)
                plan << r.last().toString();
        }
        const QString text = plan.join('\n');
        // The two databases word it differently: PostgreSQL says Seq Scan, while the other plan
        // says SCAN and the table's alias in the query.
        QVERIFY2(!text.contains("Seq Scan") && !text.contains(QRegularExpression("SCAN (l|n|m)\\b")), qPrintable(text));
        // Asks for more where the plan names it: the index alone must answer for l and n, without
        // a visit to the table rows.
        QVERIFY2(db.isPostgres() || (text.contains("SEARCH l USING COVERING INDEX") && text.contains("SEARCH n USING COVERING INDEX")),
                 qPrintable(text));
    }

    // Over the internet the search waits for Enter; a second Enter picks.
    void internetModeSearchesOnEnter()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        session().gRunMode = "互联网";
        SalesBillScreen w;
        w.show();
        startBill(w);
        w.E_tm->setFocus();
        QTest::keyClicks(w.E_tm, "KQS");
        // Leaves time for a search that typing might have started, so the hidden list below means
        // that none was made.
        QTest::qWait(60);
        QVERIFY(!w.g3->isVisibleTo(&w));
        QTest::keyClick(w.E_tm, Qt::Key_Return);
        QVERIFY(w.g3->isVisibleTo(&w));
        // The first Enter shows the hits and picks nothing, even with a single match.
        QVERIFY(w.e_proname->text().isEmpty());
        QTest::keyClick(w.E_tm, Qt::Key_Return);
        QCOMPARE(w.e_proname->text(), QString("矿泉水"));
        QVERIFY(!w.g3->isVisibleTo(&w));
        w.ModifyButton->click();
    }

    void printHandsOverLinesSerialsAndVariables()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        MainWindow main;
        auto device = std::make_shared<FakePrintDevice>();
        // The test keeps its own share of the device, so it can read the jobs that the main window
        // sends to it.
        main.setPrintDevice(device);
        session().gCompanyName = "好运商行";
        f.db->exec("update Quenda_客户资料 set 电话='0755-1',地址='深圳',联系人='王' where 编号=101");
        // Long enough to be cut off in a narrow column, and searched for in full in the printed
        // text below.
        const QString longSpec = "经典原味特大号罐装ML-CAN";
        f.db->exec("update 商品资料 set 规格=:s where 商品编号=1", {{"s", longSpec}});
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "1", "99.6");
        enterBillLine(w, "KQS", "2");
        saveBill(desk, w, no);
        // Lays out the data of one print job with all four bill formats and returns the text of
        // each. The templates are found through TAVK_SOURCE_DIR, which must be set for this test.
        auto formatTexts = [&](const PrintJob &printed) {
            QStringList texts;
            for (const char *name : {"商品销售单1", "商品销售单2", "商品销售单3", "商品销售单-税"}) {
                ReportBindings b;
                b.datasets = printed.datasets;
                b.variables = printed.variables;
                const QString pdf = QDir::temp().filePath(QString("bill-%1.pdf").arg(name));
                writeReportPdf(layoutReport(ReportTemplate::load(qEnvironmentVariable("TAVK_SOURCE_DIR") +
                                                                 "/templates/" + name + ".apt"),
                                            b),
                               pdf, name);
                texts << test::pdfText(pdf);
            }
            return texts;
        };
        // Without serial numbers the formats print no serial list.
        w.printBill("商品销售单-税");
        QCOMPARE(device->jobs.size(), 1);
        // Taking the job out empties the list, so the next print is again the only entry.
        for (const QString &text : formatTexts(device->jobs.takeFirst().job))
            QVERIFY2(!text.contains("商品序列号"), qPrintable(text));
        f.db->exec("insert into 商品条码库 (条形码,商品编号,销售单号) values ('SNABC',1,:a)", {{"a", no}});
        w.printBill("商品销售单-税");
        QCOMPARE(device->jobs.size(), 1);
        // A reference into the device's list: it stays valid because nothing more is printed in
        // this test.
        const PrintJob &job = device->jobs.first().job;
        QVERIFY(job.templatePath.endsWith("商品销售单-税.apt"));
        QCOMPARE(job.datasets.size(), 2);
        QCOMPARE(job.datasets[0].name, QString("POS销售"));
        QCOMPARE(job.datasets[0].data->rowCount(), 2);
        // The serial numbers are a second dataset beside the bill's lines, with one row for the
        // serial just added.
        QCOMPARE(job.datasets[1].name, QString("序列号明细"));
        QCOMPARE(job.datasets[1].data->rowCount(), 1);
        QHash<QString, QString> vars;
        for (const ReportVariable &v : job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("客户名称"), QString("老王商店"));
        QCOMPARE(vars.value("客户编号"), QString("101"));
        QCOMPARE(vars.value("客户电话"), QString("0755-1"));
        QCOMPARE(vars.value("Pos单号"), no);
        QCOMPARE(vars.value("单据标题"), QString("好运商行商品销售单"));
        // 99.6 + 2 × 2 = 103.6, and rounded up to a whole amount 104.
        QCOMPARE(vars.value("总金额"), QString("103.60"));
        QCOMPARE(vars.value("取整总金额"), QString("104"));
        // Every sales-bill template prints with what the bill hands over.
        for (const char *name : {"销售小票", "商品销售单1", "商品销售单2", "商品销售单3", "商品销售单-税",
                                 "销售商品序列号条码", "客户发货报表"})
            TAVK_VERIFY_SHIPPED_TEMPLATE(QString::fromUtf8(name), job);
        QVERIFY(vars.value("折扣比例").endsWith("%"));
        QVERIFY(vars.contains("操作员"));  // the common ones come first
        // Each format lists the serial numbers after the lines and prints a
        // long 规格 whole (format 3 has no 规格 column).
        const QStringList texts = formatTexts(job);
        for (int i = 0; i < texts.size(); ++i) {
            // The first printing showed no such heading, so its presence here comes from the
            // recorded serial.
            QVERIFY2(texts[i].contains("商品序列号") && texts[i].contains("SNABC"), qPrintable(texts[i]));
            // Once in the line, once in the serial list.
            if (i != 2)
                QVERIFY2(texts[i].count(longSpec) == 2, qPrintable(texts[i]));
        }
    }

    // Serial numbers: a line with its serials recorded can't be removed, nor
    // the bill deleted; the grid marks lines whose serials don't match.
    void serialNumbersGuardLinesAndColourThem()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        Db &db = *f.db;
        // Turns on serial tracking for product 1 alone; product 3 stays untracked and raises the
        // question further down.
        db.exec("update 商品资料 set 条码库存=1 where 商品编号=1");
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KKKL", "2");
        enterBillLine(w, "KQS", "1", "0.5");  // below its cost of 1: a loss
        saveBill(desk, w, no);
        db.exec("insert into 商品条码库 (条形码,商品编号,销售单号) values ('SN001',1,:a)", {{"a", no}});
        // Loads the bill again, because the serial was added behind the screen's back.
        w.showDocument(no);
        DataSet *q2 = w.lineQuery();
        QVERIFY(q2->locate("商品编号", 1));
        // Record numbers start at 1 while the colour is asked by grid row from 0, hence the minus
        // one.
        QCOMPARE(w.lineColour(q2->recNo() - 1), QColor(128, 0, 0));  // 1 serial for 2
        QVERIFY(q2->locate("商品编号", 3));
        QCOMPARE(w.lineColour(q2->recNo() - 1), QColor(Qt::red));
        // The register is not for a bill being edited; an untracked line asks.
        desk.messages().expectQuestion("矿泉水未设置为条码序列号管理,是否继续录入?", false);
        w.SerialEntryClick();
        // The register (a stand-in here) reads the bill's number and the
        // current line by name and records a serial against them.
        QStringList read;
        // Takes the place of the serial register and notes what it can read from the bill, then
        // adds the second serial as the register would.
        screenRegistry().registerFactory("Txlhjlfrm", [&read](QWidget *parent) -> QWidget * {
            auto *d = new QDialog(parent);
            d->setAttribute(Qt::WA_DeleteOnClose);
            test::whenModal<QDialog>(d, [d, &read](QDialog *) {
                QWidget *caller = findCallerScreen("TSell_frm");
                const QString bill = caller->findChild<QLineEdit *>("a8")->text();
                DataSet *q2 = caller->findChild<DataSet *>("q2");
                read << QString::number(session().gFormMode) << bill << q2->fieldByName("品名").asString()
                     << q2->fieldByName("数量").asMoney().toString(0);
                DM()->main().exec("insert into 商品条码库 (条形码,商品编号,销售单号) values ('SN002',:b,:a)",
                                  {{"a", bill}, {"b", q2->fieldByName("商品编号").asInt()}});
                d->accept();
            });
            return d;
        });
        // The register works on the current line, so the tracked product has to be selected before
        // it is opened.
        QVERIFY(q2->locate("商品编号", 1));
        w.SerialEntryClick();
        screenRegistry().unregisterFactory("Txlhjlfrm");
        // Mode 2, the bill's number, and the name and quantity of the selected line.
        QCOMPARE(read, (QStringList{"2", no, "可口可乐", "2"}));
        QVERIFY(q2->locate("商品编号", 1));
        // An invalid colour means no marking. No reload was asked for here, so the screen has to
        // refresh after the register closes.
        QCOMPARE(w.lineColour(q2->recNo() - 1), QColor());  // 2 serials for 2 now
        w.ModifyButton->click();
        desk.messages().expectInformation("单据在新增或修改状态下不能进行商品序列号条码录入");
        w.SerialEntryClick();
        QVERIFY(q2->locate("商品编号", 1));
        desk.messages().expectInformation("本商品已录入序列号条形码");
        w.DeleteLineClick();
        QCOMPARE(q2->recordCount(), 2);
        w.ModifyButton->click();  // cancel
        // Even while browsing, with nothing else locking the bill, the recorded serials alone
        // prevent the delete.
        desk.messages().expectInformation("本单已录入序列号条形码");
        w.DeleteButton->click();
        QCOMPARE(count(db, "select count(*) from 销售主表"), 1);
        QCOMPARE(stock(f, 1), Money(18));
    }

    // The customer and warehouse come first; the VIP number finds a customer.
    void customerFirstAndVipNumber()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        // Without a default customer a new bill starts empty, the case in which the search must
        // wait.
        session().gDefaultCustomerId = 0;
        SalesBillScreen w;
        w.show();
        startBill(w);
        QVERIFY(w.a3->text().isEmpty());
        desk.messages().expectInformation("请选择销售客户!");
        QTest::keyClicks(w.E_tm, "K");
        // The typed letter is thrown away, so no half-finished search is left once the customer is
        // chosen.
        QVERIFY(w.E_tm->text().isEmpty());
        DataSet *q1 = w.headerQuery();
        q1->setValue("贵宾号", 8801);
        QTest::keyClick(w.a13, Qt::Key_Return);
        QCOMPARE(q1->value("客户编号").toInt(), 102);
        QCOMPARE(w.a3->text(), QString("贵宾李"));
        QVERIFY(w.c3->isChecked());
        // No customer has this card. The number goes back to 0 and the VIP box is cleared, so the
        // price level of the last customer does not linger.
        q1->setValue("贵宾号", 4242);
        desk.messages().expectInformation("没有关于些卡的有关资料");
        QTest::keyClick(w.a13, Qt::Key_Return);
        QCOMPARE(q1->value("贵宾号").toInt(), 0);
        QVERIFY(!w.c3->isChecked());
        q1->setValue("销售仓库", 0);
        desk.messages().expectInformation("请选择销售出货仓库!");
        QTest::keyClicks(w.E_tm, "K");
        QVERIFY(w.E_tm->text().isEmpty());
        w.ModifyButton->click();
    }

    void searchByNumberOrCustomerName()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        // The box starts with year and month, the part that the numbers of the current month have
        // in common.
        QCOMPARE(w.SearchBox->text(), QString("202612"));
        const QString first = startBill(w);
        enterBillLine(w, "KKKL", "1");
        saveBill(desk, w, first);
        const QString second = startBill(w, 102);
        enterBillLine(w, "KKKL", "1");
        saveBill(desk, w, second);
        // Part of a name is enough, and it belongs to customer 102 alone.
        w.SearchBox->setText("贵宾");
        desk.messages().expectInformation("");  // how many were found
        w.SearchButton->click();
        QCOMPARE(w.headerQuery()->recordCount(), 1);
        QCOMPARE(w.currentNumber(), second);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        // The last four characters are what tells the two bills apart, so exactly one is found.
        w.SearchBox->setText(first.right(4));
        desk.messages().expectInformation("");
        w.SearchButton->click();
        QCOMPARE(w.headerQuery()->recordCount(), 1);
        QCOMPARE(w.currentNumber(), first);
        // A report loads one bill into q1 with its own select: its lines follow.
        DM()->OpenSQL(w.headerQuery(), "Select * from 销售主表 where 销售单号=:a", {{"a", second}});
        // The lines must follow the header however it was loaded, not just after the screen's own
        // search.
        QCOMPARE(w.currentNumber(), second);
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(w.lineQuery()->fieldByName("单号").asString(), second);
        w.SearchBox->setText("100%");  // a typed % is no wildcard
        desk.messages().expectInformation("");
        w.SearchButton->click();
        QCOMPARE(w.headerQuery()->recordCount(), 0);
    }

    // Enter in the payment term looks the VIP card up only when the bill
    // has one: a customer without a card ("0") keeps the bill's customer.
    void vipLookupNeedsACard_data()
    {
        QTest::addColumn<int>("customer");
        QTest::addColumn<int>("cardNow");  // the card the customer's row holds at Enter
        QTest::addColumn<int>("customerAfter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("boxAfter");
        // Customer 104 also has card 0, so looking up 0 would hit the first customer without a
        // card, perhaps 101.
        QTest::newRow("no card: nothing looked up") << 104 << 0 << 104 << "" << "0";
        QTest::newRow("card found") << 102 << 8801 << 102 << "" << "8801";
        // The bill took over 8801 when it was started. By the time of Enter no row holds that
        // number, so the lookup finds nothing, clears the box and leaves the customer alone.
        QTest::newRow("card gone meanwhile") << 102 << 9999 << 102 << "没有关于些卡的有关资料" << "0";
    }
    void vipLookupNeedsACard()
    {
        QFETCH(int, customer);
        QFETCH(int, cardNow);
        QFETCH(int, customerAfter);
        QFETCH(QString, message);
        QFETCH(QString, boxAfter);
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        startBill(w, customer);
        // Changes the card after the bill has copied it, which is what separates the number on the
        // bill from the one in the table.
        f.db->exec("update Quenda_客户资料 set 卡号=:a where 编号=:b", {{"a", cardNow}, {"b", customer}});
        if (!message.isEmpty())
            desk.messages().expectInformation(message);
        QTest::keyClick(w.a15, Qt::Key_Return);
        QCOMPARE(w.headerQuery()->value("客户编号").toInt(), customerAfter);
        QCOMPARE(w.a13->text(), boxAfter);
        w.ModifyButton->click();  // cancel
    }

    // "更改销售类型" opens the sales-type list, for the privileged operator.
    void salesTypesButtonOpensTheList()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        QString kind;
        screenRegistry().registerFactory("TGfbhsfrm", [&kind](QWidget *p) -> QWidget * {
            auto *d = new QDialog(p);
            d->setAttribute(Qt::WA_DeleteOnClose);
            // Read when the dialog is created, so the screen must have set the parameter before
            // asking for it.
            kind = session().gParamText;
            test::whenModal<QDialog>(d, [](QDialog *x) { x->accept(); });
            return d;
        });
        SalesBillScreen w;
        w.show();
        session().gOperatorId = 2;
        desk.messages().expectInformation("设置销售类别须是系统管理员,操作取消!");
        w.SpeedButton2->click();
        // Still empty: for operator 2 the refusal came before the dialog was created.
        QVERIFY(kind.isEmpty());
        session().gOperatorId = 7593;
        w.SpeedButton2->click();
        QCOMPARE(kind, QString("销售"));
        screenRegistry().unregisterFactory("TGfbhsfrm");
    }

    // While browsing the discount box shows the bill's rate, whatever is
    // chosen in it.
    void discountBoxShowsTheBillWhileBrowsing()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.show();
        const QString no = startBill(w);
        enterBillLine(w, "KQS", "3");
        w.R1->setCurrentText("9折");
        saveBill(desk, w, no);
        QCOMPARE(w.R1->currentText(), QString("9折"));
        // Nothing is being edited, so the choice cannot be kept and the box returns to the bill's
        // own 9折. The field stays at 10 as well.
        w.R1->setCurrentIndex(w.R1->findText("8折"));
        QCOMPARE(w.R1->currentText(), QString("9折"));
        QCOMPARE(Money::fromVariant(w.headerQuery()->value("折扣比例")), Money(10));
    }

    // The profit view draws a line sold below its cost in red.
    void profitViewDrawsLossesRed()
    {
        test::TestDesktop desk;
        SalesBillScreenFixture f;
        SalesBillScreen w;
        w.resize(900, 600);
        w.show();
        const QString no = startBill(w);
        // Sold at 5 against a cost of 6, so the line loses 1 on each piece.
        enterBillLine(w, "KKKL", "2", "5");  // cost 6
        saveBill(desk, w, no);
        w.ProfitClick();
        QVERIFY(w.profitPanel->isVisible());
        QTableView *view = w.profitGrid->view();
        // Gives the table enough room to paint its row; a cell that is out of sight would leave no
        // red in the picture.
        view->resize(800, 200);
        const QImage shot = view->viewport()->grab().toImage();
        bool red = false;
        for (int y = 0; y < shot.height() && !red; ++y)
            for (int x = 0; x < shot.width() && !red; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The limits are loose because smoothed letter edges are mixed with the
                // background; one clearly red pixel is enough and ends both loops.
                red = c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY(red);
    }
};

TAVK_DB_TEST_CLASS(SalesBillTest)

#include "sales_bill_screen_test.moc"
