// The finance reports on a small shop worked out by hand. Bills are opened
// and settled through the ledger's own writers:
//   customer bills  XS1 华南科技 (contact 李工) 12-02 借 500, received 200 by S1 on 12-06
//                   XT1 华南科技 12-05 sales return 贷 100
//                   XS2 东方商行 11-20 借 300, received in full by S2 on 12-07
//                   XS3 东方商行 12-10 借 80
//   supplier bills  JH1 宏达批发 12-03 贷 800, paid 300 by F1 on 12-06
//                   JT1 宏达批发 12-04 purchase return 借 50
//   loans (contacts) L1 信达投资 lent 300, 100 back; L2 信达投资 borrowed 50;
//                    L3 远东贸易 lent 1000, all back; L4 (no company) lent 70
//   other expenses  Z1 12-03: 办公费/财务部 120, 差旅费/销售部 80
//                   Z2 12-05: 办公费/财务部 30, 办公费 (no department) 10
//                   Z4 11-30: 办公费/财务部 999
//   other income    Z3 12-06: 租金收入/销售部 500
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/session.h"
#include "core/services/settlement_posting.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"
#include "platform/report_layout.h"
#include "tests/common/grouped_report_check.h"
#include "tests/common/document_fixture.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QDateEdit>
#include <QLineEdit>
#include <QSettings>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

// Shop database shared by the tests, rebuilt for each run of a test function. The constructor
// posts the bills, settlements, loans and other income and expense lines that the expected totals
// are worked out from, so a changed amount here must be carried into the data tables below. The
// static helpers read a ReportScreen's dataset, boxes or print job back as plain strings for
// QCOMPARE.
struct FinanceReportsFixture : test::DocumentDb {
    MainWindow mainfrm;
    // Shared with the main window, so a test can read the recorded jobs here after a report has
    // printed through the window.
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();

    FinanceReportsFixture()
    {
        // The session is filled before any report opens: gMonthStart becomes the first date of the
        // period reports, which settled() checks, and the company name heads the printed title.
        Session &s = session();
        s.gCompanyName = QStringLiteral("好运商行");
        s.gMonthStart = QDate(2026, 12, 1);
        s.gDefaultAccountId = 1;
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(device);
        db->exec("insert into Quenda_客户资料 (编号,名称,联系人,停用) values (21,'华南科技','李工',0),(22,'东方商行','张经理',0)");
        db->exec("insert into 供货商资料 (编号,名称,联系人,停用) values (31,'宏达批发','王经理',0)");
        // A bill has one partner, and -1 stands in the place of the other kind. The side alone
        // doesn't tell a bill from a return: XS1 and the purchase return JT1 are both owed to us,
        // so the item code has to differ.
        bill("XS1", ledger::kOwedToUs, ledger::item::SalesBill, "500", "2026-12-02", 21, -1);
        bill("XT1", ledger::kOwedByUs, ledger::item::SalesReturn, "100", "2026-12-05", 21, -1);
        bill("XS2", ledger::kOwedToUs, ledger::item::SalesBill, "300", "2026-11-20", 22, -1);
        bill("XS3", ledger::kOwedToUs, ledger::item::SalesBill, "80", "2026-12-10", 22, -1);
        bill("JH1", ledger::kOwedByUs, ledger::item::PurchaseReceipt, "800", "2026-12-03", -1, 31);
        bill("JT1", ledger::kOwedToUs, ledger::item::PurchaseReturn, "50", "2026-12-04", -1, 31);
        // Settlements name bills by number, so they follow the bills. XS1 keeps 300 of its 500
        // open, while XS2 is received in full and so drops out of the open bills. XS2 is a
        // November bill received in December, which shows that the settled lists go by the
        // settlement's date.
        settle(true, "S03202612061001", QDate(2026, 12, 6), 21, "华南科技", {{"XS1", Money(500), Money(), Money(200)}});
        settle(true, "S03202612071001", QDate(2026, 12, 7), 22, "东方商行", {{"XS2", Money(300), Money(), Money(300)}});
        settle(false, "F03202612061001", QDate(2026, 12, 6), 31, "宏达批发", {{"JH1", Money(800), Money(), Money(300)}});

        // Contact 13 has a null company on purpose: its loan L4 must stay out of the rows,
        // although its empty name is still offered in the company list.
        db->exec("insert into 联系记录 (编号,公司) values (11,'信达投资'),(12,'远东贸易'),(13,null)");
        loan("L1", 11, ledger::kOwedToUs, ledger::item::MoneyLent, "300", "100", 0);
        loan("L2", 11, ledger::kOwedByUs, ledger::item::MoneyBorrowed, "50", "0", 0);
        loan("L3", 12, ledger::kOwedToUs, ledger::item::MoneyLent, "1000", "1000", 1);
        // Open in full and still expected in no list, because its contact has no company.
        loan("L4", 13, ledger::kOwedToUs, ledger::item::MoneyLent, "70", "0", 0);

        // The subjects hang below 508 for expenses and 502 for income, matching the kind 0 or 1
        // that the documents using them are written with.
        db->exec("insert into 财_会计科目 (科目编号,科目名称,所属科目) values (50801,'办公费',508),(50802,'差旅费',508),"
                 "(50201,'租金收入',502)");
        db->exec("insert into 部门资料 (编号,部门名称,所属部门,shopid) values (5,'财务部',0,1),(6,'销售部',0,1)");
        other("Z1", 0, "2026-12-03", {{50801, 5, "120"}, {50802, 6, "80"}});
        other("Z2", 0, "2026-12-05", {{50801, 5, "30"}, {50801, 0, "10"}});
        // Dated one day before the month start and given a large amount, so that a report ignoring
        // its start date would show 999 too much.
        other("Z4", 0, "2026-11-30", {{50801, 5, "999"}});
        other("Z3", 1, "2026-12-06", {{50201, 6, "500"}});
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while mainfrm still exists and never points at a dead window.
    ~FinanceReportsFixture() { setMainfrm(nullptr); }

    // Opens one ledger row through LedgerService. The amount is passed without a sign, for returns
    // too; the side decides whether it lands in 借款 or 贷款.
    void bill(const char *no, const char *side, int item, const char *amount, const char *date, int customer, int supplier)
    {
        OpenBill b;
        b.no = QString::fromLatin1(no);
        b.side = QString::fromUtf8(side);
        b.item = item;
        b.bizDate = QString::fromLatin1(date);
        b.note = QStringLiteral("业务");
        b.amount = Money::fromString(amount);
        b.customerId = customer;
        b.supplierId = supplier;
        LedgerService(*db).openBill(b);
    }
    // Posts one receipt (receipt true) or payment (false) over the given bills. In each line the
    // first amount is the bill's own and the last is what is settled now, as in 500 and 200 for
    // XS1. Cash, account 1 and handler 1 are the same for all of them.
    void settle(bool receipt, const char *no, const QDate &date, int partner, const char *name,
                const QVector<SettlementLine> &lines)
    {
        ManyBillSettlement d;
        d.receipt = receipt;
        d.no = QString::fromLatin1(no);
        d.date = date;
        d.partnerId = partner;
        d.partnerName = QString::fromUtf8(name);
        d.handlerId = 1;
        d.method = 5001;
        d.methodName = QStringLiteral("现金");
        d.account = 1;
        d.lines = lines;
        postManyBillSettlement(*db, d);
    }
    // Writes a loan row straight into the ledger table with its settled amount and done flag
    // already set, so no settlement document exists for it. All loans carry the date 2026-12-01,
    // which leaves their order within a partner undefined; the tests sort for that reason.
    void loan(const char *no, int contact, const char *side, int item, const char *amount, const char *settled, int done)
    {
        // Compared as strings, since comparing the two char pointers would only compare addresses.
        // The result puts the amount in one column and 0 in the other: L1 gets 借款 300 and 贷款 0, L2
        // gets 借款 0 and 贷款 50.
        const bool owedToUs = QString::fromUtf8(side) == QString::fromUtf8(ledger::kOwedToUs);
        db->exec("insert into 财_借贷表 (单号,单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,结算金额,结算) "
                 "values (:n,:c,-1,'借贷',:d,:k,:s,:i,'2026-12-01',:st,:done)",
                 {{"n", no}, {"c", contact}, {"d", test::moneyValue(owedToUs ? amount : "0")},
                  {"k", test::moneyValue(owedToUs ? "0" : amount)}, {"s", QString::fromUtf8(side)}, {"i", item},
                  {"st", test::moneyValue(settled)}, {"done", done}});
    }
    // One line of an income or expense document; department 0 means that the line has none.
    struct OtherLine {
        int subject;
        int department;
        const char *amount;
    };
    // Writes a document head and its lines, all in branch 1. Kind 0 is an expense and 1 is income.
    // Department 0 is stored as null rather than 0, which is what makes the 10 of Z2 a line
    // without a department.
    void other(const char *no, int kind, const char *date, const QList<OtherLine> &lines)
    {
        db->exec("insert into 财_收支主表 (单号,收支,日期,shopid) values (:n,:k,:d,1)", {{"n", no}, {"k", kind}, {"d", date}});
        for (const OtherLine &l : lines)
            db->exec("insert into 财_收支明细 (单号,类别,部门,说明,金额) values (:n,:s,:p,'说明',:a)",
                     {{"n", no}, {"s", l.subject}, {"p", l.department ? QVariant(l.department) : QVariant()},
                      {"a", test::moneyValue(l.amount)}});
    }

    // Builds and shows a report by its form name. The caller owns the screen, and it must go
    // before the fixture whose database and main window it works with.
    std::unique_ptr<ReportScreen> open(const char *form)
    {
        const ReportSpec *spec = findReportSpec(QString::fromLatin1(form));
        // QVERIFY can't be used here because it returns without a value, so an unknown form name
        // ends the whole run.
        if (!spec)
            qFatal("no report %s", form);
        auto scr = std::make_unique<ReportScreen>(*spec);
        scr->show();
        return scr;
    }
    // Gives a field's value for the rows in dataset order, with null as an empty string. It sees
    // just the rows loaded so far, which for a long grouped report can be fewer than the query
    // finds.
    static QStringList column(ReportScreen &scr, const char *field)
    {
        QStringList out;
        for (int i = 0; i < scr.q1->recordCount(); ++i)
            out << scr.q1->valueAt(i, scr.q1->fieldIndex(QString::fromUtf8(field))).toString();
        return out;
    }
    // Reads the total boxes m1, m2 and so on up to the given number, as shown on the screen with
    // their currency sign.
    static QStringList totals(ReportScreen &scr, int boxes)
    {
        QStringList out;
        for (int i = 1; i <= boxes; ++i)
            out << scr.totalText(QStringLiteral("m%1").arg(i));
        return out;
    }
    // A row's value of a field by its key 单号, as Money ("" when empty).
    static QString moneyOf(ReportScreen &scr, const QString &no, const char *field)
    {
        // The first row with the number wins. A missing row gives "(no row)", so it can't pass for
        // a field that is there but empty.
        for (int i = 0; i < scr.q1->recordCount(); ++i)
            if (scr.q1->valueAt(i, scr.q1->fieldIndex(QStringLiteral("单号"))).toString() == no) {
                const QVariant v = scr.q1->valueAt(i, scr.q1->fieldIndex(QString::fromUtf8(field)));
                return v.isNull() ? QString() : Money::fromVariant(v).toPlainString();
            }
        return QStringLiteral("(no row)");
    }
    static QString variable(const PrintJob &job, const QString &name)
    {
        // An absent variable gives "(none)", which keeps it apart from one handed over with an
        // empty value.
        for (const ReportVariable &v : job.variables)
            if (v.name == name)
                return v.value;
        return QStringLiteral("(none)");
    }
    // Index of the row counted from 0, as isRedRow takes it, or -1 if the number isn't loaded.
    static int rowOf(ReportScreen &scr, const QString &no)
    {
        for (int i = 0; i < scr.q1->recordCount(); ++i)
            if (scr.q1->valueAt(i, scr.q1->fieldIndex(QStringLiteral("单号"))).toString() == no)
                return i;
        return -1;
    }
};

// Stands in for the settlement screen a double-click opens: notes the
// number it was asked for.
class FinanceDrillTarget : public QWidget {
public:
    // The number is read at construction, so the report must have put it into the session before
    // it asks the registry for the screen. The list is the test's own and is touched only here.
    FinanceDrillTarget(QWidget *parent, QStringList *opened) : QWidget(parent)
    {
        // The widget frees itself once closed, so the test holds no pointer to it.
        setAttribute(Qt::WA_DeleteOnClose);
        *opened << session().gSettleOpenNo;
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        // Nobody in the test closes this window, so it closes itself. The call is queued to let
        // the show event finish first, and closing then deletes the widget.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
};

}  // namespace

// Each test makes its TestDesktop first, then the fixture, then the screens; they are destroyed in
// the reverse order, so no screen outlives the database or main window. A function ending in _data
// supplies the rows for the test of the same name, and each row starts from a fresh fixture.
class FinanceReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Open receivables and payables: what was owed, settled and is left per
    // row, the return counted against the partner, the name or contact
    // filter, the optional date range and the red return rows.
    void openBills_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dates");  // 12-01 .. 12-04 ticked
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<QString>("red");
        // Totals are owed, settled and left, with returns subtracted: 500 + 80 - 100 = 480, of
        // which 200 is received and 280 remains. XS2 is missing because nothing of it is open.
        QTest::newRow("customers, all") << "TYxswskfrm" << "" << false << QStringList{"XS1", "XT1", "XS3"}
                                        << QStringList{"￥480.00", "￥200.00", "￥280.00"} << "XT1";
        QTest::newRow("customer by name") << "TYxswskfrm" << "华南" << false << QStringList{"XS1", "XT1"}
                                          << QStringList{"￥400.00", "￥200.00", "￥200.00"} << "XT1";
        QTest::newRow("customer by contact") << "TYxswskfrm" << "李工" << false << QStringList{"XS1", "XT1"}
                                             << QStringList{"￥400.00", "￥200.00", "￥200.00"} << "XT1";
        // The return XT1 of 12-05 falls outside the range ending 12-04, so the full 500 of XS1
        // counts and no row is red.
        QTest::newRow("customers, dated") << "TYxswskfrm" << "" << true << QStringList{"XS1"}
                                          << QStringList{"￥500.00", "￥200.00", "￥300.00"} << "";
        // For suppliers the signs turn round: the receipt counts positive and the purchase return
        // negative, 800 - 50 = 750, less 300 paid leaves 450.
        QTest::newRow("suppliers") << "TYjhwffrm" << "宏达" << false << QStringList{"JH1", "JT1"}
                                   << QStringList{"￥750.00", "￥300.00", "￥450.00"} << "JT1";
        // The quote must reach the query as plain text: it matches no name, raises no SQL error,
        // and the boxes show zero rather than staying blank.
        QTest::newRow("suppliers, quote typed") << "TYjhwffrm" << "宏'达" << false << QStringList{}
                                                << QStringList{"￥0.00", "￥0.00", "￥0.00"} << "";
    }
    void openBills()
    {
        QFETCH(QString, form);
        QFETCH(QString, name);
        QFETCH(bool, dates);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        QFETCH(QString, red);
        test::TestDesktop desk;
        FinanceReportsFixture f;
        auto scr = f.open(form.toLatin1().constData());
        QVERIFY(!scr->c1->isChecked());
        scr->f1->setEditText(name);
        scr->c1->setChecked(dates);
        // The dates are set in every case but count only when c1 is ticked. The undated rows prove
        // it by still listing XS3 of 12-10.
        scr->dt1->setDate(QDate(2026, 12, 1));
        scr->dt2->setDate(QDate(2026, 12, 4));
        scr->b1Click();
        QStringList listed = FinanceReportsFixture::column(*scr, "单号");
        // Both lists are sorted because this test doesn't fix the order of the rows.
        listed.sort();
        rows.sort();
        QCOMPARE(listed, rows);
        QCOMPARE(FinanceReportsFixture::totals(*scr, 3), totals);
        QCOMPARE(scr->description(), "【" + scr->com1->currentText() + "=" + name + "】");
        // Every row: its balance is its amount less what was settled, its
        // own side positive and the other side negative.
        const bool customers = form == QLatin1String("TYxswskfrm");
        for (const QString &no : std::as_const(listed)) {
            const Money owed = f.money("select 借款 from 财_借贷表 where 单号=:a", {{"a", no}});
            const Money due = f.money("select 贷款 from 财_借贷表 where 单号=:a", {{"a", no}});
            const Money settled = f.money("select 结算金额 from 财_借贷表 where 单号=:a", {{"a", no}});
            // "own" is the side on which this partner kind normally stands: 借款 for customers, 贷款
            // for suppliers. A row with an amount on the other side is a return.
            const Money own = customers ? owed : due, other = customers ? due : owed;
            // XS1 gives 500 - 200 = 300. XT1 has its 100 on the other side, giving 0 - (100 - 0) =
            // -100. The expected values come from the ledger table, so they check the report's own
            // arithmetic independently.
            const Money balance = other.isZero() ? own - settled : Money() - (other - settled);
            QCOMPARE(FinanceReportsFixture::moneyOf(*scr, no, "结算余额"), balance.toPlainString());
            QCOMPARE(FinanceReportsFixture::moneyOf(*scr, no, "已结"),
                     (other.isZero() ? settled : Money() - settled).toPlainString());
            // Checked for every listed row, so an ordinary bill wrongly shown in red fails as well
            // as a return that isn't.
            QCOMPARE(scr->isRedRow(FinanceReportsFixture::rowOf(*scr, no)), no == red);
        }
    }

    // The name lists hold the partners with open bills; printing hands the
    // template the totals as plain amounts; a double-click opens the bill's
    // number.
    void openBillsListAndPrint()
    {
        test::TestDesktop desk;
        FinanceReportsFixture f;
        auto scr = f.open("TYxswskfrm");
        QStringList names = test::comboItems(scr->f1);
        names.sort();
        // 华南科技 has two open bills but is offered once.
        QCOMPARE(names, (QStringList{"东方商行", "华南科技"}));
        scr->f1->setEditText("华南");
        scr->b1Click();
        scr->printReport();
        QCOMPARE(f.device->jobs.size(), 1);
        // A reference into the device's list. It is used only before the loop below prints again,
        // since a further job may move the list's elements.
        const PrintJob &job = f.device->jobs[0].job;
        QVERIFY(job.templatePath.endsWith("/客户欠款明细.apt"));
        QCOMPARE(FinanceReportsFixture::variable(job, "单据标题"), QString("好运商行客户欠款未付明细报表"));
        // The template gets 400.00 where the screen's box shows the same total with a currency
        // sign.
        QCOMPARE(FinanceReportsFixture::variable(job, "欠款总额"), QString("400.00"));
        QCOMPARE(FinanceReportsFixture::variable(job, "已结总额"), QString("200.00"));
        QCOMPARE(FinanceReportsFixture::variable(job, "结算余额"), QString("200.00"));
        QCOMPARE(FinanceReportsFixture::variable(job, "查询内容"), QString("【客户名称=华南】"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("客户欠款明细", job);
        // The supplier twin and the settled lists print their own templates.
        for (const char *form : {"TYjhwffrm", "TYkfjzfkmxfrm", "TYgysfkmxfrm"}) {
            // Each form adds exactly one job, so last() is the one just printed and the final
            // count is 1 + 3 = 4.
            auto other = f.open(form);
            other->printReport();
            const PrintJob &j = f.device->jobs.last().job;
            // The base name drops the folder and the extension, leaving the template name that the
            // check expects.
            TAVK_VERIFY_SHIPPED_TEMPLATE(QFileInfo(j.templatePath).completeBaseName(), j);
        }
        QCOMPARE(f.device->jobs.size(), 4);
    }

    // Settled receipts and payments of a period, by partner name; the branch
    // is the settlement document's.
    void settled_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("shop");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");
        // The boxes hold the number of documents and their sum, 200 + 300 = 500. The later receipt
        // comes first, and this test compares without sorting, so the order is part of what is
        // checked.
        QTest::newRow("receipts of the month") << "TYkfjzfkmxfrm" << "" << 0
                                               << QStringList{"S03202612071001", "S03202612061001"}
                                               << QStringList{"2", "￥500.00"};
        QTest::newRow("one customer") << "TYkfjzfkmxfrm" << "东方" << 0 << QStringList{"S03202612071001"}
                                      << QStringList{"1", "￥300.00"};
        // Shop 0 puts no limit on the branch; branch 2 has no settlements, so the same query finds
        // nothing.
        QTest::newRow("another branch") << "TYkfjzfkmxfrm" << "" << 2 << QStringList{} << QStringList{"0", "￥0.00"};
        QTest::newRow("payments") << "TYgysfkmxfrm" << "" << 0 << QStringList{"F03202612061001"}
                                  << QStringList{"1", "￥300.00"};
    }
    void settled()
    {
        QFETCH(QString, form);
        QFETCH(QString, name);
        QFETCH(int, shop);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        test::TestDesktop desk;
        FinanceReportsFixture f;
        auto scr = f.open(form.toLatin1().constData());
        // The period starts at the session's month start without anything being typed.
        QCOMPARE(scr->dt1->date(), QDate(2026, 12, 1));
        // Set after opening and before the query, which shows that the branch is taken up when b1
        // is pressed.
        session().gReportShopId = shop;
        scr->f1->setEditText(name);
        scr->b1Click();
        // Put back before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the branch set for later tests.
        session().gReportShopId = 0;
        QCOMPARE(FinanceReportsFixture::column(*scr, "单号"), rows);
        QCOMPARE(FinanceReportsFixture::totals(*scr, 2), totals);
        QCOMPARE(scr->description(),
                 "【" + scr->com1->currentText() + "=" + name + "】【开始日期：2026-12-01-结束日期：2026-12-13】");
    }

    // A double-click on a receipt opens it in the settlement screen.
    void settledOpensTheReceipt()
    {
        test::TestDesktop desk;
        FinanceReportsFixture f;
        QStringList opened;
        screenRegistry().registerFactory("Tkfskfrm", [&opened](QWidget *p) -> QWidget * {
            return new FinanceDrillTarget(p, &opened);
        });
        // The registry outlives this test while the factory holds a reference to the local list,
        // so the factory must be removed on every way out, a failed comparison included.
        auto unregister = qScopeGuard([] { screenRegistry().unregisterFactory("Tkfskfrm"); });
        auto scr = f.open("TYkfjzfkmxfrm");
        // Record numbers count from 1: with the later receipt first, record 2 is the one of 12-06.
        scr->q1->setRecNo(2);
        scr->g1DblClick();
        QCOMPARE(opened, QStringList{"S03202612061001"});
    }

    // A supplier whose bills are all settled is not offered, but typing its
    // name finds its payments; a start after the end is refused.
    void settledPayments()
    {
        test::TestDesktop desk;
        FinanceReportsFixture f;
        f.db->exec("insert into 供货商资料 (编号,名称,停用) values (32,'已清供应商',0)");
        // Opened for 60 and then paid 60, so supplier 32 has payments but no open bill.
        f.bill("JH2", ledger::kOwedByUs, ledger::item::PurchaseReceipt, "60", "2026-12-08", -1, 32);
        f.settle(false, "F03202612091001", QDate(2026, 12, 9), 32, "已清供应商", {{"JH2", Money(60), Money(), Money(60)}});
        auto scr = f.open("TYgysfkmxfrm");
        // Only 宏达批发 still has something open, 500 of JH1. The box takes typed text too, which is
        // how the settled supplier is reached below.
        QCOMPARE(test::comboItems(scr->f1), QStringList{"宏达批发"});
        scr->f1->setEditText("已清");
        scr->b1Click();
        QCOMPARE(FinanceReportsFixture::column(*scr, "单号"), QStringList{"F03202612091001"});
        QCOMPARE(FinanceReportsFixture::column(*scr, "付款账户").size(), 1);
        // One day past the period's end of 12-13. The expected message has to be announced before
        // the click that raises it.
        scr->dt1->setDate(QDate(2026, 12, 14));
        desk.messages().expectInformation("开始日期不能大于结束日期,请重新输入!");
        scr->b1Click();
        // The refused query leaves the earlier result in place instead of emptying the grid.
        QCOMPARE(FinanceReportsFixture::column(*scr, "单号"), QStringList{"F03202612091001"});
    }

    // The loan partners' lists: each row's open amount is its amount less
    // what was settled; rows of a contact without a company are left out
    // (though the company list offers its empty name); settled rows are
    // neither listed nor offered.
    void contactBalances_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<QStringList>("offered");
        // Here the boxes are open receivables, open payables and their difference: L1 leaves 300 -
        // 100 = 200, L2 leaves 50, net 150. In the lent and borrowed forms below they are amount,
        // settled and left instead.
        QTest::newRow("summary") << "TYysyffrm" << "" << QStringList{"L1", "L2"}
                                 << QStringList{"￥200.00", "￥50.00", "￥150.00"} << QStringList{"", "信达投资"};
        // The only loan of 远东贸易 is fully settled, so typing its name finds nothing. The offered
        // names don't depend on what is typed.
        QTest::newRow("summary, other company") << "TYysyffrm" << "远东" << QStringList{}
                                                << QStringList{"￥0.00", "￥0.00", "￥0.00"} << QStringList{"", "信达投资"};
        QTest::newRow("lent") << "TYjcwsfrm" << "" << QStringList{"L1"} << QStringList{"￥300.00", "￥100.00", "￥200.00"}
                              << QStringList{"", "信达投资"};
        // No empty name is offered here, because the loan of the contact without a company was
        // lent, not borrowed.
        QTest::newRow("borrowed") << "TYjrwfkfrm" << "信达" << QStringList{"L2"}
                                  << QStringList{"￥50.00", "￥0.00", "￥50.00"} << QStringList{"信达投资"};
    }
    void contactBalances()
    {
        QFETCH(QString, form);
        QFETCH(QString, company);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        QFETCH(QStringList, offered);
        test::TestDesktop desk;
        FinanceReportsFixture f;
        auto scr = f.open(form.toLatin1().constData());
        // Engines place the empty name first or last.
        QStringList listed = test::comboItems(scr->f1);
        listed.sort();
        QCOMPARE(listed, offered);
        // These reports list open balances without a period, so the date fields stay hidden, and
        // b2 carries no menu.
        QVERIFY(!scr->dt1->isVisible());
        QVERIFY(!scr->di2->isVisible());
        QVERIFY(scr->b2->menu() == nullptr);
        scr->f1->setEditText(company);
        scr->b1Click();
        QStringList nos = FinanceReportsFixture::column(*scr, "单号");
        nos.sort();  // rows of one partner and day come in either order
        QCOMPARE(nos, rows);
        QCOMPARE(FinanceReportsFixture::totals(*scr, 3), totals);
        // Only the summary splits the amount into receivable and payable columns, and the case
        // without rows has nothing to look up.
        if (form == QLatin1String("TYysyffrm") && !rows.isEmpty()) {
            // The open amount is expected, not the 300 lent. The column that doesn't apply to the
            // row is null, hence the empty string in the next check.
            QCOMPARE(FinanceReportsFixture::moneyOf(*scr, "L1", "应收金额"), QString("200"));
            QCOMPARE(FinanceReportsFixture::moneyOf(*scr, "L1", "应付金额"), QString());
            QCOMPARE(FinanceReportsFixture::moneyOf(*scr, "L2", "应付金额"), QString("50"));
            // What we owe is negative and red in the net column, and this is how L2 lowers the
            // total from 200 to 150.
            QCOMPARE(FinanceReportsFixture::moneyOf(*scr, "L2", "未结算金额"), QString("-50"));
            QVERIFY(scr->isRedRow(FinanceReportsFixture::rowOf(*scr, "L2")));
            QVERIFY(!scr->isRedRow(FinanceReportsFixture::rowOf(*scr, "L1")));
        }
    }

    // The column layout is the operator's own: another operator opens the
    // report with the columns as they were made.
    void contactBalancesLayoutPerOperator()
    {
        test::TestDesktop desk;
        FinanceReportsFixture f;
        // Operators of this run alone: runs side by side share the settings.
        const int first = 100000 + int(QCoreApplication::applicationPid() % 100000) * 2;
        // Removes both operators' layouts even when a comparison fails midway, so the real
        // settings don't gather leftovers.
        auto cleanUp = qScopeGuard([&] {
            QSettings settings;
            for (int id : {first, first + 1})
                settings.remove(QStringLiteral("reports/TYysyffrm/%1").arg(id));
        });
        test::DocumentDb::setOperator(first, "张三");
        {
            auto scr = f.open("TYysyffrm");
            QCOMPARE(scr->g1->layoutKey(), QStringLiteral("reports/TYysyffrm/%1").arg(first));
            // Moving the first column to the fourth place puts another column in front, so
            // logicalIndex(0) is no longer 0. That is the sign looked for after reopening.
            scr->g1->view()->horizontalHeader()->moveSection(0, 3);
            QSettings settings;
            scr->g1->saveLayout(settings, scr->g1->layoutKey());
        }
        {
            // A new screen, opened after the first has gone, so the moved column can only come
            // from the saved settings.
            auto scr = f.open("TYysyffrm");
            QVERIFY(scr->g1->view()->horizontalHeader()->logicalIndex(0) != 0);
        }
        test::DocumentDb::setOperator(first + 1, "李四");
        {
            auto scr = f.open("TYysyffrm");
            QCOMPARE(scr->g1->view()->horizontalHeader()->logicalIndex(0), 0);
        }
    }

    // Other expenses and income: the kind, the subject and the department
    // narrow the lines; lines without a department are never listed; the
    // summary numbers its rows from 1 on every query.
    void otherIncomeExpense_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("totals");
        // 120 + 80 + 30 = 230 over three lines. The 10 of Z2 is left out for want of a department
        // and the 999 of Z4 for its November date.
        QTest::newRow("expenses") << "TYkzmxfrm" << 0 << "" << "" << QStringList{"120", "80", "30"}
                                  << QStringList{"3", "￥230.00"};
        QTest::newRow("office expenses") << "TYkzmxfrm" << 0 << "办公" << "" << QStringList{"120", "30"}
                                         << QStringList{"2", "￥150.00"};
        QTest::newRow("sales department") << "TYkzmxfrm" << 0 << "" << "销售" << QStringList{"80"}
                                          << QStringList{"1", "￥80.00"};
        QTest::newRow("income") << "TYkzmxfrm" << 1 << "" << "" << QStringList{"500"} << QStringList{"1", "￥500.00"};
        // The summary adds up lines of the same subject and department: 120 + 30 = 150 for 办公费/财务部
        // and 80 for 差旅费/销售部, so the count box shows 2 rows, not 3 lines.
        QTest::newRow("expense summary") << "TYkzhzfrm" << 0 << "" << "" << QStringList{"150", "80"}
                                         << QStringList{"2", "￥230.00"};
    }
    void otherIncomeExpense()
    {
        QFETCH(QString, form);
        QFETCH(int, kind);
        QFETCH(QString, subject);
        QFETCH(QString, department);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, totals);
        test::TestDesktop desk;
        FinanceReportsFixture f;
        auto scr = f.open(form.toLatin1().constData());
        scr->com1->setCurrentIndex(kind);
        // Setting the index in code opens and closes no popup, so the handler for the choice is
        // called by hand.
        scr->com1CloseUp();
        scr->f1->setEditText(subject);
        scr->f2->setEditText(department);
        scr->b1Click();
        const bool detail = form == QLatin1String("TYkzmxfrm");
        QStringList listed;
        // The detail and the summary name their amount column differently. Going through Money
        // makes the text independent of how the database returns the number.
        for (int i = 0; i < scr->q1->recordCount(); ++i)
            listed << Money::fromVariant(scr->q1->valueAt(i, scr->q1->fieldIndex(detail ? "金额" : "收支总额"))).toPlainString();
        // Lines of one document come in either order.
        listed.sort();
        amounts.sort();
        QCOMPARE(listed, amounts);
        QCOMPARE(FinanceReportsFixture::totals(*scr, 2), totals);
        if (!detail) {
            // The second query must number its two rows 1 and 2 again, not carry on with 3 and 4.
            scr->b1Click();
            QCOMPARE(FinanceReportsFixture::column(*scr, "编号"), (QStringList{"1", "2"}));
        }
        scr->printReport();
        QCOMPARE(f.device->jobs.size(), 1);
        const PrintJob &job = f.device->jobs[0].job;
        QCOMPARE(FinanceReportsFixture::variable(job, "收支类别"), kind ? QString("其它收入") : QString("其它支出"));
        // The printed count must match the first box on the screen, which is checked above.
        QCOMPARE(FinanceReportsFixture::variable(job, "收支数量"), totals[0]);
        TAVK_VERIFY_SHIPPED_TEMPLATE(detail ? "开支收入明细报表" : "开支收入汇总报表", job);
        QCOMPARE(scr->exportTitle(), kind ? QString("收入明细") : QString("支出明细"));
    }

    // The expense lines grouped by date and document, as the screen opens
    // them, are read on as scrolled: the groups shown at every step are the
    // first of a full read's, with their counts and sums, the footer and
    // boxes the whole result's from the start.
    void otherExpensesGroupedReadOn()
    {
        test::TestDesktop desk;
        FinanceReportsFixture f;
        // Adds 48 documents, two a day from 11-01 to 11-24. Document 1 has 900 lines and the other
        // 47 have 60, so 3720 lines in all, with one group far longer than its neighbours. The
        // three padded digits keep Z001 apart from the fixture's Z1.
        for (int d = 0; d < 48; ++d) {
            // Kept in named byte arrays because other() takes bare char pointers, which must stay
            // valid through the call.
            const QByteArray no = QStringLiteral("Z%1").arg(d, 3, 10, QLatin1Char('0')).toLatin1();
            const QByteArray day = QStringLiteral("2026-11-%1").arg(1 + d / 2, 2, 10, QLatin1Char('0')).toLatin1();
            QList<FinanceReportsFixture::OtherLine> lines;
            for (int i = 0; i < (d == 1 ? 900 : 60); ++i)
                lines << FinanceReportsFixture::OtherLine{i % 2 ? 50801 : 50802, i % 3 ? 5 : 6, i % 4 ? "12.5" : "3"};
            f.other(no.constData(), 0, day.constData(), lines);
        }
        // Both screens run the same query, so their groups and totals can be compared. The range
        // is widened to November and December, which brings in the new documents and Z4 as well.
        const auto query = [](ReportScreen &scr) {
            scr.com1->setCurrentIndex(0);
            scr.com1CloseUp();
            scr.dt1->setDate(QDate(2026, 11, 1));
            scr.dt2->setDate(QDate(2026, 12, 31));
            scr.b1Click();
        };
        auto whole = f.open("TYkzmxfrm");
        // The reference screen is queried without groups, read to the end, and grouped only
        // afterwards, so its group headers are built from all the rows and owe nothing to reading
        // on.
        whole->g1->groupBy({});
        query(*whole);
        whole->readAllReportRows();
        whole->g1->groupBy({"收支日期", "单号"});
        // Runs the report's own SQL again directly, to prove that the reference really holds every
        // row.
        const int total = f.db->select(whole->lastSql(), whole->q1->params()).size();
        QCOMPARE(whole->q1->recordCount(), total);
        const QStringList boxes = FinanceReportsFixture::totals(*whole, 2);

        auto scr = f.open("TYkzmxfrm");
        QCOMPARE(scr->g1->groupFields(), QStringList({"收支日期", "单号"}));
        query(*scr);
        // Without this the test would prove nothing: the grouped screen must start with only part
        // of the rows, while its boxes already show the totals of the whole.
        QVERIFY(scr->q1->recordCount() < total);
        QCOMPARE(FinanceReportsFixture::totals(*scr, 2), boxes);
        test::verifyGroupsReadOn(*scr, test::shownGroupHeaders(whole->g1), test::footerTexts(whole->g1));
        // A failed check inside the helper returns only from the helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        // Reading on must end with each row loaded once, none skipped or read twice.
        QCOMPARE(scr->q1->recordCount(), total);
    }
};

TAVK_DB_TEST_CLASS(FinanceReportsTest)
#include "finance_reports_test.moc"
