#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/dataset.h"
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
    MainWindow mainfrm;

    SalesQueryFixture()
    {
        session().gMonthStart = QDate(2026, 12, 1);
        setMainfrm(&mainfrm);
        Db &d = *db;
        d.exec("insert into 供货商资料 (编号,名称) values (801,'华南电子'),(802,'北方五金')");
        d.exec("insert into Quenda_客户资料 (编号,名称,公私,停用,shopid) values (21,'华兴商贸',0,0,1)");
        d.exec("insert into 进货主表 (进货单号,进货日期,进货商编号,折扣比例,进货金额,折扣金额,应付金额,shopid) values "
               "('K1','2026-12-05 00:00:00',801,10,450,50,450,1),('K2','2026-11-20 00:00:00',802,0,100,0,100,1),"
               "('K3','2026-12-06 00:00:00',801,0,80,0,80,1)");
        d.exec("insert into 销售主表 (销售单号,销售日期,客户编号,销售总额,折扣金额,应交税金,实收金额,shopid) values "
               "('X1','2026-12-03 00:00:00',21,120,0,0,120,1),('X2','2026-12-04 00:00:00',21,70,0,0,70,1)");
        d.exec("insert into 财_借贷表 (单号,借款,贷款,结算) values ('K1',0,450,0),('K2',0,100,1),('X1',120,0,0)");
        d.exec("insert into Quenda_销售主表 (单号,客户,金额,销售日期,制单人) values "
               "('A1',21,35,'2026-12-02 00:00:00','张三'),('A2',99,60,'2026-12-02 00:00:00','张三')");
    }

    std::unique_ptr<ReportScreen> open(const QString &form)
    {
        auto scr = std::make_unique<ReportScreen>(*findReportSpec(form));
        scr->show();
        return scr;
    }
};

// dated false: "不限日期".
void runQuery(ReportScreen &scr, bool dated, int field = 0, const QString &text = {},
         QDate from = QDate(2026, 12, 1), QDate to = QDate(2026, 12, 13))
{
    scr.dt1->setDate(from);
    scr.dt2->setDate(to);
    scr.com0->setCurrentIndex(dated ? 0 : 1);
    scr.com1->setCurrentIndex(field);
    scr.f1->setEditText(text);
    scr.b1Click();
}

QStringList queryColumn(ReportScreen &scr, const char *field)
{
    QStringList out;
    const int at = scr.q1->fieldIndex(QString::fromUtf8(field));
    for (int r = 0; r < scr.q1->recordCount(); ++r)
        out << scr.q1->valueAt(r, at).toString();
    return out;
}

}  // namespace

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
        QTest::newRow("receipts, any date") << "TYPurfrm" << false << 0 << "" << "进货单号" << QStringList{"K1", "K2"};
        QTest::newRow("receipts of 北方, any date") << "TYPurfrm" << false << 0 << "北方" << "进货单号" << QStringList{"K2"};
        QTest::newRow("receipt number K2 in December") << "TYPurfrm" << true << 1 << "K2" << "进货单号" << QStringList{};
        QTest::newRow("bills of December") << "TYSellfrm" << true << 0 << "" << "销售单号" << QStringList{"X1"};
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
        QVERIFY(scr->q1->locate("进货单号", "K1"));
        QCOMPARE(scr->q1->fieldByName("进货金额").asMoney(), test::M("500"));
        QCOMPARE(scr->q1->fieldByName("折扣金额").asMoney(), test::M("50"));
        QCOMPARE(scr->q1->fieldByName("应付金额").asMoney(), test::M("450"));
        QCOMPARE(scr->findChild<QLineEdit *>("m1")->text(), QString("2"));
        QCOMPARE(scr->findChild<QLineEdit *>("m2")->text(), QString("￥600.00"));
    }

    // A start after the end is refused and the last list stays.
    void datesOutOfOrderAreRefused()
    {
        SalesQueryFixture f;
        test::TestDesktop desk;
        auto scr = f.open("TYSellfrm");
        runQuery(*scr, true);
        QCOMPARE(queryColumn(*scr, "销售单号"), QStringList{"X1"});
        desk.messages().expectInformation("开始日期不能大于结束日期,请重新输入!");
        runQuery(*scr, true, 0, {}, QDate(2026, 12, 10), QDate(2026, 12, 1));
        QCOMPARE(queryColumn(*scr, "销售单号"), QStringList{"X1"});
    }

    // Without a date and a search text the list stops at 1000; a text
    // lists every match.
    void anUnboundedListStopsAtAThousand()
    {
        SalesQueryFixture f;
        test::TestDesktop desk;
        f.db->exec("with recursive c(i) as (select 1 union all select i+1 from c where i<1100) "
                   "insert into 销售主表 (销售单号,销售日期,客户编号,实收金额,shopid) "
                   "select 'B' || cast(i as varchar(10)),'2026-10-01 00:00:00',21,1,1 from c");
        f.db->exec("insert into 财_借贷表 (单号,借款,结算) select 销售单号,1,0 from 销售主表 where 销售单号 like 'B%'");
        auto scr = f.open("TYSellfrm");
        runQuery(*scr, false);
        QCOMPARE(scr->q1->recordCount(), 1000);
        runQuery(*scr, false, 1, "B");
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
        f.db->exec("update Quenda_销售主表 set 销售人=5 where 单号='A1'");
        f.db->exec("insert into Quenda_销售主表 (单号,客户,金额,销售日期,制单人) values ('A3',21,15,'2026-12-10 09:30:00','张三')");
        f.db->exec("update Quenda_销售主表 set 输入日期=销售日期");
        session().gToday = QDate(2026, 12, 13);
        session().gViewOnly = 0;
        PartsSalesStatisticsDialog d;
        d.show();
        QCOMPARE(queryNumbers(d), QStringList({"A3", "A1", "A2"}));
        QCOMPARE(d.m1->text(), QString("合共金额：￥110.00"));
        QCOMPARE(d.m2->text(), QString("交易次数共:3 次"));

        d.f1->setText("A1");
        QTest::keyClick(d.f1, Qt::Key_Return);
        QCOMPARE(queryNumbers(d), QStringList{"A1"});

        d.pages->setCurrentIndex(1);
        QCOMPARE(d.DA1->date(), QDate(2026, 12, 13));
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
        test::whenModal<PartsSalesStatisticsDialog>([&](PartsSalesStatisticsDialog *w) {
            shown = queryNumbers(*w);
            w->close();
        });
        scr->b3->click();
        QCOMPARE(shown, QStringList{"A1"});
        QCOMPARE(session().gViewOnly, 0);
    }

private:
    static QStringList queryNumbers(PartsSalesStatisticsDialog &d)
    {
        QStringList out;
        const int at = d.q1->fieldIndex("单号");
        for (int r = 0; r < d.q1->recordCount(); ++r)
            out << d.q1->valueAt(r, at).toString();
        return out;
    }
};

TAVK_DB_TEST_CLASS(SalesQueryTest)
#include "sales_query_test.moc"
