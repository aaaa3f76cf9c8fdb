/*
 * Runs the purchase, sales and parts document queries and the parts statistics dialog on a small
 * set of documents, and compares what they show with values worked out by hand. A test builds a
 * SalesQueryFixture, adds lines with addDocuments() where it needs them, opens a screen through
 * open() and fills in and starts the search with runQuery(). The results are then read from q1,
 * the list, and from q2, the lines of the list's current document. Records have to be in the
 * database before the search runs, and a row has to be located before its fields or panes are
 * read. The session values and the main window pointer are set outside the fixture's own members,
 * so the fixture and the statistics test set them before opening anything.
 */
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/dataset.h"
#include "platform/data_grid.h"
#include "reports/document_query_screen.h"
#include "reports/parts_sales_statistics_dialog.h"
#include "reports/report_screen.h"
#include "reports/report_screens.h"
#include "reports/report_spec.h"
#include "tests/common/document_fixture.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>

using namespace tavk;

namespace {

// Receipts and bills of December 2026, one of each without an open bill:
//   K1 12-05 华南电子 lines 500, discount 10 % (50), payable 450, open bill
//   K2 11-20 北方五金 100, open bill (settled)
//   K3 12-06 华南电子 80, no open bill
//   X1 12-03 华兴商贸 120 open bill; X2 12-04 华兴商贸 no open bill
//   A1 12-02 parts bill of 华兴商贸; A2 12-02 of a customer no longer on file
struct SalesQueryFixture : test::DocumentDb {
    // Built after the DocumentDb base and destroyed before it, so the database exists for the
    // window's whole life.
    MainWindow mainfrm;

    SalesQueryFixture()
    {
        // K2 of 11-20 falls before this month start and the other documents after it. Fixing the
        // date keeps whatever reads it independent of the day the tests run.
        session().gMonthStart = QDate(2026, 12, 1);
        setMainfrm(&mainfrm);
        Db &d = *db;
        d.exec("insert into 供货商资料 (编号,名称) values (801,'华南电子'),(802,'北方五金')");
        d.exec("insert into Quenda_客户资料 (编号,名称,公私,停用,shopid) values (21,'华兴商贸',0,0,1)");
        // K1 is stored with 进货金额 450, already less its discount of 50, while the list is expected
        // to show 500 under the same name.
        d.exec("insert into 进货主表 (进货单号,进货日期,进货商编号,折扣比例,进货金额,折扣金额,应付金额,shopid) values "
               "('K1','2026-12-05 00:00:00',801,10,450,50,450,1),('K2','2026-11-20 00:00:00',802,0,100,0,100,1),"
               "('K3','2026-12-06 00:00:00',801,0,80,0,80,1)");
        d.exec("insert into 销售主表 (销售单号,销售日期,客户编号,销售总额,折扣金额,应交税金,实收金额,shopid) values "
               "('X1','2026-12-03 00:00:00',21,120,0,0,120,1),('X2','2026-12-04 00:00:00',21,70,0,0,70,1)");
        // These rows decide what the receipt and sales queries list. K3 and X2 get none and must
        // stay out, while K2 is settled (结算 1) and must still be listed.
        d.exec("insert into 财_借贷表 (单号,借款,贷款,结算) values ('K1',0,450,0),('K2',0,100,1),('X1',120,0,0)");
        // Customer 99 has no row in Quenda_客户资料: the parts query drops A2 for that, and the
        // statistics dialog still counts it. Neither parts bill has a row in 财_借贷表, so the parts
        // query can't depend on one.
        d.exec("insert into Quenda_销售主表 (单号,客户,金额,销售日期,制单人) values "
               "('A1',21,35,'2026-12-02 00:00:00','张三'),('A2',99,60,'2026-12-02 00:00:00','张三')");
    }

    // The document queries open as the menu opens them, with their panes.
    std::unique_ptr<ReportScreen> open(const QString &form)
    {
        std::unique_ptr<ReportScreen> scr;
        // The form name chooses the class: a name kindOf() knows gets the screen with header, line
        // and amount panes, any other the plain list. Both branches dereference the spec without a
        // check, so the form must have one.
        if (const auto kind = DocumentQueryScreen::kindOf(form))
            scr = std::make_unique<DocumentQueryScreen>(*findReportSpec(form), *kind);
        else
            scr = std::make_unique<ReportScreen>(*findReportSpec(form));
        // A child widget counts as visible only when its window is shown, and the profit panel
        // checks rely on isVisible().
        scr->show();
        return scr;
    }

    // The documents' headers and lines, worked out by hand:
    //   K1 (10 %): 10 个 螺丝 at 20 = 200, 3 箱 of 垫片 at 100 = 300:
    //      500, discount 50, payable 450
    //   X1 (discount 10, tax 5): 4 个 螺丝 at 30 (cost 18) = 120, profit 48;
    //      1 箱 垫片 at 12.5 (cost 10.25) = 12.50, profit 2.25:
    //      132.50, due 127.50, profit 50.25
    //   A1: 2 个 螺丝 at 50 (cost 42.50) = 100, profit 15
    void addDocuments()
    {
        // Call it before the query runs. It updates rows the constructor inserted and adds the
        // lines that belong to them.
        Db &d = *db;
        d.exec("insert into 仓库资料 (仓库编号,仓库名字) values (7,'东仓')");
        d.exec("insert into 雇员资料 (编号,名字,离职) values (15,'李明',0)");
        d.exec("insert into 公共数据表 (类别,类别名字,排列编号,删除) values (3,'上门维修',2,0)");
        d.exec("insert into 商品资料 (商品编号,品名,单位) values (901,'螺丝','个'),(902,'垫片','片')");
        // Price row 951 gives 垫片 a second unit, 箱. A line with 单位编号 951 must show 箱 instead of 片,
        // and one with 0 the product's own unit. The 比例 of 50 doesn't enter the amounts: 3 箱 at
        // 100 make 300.
        d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (951,902,'箱',100,50,0)");
        d.exec("update 进货主表 set 仓库编号=7,收货人编号=15,订单编号='P-1',开单人员='王会计',进货备注='月初补货' "
               "where 进货单号='K1'");
        d.exec("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格) values "
               "('K1',901,0,10,20),('K1',902,951,3,100),('K2',901,0,5,20)");
        // The stored 销售总额 stays 120 while the lines add up to 132.50, so a screen showing the
        // stored total would fail.
        d.exec("update 销售主表 set 销售仓库=7,销售员=15,订单编号='D-1',开单人员='王会计',备注='送货上门',"
               "折扣金额=10,应交税金=5 where 销售单号='X1'");
        d.exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格,进价,商品备注) values "
               "('X1',901,0,4,30,18,'-'),('X1',902,951,1,'12.5','10.25','散装'),('X2',901,0,1,30,18,'-')");
        // 类型 2 matches the 公共数据表 row with 排列编号 2, which gives the header text 上门维修. The stored 金额
        // of A1 stays 35 although its lines make 100, so here too the amount must come from the
        // lines.
        d.exec("update Quenda_销售主表 set 仓库=7,销售人=15,类型=2 where 单号='A1'");
        d.exec("insert into Quenda_销售明细 (单号,商品编号,单位编号,数量,商品价格,进价,商品备注) values "
               "('A1',901,0,2,50,'42.5','更换')");
    }
};

// dated false: "不限日期".
void runQuery(ReportScreen &scr, bool dated, int field = 0, const QString &text = {},
         QDate from = QDate(2026, 12, 1), QDate to = QDate(2026, 12, 13))
{
    // Each control is set on every run, so nothing is left over from an earlier search on the same
    // screen. The dates are set even for an undated search. Field 0 searches by name and 1 by
    // document number.
    scr.dt1->setDate(from);
    scr.dt2->setDate(to);
    scr.com0->setCurrentIndex(dated ? 0 : 1);
    scr.com1->setCurrentIndex(field);
    scr.f1->setEditText(text);
    scr.b1Click();
}

// Returns the values in the list's own order, so comparing the result checks the sorting as well
// as the rows found.
QStringList queryColumn(ReportScreen &scr, const char *field)
{
    QStringList out;
    const int at = scr.q1->fieldIndex(QString::fromUtf8(field));
    for (int r = 0; r < scr.q1->recordCount(); ++r)
        out << scr.q1->valueAt(r, at).toString();
    return out;
}

}  // namespace

// Each test declares the fixture first, then the desktop, then the screen. Locals are destroyed in
// reverse order, so the screen goes while the main window and the database still exist. Keep that
// order in new tests.
class SalesQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only documents with an open bill, by date or without one, by name or
    // by number; the newest first.
    void listsDocumentsWithAnOpenBill_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("numberField");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("receipts of December") << "TYPurfrm" << true << 0 << "" << "进货单号" << QStringList{"K1"};
        // K1 is of 12-05 and K2 of 11-20, so this row also checks that the newest comes first.
        QTest::newRow("receipts, any date") << "TYPurfrm" << false << 0 << "" << "进货单号" << QStringList{"K1", "K2"};
        QTest::newRow("receipts of 北方, any date") << "TYPurfrm" << false << 0 << "北方" << "进货单号" << QStringList{"K2"};
        // K2 exists and has a bill, but its date lies in November: the number narrows the dated
        // search and doesn't replace it.
        QTest::newRow("receipt number K2 in December") << "TYPurfrm" << true << 1 << "K2" << "进货单号" << QStringList{};
        QTest::newRow("bills of December") << "TYSellfrm" << true << 0 << "" << "销售单号" << QStringList{"X1"};
        // X2 has no row in 财_借贷表, so even its exact number finds nothing.
        QTest::newRow("bill number X2, any date") << "TYSellfrm" << false << 1 << "X2" << "销售单号" << QStringList{};
        QTest::newRow("parts bills, known customers only") << "TZsellfoundfrm" << false << 0 << "" << "单号" << QStringList{"A1"};
    }
    void listsDocumentsWithAnOpenBill()
    {
        QFETCH(QString, form);
        QFETCH(bool, dated);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, numberField);
        QFETCH(QStringList, numbers);
        SalesQueryFixture f;
        test::TestDesktop desk;
        auto scr = f.open(form);
        runQuery(*scr, dated, field, text);
        QCOMPARE(queryColumn(*scr, numberField.toUtf8().constData()), numbers);
    }

    // The receipt's discount of 10 % on 500 shows 50, and 450 payable; the
    // totals count the receipts and sum their amounts.
    void receiptShowsDiscountAndTotals()
    {
        SalesQueryFixture f;
        test::TestDesktop desk;
        auto scr = f.open("TYPurfrm");
        runQuery(*scr, false);
        // fieldByName() reads the current row, so the amounts below are those of K1 only once it
        // has been located.
        QVERIFY(scr->q1->locate("进货单号", "K1"));
        QCOMPARE(scr->q1->fieldByName("进货金额").asMoney(), test::M("500"));
        QCOMPARE(scr->q1->fieldByName("折扣金额").asMoney(), test::M("50"));
        QCOMPARE(scr->q1->fieldByName("应付金额").asMoney(), test::M("450"));
        QCOMPARE(scr->findChild<QLineEdit *>("m1")->text(), QString("2"));
        // 500 for K1 and 100 for K2, before discount. A sum of the payable amounts would give 550.
        QCOMPARE(scr->findChild<QLineEdit *>("m2")->text(), QString("￥600.00"));
    }

    // The selected document beside the list: its header from the list's
    // row, its lines with product names and units (a line in another unit
    // shows that unit), the amounts worked out from the lines and the
    // profit of the sales documents.
    void showsTheSelectedDocument_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("numberField");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QStringList>("header");   // caption=text
        QTest::addColumn<QStringList>("lines");    // 品名 数量 单位 小计 [利润]
        QTest::addColumn<QStringList>("amounts");  // caption=text
        // An empty profit means that the screen must have no profit button, and the 利润 column is
        // then not read.
        QTest::addColumn<QString>("profit");
        QTest::newRow("purchase receipt")
            << "TYPurfrm" << "进货单号" << "K1"
            << QStringList{"采购单号:=K1", "采购日期:=2026-12-05", "供应商名:=华南电子", "收货仓库:=东仓",
                           "收货人员:=李明", "订单号码:=P-1", "制 单 人:=王会计", "备注(M):=月初补货"}
            << QStringList{"螺丝 10 个 200", "垫片 3 箱 300"}
            << QStringList{"采购金额:=￥500.00", "折扣金额:=￥50.00", "应付金额:=￥450.00"} << "";
        QTest::newRow("sales bill")
            << "TYSellfrm" << "销售单号" << "X1"
            << QStringList{"销售单号:=X1", "销售日期:=2026-12-03", "客户名称:=华兴商贸", "销售仓库:=东仓",
                           "销售人员:=李明", "订单编号:=D-1", "开单人员:=王会计", "备注:=送货上门"}
            << QStringList{"螺丝 4 个 120 48", "垫片 1 箱 12.5 2.25"}
            << QStringList{"销售金额:=￥132.50", "折扣金额:=￥10.00", "税项金额:=￥5.00", "应收金额:=￥127.50"}
            << "本单利润：￥50.25";
        QTest::newRow("parts bill")
            << "TZsellfoundfrm" << "单号" << "A1"
            << QStringList{"销售单号:=A1", "客户名称:=华兴商贸", "销售日期:=2026-12-02", "销售类型:=上门维修",
                           "出货仓库:=东仓", "销售人员:=李明", "制单人员:=张三"}
            << QStringList{"螺丝 2 个 100 15"} << QStringList{"销售金额:=￥100.00"} << "本单利润：￥15.00";
    }
    void showsTheSelectedDocument()
    {
        QFETCH(QString, form);
        QFETCH(QString, numberField);
        QFETCH(QString, no);
        QFETCH(QStringList, header);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, amounts);
        QFETCH(QString, profit);
        SalesQueryFixture f;
        f.addDocuments();
        test::TestDesktop desk;
        auto base = f.open(form);
        // open() returns the base class, and the panes belong to DocumentQueryScreen. A null here
        // means the form was opened as a plain list.
        auto *scr = qobject_cast<DocumentQueryScreen *>(base.get());
        QVERIFY(scr);
        runQuery(*scr, false);
        // Moving the list's current row is what fills the header, the lines and the amounts, so
        // all the checks below have to follow it.
        QVERIFY(scr->q1->locate(numberField, no));
        // The caption is the part before the first "=", its colon included. Putting it back before
        // the text found makes a failure name the field.
        for (const QString &h : header)
            QCOMPARE(h.section('=', 0, 0) + "=" + scr->headerText(h.section('=', 0, 0)), h);
        QStringList shown;
        // The parts lines carry their subtotal under another field name than the other two
        // documents.
        const QString subtotal = form == "TZsellfoundfrm" ? "商品小计" : "小计";
        for (scr->q2->first(); !scr->q2->eof(); scr->q2->next()) {
            // toPlainString() gives the number without padding, so 12.50 is expected as "12.5"
            // here, while the amounts below carry two decimals and the currency sign.
            QStringList cells{scr->q2->value("品名").toString(),
                              scr->q2->fieldByName("数量").asMoney().toPlainString(),
                              scr->q2->value("单位").toString(),
                              scr->q2->fieldByName(subtotal).asMoney().toPlainString()};
            if (!profit.isEmpty())
                cells << scr->q2->fieldByName("利润").asMoney().toPlainString();
            shown << cells.join(' ');
        }
        QCOMPARE(shown, lines);
        for (const QString &a : amounts)
            QCOMPARE(a.section('=', 0, 0) + "=" + scr->amountText(a.section('=', 0, 0)), a);
        QCOMPARE(scr->ProfitButton != nullptr, !profit.isEmpty());
        if (!profit.isEmpty()) {
            QCOMPARE(scr->profitTotal->text(), profit);
            // The panel starts hidden, and ProfitClick() switches it: the first call shows it in
            // place of the line grid, the second hides it again.
            QVERIFY(!scr->profitPanel->isVisible());
            scr->ProfitClick();
            QVERIFY(scr->profitPanel->isVisible());
            QVERIFY(!scr->lineGrid->isVisible());
            scr->ProfitClick();
            QVERIFY(!scr->profitPanel->isVisible());
        }
    }

    // Moving through the list reads each document's own lines; a list that
    // finds nothing empties the panes.
    void panesFollowTheList()
    {
        SalesQueryFixture f;
        f.addDocuments();
        test::TestDesktop desk;
        auto base = f.open("TYPurfrm");
        auto *scr = qobject_cast<DocumentQueryScreen *>(base.get());
        QVERIFY(scr);
        runQuery(*scr, false);
        // K2 has one line of 5 at 20 and K1 has two lines. Going from one to the other shows that
        // the lines are read anew and not added to those already there.
        QVERIFY(scr->q1->locate("进货单号", "K2"));
        QCOMPARE(scr->headerText("采购单号:"), QString("K2"));
        QCOMPARE(scr->headerText("供应商名:"), QString("北方五金"));
        QCOMPARE(scr->q2->recordCount(), 1);
        QCOMPARE(scr->amountText("采购金额:"), QString("￥100.00"));
        // A receipt without discount shows a zero amount, not an empty text.
        QCOMPARE(scr->amountText("折扣金额:"), QString("￥0.00"));
        QVERIFY(scr->q1->locate("进货单号", "K1"));
        QCOMPARE(scr->q2->recordCount(), 2);
        // 200 + 300, before the discount of 50.
        QCOMPARE(scr->linesTotal(), test::M("500"));

        // No supplier has this name. With no current document the header texts become empty, the
        // amounts go to zero and the lines' dataset is closed, which is more than having no rows.
        runQuery(*scr, false, 0, "没有这家");
        QCOMPARE(scr->q1->recordCount(), 0);
        QCOMPARE(scr->headerText("采购单号:"), QString());
        QVERIFY(!scr->q2->isOpen());
        QCOMPARE(scr->amountText("应付金额:"), QString("￥0.00"));
    }

    // Each document's lines are found through the number's index, among
    // thousands of other documents' lines: no plan reads a whole table.
    void linesAreReadByTheDocumentsNumber()
    {
        SalesQueryFixture f;
        f.addDocuments();
        test::TestDesktop desk;
        for (const char *table : {"进货明细", "销售明细", "Quenda_销售明细"}) {
            QVector<QVariantList> rows;
            // i / 3 gives three lines to each number: Z000000 to Z000999, a thousand documents per
            // table. None of them is a number searched for below.
            for (int i = 0; i < 3000; ++i)
                rows << QVariantList{QStringLiteral("Z%1").arg(i / 3, 6, 10, QLatin1Char('0')), 901, 0,
                                     test::moneyValue("1"), test::moneyValue("2")};
            f.db->insertRows(QString::fromUtf8(table), {"单号", "商品编号", "单位编号", "数量", "商品价格"}, rows);
        }
        // Gives the planner statistics on the rows just inserted. On a table of a few rows, or one
        // believed to be small, reading it whole can be the cheaper plan, and the check would say
        // nothing about the index.
        f.db->execScript("ANALYZE;");
        const struct {
            const char *form, *numberField, *no, *lines;
        } cases[] = {{"TYPurfrm", "进货单号", "K1", "进货明细"},
                     {"TYSellfrm", "销售单号", "X1", "销售明细"},
                     {"TZsellfoundfrm", "单号", "A1", "Quenda_销售明细"}};
        for (const auto &c : cases) {
            auto base = f.open(c.form);
            auto *scr = qobject_cast<DocumentQueryScreen *>(base.get());
            QVERIFY(scr);
            runQuery(*scr, false);
            QVERIFY(scr->q1->locate(c.numberField, c.no));
            QVERIFY(scr->q2->recordCount() > 0);
            // The statement is the one the screen has just run, so the test follows any change to
            // it. The number replaces the parameter as a quoted literal because the plan is asked
            // for without parameters.
            QString sql = scr->q2->sql();
            sql.replace(":a", QString("'%1'").arg(c.no));
            const QString text = test::queryPlan(*f.db, sql);
            const QString lines = QString::fromUtf8(c.lines);
            // Only the lines' table is checked, since small joined tables may well be read whole.
            // PostgreSQL's plan gives the table's name, the other one the alias m, so renaming
            // that alias in the query breaks this check. A covering index would be worded
            // differently and wouldn't match either.
            if (f.db->isPostgres())
                QVERIFY2(!text.contains(QRegularExpression("Seq Scan on \"?" + lines + "\"? ")), qPrintable(text));
            else
                QVERIFY2(text.contains(QRegularExpression("SEARCH m USING INDEX .*\\(单号=\\?\\)")) &&
                             !text.contains(QRegularExpression("SCAN m\\b")),
                         qPrintable(text));
        }
    }

    // A start after the end is refused and the last list stays.
    void datesOutOfOrderAreRefused()
    {
        SalesQueryFixture f;
        test::TestDesktop desk;
        auto scr = f.open("TYSellfrm");
        runQuery(*scr, true);
        QCOMPARE(queryColumn(*scr, "销售单号"), QStringList{"X1"});
        // The message comes up inside b1Click(), so it has to be announced before the search runs.
        desk.messages().expectInformation("开始日期不能大于结束日期,请重新输入!");
        runQuery(*scr, true, 0, {}, QDate(2026, 12, 10), QDate(2026, 12, 1));
        // No date is both after 12-10 and before 12-01, so a search that ran would have emptied
        // the list. X1 still being there shows that none did.
        QCOMPARE(queryColumn(*scr, "销售单号"), QStringList{"X1"});
    }

    // Without a date and a search text the list stops at 1000; a text
    // lists every match.
    void anUnboundedListStopsAtAThousand()
    {
        SalesQueryFixture f;
        test::TestDesktop desk;
        // Makes B1 to B1100, dated in October. Together with X1, 1101 bills then qualify, enough
        // to go past the limit.
        f.db->exec("with recursive c(i) as (select 1 union all select i+1 from c where i<1100) "
                   "insert into 销售主表 (销售单号,销售日期,客户编号,实收金额,shopid) "
                   "select 'B' || cast(i as varchar(10)),'2026-10-01 00:00:00',21,1,1 from c");
        // Without these rows the new bills wouldn't be listed at all.
        f.db->exec("insert into 财_借贷表 (单号,借款,结算) select 销售单号,1,0 from 销售主表 where 销售单号 like 'B%'");
        auto scr = f.open("TYSellfrm");
        runQuery(*scr, false);
        // Reads the list to its end first, so that the count is of the whole result and not of the
        // rows read so far.
        scr->readAllReportRows();
        QCOMPARE(scr->q1->recordCount(), 1000);
        runQuery(*scr, false, 1, "B");
        scr->readAllReportRows();
        // All of the B numbers and not X1: a search text lifts the limit of 1000.
        QCOMPARE(scr->q1->recordCount(), 1100);
    }

    // The parts bills' statistics: all bills (a customer no longer on file
    // included), by number, by customer or salesperson (an employee; a
    // bill without one never matches by salesperson) within dates, and
    // the one bill the parts query's "查询结账" opens it for.
    void partsSalesStatistics()
    {
        SalesQueryFixture f;
        test::TestDesktop desk;
        f.db->exec("insert into 雇员资料 (编号,名字,离职) values (5,'李明',0)");
        // Only A1 gets a salesperson, so it is the one bill the salesperson searches may find.
        f.db->exec("update Quenda_销售主表 set 销售人=5 where 单号='A1'");
        f.db->exec("insert into Quenda_销售主表 (单号,客户,金额,销售日期,制单人) values ('A3',21,15,'2026-12-10 09:30:00','张三')");
        // Has to come after A3 is inserted, or that bill would be left without an 输入日期.
        f.db->exec("update Quenda_销售主表 set 输入日期=销售日期");
        // The dialog takes its first dates from here, as the check of DA1 below shows, so it is
        // set before the dialog is built.
        session().gToday = QDate(2026, 12, 13);
        session().gViewOnly = 0;
        PartsSalesStatisticsDialog d;
        d.show();
        // A1 and A2 share a date, and A1 is expected first. The total is 15 + 35 + 60 = 110, with
        // A2 of the unknown customer included.
        QCOMPARE(queryNumbers(d), QStringList({"A3", "A1", "A2"}));
        QCOMPARE(d.m1->text(), QString("合共金额：￥110.00"));
        QCOMPARE(d.m2->text(), QString("交易次数共:3 次"));

        d.f1->setText("A1");
        // The Return key alone starts the search by number; no button is pressed.
        QTest::keyClick(d.f1, Qt::Key_Return);
        QCOMPARE(queryNumbers(d), QStringList{"A1"});

        d.pages->setCurrentIndex(1);
        QCOMPARE(d.DA1->date(), QDate(2026, 12, 13));
        // A3 was made at 09:30 on 12-10, so a range from 12-10 to 12-10 must take in the whole
        // last day. An empty salesperson text still asks for a bill with an employee, which leaves
        // A1. "%" is searched for as a plain character, and as no customer's name contains it,
        // nothing is found.
        const struct {
            bool bySalesperson;
            const char *text;
            bool dated;
            QDate first, last;
            QStringList numbers;
        } cases[] = {
            {false, "华兴", false, {}, {}, {"A3", "A1"}},
            {false, "华兴", true, QDate(2026, 12, 10), QDate(2026, 12, 10), {"A3"}},
            {true, "李", false, {}, {}, {"A1"}},
            {true, "", false, {}, {}, {"A1"}},
            {false, "%", false, {}, {}, {}},
        };
        for (const auto &c : cases) {
            (c.bySalesperson ? d.r2 : d.r1)->setChecked(true);
            d.f2->setText(QString::fromUtf8(c.text));
            // An undated case leaves the dates of the case before it in place, so the unticked box
            // alone must keep them out of the search.
            d.c2->setChecked(c.dated);
            if (c.dated) {
                d.DA1->setDate(c.first);
                d.DA2->setDate(c.last);
            }
            d.runClick();
            QCOMPARE(queryNumbers(d), c.numbers);
        }
        // Dates out of order: refused, the list stays.
        d.c2->setChecked(true);
        d.DA1->setDate(QDate(2026, 12, 12));
        d.DA2->setDate(QDate(2026, 12, 1));
        desk.messages().expectInformation("开始日期不能大于结束日期~!");
        d.runClick();
        // Still the empty result of the "%" case, the last search that ran. The click on b2 then
        // brings all three bills back.
        QCOMPARE(queryNumbers(d), QStringList{});
        d.b2->click();
        QCOMPARE(queryNumbers(d).size(), 3);
        d.close();

        // From the parts query: exactly the current bill, then all again.
        registerReportScreens();
        auto scr = f.open("TZsellfoundfrm");
        runQuery(*scr, false);
        QVERIFY(scr->b3);
        QVERIFY(scr->q1->locate("单号", "A1"));
        QStringList shown;
        // The click on b3 doesn't return while the modal dialog is open, so the callback is set up
        // before it. It has to close the dialog, or the test would hang, and it copies the numbers
        // out because the dialog is gone afterwards.
        test::whenModal<PartsSalesStatisticsDialog>([&](PartsSalesStatisticsDialog *w) {
            shown = queryNumbers(*w);
            w->close();
        });
        scr->b3->click();
        QCOMPARE(shown, QStringList{"A1"});
        // Limiting the dialog to one bill must not outlast it, or the next time it opens it would
        // not list all bills.
        QCOMPARE(session().gViewOnly, 0);
    }

private:
    // Stands outside the private slots, since Qt Test would otherwise take it for a test. Like
    // queryColumn() it keeps the list's order.
    static QStringList queryNumbers(PartsSalesStatisticsDialog &d)
    {
        QStringList out;
        const int at = d.q1->fieldIndex("单号");
        for (int r = 0; r < d.q1->recordCount(); ++r)
            out << d.q1->valueAt(r, at).toString();
        return out;
    }
};

// The moc file is included after the class because the code generated for Q_OBJECT needs the full
// class definition, which exists only in this source file.
TAVK_DB_TEST_CLASS(SalesQueryTest)
#include "sales_query_test.moc"
