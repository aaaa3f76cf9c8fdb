/*
 * Drives the payment dialog against its own database and checks what it shows, what it writes and
 * what it must leave alone. Each test builds a PaymentDialogFixture, which fills the session,
 * seeds the bills, loans, repair job and follow-ups, and stands in for the calling screen. open()
 * has prepare() read the document's current figures into the session or the screen's document,
 * then sets the mode and caller and shows the dialog. The test then queues the message boxes it
 * expects, types and clicks, and reads the tables back. Session and data module are global, so
 * they must be set before the dialog is shown.
 */
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/paths.h"
#include "core/dialogs/payment_dialog.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/dataset_values.h"
#include "tests/common/testdb.h"
#include "tests/common/testhome.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

// The digits 20260310 in these numbers are no guide to the business date, which seedPaymentRows
// sets per row: kReceipt, for one, is dated 2026-03-11.
const QString kSale = "X01202603101001";
const QString kReceipt = "J01202603101001";
const QString kSaleReturn = "T01202603101001";
const QString kPurchaseReturn = "L01202603101001";
const QString kLent = "C01202603101001";
const QString kBorrowed = "R01202603101001";
const QString kJob = "W01202603101001";

// Amounts are parsed from text, so expected values such as 0.01 or 99.995 don't pass through a
// floating-point literal.
Money money(const QString &text) { return Money::fromString(text); }

// The open bills, loans, the repair job and its follow-ups the dialog
// settles, as the documents' own saves leave them.
void seedPaymentRows(Db &db)
{
    // :h is bound once but used twice, so the due date equals the business date. 结算 and 结算金额 are
    // left to the table's defaults; prepare() finds a bill only while 结算 is 0.
    const char *bill = "insert into 财_借贷表 (单号,单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,期限日期) "
                       "values (:a,:b,:c,'x',:d,:e,:f,:g,:h,:h)";
    // The side picks the column that gets the amount, and the other column gets 0: "借" with "300"
    // gives 借款 300 and 贷款 0. The partner column that doesn't apply gets -1.
    auto addBill = [&](const QString &no, int customer, int supplier, const char *side, int item, const char *amount,
                       const char *date) {
        const bool debit = QString::fromUtf8(side) == "借";
        db.exec(bill, {{"a", no},
                       {"b", customer},
                       {"c", supplier},
                       {"d", money(debit ? amount : "0").toVariant()},
                       {"e", money(debit ? "0" : amount).toVariant()},
                       {"f", QString::fromUtf8(side)},
                       {"g", item},
                       {"h", QString::fromLatin1(date)}});
    };
    // Customers (21) go in 单位编号 and suppliers (31) in 单位编号1, for the returns as well. prepare()
    // picks the column by mode on the same rule, so the two must change together.
    addBill(kSale, 21, -1, "借", 10901, "300", "2026-03-10");
    addBill(kReceipt, -1, 31, "贷", 20301, "500", "2026-03-11");
    addBill(kSaleReturn, 21, -1, "贷", 20302, "80", "2026-03-09");
    addBill(kPurchaseReturn, -1, 31, "借", 10903, "120", "2026-03-08");

    // 借贷类别 is 1 for the lent loan and 0 for the borrowed one; the list queries in prepare() tell
    // modes 8 and 9 apart by it.
    const char *loan = "insert into 财_借贷业务 (单号,借贷类别,单位编号,单位名称,借出金额,借入金额,业务日期) "
                       "values (:a,:b,41,:c,:d,:e,:f)";
    db.exec(loan, {{"a", kLent}, {"b", 1}, {"c", "远大贸易"}, {"d", money("1000").toVariant()},
                   {"e", money("0").toVariant()}, {"f", "2026-03-05"}});
    db.exec(loan, {{"a", kBorrowed}, {"b", 0}, {"c", "恒信投资"}, {"d", money("0").toVariant()},
                   {"e", money("600").toVariant()}, {"f", "2026-03-06"}});

    // The job's receivable row says nothing was received, while the job has
    // 50 already: the dialog must set the job's total, not add to the row.
    db.exec("insert into Quenda_维护资料 (维护单号,客户编号,客户名称,人工收费,配件收费,上门服务费,收款金额,利润,完成,"
            "完成日期) values (:a,21,'华兴商贸',100,50,30,50,70,1,'2026-03-12')",
            {{"a", kJob}});
    // 180 is the job's three fees, 100 + 50 + 30, without deducting the 50 already received.
    db.exec("insert into 财_借贷表 (单号,单位编号,备注,借款,类别,项目,业务日期) "
            "values (:a,21,'维护未收款',180,'借',10902,'2026-03-12')",
            {{"a", kJob}});

    // Both follow-ups start with 完成 0, so the open list holds two rows and must hold one after
    // either is saved.
    const char *followUp = "insert into Quenda_业务跟进 (业务单号,业务日期,跟进原因,跟进说明,客户名称,联系人,电话,地址,"
                           "业务员,完成) values (:a,'2026-03-12',:b,'上门修好打印机','华兴商贸','王明','13800000001',"
                           "'北京路8号','小李',0)";
    db.exec(followUp, {{"a", kJob}, {"b", "维护业务"}});
    db.exec(followUp, {{"a", kSale}, {"b", "销售业务"}});
}


using test::rgbImage;
using test::stampImage;

// The calling screen: the document it shows (filled by the fixture as the
// screens read it before they open the dialog), its stamp, pay button and
// list.
class StandInScreen : public PayCaller {
public:
    // Replaced as a whole by each prepare() and handed to the dialog by value.
    PayDocument doc;
    QPushButton stamp;
    QPushButton b7;
    // Not owned. The fixture points it at its own data set, which the dialog is expected to reopen
    // after a payment.
    DataSet *list = nullptr;

    PayDocument payDocument() override { return doc; }
    QWidget *settledStamp() override { return &stamp; }
    QWidget *payButton() override { return &b7; }
    DataSet *listQuery() override { return list; }
};

// A fresh set for each test row, so payment numbers start at 1001 and row counts at 0. Members are
// destroyed in reverse order, which lets the dialog go before the data module and the fixture's
// database handle.
struct PaymentDialogFixture {
    DbPtr db = test::freshMainDb();
    DataModule dm;
    test::TestDesktop desk;
    PaymentDialog dlg;
    StandInScreen screen;
    DataSet list;

    PaymentDialogFixture()
    {
        // Clears what an earlier test left in the global session before the values below are set.
        resetSession();
        Session &s = session();
        s.setSingleBranch();
        s.gOperatorName = "王会计";
        s.gOperatorId = 3;
        s.gMachineNo = 1;
        // A fixed day, not the real date: the expected payment numbers contain 20260314. The date
        // and its text form below have to name the same day.
        s.gToday = QDate(2026, 3, 14);
        s.gTodayText = "2026-03-14";
        // Account 1 shows as 现金 and account 2 as 银行存款; the tests compare both the names and the
        // numbers.
        s.gDefaultAccountId = 1;
        // The dialog member already exists here, so the data module is in place for the first
        // show, not for the dialog's construction.
        setDM(&dm);
        dm.Connection1 = db;
        seedPaymentRows(*db);
        list.setDb(db);
        screen.list = &list;
    }
    // Runs before the members are destroyed, so the global pointer is cleared while dm still
    // exists. It also runs when a failed check returns early from a test.
    ~PaymentDialogFixture() { setDM(nullptr); }

    // What the screens hand over before they show the dialog.
    void prepare(int mode, const QString &no)
    {
        // Reads the figures afresh on every call, which is how a second open() sees the first
        // payment. Loans and bills pass their amounts through the session, while a repair job
        // passes total and paid in the document.
        Session &s = session();
        PayDocument &d = screen.doc;
        // Drops fields of an earlier document; a loan, for example, sets no partnerId and would
        // otherwise keep the old one.
        d = PayDocument();
        d.no = no;
        if (mode == 8 || mode == 9) {
            // Loans are looked up by number alone, settled or not. Lent money is read from 借出金额
            // and borrowed money from 借入金额.
            const DbRows r = db->select("select 借出金额,借入金额,结算金额,单位名称,业务日期 from 财_借贷业务 where 单号=:a",
                                        {{"a", no}});
            s.gPayAmount = Money::fromVariant(r.value(0, mode == 8 ? "借出金额" : "借入金额"));
            s.gPaidAmount = Money::fromVariant(r.value(0, "结算金额"));
            d.partnerName = r.value(0, "单位名称").toString();
            // The converted date is dereferenced directly, so the number passed in must belong to
            // a seeded row that has a date.
            d.businessDate = values::toDateTime(r.value(0, "业务日期"))->date();
            // Lists only open loans, so reopening it after full payment no longer finds the loan.
            // 结算金额 is selected because the test reads it from the reopened list.
            list.setSql(QString("select 单号,结算金额 from 财_借贷业务 where 结算=0 and 借贷类别") +
                        (mode == 8 ? "<>0" : "=0"));
        } else if (mode == 1) {
            // The total is computed from the job's fees, not taken from its bill: 180 owed and 50
            // received give the 130 due that repairFee expects.
            const DbRows r = db->select("select 客户编号,客户名称,人工收费+配件收费+上门服务费 as 应收款,收款金额,完成日期 "
                                        "from Quenda_维护资料 where 维护单号=:a",
                                        {{"a", no}});
            d.partnerId = r.value(0, "客户编号").toInt();
            d.partnerName = r.value(0, "客户名称").toString();
            d.total = Money::fromVariant(r.value(0, "应收款"));
            d.paid = Money::fromVariant(r.value(0, "收款金额"));
            d.businessDate = values::toDateTime(r.value(0, "完成日期"))->date();
            // No filter on payment state, so the job can still be located after a payment.
            list.setSql("select 维护单号,收款金额,收款 from Quenda_维护资料");
        } else if (mode == 2) {
            list.setSql("select 业务单号 from Quenda_业务跟进 where 完成=0");
        } else {
            // Needs a bill that is still open: once 结算 is set, this finds no row and the document
            // can't be prepared again.
            const DbRows r = db->select("select 借款,贷款,结算金额,单位编号,单位编号1,业务日期 from 财_借贷表 "
                                        "where 单号=:a and 结算=0",
                                        {{"a", no}});
            // Two separate choices: modes 3 and 7 read the 借款 side, while modes 3 and 6 read the
            // customer column. A sales return (6) therefore gives 贷款 80 and customer 21.
            const bool debit = mode == 3 || mode == 7;
            s.gPayAmount = Money::fromVariant(r.value(0, debit ? "借款" : "贷款"));
            s.gPaidAmount = Money::fromVariant(r.value(0, "结算金额"));
            const bool customer = mode == 3 || mode == 6;
            d.partnerId = r.value(0, customer ? "单位编号" : "单位编号1").toInt();
            // Bill rows hold only partner numbers, so the names are supplied here; the cash-flow
            // check expects the same names.
            d.partnerName = customer ? "华兴商贸" : "宏达文具厂";
            d.businessDate = values::toDateTime(r.value(0, "业务日期"))->date();
        }
        // Bill modes set no SQL of their own. The list then stays closed, or is opened with the
        // query of an earlier open() on the same fixture, as at the end of followUp.
        if (!list.sql().isEmpty())
            list.open();
    }

    // The screen's button: the mode, then the dialog (shown without blocking).
    void open(int mode, const QString &no)
    {
        // Figures, mode and caller are all in place before show(), because the tests read the
        // filled boxes as soon as this returns. The same dialog object is reused, so a second
        // open() also tests what the first one left behind.
        prepare(mode, no);
        session().gFormMode = mode;
        dlg.setCaller(&screen);
        dlg.show();
    }
    void typeAmount(const QString &text)
    {
        // The box already holds the full amount due, and typed digits would otherwise be added to
        // it.
        dlg.e4->clear();
        // keyClicks takes Latin-1 only; Chinese text comes from the input
        // method as one insertion.
        bool latin1 = true;
        // One character outside ASCII sends the whole text through insert(), as with "12元". Empty
        // text counts as Latin-1 and types nothing, which leaves the box cleared for the "empty"
        // row.
        for (QChar c : text)
            latin1 = latin1 && c.unicode() < 0x80;
        if (latin1)
            QTest::keyClicks(dlg.e4, text);
        else
            dlg.e4->insert(text);
    }
    void chooseAccount(const QString &name)
    {
        const int i = dlg.e0->findText(name);
        // A failed check marks the test as failed but returns only from this helper, not from the
        // test that called it.
        QVERIFY(i >= 0);
        dlg.e0->setCurrentIndex(i);
        // Setting the index from code doesn't emit activated, which Qt sends for a user's choice,
        // so it is emitted by hand.
        Q_EMIT dlg.e0->activated(i);
    }
    // Confirms through the pay button, answering the two boxes of a payment.
    void confirm()
    {
        // Queued before the click because the boxes come up while the click is being handled: the
        // question is answered yes, then the success message follows.
        desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
        QTest::mouseClick(dlg.p1, Qt::LeftButton);
    }

    // Reads the first value as a number, so it serves for single columns such as 账户 as well as for
    // counts. A null value gives 0.
    int count(const QString &sql, const DbParamList &params = {}) { return db->scalar(sql, params).toInt(); }
    Money amount(const QString &sql, const DbParamList &params = {}) { return Money::fromVariant(db->scalar(sql, params)); }
    QDate date(const QString &sql, const DbParamList &params = {})
    {
        // An unreadable value gives an invalid date, so the caller's comparison fails instead of
        // an empty result being dereferenced.
        const auto dt = values::toDateTime(db->scalar(sql, params));
        return dt ? dt->date() : QDate();
    }
    // The rows a payment writes, whatever their number.
    int writtenRows()
    {
        // Counts added rows only. Changes to existing bills, loans and jobs don't show here, so
        // tests that expect nothing to be written also compare the settled amounts.
        return count("select count(*) as n from 财_结账主表") + count("select count(*) as n from 财_结算明细") +
               count("select count(*) as n from 财_审核") + count("select count(*) as n from 财_现金流量表") +
               count("select count(*) as n from 财_借贷结算表") + count("select count(*) as n from 操作流程");
    }
};

}  // namespace

// The program home is entered once for the whole class, while database, session values and dialog
// are new for each row.
class PayDialogTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("payhome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }
    // Qt Test calls this before each data row, not just once per test function.
    void init() { resetSession(); }

    // A bill paid in part, then the rest (Enter in the amount box, another
    // account): settled amount, flag, stamp, and one settlement, audit and
    // cash-flow row per payment.
    void billPaidInTwoParts_data()
    {
        // category repeats the 项目 number the bill was seeded with. prefix is S where money comes
        // in and F where it goes out, and income says which cash-flow column must hold the amount.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("receiptKind");
        QTest::addColumn<int>("auditCode");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<int>("partnerId");
        QTest::addColumn<QDate>("bizDate");

        // In the remark, incoming payments join bill number and kind with "-", outgoing ones with
        // a space. The audit text uses "-" for all four, so the two can't share one expected
        // string.
        QTest::newRow("3 sales-out bill") << 3 << kSale << "300" << "120.5" << "S" << 0 << 90502 << 10901 << "销售收款"
                                          << true << "销售收款-" + kSale << kSale + "-销售收款" << "华兴商贸" << 21
                                          << QDate(2026, 3, 10);
        QTest::newRow("4 purchase receipt") << 4 << kReceipt << "500" << "200" << "F" << 1 << 90503 << 20301 << "进货付款"
                                            << false << "进货付款-" + kReceipt << kReceipt + " 进货付款" << "宏达文具厂"
                                            << 31 << QDate(2026, 3, 11);
        // The log wording differs from the kind for both returns: 销售商品退货付款 in the log, 销售退货付款 in
        // the audit and cash-flow rows.
        QTest::newRow("6 sales return") << 6 << kSaleReturn << "80" << "30" << "F" << 3 << 90503 << 20302
                                        << "销售退货付款" << false << "销售商品退货付款-" + kSaleReturn
                                        << kSaleReturn + " 销售退货付款" << "华兴商贸" << 21 << QDate(2026, 3, 9);
        // Pays a single cent first, so 119.99 of 120 must remain and the bill must stay open.
        QTest::newRow("7 purchase return") << 7 << kPurchaseReturn << "120" << "0.01" << "S" << 2 << 90502 << 10903
                                           << "采购退货收款" << true << "进货商品退货收款-" + kPurchaseReturn
                                           << kPurchaseReturn + "-采购退货收款" << "宏达文具厂" << 31 << QDate(2026, 3, 8);
    }
    void billPaidInTwoParts()
    {
        QFETCH(int, mode);
        QFETCH(QString, no);
        QFETCH(QString, total);
        QFETCH(QString, part);
        QFETCH(QString, prefix);
        QFETCH(int, receiptKind);
        QFETCH(int, auditCode);
        QFETCH(int, category);
        QFETCH(QString, kind);
        QFETCH(bool, income);
        QFETCH(QString, log);
        QFETCH(QString, remark);
        QFETCH(QString, partner);
        QFETCH(int, partnerId);
        QFETCH(QDate, bizDate);
        PaymentDialogFixture f;
        // For the sales bill, 300 - 120.50 leaves 179.50 for the second payment.
        const Money whole = money(total), first = money(part), rest = whole - first;
        // The date part is the session's day, not the bill's date, and the last four digits go
        // from 1001 to 1002 with the second payment.
        const QString first_no = prefix + "01202603141001", second_no = prefix + "01202603141002";
        const DbParamList bill = {{"a", no}};

        // First payment: part of the bill, default account.
        f.open(mode, no);
        // e3 shows what is due and e4 is the editable amount, filled in with the same figure; on
        // the first payment both equal the whole bill.
        QCOMPARE(f.dlg.e3->text(), whole.toString(2));
        QCOMPARE(f.dlg.e4->text(), whole.toString(2));
        QCOMPARE(f.dlg.e0->currentText(), QString("现金"));
        f.typeAmount(part);
        f.confirm();
        QVERIFY(!f.dlg.isVisible());
        QCOMPARE(f.dlg.postedNo(), first_no);
        QCOMPARE(f.amount("select 结算金额 from 财_借贷表 where 单号=:a", bill), first);
        // A part payment raises the settled amount but leaves 结算 at 0, so the bill can be opened
        // again and the stamp stays empty.
        QCOMPARE(f.count("select count(*) as n from 财_借贷表 where 单号=:a and 结算=0", bill), 1);
        QVERIFY(f.screen.stamp.icon().isNull());

        const DbRows head = f.db->select("select 单位,金额,方式,账户,备注,经手人,开单人,收付,日期,shopid from 财_结账主表");
        QCOMPARE(head.size(), 1);
        QCOMPARE(head.value(0, "单位").toInt(), partnerId);
        QCOMPARE(Money::fromVariant(head.value(0, "金额")), first);
        QCOMPARE(head.value(0, "方式").toInt(), 5001);
        QCOMPARE(head.value(0, "账户").toInt(), 1);
        QCOMPARE(head.value(0, "备注").toString(), remark);
        QCOMPARE(head.value(0, "经手人").toInt(), 3);
        QCOMPARE(head.value(0, "开单人").toString(), QString("王会计"));
        QCOMPARE(head.value(0, "收付").toInt(), receiptKind);
        // The settlement is dated with the session's day, while the audit and cash-flow rows below
        // carry the bill's own business date.
        QCOMPARE(values::toDateTime(head.value(0, "日期"))->date(), QDate(2026, 3, 14));
        QCOMPARE(head.value(0, "shopid").toInt(), 1);

        const DbRows line = f.db->select("select 单号,单据号,总金额,本次款项,结算金额 from 财_结算明细");
        QCOMPARE(line.size(), 1);
        QCOMPARE(line.value(0, "单号").toString(), first_no);
        QCOMPARE(line.value(0, "单据号").toString(), no);
        QCOMPARE(Money::fromVariant(line.value(0, "总金额")), whole);
        QCOMPARE(Money::fromVariant(line.value(0, "本次款项")), first);
        // On the detail line, 结算金额 is what had been settled before this payment: zero here, and
        // the first payment's amount on the second line.
        QCOMPARE(Money::fromVariant(line.value(0, "结算金额")), Money());

        const DbRows audit = f.db->select("select 单号,业务编号,业务时间,说明,金额,操作员,审核,shopid from 财_审核");
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit.value(0, "单号").toString(), first_no);
        QCOMPARE(audit.value(0, "业务编号").toInt(), auditCode);
        QCOMPARE(values::toDateTime(audit.value(0, "业务时间"))->date(), bizDate);
        QCOMPARE(audit.value(0, "说明").toString(), no + "-" + kind);
        QCOMPARE(Money::fromVariant(audit.value(0, "金额")), first);
        QCOMPARE(audit.value(0, "操作员").toInt(), 3);
        QCOMPARE(audit.value(0, "审核").toInt(), 0);
        QCOMPARE(audit.value(0, "shopid").toInt(), 1);

        const DbRows cash = f.db->select("select 单号,类别编号,款项类别,款项说明,机号,业务日期,操作员编号,操作员,收入金额,"
                                         "支出金额,账户 from 财_现金流量表");
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash.value(0, "单号").toString(), first_no);
        QCOMPARE(cash.value(0, "类别编号").toInt(), category);
        QCOMPARE(cash.value(0, "款项类别").toString(), kind);
        QCOMPARE(cash.value(0, "款项说明").toString(), partner);
        QCOMPARE(cash.value(0, "机号").toInt(), 1);
        QCOMPARE(values::toDateTime(cash.value(0, "业务日期"))->date(), bizDate);
        QCOMPARE(cash.value(0, "操作员").toString(), QString("王会计"));
        // The amount goes in one column by direction and the other column must be zero. The check
        // that adds both columns at the end relies on this.
        QCOMPARE(Money::fromVariant(cash.value(0, "收入金额")), income ? first : Money());
        QCOMPARE(Money::fromVariant(cash.value(0, "支出金额")), income ? Money() : first);
        QCOMPARE(cash.value(0, "账户").toInt(), 1);
        QCOMPARE(f.count("select count(*) as n from 操作流程 where 操作流程=:a and 操作员='王会计'", {{"a", log}}), 1);

        // Second payment: the rest, into the bank account, by Enter.
        f.open(mode, no);
        // prepare() has read the bill again, so the sales bill now shows 120.50 paid and 179.50
        // due.
        QCOMPARE(f.dlg.e2->text(), first.toString(2));
        QCOMPARE(f.dlg.e4->text(), rest.toString(2));
        f.chooseAccount("银行存款");
        // Queued here because confirm() would click the pay button, and this payment has to go
        // through the Enter key.
        f.desk.messages().expectQuestion("确认-结算!", true).expectInformation("已成功结算！");
        QTest::keyClick(f.dlg.e4, Qt::Key_Return);
        QVERIFY(!f.dlg.isVisible());
        QCOMPARE(f.dlg.postedNo(), second_no);
        // The flag reads -1 once the bill is paid in full; failureWritesNothing expects 0 after a
        // payment that didn't go through.
        QCOMPARE(f.dlg.settledFlag(), -1);
        QCOMPARE(f.amount("select 结算金额 from 财_借贷表 where 单号=:a", bill), whole);
        QCOMPARE(f.count("select count(*) as n from 财_借贷表 where 单号=:a and 结算<>0", bill), 1);
        // Compares pixels with the picture in the print directory, so an icon of some other
        // picture would fail too.
        QCOMPARE(stampImage(f.screen.stamp), rgbImage(QImage(printDir() + "yjs.bmp")));

        const DbParamList second = {{"a", second_no}};
        QCOMPARE(f.count("select count(*) as n from 财_结账主表"), 2);
        // count() returns the account number here, not a number of rows: 2 is the bank account
        // chosen above.
        QCOMPARE(f.count("select 账户 from 财_结账主表 where 单号=:a", second), 2);
        // For the sales bill the second line holds 120.50 settled earlier and 179.50 paid now,
        // which together make the 300.
        QCOMPARE(f.amount("select 结算金额 from 财_结算明细 where 单号=:a", second), first);
        QCOMPARE(f.amount("select 本次款项 from 财_结算明细 where 单号=:a", second), rest);
        QCOMPARE(f.count("select count(*) as n from 财_审核"), 2);
        QCOMPARE(f.amount("select 金额 from 财_审核 where 单号=:a", second), rest);
        QCOMPARE(f.count("select count(*) as n from 财_现金流量表"), 2);
        QCOMPARE(f.count("select 账户 from 财_现金流量表 where 单号=:a", second), 2);
        QCOMPARE(f.amount("select sum(收入金额+支出金额) as s from 财_现金流量表"), whole);
        // Both payments log the same text without an amount, so two rows must match it.
        QCOMPARE(f.count("select count(*) as n from 操作流程 where 操作流程=:a", {{"a", log}}), 2);
    }

    // Loans: a settlement row per payment, the loan's settled amount, and
    // the screen's list of open loans reopened (a loan paid in full drops out).
    void loanPaidInTwoParts_data()
    {
        // how is the direction written on the loan's settlement row, 收 for money coming back and 付
        // for money paid out.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("auditCode");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("partner");

        QTest::newRow("8 lent") << 8 << kLent << "1000" << "收" << 90303 << 10904 << "借贷借出收款" << true
                                << "借贷业务收款-" + kLent << "远大贸易";
        QTest::newRow("9 borrowed") << 9 << kBorrowed << "600" << "付" << 90304 << 20303 << "借贷借入付款" << false
                                    << "借贷业务付款-" + kBorrowed << "恒信投资";
    }
    void loanPaidInTwoParts()
    {
        QFETCH(int, mode);
        QFETCH(QString, no);
        QFETCH(QString, total);
        QFETCH(QString, how);
        QFETCH(int, auditCode);
        QFETCH(int, category);
        QFETCH(QString, kind);
        QFETCH(bool, income);
        QFETCH(QString, log);
        QFETCH(QString, partner);
        PaymentDialogFixture f;
        // 250 is less than either loan, leaving 750 of 1000 and 350 of 600.
        const Money whole = money(total), first = money("250");
        const DbParamList loan = {{"a", no}};

        f.open(mode, no);
        // Checks just the start of the number shown; the full numbers are compared on the saved
        // rows below.
        QVERIFY(f.dlg.l2->text().startsWith("V0120260314"));
        f.typeAmount("250");
        f.confirm();
        QCOMPARE(f.amount("select 结算金额 from 财_借贷业务 where 单号=:a", loan), first);
        QCOMPARE(f.count("select count(*) as n from 财_借贷业务 where 单号=:a and 结算=0", loan), 1);
        // The reopened list shows the new settled amount.
        QVERIFY(f.list.locate("单号", no));
        QCOMPARE(f.list.fieldByName("结算金额").asMoney(), first);

        f.open(mode, no);
        QCOMPARE(f.dlg.e4->text(), (whole - first).toString(2));
        // Nothing is typed this time: the amount filled in by the dialog is confirmed as it stands
        // and must close the loan.
        f.confirm();
        QCOMPARE(f.amount("select 结算金额 from 财_借贷业务 where 单号=:a", loan), whole);
        QCOMPARE(f.count("select count(*) as n from 财_借贷业务 where 单号=:a and 结算<>0", loan), 1);
        QVERIFY(!f.list.locate("单号", no));

        // Sorting by number puts the first payment in row 0, since the numbers differ only in
        // their last digits.
        const DbRows rows = f.db->select("select 结算单号,借贷单号,输入日期,结算账户,结算金额,结算方式,结算人员 "
                                         "from 财_借贷结算表 order by 结算单号");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.value(0, "结算单号").toString(), QString("V01202603141001"));
        QCOMPARE(rows.value(1, "结算单号").toString(), QString("V01202603141002"));
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(rows.value(r, "借贷单号").toString(), no);
            QCOMPARE(values::toDateTime(rows.value(r, "输入日期"))->date(), QDate(2026, 3, 14));
            QCOMPARE(rows.value(r, "结算账户").toInt(), 1);
            QCOMPARE(rows.value(r, "结算方式").toString(), how);
            QCOMPARE(rows.value(r, "结算人员").toInt(), 3);
        }
        QCOMPARE(Money::fromVariant(rows.value(1, "结算金额")), whole - first);

        QCOMPARE(f.count("select count(*) as n from 财_审核 where 业务编号=:a and 说明=:b",
                         {{"a", auditCode}, {"b", no + "-" + kind}}),
                 2);
        QCOMPARE(f.count("select count(*) as n from 财_现金流量表 where 类别编号=:a and 款项类别=:b and 款项说明=:c",
                         {{"a", category}, {"b", kind}, {"c", partner}}),
                 2);
        // Sums only the column that fits the direction, so an amount written to the wrong side
        // makes the total fall short.
        QCOMPARE(f.amount(income ? "select sum(收入金额) as s from 财_现金流量表" : "select sum(支出金额) as s from 财_现金流量表"),
                 whole);
        // Loan payments are recorded in 财_借贷结算表 and must leave no row in the settlement table that
        // bills and repair fees use.
        QCOMPARE(f.count("select count(*) as n from 财_结账主表"), 0);
        QCOMPARE(f.count("select count(*) as n from 操作流程 where 操作流程=:a", {{"a", log}}), 2);
    }

    // A repair fee: the open bill's settled amount becomes the job's received
    // total (set, not added), the job row follows, and the list's pay button
    // goes grey once the job is paid in full.
    void repairFee()
    {
        PaymentDialogFixture f;
        const DbParamList job = {{"a", kJob}};

        f.open(1, kJob);
        QCOMPARE(f.dlg.windowTitle(), QString("维护收款"));
        QCOMPARE(f.dlg.r1->text(), QString("维护收费:"));
        QCOMPARE(f.dlg.l1->text(), "华兴商贸" + kJob + "收款");
        QCOMPARE(f.dlg.e1->text(), QString("180.00"));
        // 180 less the 50 the job has already received, although its bill row shows nothing
        // settled.
        QCOMPARE(f.dlg.e3->text(), QString("130.00"));
        f.typeAmount("30");
        f.confirm();
        // 50 received before plus 30 now gives 80; adding to the bill row's own figure would give
        // 30.
        QCOMPARE(f.amount("select 结算金额 from 财_借贷表 where 单号=:a", job), money("80"));
        QCOMPARE(f.count("select count(*) as n from 财_借贷表 where 单号=:a and 结算=0", job), 1);
        QCOMPARE(f.amount("select 收款金额 from Quenda_维护资料 where 维护单号=:a", job), money("80"));
        QCOMPARE(f.count("select count(*) as n from Quenda_维护资料 where 维护单号=:a and 收款=0", job), 1);
        QVERIFY(f.screen.b7.isEnabled());
        QVERIFY(f.list.locate("维护单号", kJob));
        // The caller's list must have been reopened to show 80, as it was opened when the job held
        // 50.
        QCOMPARE(f.list.fieldByName("收款金额").asMoney(), money("80"));

        const DbRows head = f.db->select("select 单位,备注,收付 from 财_结账主表");
        QCOMPARE(head.value(0, "单位").toInt(), 21);
        QCOMPARE(head.value(0, "备注").toString(), "维护收款-华兴商贸" + kJob + "收款");
        // Tested for null because toInt() would turn it into 0, which is the value a sales bill
        // payment writes.
        QVERIFY(head.value(0, "收付").isNull());
        // The amount settled earlier is the job's 50, not the zero of the bill row.
        QCOMPARE(f.count("select count(*) as n from 财_结算明细 where 单据号=:a and 总金额=180 and 结算金额=50", job), 1);
        QCOMPARE(f.count("select count(*) as n from 财_审核 where 业务编号=90502 and 说明=:a", {{"a", kJob + "-维护收费"}}), 1);
        // The audit row carries the day the job was finished, not the session's 14 March.
        QCOMPARE(f.date("select 业务时间 from 财_审核"), QDate(2026, 3, 12));
        QCOMPARE(f.count("select count(*) as n from 财_现金流量表 where 类别编号=10902 and 款项类别='维护收费' "
                         "and 款项说明='华兴商贸' and 收入金额=30"),
                 1);
        QCOMPARE(f.count("select count(*) as n from 操作流程 where 操作流程=:a", {{"a", "维护收款-" + kJob}}), 1);

        f.open(1, kJob);
        // 180 less the 80 now received.
        QCOMPARE(f.dlg.e4->text(), QString("100.00"));
        f.confirm();
        QCOMPARE(f.amount("select 结算金额 from 财_借贷表 where 单号=:a", job), money("180"));
        QCOMPARE(f.count("select count(*) as n from 财_借贷表 where 单号=:a and 结算<>0", job), 1);
        QCOMPARE(f.count("select count(*) as n from Quenda_维护资料 where 维护单号=:a and 收款<>0 and 收款金额=180", job), 1);
        QVERIFY(!f.screen.b7.isEnabled());
    }

    // The job was paid at another workstation while this dialog showed it
    // owing: the payment is refused on what the job holds now, and nothing
    // of it is written.
    void repairFeeTakenMeanwhile()
    {
        PaymentDialogFixture f;
        const DbParamList job = {{"a", kJob}};
        f.open(1, kJob);
        QCOMPARE(f.dlg.e3->text(), QString("130.00"));
        // The second connection writes after the dialog has loaded its figures, so the dialog goes
        // on showing 130 due.
        DbPtr other = test::secondConnection(*f.db);
        other->exec("update Quenda_维护资料 set 收款金额=180,收款=1 where 维护单号=:a", job);
        // 130 is within the due amount shown, so the input check lets it pass and the question
        // still comes. The refusal has to come from reading the job again after the user agrees.
        f.typeAmount("130");
        f.desk.messages().expectQuestion("确认-结算!", true).expectError("已收清款项");
        QTest::mouseClick(f.dlg.p1, Qt::LeftButton);
        QVERIFY(f.dlg.isVisible());
        QCOMPARE(f.writtenRows(), 0);
        QCOMPARE(f.amount("select 收款金额 from Quenda_维护资料 where 维护单号=:a", job), money("180"));
        // The other workstation's update touches only the job row, so zero here shows that the
        // refused payment left the bill alone.
        QCOMPARE(f.amount("select 结算金额 from 财_借贷表 where 单号=:a", job), Money());
        // A refused payment doesn't grey the caller's button, even though the job is now paid.
        QVERIFY(f.screen.b7.isEnabled());
        f.dlg.close();
    }

    // The box shows two decimals; the due amount as shown settles the bill in
    // full even when the bill carries more decimals.
    void dueAsShownSettlesInFull()
    {
        PaymentDialogFixture f;
        // Rounded to two decimals this shows as 100.00, which is 0.005 more than is due, so a
        // plain "more than due" comparison would turn it down.
        f.db->exec("update 财_借贷表 set 借款=99.995 where 单号=:a", {{"a", kSale}});
        f.open(3, kSale);
        QCOMPARE(f.dlg.e4->text(), QString("100.00"));
        f.confirm();
        // The settled amount must be the bill's exact 99.995, not the 100.00 typed in the box.
        QCOMPARE(f.amount("select 结算金额 from 财_借贷表 where 单号=:a", {{"a", kSale}}), money("99.995"));
        QCOMPARE(f.count("select count(*) as n from 财_借贷表 where 单号=:a and 结算<>0", {{"a", kSale}}), 1);
    }

    // Bad input gets its message, keeps the dialog open and writes nothing.
    void badInputWritesNothing_data()
    {
        // An empty message marks the row where the input is fine and the user answers no to the
        // question.
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");

        QTest::newRow("no account") << false << "100" << "请选择结算账户!";
        QTest::newRow("not a number") << true << "12元" << "结算金额必须是数字";
        QTest::newRow("empty") << true << "" << "没有金额可以结算,不能执行!";
        QTest::newRow("zero") << true << "0.00" << "没有金额可以结算,不能执行!";
        QTest::newRow("negative") << true << "-5" << "结算金额不能为负数!";
        // One cent above the 300 due, the smallest excess two decimals can express.
        QTest::newRow("more than due") << true << "300.01" << "结算金额不能比应结算金额大!";
        QTest::newRow("declined") << true << "100" << QString();
    }
    void badInputWritesNothing()
    {
        QFETCH(bool, account);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        PaymentDialogFixture f;
        f.open(3, kSale);
        // Has to follow open(), since showing the dialog selects the default account.
        if (!account)
            f.dlg.e0->setCurrentIndex(-1);
        f.typeAmount(typed);
        // Bad input must be caught before the confirmation, so those rows expect just the notice
        // and no question.
        if (message.isEmpty())
            f.desk.messages().expectQuestion("确认-结算!", false);
        else
            f.desk.messages().expect(MessageKind::Information, message, MessageAnswer::Ok, "操作提示!");
        QTest::mouseClick(f.dlg.p1, Qt::LeftButton);

        QVERIFY(f.dlg.isVisible());
        // Still showing the full amount due means the figures weren't reset by the rejected
        // attempt.
        QCOMPARE(f.dlg.e3->text(), QString("300.00"));
        QCOMPARE(f.writtenRows(), 0);
        QCOMPARE(f.amount("select 结算金额 from 财_借贷表 where 单号=:a", {{"a", kSale}}), Money());
        f.dlg.close();
    }

    // A database failure part-way (the cash-flow row, or the log line at the
    // very end) leaves nothing of the payment behind; the dialog stays open.
    void failureWritesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("broken");

        QTest::newRow("sale, cash flow") << 3 << kSale << "财_现金流量表";
        QTest::newRow("sale, log") << 3 << kSale << "操作流程";
        QTest::newRow("repair, log") << 1 << kJob << "操作流程";
        QTest::newRow("loan, cash flow") << 8 << kLent << "财_现金流量表";
    }
    void failureWritesNothing()
    {
        QFETCH(int, mode);
        QFETCH(QString, no);
        QFETCH(QString, broken);
        PaymentDialogFixture f;
        f.open(mode, no);
        // Dropped after open(), so the dialog fills normally and the failure strikes during the
        // payment.
        f.db->exec("drop table " + broken);
        f.desk.messages().expectQuestion("确认-结算!", true).expectError("结算没有完成");
        QTest::mouseClick(f.dlg.p1, Qt::LeftButton);

        QVERIFY(f.dlg.isVisible());
        QCOMPARE(f.dlg.settledFlag(), 0);
        QVERIFY(f.screen.stamp.icon().isNull());
        QVERIFY(f.screen.b7.isEnabled());
        // writtenRows() can't be used here because it also reads the cash-flow and log tables, one
        // of which has just been dropped. These four exist in every row of the test.
        for (const char *table : {"财_结账主表", "财_结算明细", "财_审核", "财_借贷结算表"})
            QCOMPARE(f.count(QString("select count(*) as n from ") + table), 0);
        // The seeds leave nothing settled on any bill or loan, so the sum over the whole table
        // must still be zero. The job is checked apart below because it starts with 50 received.
        QCOMPARE(f.amount("select sum(结算金额) as s from 财_借贷表"), Money());
        QCOMPARE(f.amount("select sum(结算金额) as s from 财_借贷业务"), Money());
        QCOMPARE(f.amount("select 收款金额 from Quenda_维护资料 where 维护单号=:a", {{"a", kJob}}), money("50"));
        f.dlg.close();
    }

    // What each mode shows, each time after a payment-mode show was closed:
    // the receipt captions come back, and the account box starts again from
    // the default account.
    void showByMode_data()
    {
        // r1 and r8 are captions, l1 is the description line, and prefix is the letter that starts
        // the new payment number.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("r1");
        QTest::addColumn<QString>("r8");
        QTest::addColumn<QString>("l1");
        QTest::addColumn<QString>("prefix");

        QTest::newRow("1") << 1 << kJob << "收款-按下图标收款" << "维护收费:" << "收款单号" << "华兴商贸" + kJob + "收款" << "S";
        // The sales bill describes itself by partner name, while the other bills and the loans
        // begin with the document number.
        QTest::newRow("3") << 3 << kSale << "收款-按下图标收款" << "收款金额:" << "收款单号" << "华兴商贸 销售收款" << "S";
        QTest::newRow("4") << 4 << kReceipt << "付款-按下图标付款" << "进货金额:" << "付款单号" << kReceipt + " 进货付款" << "F";
        QTest::newRow("6") << 6 << kSaleReturn << "付款-按下图标付款" << "退货金额:" << "付款单号"
                           << kSaleReturn + " 销售退货付款" << "F";
        QTest::newRow("7") << 7 << kPurchaseReturn << "收款-按下图标收款" << "收款金额:" << "收款单号"
                           << kPurchaseReturn + " 采购退货收款" << "S";
        QTest::newRow("8") << 8 << kLent << "收款-按下图标收款" << "收款金额:" << "收款单号" << kLent + " 借贷借出收款" << "V";
        // The screen says 借贷借入还款 for this mode, but the saved rows say 借贷借入付款, so the two texts
        // are checked separately.
        QTest::newRow("9") << 9 << kBorrowed << "付款-按下图标付款" << "付款总额:" << "付款单号"
                           << kBorrowed + " 借贷借入还款" << "V";
    }
    void showByMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, no);
        QFETCH(QString, title);
        QFETCH(QString, r1);
        QFETCH(QString, r8);
        QFETCH(QString, l1);
        QFETCH(QString, prefix);
        PaymentDialogFixture f;
        // Differs from the 现金 chosen below, so an account left over from the first show can't be
        // mistaken for the default.
        session().gDefaultAccountId = 2;
        f.open(4, kReceipt);
        f.chooseAccount("现金");
        f.dlg.close();
        // Closing empties the account box. The count of 2 after the next show thus proves it was
        // filled once, not added to.
        QCOMPARE(f.dlg.e0->count(), 0);

        f.open(mode, no);
        QCOMPARE(f.dlg.l4->text(), title);
        QCOMPARE(f.dlg.r1->text(), r1);
        QCOMPARE(f.dlg.r8->text(), r8);
        QCOMPARE(f.dlg.l1->text(), l1);
        QCOMPARE(f.dlg.l0->text(), no);
        // Still 1001 after the earlier show: closing without paying uses up no number, which the F
        // rows would reveal.
        QCOMPARE(f.dlg.l2->text(), prefix + "01202603141001");
        QCOMPARE(f.dlg.l3->text(), QString("王会计"));
        QCOMPARE(f.dlg.e0->count(), 2);
        QCOMPARE(f.dlg.e0->currentText(), QString("银行存款"));
        QCOMPARE(f.dlg.windowTitle(), QString(mode == 1 ? "维护收款" : "收付款"));
        QVERIFY(!f.dlg.p_2->isVisible());
        QCOMPARE(f.dlg.a1->text(), QString("请注意假币和正确选择结算账户"));
        f.dlg.close();
    }

    // Mode 2: the follow-up panel alone; the figures only for a repair; the
    // attitude is required; the visit is saved with the log line.
    void followUp_data()
    {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("figures");

        QTest::newRow("repair") << kJob << "维护业务" << true;
        QTest::newRow("sale") << kSale << "销售业务" << false;
    }
    void followUp()
    {
        QFETCH(QString, no);
        QFETCH(QString, reason);
        QFETCH(bool, figures);
        PaymentDialogFixture f;
        f.open(2, no);
        QVERIFY(f.dlg.p_2->isVisible());
        QCOMPARE(f.dlg.a1->text(), QString("请跟进顾客,注意和顾客沟通。"));
        QCOMPARE(f.dlg.followUpBoxes.value("客户名称")->text(), QString("华兴商贸"));
        QCOMPARE(f.dlg.followUpBoxes.value("跟进原因")->text(), reason);
        // The figures belong to the repair job, so the panel stays hidden for the sale.
        QCOMPARE(f.dlg.p3->isVisible(), figures);
        if (figures) {
            QCOMPARE(f.dlg.m5->text(), QString("180.00"));
            QCOMPARE(f.dlg.m6->text(), QString("50.00"));
            f.dlg.m2->setText("120");
            // Raising the job's 100 labour fee to 120 lifts the total from 180 to 200, which shows
            // that it is recalculated as the box changes.
            QCOMPARE(f.dlg.m5->text(), QString("200.00"));
        }

        // Pressed once without an attitude chosen: the dialog must ask for it and stay open, and
        // no confirmation may appear yet.
        f.desk.messages().expectInformation("请选择跟进意见!");
        QTest::mouseClick(f.dlg.RzShapeButton1, Qt::LeftButton);
        QVERIFY(f.dlg.isVisible());

        f.dlg.e11->setCurrentIndex(1);
        // Emitted by hand for the same reason as in chooseAccount(). Entry 1 must be saved as 满意.
        Q_EMIT f.dlg.e11->activated(1);
        f.dlg.opinionMemo->insertPlainText("上门及时");
        f.desk.messages().expectQuestion("确认跟进-华兴商贸-" + reason + "-回访内容？", true);
        QTest::mouseClick(f.dlg.RzShapeButton1, Qt::LeftButton);
        QVERIFY(!f.dlg.isVisible());

        const DbRows row = f.db->select("select 顾客态度,顾客意见,完成,跟进日期 from Quenda_业务跟进 where 业务单号=:a",
                                        {{"a", no}});
        QCOMPARE(row.value(0, "顾客态度").toString(), QString("满意"));
        QCOMPARE(row.value(0, "顾客意见").toString(), QString("上门及时"));
        // Any nonzero value counts as done, in line with the 完成=0 filter of the open list.
        QVERIFY(row.value(0, "完成").toInt() != 0);
        QCOMPARE(values::toDateTime(row.value(0, "跟进日期"))->date(), QDate(2026, 3, 14));
        QCOMPARE(f.count("select count(*) as n from 操作流程 where 操作流程=:a", {{"a", "回访客户-" + no}}), 1);
        QCOMPARE(f.list.recordCount(), 1);  // the reopened list of open follow-ups
        QCOMPARE(f.writtenRows(), 1);       // the log line; no money moved

        // The next show is a pay dialog again.
        f.open(3, kSale);
        QVERIFY(!f.dlg.p_2->isVisible());
        f.dlg.close();
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the generated .moc file must be included
// after it, as below.
TAVK_DB_TEST_CLASS(PayDialogTest)
#include "payment_dialog_test.moc"
