// The receipts and payments screen as an operator uses it: a new receipt of
// a customer's open bills, typed and auto-filled amounts, the refusals that
// keep the entry, a failed posting that keeps it too, opening a receipt by
// number from a report, deleting, and the print.
#include "core/services/data_module.h"
#include "core/shell/document_opener.h"
#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "core/services/settlement_posting.h"
#include "core/services/session.h"
#include "finance/finance_screens.h"
#include "finance/receipts_screen.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "platform/report_engine.h"
#include "tests/common/document_fixture.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QTableView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

struct ReceiptsScreenFixture : test::DocumentDb {
    MainWindow mainfrm;

    ReceiptsScreenFixture()
    {
        Session &s = session();
        s.gCompanyName = "好运商行";
        s.gDefaultAccountId = 1;
        s.gMonthStart = QDate(2026, 12, 1);
        setMainfrm(&mainfrm);
        db->exec("insert into Quenda_客户资料 (编号,名称,停用) values (21,'华兴商贸',0)");
        db->exec("insert into Quenda_客户资料 (编号,名称,停用) values (22,'无欠款客户',0)");
        db->exec("insert into 供货商资料 (编号,名称,停用) values (31,'宏达文具厂',0)");
        db->exec("insert into 供货商资料 (编号,名称,停用) values (32,'无欠款供应商',0)");
        bill("X03202612011001", "借", "300", "2026-12-01", 21, -1);
        bill("X03202612021001", "借", "200", "2026-12-02", 21, -1);
        bill("X03202612031001", "借", "100", "2026-12-03", 21, -1);
        bill("J03202612041001", "贷", "500", "2026-12-04", -1, 31);
        dm.OpenAllLookups();
    }
    ~ReceiptsScreenFixture()
    {
        setDM(nullptr);
        setMainfrm(nullptr);
    }

    void bill(const char *no, const char *side, const char *amount, const char *date, int customer, int supplier)
    {
        OpenBill b;
        b.no = QString::fromLatin1(no);
        b.side = QString::fromUtf8(side);
        b.item = customer > 0 ? ledger::item::SalesBill : ledger::item::PurchaseReceipt;
        b.bizDate = QString::fromLatin1(date);
        b.note = customer > 0 ? "销售未收款项" : "采购未付款项";
        b.amount = Money::fromString(amount);
        b.customerId = customer;
        b.supplierId = supplier;
        LedgerService(*db).openBill(b);
    }

    // The user types an amount into the current line's 本次款项 and leaves it.
    static void typeAmount(ReceiptsScreen &w, int row, const QString &text)
    {
        w.q3->setRecNo(row + 1);
        w.q3->fieldByName("本次款项").setValue(text);
        w.q3->post();
    }

    static void chooseMethod(ReceiptsScreen &w, int method)
    {
        test::chooseCombo(w.sheet().method, method);
    }
};

ReceiptsScreen *openReceipts(int mode, const QString &no = QString())
{
    session().gSettleMode = mode;
    session().gSettleOpenNo = no;
    auto *w = new ReceiptsScreen;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
}

}  // namespace

class ReceiptsScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerFinanceScreens(); }

    // A receipt from the first open to the posted document: the bills of the
    // chosen customer, a wrong amount reset, auto-fill, the totals, and the
    // rows in the database.
    void newReceipt()
    {
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        std::unique_ptr<ReceiptsScreen> w(openReceipts(2));
        QVERIFY(w->tabs()->isTabVisible(0));
        QVERIFY(!w->tabs()->isTabVisible(1));
        QCOMPARE(w->sheet().searchBox->text(), QString("202612"));

        w->AddClick();
        QCOMPARE(w->editState(), 1);
        QCOMPARE(w->sheet().addButton->text(), QString("确定"));
        QVERIFY(w->sheet().datePanel->isVisible());
        QCOMPARE(w->sheet().number->text(), QString("S03202612131001"));
        test::chooseCombo(w->sheet().partner, 21);
        QCOMPARE(w->q3->recordCount(), 3);
        QCOMPARE(w->sheet().remark->text(), QString("华兴商贸-收款结算"));
        QCOMPARE(w->sheet().totalOpen->text(), QString("600.00"));

        desk.messages().expectInformation("输入款项金额有误,请重新输入!");
        ReceiptsScreenFixture::typeAmount(*w, 0, "301");
        QCOMPARE(w->q3->fieldByName("本次款项").asMoney(), Money());
        desk.messages().expectInformation("输入款项金额有误,请重新输入!");
        ReceiptsScreenFixture::typeAmount(*w, 0, "-1");
        QCOMPARE(w->q3->fieldByName("本次款项").asMoney(), Money());

        // Typed into the grid: text that is no amount.
        {
            QAbstractItemModel *m = w->sheet().grid->view()->model();
            int col = -1;
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == "本次收款")
                    col = c;
            QVERIFY(col >= 0);
            desk.messages().expectInformation("输入款项金额有误,请重新输入!");
            m->setData(m->index(1, col), "十块", Qt::EditRole);
            QCOMPARE(Money::fromVariant(w->q3->valueAt(1, w->q3->fieldIndex("本次款项"))), Money());
            QVERIFY(!w->q3->isEditing());
        }

        w->AutoFill();
        QCOMPARE(w->sheet().totalAmount->text(), w->sheet().totalOpen->text());
        ReceiptsScreenFixture::typeAmount(*w, 2, "40");
        QCOMPARE(w->sheet().totalAmount->text(), QString("540.00"));

        ReceiptsScreenFixture::chooseMethod(*w, 5001);
        desk.messages().expectQuestion("是否新增 华兴商贸 收款单据?", true).expectInformation("收款单据新增成功！");
        w->AddClick();
        QCOMPARE(w->editState(), 0);
        QCOMPARE(w->sheet().addButton->text(), QString("新增"));
        QVERIFY(!w->sheet().datePanel->isVisible());
        QCOMPARE(f.money("select 金额 from 财_结账主表 where 单号='S03202612131001' and 收付=0 and 方式=5001"), Money(540));
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 结算<>0 and 类别='借'"), 2);
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号='X03202612031001'"), Money(40));
        QCOMPARE(f.count("select count(*) from 财_现金流量表 where 款项类别='现金-收款' and 收入金额=540"), 1);
        // The grid shows the posted lines with their bills' dates and remarks.
        QCOMPARE(w->sheet().grid->dataSet(), w->q2);
        QCOMPARE(w->q2->recordCount(), 3);
        QCOMPARE(w->q2->fieldByName("备注").asString(), QString("销售未收款项"));
        QCOMPARE(w->sheet().totalAmount->text(), QString("540.00"));

        // Another workstation stores the number shown meanwhile: the receipt
        // is stored under the next one, and the message says which.
        w->AddClick();
        QCOMPARE(w->sheet().number->text(), QString("S03202612131002"));
        f.db->exec("insert into 财_结账主表 (单号,收付,金额,shopid) values ('S03202612131002',0,0,1)");
        test::chooseCombo(w->sheet().partner, 21);
        w->AutoFill();
        ReceiptsScreenFixture::chooseMethod(*w, 5001);
        desk.messages().expectQuestion("是否新增 华兴商贸 收款单据?", true);
        desk.messages().expectInformation("收款单据新增成功！单号为：S03202612131003");
        w->AddClick();
        QCOMPARE(w->editState(), 0);
        QCOMPARE(f.money("select 金额 from 财_结账主表 where 单号='S03202612131003'"), Money(60));
    }

    // Loading a customer's many bills fills the entry grid and adds up its
    // totals once, not again after every row (which grows with the square of
    // the bills); the totals are those of all the rows.
    void loadingManyBillsAddsTheTotalsUpOnce()
    {
        struct CountingReceipts : ReceiptsScreen {
            int totals = 0;
            void totalsUpdated(Sheet &s) override
            {
                ++totals;
                ReceiptsScreen::totalsUpdated(s);
            }
        };
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        for (int i = 0; i < 150; ++i)
            f.bill(qPrintable(QStringLiteral("XM%1").arg(i, 6, 10, QLatin1Char('0'))), "借", "2", "2026-11-01", 21, -1);
        session().gSettleMode = 2;
        CountingReceipts w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.AddClick();
        test::chooseCombo(w.sheet().partner, 21);
        QCOMPARE(w.q3->recordCount(), 153);
        w.totals = 0;
        w.LoadCustomerBills();
        QCOMPARE(w.q3->recordCount(), 153);
        QVERIFY2(w.totals <= 3, qPrintable(QString::number(w.totals)));
        QCOMPARE(w.sheet().totalOpen->text(), QString("900.00"));
        w.DeleteClick();
    }

    // The confirmation's refusals, in order; each keeps the entry and writes
    // nothing.
    void refusalsKeepTheEntry()
    {
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        LedgerService(*f.db).addPrepaidRow(21, "YF0310000001", QDate(2026, 12, 1), QDate(2026, 12, 1), Money(80), 1, 1, 1,
                                           "预收", ledger::prepaid::Deposit);
        std::unique_ptr<ReceiptsScreen> w(openReceipts(2));
        w->AddClick();
        desk.messages().expectInformation("借款单位不能为空,请重新输入！");
        w->AddClick();
        test::chooseCombo(w->sheet().partner, 21);
        QCOMPARE(w->prepaid(), Money(80));
        QCOMPARE(w->sheet().prepaidBalance->text(), QString("80.00"));
        desk.messages().expectInformation("收款方式不能为空,请重新输入！");
        w->AddClick();
        ReceiptsScreenFixture::chooseMethod(*w, 5001);
        desk.messages().expectInformation("收款金额不能为零,请重新输入！");
        w->AddClick();
        ReceiptsScreenFixture::typeAmount(*w, 0, "100");
        w->sheet().prepaidBox->setChecked(true);
        desk.messages().expectInformation("客户预付款不够抵扣收款金额，操作取消！");
        w->AddClick();
        QCOMPARE(w->editState(), 1);
        QCOMPARE(w->q3->recordCount(), 3);
        QCOMPARE(f.count("select count(*) from 财_结账主表"), 0);
        // Searching or printing while entering asks to save first; the
        // entry stays.
        desk.messages().expectInformation("业务正在进行中,请先保存单据!");
        w->SearchClick();
        desk.messages().expectInformation("业务正在进行中,请先保存单据!");
        w->PrintClick();
        QCOMPARE(w->editState(), 1);
        QCOMPARE(w->q3->recordCount(), 3);

        // 取消 discards the new document.
        w->DeleteClick();
        QCOMPARE(w->editState(), 0);
        QCOMPARE(f.count("select count(*) from 财_结账主表"), 0);
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 结算金额<>0"), 0);
    }

    // A customer without open bills gets the message and the remark; a
    // supplier without any keeps the grid as it was.
    void partnersWithoutBills()
    {
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        std::unique_ptr<ReceiptsScreen> w(openReceipts(2));
        w->AddClick();
        desk.messages().expectInformation("本客户没有欠款！");
        test::chooseCombo(w->sheet().partner, 22);
        QCOMPARE(w->q3->recordCount(), 0);
        QCOMPARE(w->sheet().remark->text(), QString("无欠款客户-收款结算"));
        w->DeleteClick();
    }

    // While the partner list is open it offers only the partners with open
    // bills; closed, it holds every partner again.
    void openPartnerListOffersPartnersWithBills_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("withBills");
        QTest::addColumn<QString>("withoutBills");
        QTest::newRow("customers") << 2 << "华兴商贸" << "无欠款客户";
        QTest::newRow("suppliers") << 3 << "宏达文具厂" << "无欠款供应商";
    }
    void openPartnerListOffersPartnersWithBills()
    {
        QFETCH(int, mode);
        QFETCH(QString, withBills);
        QFETCH(QString, withoutBills);
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        std::unique_ptr<ReceiptsScreen> w(openReceipts(mode));
        w->AddClick();
        QComboBox *box = w->sheet().partner;
        auto items = [box] {
            QStringList names;
            for (int i = 0; i < box->count(); ++i)
                names << box->itemText(i);
            return names;
        };
        QVERIFY(items().contains(withoutBills));
        box->showPopup();
        QVERIFY(items().contains(withBills));
        QVERIFY(!items().contains(withoutBills));
        box->hidePopup();
        QTRY_VERIFY_WITH_TIMEOUT(items().contains(withoutBills), 5000);
        QVERIFY(items().contains(withBills));
        w->DeleteClick();
    }

    // The posting fails in the database: the operator is told, the entry and
    // its amounts stay, nothing is written.
    void failedPostingKeepsInput()
    {
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        std::unique_ptr<ReceiptsScreen> w(openReceipts(3));
        QVERIFY(w->tabs()->isTabVisible(1));
        w->AddClick();
        QCOMPARE(w->editState(), 2);
        test::chooseCombo(w->sheet().partner, 31);
        ReceiptsScreenFixture::chooseMethod(*w, 5002);
        w->AutoFill();
        // Another workstation pays the bill meanwhile.
        f.db->exec("update 财_借贷表 set 结算金额=100 where 单号='J03202612041001'");
        desk.messages().expectQuestion("是否新增 宏达文具厂 付款单据?", true);
        desk.messages().expectError("付款单据没有保存");
        w->AddClick();
        QCOMPARE(w->editState(), 2);
        QCOMPARE(w->q3->fieldByName("本次款项").asMoney(), Money(500));
        QCOMPARE(f.count("select count(*) from 财_结账主表"), 0);
        QCOMPARE(f.count("select count(*) from 财_现金流量表"), 0);
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号='J03202612041001'"), Money(100));
        w->DeleteClick();
    }

    // From a report by number: that receipt only, with its lines; deleting
    // it reopens the bills; an audited one is refused.
    void openByNumberAndDelete()
    {
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        ManyBillSettlement d;
        d.receipt = true;
        d.no = "S03202612131001";
        d.date = QDate(2026, 12, 13);
        d.partnerId = 21;
        d.partnerName = "华兴商贸";
        d.handlerId = 1;
        d.method = 5001;
        d.methodName = "现金";
        d.account = 1;
        d.lines = {{"X03202612011001", Money(300), Money(), Money(300)}, {"X03202612021001", Money(200), Money(), Money(50)}};
        postManyBillSettlement(*f.db, d);

        std::unique_ptr<ReceiptsScreen> w(openReceipts(4, d.no));
        QCOMPARE(w->q1->recordCount(), 1);
        QCOMPARE(w->q2->recordCount(), 2);
        QCOMPARE(w->q2->fieldByName("业务日期").asDate(), QDate(2026, 12, 1));
        QCOMPARE(w->sheet().partner->currentText(), QString("华兴商贸"));

        f.db->exec("update 财_审核 set 审核=1 where 单号=:a", {{"a", d.no}});
        desk.messages().expectInformation("业务已审核,不能更改或删除,如要继续操作,请先执行反审核~!");
        w->DeleteClick();
        QCOMPARE(f.count("select count(*) from 财_结账主表"), 1);

        f.db->exec("update 财_审核 set 审核=0 where 单号=:a", {{"a", d.no}});
        desk.messages().expectQuestion("是否删除收款单据-" + d.no + "?", true).expectInformation("数据删除成功！");
        w->DeleteClick();
        QCOMPARE(f.count("select count(*) from 财_结账主表"), 0);
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 结算金额<>0 or 结算<>0"), 0);
    }

    // The menu entries open their sheet; a report opens a payment by its
    // number, and the opener refuses while a document is being entered.
    void opensFromMenuAndByNumber()
    {
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        ManyBillSettlement d;
        d.receipt = false;
        d.no = "F03202612131001";
        d.date = QDate(2026, 12, 13);
        d.partnerId = 31;
        d.partnerName = "宏达文具厂";
        d.handlerId = 1;
        d.method = 5002;
        d.methodName = "银行转账";
        d.account = 2;
        d.lines = {{"J03202612041001", Money(500), Money(), Money(200)}};
        postManyBillSettlement(*f.db, d);

        bool seen = false;
        test::whenModal<ReceiptsScreen>([&](ReceiptsScreen *w) {
            seen = w->tabs()->isTabVisible(0) && !w->tabs()->isTabVisible(1);
            w->close();
        });
        screenRegistry().open("Tkfskfrm", {.setBefore = [] { session().gSettleMode = 2; }});
        QVERIFY(seen);

        QString shown;
        test::whenModal<ReceiptsScreen>([&](ReceiptsScreen *w) {
            shown = w->sheet().number->text() + "|" + QString::number(w->q2->recordCount()) + "|" +
                    w->sheet().partner->currentText();
            // While entering, the opener refuses and the screen can't close.
            w->AddClick();
            desk.messages().expectInformation("业务正在进行中,请先保存单据!");
            QVERIFY(!DocumentOpener::OpenDocument(d.no));
            w->DeleteClick();
            w->close();
        });
        QVERIFY(DocumentOpener::OpenDocument(d.no));
        QCOMPARE(shown, QString("F03202612131001|1|宏达文具厂"));
    }

    // The print hands the lines and the header's texts to the shipped
    // template.
    void printsTheReceipt()
    {
        test::TestDesktop desk;
        ReceiptsScreenFixture f;
        auto device = std::make_shared<FakePrintDevice>();
        f.mainfrm.setPrintDevice(device);
        std::unique_ptr<ReceiptsScreen> w(openReceipts(2));
        w->AddClick();
        test::chooseCombo(w->sheet().partner, 21);
        ReceiptsScreenFixture::chooseMethod(*w, 5001);
        w->AutoFill();
        desk.messages().expectQuestion("是否新增 华兴商贸 收款单据?", true).expectInformation("收款单据新增成功！");
        w->AddClick();
        w->PrintClick();
        QCOMPARE(device->jobs.size(), 1);
        const PrintJob &job = device->jobs.first().job;
        QVERIFY(job.templatePath.endsWith("/收款明细表.apt"));
        QCOMPARE(job.datasets.size(), 1);
        QCOMPARE(job.datasets[0].name, QString("收款明细"));
        QCOMPARE(job.datasets[0].data->rowCount(), 3);
        QHash<QString, QString> vars;
        for (const ReportVariable &v : job.variables)
            vars.insert(v.name, v.value);
        QCOMPARE(vars.value("单据标题"), QString("好运商行客户应收款明细"));
        QCOMPARE(vars.value("借款单位"), QString("华兴商贸"));
        QCOMPARE(vars.value("收款方式"), QString("现金"));
        QCOMPARE(vars.value("收款去向"), QString("现金"));
        QCOMPARE(vars.value("收款单号"), QString("S03202612131001"));
        TAVK_VERIFY_SHIPPED_TEMPLATE(QStringLiteral("收款明细表"), job);
    }
};

TAVK_DB_TEST_CLASS(ReceiptsScreenTest)
#include "receipts_screen_test.moc"
