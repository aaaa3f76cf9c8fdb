// The combined sales/returns/repair-parts list, the collection analysis, the
// sales order lists and the POS reports on a small shop worked out by hand
// (today 2026-12-13):
//
// Sales bills (主仓, 销售日期, customer, salesperson, discount %, lines qty x price / cost):
//   X1  12-02  华南科技 陈明  10%  笔记本 2 x 100 / 70, 鼠标 5 x 10 / 6   total 250, due 225, settled 225 of 225
//   X2  12-10  东方商行 李华   0%  笔记本 1 x 120 / 70                   total 120, due 120, settled 50 (open)
//   X3  11-30  华南科技 陈明   0%  鼠标 1 x 10 / 6 (before the month)
// Return T1 12-05 华南科技 (经手人 陈明): 鼠标 2 x 10 / 6, open.
// Repair parts: A1 completed 12-08 (李华, paid) 鼠标 3 x 15 / 6; A2 not completed.
// Combined list 12-01..12-13, amount / cost / profit:
//   X1 笔记本 180/140/40, X1 鼠标 45/30/15, X2 120/70/50, T1 -20/-12/-8, A1 45/18/27
//   = 5 rows, quantity 9, 370 / 246 / 124.
//
// Sales orders (customer, order date, delivery, done, stopped; lines qty x price, delivered):
//   D1 华南科技 12-01 12-12 open        笔记本 3 x 100, 1 delivered -> 300, outstanding 200
//   D2 东方商行 12-03 12-13 done        鼠标 12 x 10, 12           -> 120, 0
//   D3 华南科技 11-20 12-20 stopped     鼠标 5 x 10, 0             -> 50, 50
//
// POS bills (sale time, customer card, cashier, till; lines qty x price / cost):
//   P1 12-13 10:00 华南科技 8801 张三   3  笔记本 3 x 10 / 8
//   P2 12-13 11:00 东方商行 0    王收银 4  笔记本 2 x 12 / 8, 鼠标 1 x 5 / 3
//   P3 12-01 09:00 华南科技 8801 张三   3  鼠标 4 x 5 / 3
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_model.h"
#include "platform/dataset_values.h"
#include "platform/number_format.h"
#include "platform/print_device_fake.h"
#include "platform/sqlite_rows.h"
#include "reports/product_sales_sums.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"
#include "reports/report_totals.h"
#include "reports/sales_report_specs2.h"
#include "tests/common/document_fixture.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace tavk;

namespace {

struct SalesReports2Fixture : test::DocumentDb {
    MainWindow mainfrm;
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();

    SalesReports2Fixture()
    {
        Session &s = session();
        s.gCompanyName = QStringLiteral("好运电脑");
        s.gMonthStart = QDate(2026, 12, 1);
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(device);
        db->exec("insert into Quenda_客户资料(编号,名称,公私,卡号) values (11,'华南科技',1,8801),(12,'东方商行',0,0)");
        db->exec("insert into 雇员资料(编号,名字,离职) values (7,'陈明',0),(8,'李华',0)");
        db->exec("update 仓库资料 set 仓库名字='主仓' where 仓库编号=1");
        db->exec("insert into 商品资料(商品编号,品名,类别,单位,一级价) values (101,'笔记本','电脑','台',90),"
                 "(102,'鼠标','配件','个',8)");
        db->exec("delete from 操作员 where 编号 in (1,2)");
        db->exec("insert into 操作员(编号,操作员) values (1,'张三'),(2,'王收银')");

        bill("X1", "2026-12-02 10:00:00", 11, 7, "10", "250", "25");
        line("X1", 101, "2", "100", "70");
        line("X1", 102, "5", "10", "6");
        bill("X2", "2026-12-10 15:00:00", 12, 8, "0", "120", "0");
        line("X2", 101, "1", "120", "70");
        bill("X3", "2026-11-30 09:00:00", 11, 7, "0", "10", "0");
        line("X3", 102, "1", "10", "6");
        db->exec("insert into 财_借贷表(单号,单位编号,类别,项目,借款,结算金额,结算,业务日期) values "
                 "('X1',11,'借',10901,225,225,1,'2026-12-02'),('X2',12,'借',10901,120,50,0,'2026-12-10'),"
                 "('T1',11,'贷',20302,0,0,0,'2026-12-05')");
        db->exec("update 财_借贷表 set 贷款=20 where 单号='T1'");

        db->exec("insert into 销售退货主表(单号,编号,退货日期,仓号,经手人,金额,shopid) values "
                 "('T1',11,'2026-12-05 11:00:00',1,7,20,1)");
        db->exec("insert into 销售退货明细(单号,商品编号,数量,商品价格,进价) values ('T1',102,2,10,6)");

        db->exec("insert into Quenda_维护资料(维护单号,销售单号,完成日期,客户编号,客户名称,维护员ID,维护员,完成,收款,shopid) "
                 "values ('W1','A1','2026-12-08 16:00:00',11,'华南科技',8,'李华',1,1,1),"
                 "('W2','A2',null,12,'东方商行',8,'李华',0,0,1)");
        db->exec("insert into Quenda_销售主表(单号,仓库) values ('A1',1),('A2',1)");
        db->exec("insert into Quenda_销售明细(单号,商品编号,数量,商品价格,进价) values ('A1',102,3,15,6),('A2',101,1,99,70)");

        order("D1", 11, "2026-12-01", "2026-12-12", 0, 0, "300");
        orderLine("D1", 101, "3", "100", "1");
        order("D2", 12, "2026-12-03", "2026-12-13", 1, 0, "120");
        orderLine("D2", 102, "12", "10", "12");
        db->exec("update 销售订单明细 set 完成=1 where 单号='D2'");
        order("D3", 11, "2026-11-20", "2026-12-20", 0, 1, "50");
        orderLine("D3", 102, "5", "10", "0");

        db->exec("insert into jywjh(autoid,jqname) values (3,'前台一'),(4,'前台二')");
        pos("P1", "2026-12-13 10:00:00", 11, 1, 3, "30");
        posLine("P1", 101, "3", "10", "8");
        pos("P2", "2026-12-13 11:00:00", 12, 2, 4, "29");
        posLine("P2", 101, "2", "12", "8");
        posLine("P2", 102, "1", "5", "3");
        pos("P3", "2026-12-01 09:00:00", 11, 1, 3, "20");
        posLine("P3", 102, "4", "5", "3");
    }
    ~SalesReports2Fixture() { setMainfrm(nullptr); }

    void bill(const char *no, const char *day, int customer, int salesperson, const char *discount, const char *total,
              const char *off)
    {
        db->exec("insert into 销售主表(销售单号,销售日期,输入日期,客户编号,销售仓库,销售员,折扣比例,税项比例,销售总额,折扣金额,"
                 "应交税金,开单人员,shopid) values (:n,:d,:d,:c,1,:s,:r,0,:t,:o,0,'张三',1)",
                 {{"n", no}, {"d", day}, {"c", customer}, {"s", salesperson}, {"r", test::moneyValue(discount)},
                  {"t", test::moneyValue(total)}, {"o", test::moneyValue(off)}});
    }
    void line(const char *no, int product, const char *qty, const char *price, const char *cost)
    {
        db->exec("insert into 销售明细(单号,商品编号,数量,商品价格,进价) values (:n,:p,:q,:r,:c)",
                 {{"n", no}, {"p", product}, {"q", test::moneyValue(qty)}, {"r", test::moneyValue(price)},
                  {"c", test::moneyValue(cost)}});
    }
    void order(const char *no, int customer, const char *day, const char *due, int done, int stopped, const char *amount)
    {
        db->exec("insert into 销售订单主表(订单号,客户,开单日期,输入日期,交货日期,订单金额,业务员,完成,终止,shopid) "
                 "values (:n,:c,:d,:d,:u,:a,7,:f,:s,1)",
                 {{"n", no}, {"c", customer}, {"d", day}, {"u", due}, {"a", test::moneyValue(amount)}, {"f", done},
                  {"s", stopped}});
    }
    void orderLine(const char *no, int product, const char *qty, const char *price, const char *delivered)
    {
        db->exec("insert into 销售订单明细(单号,商品编号,数量,商品价格,完成数量) values (:n,:p,:q,:r,:d)",
                 {{"n", no}, {"p", product}, {"q", test::moneyValue(qty)}, {"r", test::moneyValue(price)},
                  {"d", test::moneyValue(delivered)}});
    }
    // The rows the POS desk writes: no entry date; the line amounts with the line.
    void pos(const char *no, const char *time, int customer, int cashier, int till, const char *total)
    {
        db->exec("insert into 销售POS主表(销售单号,输入日期,销售日期,客户编号,销售仓库,折扣金额,销售总额,收款员,实收金额,机号,"
                 "shopid) values (:n,:d,:t,:c,1,0,:a,:o,:a,:m,1)",
                 {{"n", no}, {"d", QString::fromLatin1(time).left(10)}, {"t", time}, {"c", customer},
                  {"a", test::moneyValue(total)}, {"o", cashier}, {"m", till}});
    }
    void posLine(const char *no, int product, const char *qty, const char *price, const char *cost)
    {
        const Money q = Money::fromString(QString::fromLatin1(qty));
        const Money p = Money::fromString(QString::fromLatin1(price));
        const Money c = Money::fromString(QString::fromLatin1(cost));
        db->exec("insert into 销售POS明细(单号,商品编号,数量,商品价格,进价,销售金额,进货金额) values (:n,:p,:q,:r,:c,:s,:k)",
                 {{"n", no}, {"p", product}, {"q", q.toVariant()}, {"r", p.toVariant()}, {"c", c.toVariant()},
                  {"s", (q * p).toVariant()}, {"k", (q * c).toVariant()}});
    }

    std::unique_ptr<ReportScreen> open(const QString &form)
    {
        const ReportSpec *spec = findReportSpec(form);
        if (!spec)
            return nullptr;
        auto scr = std::make_unique<ReportScreen>(*spec);
        scr->show();
        return scr;
    }
    static QStringList column(ReportScreen &scr, const char *field, bool sorted = true)
    {
        QStringList out;
        const int f = scr.q1->isOpen() ? scr.q1->fieldIndex(QString::fromUtf8(field)) : -1;
        for (int i = 0; f >= 0 && i < scr.q1->recordCount(); ++i)
            out << scr.q1->valueAt(i, f).toString();
        if (sorted)
            out.sort();
        return out;
    }
    static QStringList totals(ReportScreen &scr, const QStringList &boxes)
    {
        QStringList out;
        for (const QString &b : boxes)
            out << scr.totalText(b);
        return out;
    }
    int workRows(int machine)
    {
        return count("select count(*) from 退货销售明细 where 机号=:m", {{"m", machine}});
    }
};

// The rows of a select, every column's value, one text per row.
QStringList workTableRows(Db &db, const QString &sql, const DbParamList &params)
{
    const DbRows r = db.select(sql, params);
    QStringList out;
    for (const QVariantList &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("(null)") : v.toString());
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// The combined list's rebuild as it read the bills' views: the reference
// the rebuild over the base tables must give the same rows as.
void oldCombinedRebuild(Db &db, const ReportRun &run)
{
    const bool staff = run.filter1 == 2 || run.filter1 == 3;
    auto like = [](const QString &column, const QString &param, const QString &text, DbParamList &p) {
        if (text.isEmpty() || column.isEmpty())
            return QString();
        p.append({param, reportLikePattern(text)});
        return QStringLiteral(" and %1 like :%2 escape '!'").arg(column, param);
    };
    auto settled = [&run](const QString &column, const QString &source) {
        return run.state == 1   ? QStringLiteral(" and %1 in (%2<>0)").arg(column, source)
               : run.state == 2 ? QStringLiteral(" and %1 in (%2=0)").arg(column, source)
                                : QString();
    };
    auto start = [&run](const QString &shopColumn, DbParamList &p) {
        p = {{"ws", run.machineNo}, {"a", run.first}, {"b", run.last.addDays(1)}};
        if (run.shopId == 0)
            return QString();
        p.append({"shop", run.shopId});
        return QStringLiteral(" and %1 = :shop").arg(shopColumn);
    };
    auto pick = [&run, staff](const char *customer, const char *warehouse, const char *person) {
        return QString::fromUtf8(run.filter1 == 0 ? customer : run.filter1 == 1 ? warehouse : staff ? person : "");
    };
    const QString columns = "insert into 退货销售明细(机号,类型,业务单号,业务日期,客户编号,客户名称,商品编号,商品类别,商品名称,"
                            "仓库编号,仓库名称,业务员编号,业务员,数量,单位,价格,折扣,成本) ";
    Transaction tr(db);
    db.exec("delete from 退货销售明细 where 机号=:ws", {{"ws", run.machineNo}});
    DbParamList p;
    if (run.ticks.value(0, true)) {
        QString where = start("m.shopid", p);
        where += like(pick("m.客户名称", "m.销售仓", "m.销售人员"), "f1", run.text1, p);
        where += like(run.filter2 == 0 ? "n.商品类别" : "n.商品名称", "f2", run.text2, p);
        where += settled("m.销售单号", "select 单号 from 财_借贷表 where 结算");
        db.exec(columns + "select :ws,'商品销售',m.销售单号,m.销售日期,m.客户编号,m.客户名称,n.商品编号,n.商品类别,"
                          "n.商品名称,m.销售仓库,m.销售仓,m.销售员,m.销售人员,n.数量,n.商品单位,n.商品价格,"
                          "100-m.折扣比例,n.进价 from 销售主表视图 m join 销售明细视图 n on n.单号=m.销售单号 "
                          "where m.销售日期 >= :a and m.销售日期 < :b" + where,
                p);
    }
    if (run.ticks.value(1, true)) {
        QString where = start("n.shopid", p);
        where += like(pick("m.客户名称", "m.仓库名字", "m.业务人员"), "f1", run.text1, p);
        where += like(run.filter2 == 0 ? "n.商品类别" : "n.品名", "f2", run.text2, p);
        where += settled("m.单号", "select 单号 from 财_借贷表 where 结算");
        db.exec(columns + "select :ws,'销售退货',m.单号,m.退货日期,m.编号,m.客户名称,n.商品编号,n.商品类别,n.品名,"
                          "m.仓号,m.仓库名字,m.经手人,m.业务人员,0-n.数量,n.单位,n.商品价格,100,n.进价 "
                          "from 退货主表视图 m join 商品退货明细视图 n on n.单号=m.单号 "
                          "where m.退货日期 >= :a and m.退货日期 < :b" + where,
                p);
    }
    if (run.ticks.value(2, true)) {
        QString where = start("shopid", p);
        where += like(pick("客户名称", "仓库名称", "维护员"), "f1", run.text1, p);
        where += like(run.filter2 == 0 ? "类别" : "品名", "f2", run.text2, p);
        where += settled("单号", "select 销售单号 from Quenda_维护资料 where 收款");
        db.exec(columns + "select :ws,'维修销售',单号,完成日期,客户编号,客户名称,商品编号,类别,品名,仓库编号,仓库名称,"
                          "维护员ID,维护员,数量,单位,商品价格,100,进价 from 维修配件详细视图 "
                          "where 完成日期 >= :a and 完成日期 < :b and 完成<>0" + where,
                p);
    }
    tr.commit();
}

}  // namespace

class SalesReports2Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The combined list nets returns against sales; the settled state, the
    // ticks and the salesperson narrow the three sources alike.
    void combined_data()
    {
        QTest::addColumn<QList<bool>>("ticks");
        QTest::addColumn<int>("state");     // 0 all, 1 settled, 2 open
        QTest::addColumn<int>("filter1");   // 0 客户名称, 1 业务仓库, 2 业务员, 3 特别计算-1
        QTest::addColumn<QString>("text1");
        QTest::addColumn<int>("filter2");   // 0 商品类别, 1 商品名称
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QStringList>("rows");  // 类型 业务单号
        QTest::addColumn<QStringList>("boxes");  // m2 count, m1 quantity, m3 amount, m4 cost, m5 profit
        const QList<bool> all{true, true, true};
        QTest::newRow("everything") << all << 0 << 0 << "" << 0 << ""
                                    << QStringList{"商品销售 X1", "商品销售 X1", "商品销售 X2", "销售退货 T1", "维修销售 A1"}
                                    << QStringList{"5", "9", "￥370.00", "￥246.00", "￥124.00"};
        QTest::newRow("settled") << all << 1 << 0 << "" << 0 << ""
                                 << QStringList{"商品销售 X1", "商品销售 X1", "维修销售 A1"}
                                 << QStringList{"3", "10", "￥270.00", "￥188.00", "￥82.00"};
        QTest::newRow("open") << all << 2 << 0 << "" << 0 << "" << QStringList{"商品销售 X2", "销售退货 T1"}
                              << QStringList{"2", "-1", "￥100.00", "￥58.00", "￥42.00"};
        QTest::newRow("salesperson 李华") << all << 2 << 2 << "李华" << 0 << "" << QStringList{"商品销售 X2"}
                                          << QStringList{"1", "1", "￥120.00", "￥70.00", "￥50.00"};
        QTest::newRow("staff 李华, any state") << all << 0 << 3 << "李华" << 0 << ""
                                               << QStringList{"商品销售 X2", "维修销售 A1"}
                                               << QStringList{"2", "4", "￥165.00", "￥88.00", "￥77.00"};
        QTest::newRow("customer and category") << all << 0 << 0 << "华南" << 0 << "配件"
                                               << QStringList{"商品销售 X1", "销售退货 T1", "维修销售 A1"}
                                               << QStringList{"3", "6", "￥70.00", "￥36.00", "￥34.00"};
        QTest::newRow("returns only, by product") << QList<bool>{false, true, false} << 0 << 1 << "主仓" << 1 << "鼠"
                                                  << QStringList{"销售退货 T1"}
                                                  << QStringList{"1", "-2", "-￥20.00", "-￥12.00", "-￥8.00"};
        QTest::newRow("nothing ticked") << QList<bool>{false, false, false} << 0 << 0 << "" << 0 << "" << QStringList{}
                                        << QStringList{"", "", "￥0.00", "￥0.00", "￥0.00"};
    }
    void combined()
    {
        QFETCH(QList<bool>, ticks);
        QFETCH(int, state);
        QFETCH(int, filter1);
        QFETCH(QString, text1);
        QFETCH(int, filter2);
        QFETCH(QString, text2);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, boxes);
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("TYxsndhzfrm");
        QVERIFY(scr);
        // Opening leaves the grid empty.
        QCOMPARE(scr->q1->isOpen() ? scr->q1->recordCount() : 0, 0);
        QCOMPARE(scr->dt1->date(), QDate(2026, 12, 1));
        QCOMPARE(scr->tickBoxes.size(), 3);
        for (int i = 0; i < 3; ++i)
            scr->tickBoxes[i]->setChecked(ticks[i]);
        scr->com1->setCurrentIndex(filter1);
        scr->f1->setEditText(text1);
        scr->com2->setCurrentIndex(filter2);
        scr->f2->setEditText(text2);
        scr->stateButtons[state]->click();  // a click queries
        QStringList got;
        const QStringList kinds = SalesReports2Fixture::column(*scr, "类型", false);
        const QStringList nos = SalesReports2Fixture::column(*scr, "业务单号", false);
        for (int i = 0; i < kinds.size(); ++i)
            got << kinds[i] + " " + nos[i];
        got.sort();
        rows.sort();
        QCOMPARE(got, rows);
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"m2", "m1", "m3", "m4", "m5"}), boxes);
    }

    // The staff profit is measured against the first price level; a return
    // line carries negative quantity, amount and cost; the drill-down opens
    // the bill of the row.
    void combinedRowFigures()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("TYxsndhzfrm");
        scr->b1Click();
        QCOMPARE(scr->q1->recordCount(), 5);
        QStringList lines;
        for (int i = 0; i < scr->q1->recordCount(); ++i) {
            scr->q1->setRecNo(i + 1);
            auto v = [&](const char *field) { return scr->q1->fieldByName(QString::fromUtf8(field)).asMoney().toPlainString(); };
            lines << scr->q1->fieldByName("业务单号").asString() + " " + scr->q1->fieldByName("商品名称").asString() + " " +
                         v("折扣") + " " + v("业务金额") + " " + v("总成本") + " " + v("员工利润");
        }
        lines.sort();
        QCOMPARE(lines, (QStringList{"A1 鼠标 100 45 18 21", "T1 鼠标 100 -20 -12 -4", "X1 笔记本 90 180 140 0",
                                     "X1 鼠标 90 45 30 5", "X2 笔记本 100 120 70 30"}));
        // The staff profit shows under "特别计算-1" only.
        auto staffColumnsShown = [&] {
            const QVector<GridColumn> cols = scr->spec().columns;
            QStringList shown;
            for (int c = 0; c < cols.size(); ++c)
                if ((cols[c].field == "批发价" || cols[c].field == "员工利润") && !scr->g1->view()->isColumnHidden(c))
                    shown << cols[c].field;
            return shown;
        };
        QCOMPARE(staffColumnsShown(), QStringList());
        scr->com1->setCurrentIndex(3);
        scr->com1CloseUp();
        QCOMPARE(staffColumnsShown(), (QStringList{"批发价", "员工利润"}));
        scr->com1->setCurrentIndex(2);
        scr->com1CloseUp();
        QCOMPARE(staffColumnsShown(), QStringList());
    }

    // Two workstations rebuild the work table at once: each connection gets
    // its own rows, and neither run removes or shows the other's.
    void combinedWorkstationsKeepTheirRows()
    {
        SalesReports2Fixture f;
        const ReportSpec *spec = findReportSpec("TYxsndhzfrm");
        QVERIFY(spec && spec->rebuild);
        ReportRun mine;
        mine.first = QDate(2026, 12, 1);
        mine.last = QDate(2026, 12, 13);
        mine.ticks = {true, true, true};
        mine.machineNo = 3;
        ReportRun theirs = mine;
        theirs.machineNo = 4;
        theirs.filter1 = 0;
        theirs.text1 = "东方";
        // In the list's order: SQLite numbers the rows so, PostgreSQL keeps
        // the order's keys.
        const QString listed = f.db->isPostgres()
                                   ? "select 业务单号 from 退货销售明细 order by 业务日期,来源,来源行"
                                   : "select 业务单号 from 退货销售明细 order by 自动编号";
        auto numbers = [&](Db &db) {
            QStringList out;
            for (const QVariantList &r : db.select(listed).rows)
                out << r.value(0).toString();
            return out;
        };
        QStringList theirRows;
        const test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { spec->rebuild(db, mine); },
            [&](Db &db) {
                spec->rebuild(db, theirs);
                theirRows = numbers(db);
                // Running again replaces only the runner's rows.
                spec->rebuild(db, theirs);
                theirRows += numbers(db);
            });
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(race.saved);
        QCOMPARE(numbers(*f.db), (QStringList{"X1", "X1", "T1", "A1", "X2"}));
        QCOMPARE(theirRows, (QStringList{"X2", "X2"}));

        // Two screens, each with its own rows; nothing is written to the
        // data file's table.
        test::TestDesktop desk;
        auto scr = f.open("TYxsndhzfrm");
        auto other = f.open("TYxsndhzfrm");
        scr->f1->setEditText("东方");
        scr->b1Click();
        other->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*other, "业务单号").size(), 5);
        scr->b1Click();
        other->readAllReportRows();
        QCOMPARE(SalesReports2Fixture::column(*scr, "业务单号"), QStringList{"X2"});
        QCOMPARE(SalesReports2Fixture::column(*other, "业务单号").size(), 5);
    }

    // A data file made by an older version keeps the shared table the list
    // was once rebuilt in: the list neither shows nor changes its rows.
    void combinedOnAnOlderFile()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        f.db->exec("insert into 退货销售明细(机号,类型,业务单号,业务日期,客户编号,商品编号,数量,价格,成本,折扣) values "
                   "(3,'商品销售','X9','2026-12-03 10:00:00',11,101,1,5,4,100)");
        auto scr = f.open("TYxsndhzfrm");
        scr->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "业务单号"), (QStringList{"A1", "T1", "X1", "X1", "X2"}));
        QCOMPARE(f.count("select count(*) from 退货销售明细 where 业务单号='X9'"), 1);
        QCOMPARE(f.count("select count(*) from 退货销售明细"), 1);
    }

    // A failing source leaves the last rows: on the connection that ran it,
    // and on the screen, which keeps its list and reads on from where it
    // stopped.
    void combinedFailureKeepsLastRows()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        ReportRun run;
        run.first = QDate(2026, 12, 1);
        run.last = QDate(2026, 12, 13);
        run.machineNo = 3;
        rebuildCombinedSales(*f.db, run);
        QCOMPARE(f.workRows(3), 5);

        // A bill long enough that the list shows its first rows and reads
        // the rest as it is scrolled.
        f.bill("X5", "2026-12-11 09:00:00", 12, 8, "0", "700", "0");
        QVector<QVariantList> lines;
        for (int i = 0; i < 700; ++i)
            lines << QVariantList{"X5", 102, test::moneyValue("1"), test::moneyValue("1"), test::moneyValue("1")};
        f.db->insertRows("销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, lines);
        auto scr = f.open("TYxsndhzfrm");
        scr->b1Click();
        QCOMPARE(scr->resultRows(), 705);
        QVERIFY(scr->q1->recordCount() < 705);
        const QStringList boxes = SalesReports2Fixture::totals(*scr, {"m2", "m1", "m3", "m4", "m5"});
        QCOMPARE(boxes, (QStringList{"705", "709", "￥1070.00", "￥946.00", "￥124.00"}));

        f.db->exec("alter table Quenda_销售明细 rename to 旧_销售明细");
        QVERIFY_THROWS_EXCEPTION(DbError, rebuildCombinedSales(*f.db, run));
        QCOMPARE(f.workRows(3), 5);
        desk.messages().expectInformation("查询没有完成");
        scr->b1->click();
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"m2", "m1", "m3", "m4", "m5"}), boxes);
        scr->readAllReportRows();
        QCOMPARE(scr->q1->recordCount(), 705);
        QCOMPARE(SalesReports2Fixture::column(*scr, "业务单号", false).count("X5"), 700);
    }

    // The figures the rebuild adds its table up to are the list's own: those
    // of the pass over its rows, and of its rows added up as read. A discount
    // with a fraction, quantities and prices whose products round, a line of
    // an unknown product (no first price level) and one without a quantity
    // are among them.
    void combinedRebuiltTotals()
    {
        SalesReports2Fixture f;
        f.bill("X4", "2026-12-06 09:00:00", 12, 7, "12.5", "60", "0");
        f.line("X4", 102, "1.25", "3.3333", "1.1111");
        f.line("X4", 101, "0.33", "99.9999", "70.0049");
        f.line("X4", 999, "3", "0.0015", "0.0005");
        f.db->exec("insert into 销售退货明细(单号,商品编号,数量,商品价格,进价) values ('T1',101,null,99,70)");
        // A returned half at the least price: each of its products a half
        // of the last place, rounded away from zero below it.
        f.db->exec("insert into 销售退货明细(单号,商品编号,数量,商品价格,进价) values ('T1',102,0.5,0.0001,0.0001)");
        f.db->exec("update 商品资料 set 一级价=7.7777 where 商品编号=102");
        ReportRun run;
        run.first = QDate(2026, 12, 1);
        run.last = QDate(2026, 12, 13);
        run.machineNo = 3;
        rebuildCombinedSales(*f.db, run);
        const std::optional<ResultTotals> rebuilt = combinedSalesTotals(*f.db, run);
        QVERIFY(rebuilt);
        const ReportSpec *spec = findReportSpec("TYxsndhzfrm");
        QVERIFY(spec);
        const QString sql = spec->sql + " " + (f.db->isSqlite() ? spec->sqliteForm.tail : spec->tail);
        const DbParamList params{{"ws", 3}};
        const QStringList columns = f.db->select(sql + " limit 1", params).columns;
        QVERIFY(!columns.isEmpty());
        auto figures = [](const ResultTotals &t) {
            QStringList out{QString::number(t.rows)};
            QStringList fields = t.columns.keys();
            fields.sort();
            for (const QString &field : std::as_const(fields))
                out << field + "=" + t.columns.value(field).sum.toPlainString() +
                           (t.columns.value(field).any ? "" : " (none)");
            return out;
        };
        const QStringList got = figures(*rebuilt);
        QCOMPARE(got, figures(readReportTotalsHere(*f.db, sql, params, *spec, columns)));
        QCOMPARE(got, figures(readReportTotalsHere(*f.db, sql, params, *spec, {})));
        QCOMPARE(got.first(), QStringLiteral("10"));
        if (f.db->isSqlite()) {
            // Added up straight from the sources (beside the rebuild).
            const std::optional<ResultTotals> fromSources = combinedSalesSourceTotals(*f.db, run);
            QVERIFY(fromSources);
            QCOMPARE(figures(*fromSources), got);
            return;
        }
        // Read straight from the sources (beside the rebuild), the bill's
        // 87.5% charged as the table's whole 88%: the same figures.
        const std::optional<ReportStatement> fromSources = combinedSalesSourceFigures(run);
        QVERIFY(fromSources);
        QCOMPARE(figures(reportFiguresOf(f.db->select(fromSources->sql, fromSources->params), *spec)), got);
        run.ticks = {false, false, false};
        QVERIFY(!combinedSalesSourceFigures(run));
    }

    // A list longer than its first piece shows the whole list's footer and
    // totals (on PostgreSQL read from the sources beside the rebuild): they
    // equal the rows read to the end added up, across a sale entered after
    // the query, which neither the rows nor the totals show.
    void combinedWholeListTotals()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        f.bill("X5", "2026-12-07 09:00:00", 12, 8, "12.5", "0", "0");
        QVector<QVariantList> lines;
        for (int i = 0; i < 620; ++i)
            lines << QVariantList{"X5", i % 2 ? 101 : 102, Money::fromRaw(12500 + i * 100).toVariant(),
                                  Money::fromRaw(33333 + i).toVariant(), Money::fromRaw(11111 + i * 3).toVariant()};
        f.db->insertRows("销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, lines);
        auto scr = f.open("TYxsndhzfrm");
        scr->b1Click();
        QVERIFY(scr->q1->recordCount() < scr->resultRows());
        QCOMPARE(scr->resultRows(), qint64(625));
        const QStringList boxes = SalesReports2Fixture::totals(*scr, {"m2", "m1", "m3", "m4", "m5"});
        f.line("X5", 101, "1", "1000", "1");
        scr->readAllReportRows();
        QCOMPARE(scr->q1->recordCount(), 625);
        // The pieces after the first go on in the list's order: by the day,
        // then the source and its line (PostgreSQL numbers a row line × 4 +
        // source; SQLite numbers the rows in the list's order).
        QStringList order;
        for (int r = 0; r < scr->q1->recordCount(); ++r) {
            const qint64 no = scr->q1->valueAt(r, scr->q1->fieldIndex("自动编号")).toLongLong();
            order << scr->q1->valueAt(r, scr->q1->fieldIndex("业务日期")).toDateTime().toString(Qt::ISODate) +
                         QString::asprintf(" %d %012lld", f.db->isPostgres() ? int(no % 4) : 0,
                                           f.db->isPostgres() ? no / 4 : no);
        }
        QStringList sorted = order;
        sorted.sort();
        QCOMPARE(order, sorted);
        QStringList recount;
        for (const ReportTotal &t : scr->spec().totals) {
            Money sum;
            for (int r = 0; r < scr->q1->recordCount(); ++r)
                sum += values::toNumber(scr->q1->valueAt(r, scr->q1->fieldIndex(t.column))).value_or(Money());
            recount << formatNumber(sum, t.mask);
        }
        QCOMPARE(boxes, recount);
    }

    // Across the edge of the first rows among rows of one moment (two
    // bills whose lines were entered in turns, a return and repair parts at
    // the same time) the list shows its first rows (on PostgreSQL read from
    // the sources while the rebuild runs on) and reads on from the table:
    // every row once, in the list's order, as the table read whole gives.
    void combinedFirstRowsThenTheTable()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        const QString moment = "2026-12-03 09:00:00";
        f.bill("Y1", "2026-12-03 09:00:00", 11, 7, "0", "0", "0");
        f.bill("Y2", "2026-12-03 09:00:00", 12, 8, "5", "0", "0");
        QVector<QVariantList> lines;
        for (int i = 0; i < 600; ++i)
            lines << QVariantList{i % 2 ? "Y1" : "Y2", i % 3 ? 101 : 102, test::moneyValue("1"),
                                  Money::fromRaw(100000 + i).toVariant(), test::moneyValue("1")};
        f.db->insertRows("销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, lines);
        f.db->exec("insert into 销售退货主表(单号,编号,退货日期,仓号,经手人,金额,shopid) values ('T3',12,:d,1,8,0,1)",
                   {{"d", moment}});
        f.db->exec("insert into Quenda_维护资料(维护单号,销售单号,完成日期,客户编号,客户名称,维护员ID,维护员,完成,收款,shopid) "
                   "values ('W4','A4',:d,12,'东方商行',8,'李华',1,1,1)",
                   {{"d", moment}});
        f.db->exec("insert into Quenda_销售主表(单号,仓库) values ('A4',1)");
        QVector<QVariantList> returns, parts;
        for (int i = 0; i < 100; ++i) {
            returns << QVariantList{"T3", 101, test::moneyValue("1"), Money::fromRaw(200000 + i).toVariant(),
                                    test::moneyValue("1")};
            parts << QVariantList{"A4", 102, test::moneyValue("1"), Money::fromRaw(300000 + i).toVariant(),
                                  test::moneyValue("1")};
        }
        f.db->insertRows("销售退货明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, returns);
        f.db->insertRows("Quenda_销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, parts);

        auto scr = f.open("TYxsndhzfrm");
        scr->b1Click();
        QCOMPARE(scr->resultRows(), qint64(805));
        QVERIFY(scr->q1->recordCount() < 805);
        scr->readAllReportRows();
        QStringList got;
        for (int r = 0; r < scr->q1->recordCount(); ++r)
            got << scr->q1->valueAt(r, scr->q1->fieldIndex("业务单号")).toString() + " " +
                       values::toNumber(scr->q1->valueAt(r, scr->q1->fieldIndex("价格"))).value_or(Money()).toPlainString();

        ReportRun run;
        run.first = QDate(2026, 12, 1);
        run.last = QDate(2026, 12, 13);
        run.machineNo = 9;
        rebuildCombinedSales(*f.db, run);
        const ReportSpec *spec = findReportSpec("TYxsndhzfrm");
        QVERIFY(spec);
        const DbRows whole = f.db->select(
            "select 业务单号,价格 from (" + spec->sql + " " + (f.db->isSqlite() ? spec->sqliteForm.tail : spec->tail) + ") x",
            {{"ws", 9}});
        QStringList expected;
        for (const QVariantList &row : whole.rows)
            expected << row[0].toString() + " " + values::toNumber(row[1]).value_or(Money()).toPlainString();
        QCOMPARE(got.size(), 805);
        QCOMPARE(got, expected);
        // The moment's rows: the sales, then the return, then the repair
        // parts.
        QCOMPARE(got.mid(2, 600).filter(QRegularExpression("^Y[12] ")).size(), 600);
        QCOMPARE(got.mid(602, 100).filter(QRegularExpression("^T3 ")).size(), 100);
        QCOMPARE(got.mid(702, 100).filter(QRegularExpression("^A4 ")).size(), 100);
    }

    // On PostgreSQL a rebuild that fails after the first rows were read
    // beside it: the list keeps those rows and its figures, and reading on
    // fails with the rebuild's error instead of showing the last run's rows.
    void combinedRebuildFailingAfterItsFirstRows()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        if (!f.db->isPostgres())
            QSKIP("the first rows are read beside the rebuild on PostgreSQL only");
        f.bill("X5", "2026-12-11 09:00:00", 12, 8, "0", "700", "0");
        QVector<QVariantList> lines;
        for (int i = 0; i < 700; ++i)
            lines << QVariantList{"X5", 102, test::moneyValue("1"), test::moneyValue("1"), test::moneyValue("1")};
        f.db->insertRows("销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, lines);
        ReportSpec spec = *findReportSpec("TYxsndhzfrm");
        bool fail = false;
        spec.rebuild = [&fail, rebuild = spec.rebuild](Db &db, const ReportRun &run) {
            if (!fail)
                return rebuild(db, run);
            // Names its snapshot as the rebuild does, then fails.
            Transaction tr(db);
            db.exec("set transaction isolation level repeatable read");
            if (run.snapshotTaken)
                run.snapshotTaken(db.scalar("select pg_export_snapshot()").toString());
            throw DbError(QStringLiteral("重建失败"));
        };
        ReportScreen scr(spec);
        scr.show();
        scr.b1Click();
        QCOMPARE(scr.resultRows(), qint64(705));

        f.bill("X6", "2026-12-04 09:00:00", 12, 8, "0", "600", "0");
        lines.clear();
        for (int i = 0; i < 600; ++i)
            lines << QVariantList{"X6", 101, test::moneyValue("1"), test::moneyValue("2"), test::moneyValue("1")};
        f.db->insertRows("销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, lines);
        fail = true;
        try {
            scr.b1Click();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QCOMPARE(scr.resultRows(), qint64(1305));
        QCOMPARE(scr.q1->recordCount(), 500);
        QCOMPARE(SalesReports2Fixture::column(scr, "业务单号", false).mid(2, 3), (QStringList{"X6", "X6", "X6"}));
        QVERIFY_THROWS_EXCEPTION(DbError, scr.readAllReportRows());
        QCOMPARE(scr.q1->recordCount(), 500);
        QVERIFY(!SalesReports2Fixture::column(scr, "业务单号").contains("X5"));
    }

    // A sale saved on another connection after the figures beside the
    // rebuild began reading but before the rebuild reads: the footer and
    // the totals are those of the rows the list shows (on SQLite, which
    // shares no snapshot, the figures beside no longer count; on
    // PostgreSQL neither read sees the sale).
    void combinedTotalsOfTheRowsShownAcrossAWrite()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        ReportSpec spec = *findReportSpec("TYxsndhzfrm");
        bool written = false;
        const DbParams params = f.db->params();
        spec.rebuild = [&params, &written, rebuild = spec.rebuild](Db &db, const ReportRun &run) {
            ReportRun own = run;
            own.snapshotTaken = [&params, &written, taken = run.snapshotTaken](const QString &id) {
                if (taken)
                    taken(id);
                if (written)
                    return;
                // Another workstation saves a bill, on a connection of its own.
                written = true;
                const DbPtr other = Db::open(QStringLiteral("other_workstation"), params);
                other->exec("insert into 销售主表(销售单号,销售日期,输入日期,客户编号,销售仓库,销售员,折扣比例,税项比例,销售总额,"
                            "折扣金额,应交税金,开单人员,shopid) values ('X7','2026-12-09 09:00:00','2026-12-09',12,1,8,0,0,"
                            "500,0,0,'张三',1)");
                other->exec("insert into 销售明细(单号,商品编号,数量,商品价格,进价) values ('X7',101,5,100,70)");
            };
            rebuild(db, own);
        };
        // A list longer than its first rows: its footer is the whole list's.
        f.bill("X5", "2026-12-07 09:00:00", 12, 8, "0", "0", "0");
        QVector<QVariantList> lines;
        for (int i = 0; i < 600; ++i)
            lines << QVariantList{"X5", 102, test::moneyValue("1"), test::moneyValue("2"), test::moneyValue("1")};
        f.db->insertRows("销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, lines);
        ReportScreen scr(spec);
        scr.show();
        scr.b1Click();
        QVERIFY(written);
        QVERIFY(scr.q1->recordCount() < scr.resultRows());
        QCOMPARE(f.count("select count(*) from 销售明细 where 单号='X7'"), 1);
        scr.readAllReportRows();
        const QStringList shown = SalesReports2Fixture::column(scr, "业务单号");
        QCOMPARE(scr.resultRows(), qint64(shown.size()));
        QStringList recount;
        for (const ReportTotal &t : scr.spec().totals) {
            Money sum;
            for (int r = 0; r < scr.q1->recordCount(); ++r)
                sum += values::toNumber(scr.q1->valueAt(r, scr.q1->fieldIndex(t.column))).value_or(Money());
            recount << formatNumber(sum, t.mask);
        }
        QStringList boxes;
        for (const ReportTotal &t : scr.spec().totals)
            boxes << scr.totalText(t.box);
        QCOMPARE(boxes, recount);
    }

    // The list's order: by the day, at the same moment sales before returns
    // before repair parts, and a bill's lines as entered.
    void combinedListOrder()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        f.db->exec("insert into 销售退货主表(单号,编号,退货日期,仓号,经手人,金额,shopid) values "
                   "('T2',12,'2026-12-10 15:00:00',1,8,10,1)");
        f.db->exec("insert into 销售退货明细(单号,商品编号,数量,商品价格,进价) values ('T2',102,1,10,6)");
        f.db->exec("insert into Quenda_维护资料(维护单号,销售单号,完成日期,客户编号,客户名称,维护员ID,维护员,完成,收款,shopid) "
                   "values ('W3','A3','2026-12-10 15:00:00',12,'东方商行',8,'李华',1,1,1)");
        f.db->exec("insert into Quenda_销售主表(单号,仓库) values ('A3',1)");
        f.db->exec("insert into Quenda_销售明细(单号,商品编号,数量,商品价格,进价) values ('A3',101,1,99,70)");
        f.line("X2", 102, "1", "10", "6");
        auto scr = f.open("TYxsndhzfrm");
        scr->b1Click();
        QStringList got;
        for (int i = 0; i < scr->q1->recordCount(); ++i) {
            scr->q1->setRecNo(i + 1);
            got << scr->q1->fieldByName("业务单号").asString() + " " + scr->q1->fieldByName("商品名称").asString();
        }
        QCOMPARE(got, (QStringList{"X1 笔记本", "X1 鼠标", "T1 鼠标", "A1 鼠标", "X2 笔记本", "X2 鼠标", "T2 鼠标",
                                   "A3 笔记本"}));
    }

    // The list shows the rows the selects over the bills' views gave (the
    // old rebuild, kept here as the reference), whatever the filters,
    // state, ticks and branch: a bill of another branch, a unit from the
    // product's price list and a line of an unknown product are among them.
    void combinedMatchesTheOldSelects()
    {
        SalesReports2Fixture f;
        f.db->exec("insert into 商品价格(编号,商品编号,单位,销售价) values (501,102,'盒',10)");
        f.bill("X4", "2026-12-06 09:00:00", 12, 7, "5", "60", "3");
        f.db->exec("update 销售主表 set shopid=2,销售仓库=2 where 销售单号='X4'");
        f.line("X4", 102, "6", "10", "6");
        f.db->exec("update 销售明细 set 单位编号=501 where 单号='X4'");
        f.line("X4", 999, "1", "3", "1");
        f.db->exec("insert into 销售退货明细(单号,商品编号,单位编号,数量,商品价格,进价) values ('T1',101,501,1,99,70)");
        f.db->exec("insert into Quenda_维护资料(维护单号,销售单号,完成日期,客户编号,客户名称,维护员ID,维护员,完成,收款,shopid) "
                   "values ('W3','A3','2026-12-09 10:00:00',12,'东方商行',7,'陈明',1,0,2)");
        f.db->exec("insert into Quenda_销售主表(单号,仓库) values ('A3',2)");
        f.db->exec("insert into Quenda_销售明细(单号,商品编号,单位编号,数量,商品价格,进价) values ('A3',101,501,2,50,40)");

        struct Case {
            QList<bool> ticks;
            int state, shop;
            int filter1;
            QString text1;
            int filter2;
            QString text2;
        };
        const QList<bool> all{true, true, true};
        const QList<Case> cases = {
            {all, 0, 0, 0, {}, 0, {}},         {all, 1, 0, 0, {}, 0, {}},        {all, 2, 0, 0, {}, 0, {}},
            {all, 0, 2, 0, {}, 0, {}},         {all, 0, 1, 0, {}, 0, {}},        {all, 0, 0, 0, "东方", 0, {}},
            {all, 0, 0, 1, "主", 0, {}},       {all, 0, 0, 2, "陈", 0, {}},      {all, 2, 0, 3, "李华", 0, {}},
            {all, 0, 0, 0, {}, 0, "配件"},     {all, 0, 0, 0, {}, 1, "笔记"},    {all, 1, 0, 0, "华南", 1, "鼠"},
            {{true, false, true}, 0, 0, 0, {}, 0, {}}, {{false, true, false}, 2, 0, 0, {}, 0, {}},
            {all, 0, 0, 0, "%", 0, {}},        {all, 0, 0, 0, {}, 0, "_"},
        };
        // What the list shows of this run's rows, against what the old
        // rebuild wrote (every name and figure in the table).
        const QString columns = "select 类型,业务单号,业务日期,客户编号,客户名称,商品编号,商品类别,商品名称,仓库编号,仓库名称,"
                                "业务员编号,业务员,数量,单位,价格,折扣,成本 from ";
        const ReportSpec *spec = findReportSpec("TYxsndhzfrm");
        QVERIFY(spec);
        const QString shown = columns + "(" + spec->sql + ") x";
        const QString written = columns + "退货销售明细 where 机号=:ws";
        for (const Case &c : cases) {
            ReportRun run;
            run.first = QDate(2026, 12, 1);
            run.last = QDate(2026, 12, 13);
            run.ticks = c.ticks;
            run.state = c.state;
            run.shopId = c.shop;
            run.filter1 = c.filter1;
            run.text1 = c.text1;
            run.filter2 = c.filter2;
            run.text2 = c.text2;
            run.machineNo = 3;
            rebuildCombinedSales(*f.db, run);
            ReportRun old = run;
            old.machineNo = 9;
            oldCombinedRebuild(*f.db, old);
            QStringList got = workTableRows(*f.db, shown, {{"ws", 3}});
            QStringList expected = workTableRows(*f.db, written, {{"ws", 9}});
            got.sort();
            expected.sort();
            const QString tag = QStringLiteral("state %1 shop %2 %3=%4 %5=%6")
                                    .arg(c.state).arg(c.shop).arg(c.filter1).arg(c.text1).arg(c.filter2).arg(c.text2);
            if (got != expected)
                qWarning() << tag << "\n got" << got << "\n expected" << expected;
            QCOMPARE(got, expected);
            if (f.db->isPostgres()) {
                // The first rows read from the sources beside the rebuild
                // are the list's own over its table, in its order.
                std::optional<ReportStatement> first = combinedSalesSourceFirstRows(run);
                QVERIFY(first);
                first->sql.replace("{first}", "1000");
                QCOMPARE(workTableRows(*f.db, first->sql, first->params),
                         workTableRows(*f.db, spec->sql + " " + spec->tail, {{"ws", 3}}));
            }
        }
        // The added documents are among the rows of the first case.
        ReportRun everything;
        everything.first = QDate(2026, 12, 1);
        everything.last = QDate(2026, 12, 13);
        everything.machineNo = 3;
        rebuildCombinedSales(*f.db, everything);
        QCOMPARE(f.count("select count(*) from 退货销售明细 where 机号=3 and 业务单号 in ('X4','A3','T1')"), 5);
        QCOMPARE(f.count("select count(*) from (" + spec->sql + ") x where 单位='盒'", {{"ws", 3}}), 3);
    }

    // A month's documents among years of them: each source is found through
    // its headers' date index and the lines of those documents, no plan
    // reads every line.
    void combinedReadsOnlyTheRangesLines()
    {
        SalesReports2Fixture f;
        QVector<QVariantList> bills, lines, returns, returnLines, jobs, parts;
        for (int b = 0; b < 3000; ++b) {
            const QString day = QDate(2020, 1, 1).addDays(b / 3).toString("yyyy-MM-dd") + " 10:00:00";
            const QString no = QStringLiteral("%1").arg(b, 6, 10, QLatin1Char('0'));
            bills << QVariantList{"X" + no, day, 11, 1, 7, 1};
            returns << QVariantList{"T" + no, day, 11, 1, 7, 1};
            jobs << QVariantList{"W" + no, "A" + no, day, 11, 1, 1};
            for (int i = 0; i < 10; ++i) {
                lines << QVariantList{"X" + no, 101 + i % 2, test::moneyValue("1"), test::moneyValue("2"), test::moneyValue("1")};
                returnLines << QVariantList{"T" + no, 101 + i % 2, test::moneyValue("1"), test::moneyValue("2"),
                                            test::moneyValue("1")};
                parts << QVariantList{"A" + no, 101 + i % 2, test::moneyValue("1"), test::moneyValue("2"), test::moneyValue("1")};
            }
        }
        f.db->insertRows("销售主表", {"销售单号", "销售日期", "客户编号", "销售仓库", "销售员", "shopid"}, bills);
        f.db->insertRows("销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, lines);
        f.db->insertRows("销售退货主表", {"单号", "退货日期", "编号", "仓号", "经手人", "shopid"}, returns);
        f.db->insertRows("销售退货明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, returnLines);
        f.db->insertRows("Quenda_维护资料", {"维护单号", "销售单号", "完成日期", "客户编号", "完成", "shopid"}, jobs);
        f.db->insertRows("Quenda_销售明细", {"单号", "商品编号", "数量", "商品价格", "进价"}, parts);
        f.db->execScript("ANALYZE;");
        ReportRun run;
        run.first = QDate(2021, 3, 1);
        run.last = QDate(2021, 3, 1);
        run.ticks = {true, true, true};
        run.machineNo = 3;
        rebuildCombinedSales(*f.db, run);
        QCOMPARE(f.workRows(3), 3 * 30);
        const char *const lineTables[] = {"销售明细", "销售退货明细", "Quenda_销售明细"};
        const char *const dateColumns[] = {"销售日期", "退货日期", "完成日期"};
        const QList<ReportStatement> inserts = combinedSalesSelects(run);
        QCOMPARE(inserts.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The select alone, the range as literals: its plan as the server makes it.
            QString sql = inserts[i].sql.mid(inserts[i].sql.indexOf("select "));
            sql.replace(":ws", "3").replace(":a", "'2021-03-01'").replace(":b", "'2021-03-02'");
            const QString text = test::queryPlan(*f.db, sql);
            const QString table = QString::fromUtf8(lineTables[i]);
            const QString date = QString::fromUtf8(dateColumns[i]);
            if (f.db->isPostgres()) {
                QVERIFY2(!text.contains(QRegularExpression("Seq Scan on \"?" + table + "\"? ")), qPrintable(text));
                QVERIFY2(text.contains(QRegularExpression("Index Cond: \\(\\((\\w\\.)?\"?" + date + "\"? >=")),
                         qPrintable(text));
            } else {
                QVERIFY2(!text.contains(QRegularExpression("SCAN d\\b")), qPrintable(text));
                QVERIFY2(text.contains(QRegularExpression("SEARCH \\w USING .*INDEX .*\\(" + date + ">\\? AND " + date +
                                                          "<\\?\\)")),
                         qPrintable(text));
            }
        }
    }

    // Each bill with what is settled and what is still open; m5 + m6 = m4.
    void collection_data()
    {
        QTest::addColumn<int>("filter1");  // 0 客户名称, 1 业务员
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QStringList>("boxes");  // m1 .. m6
        QTest::newRow("the month") << 0 << "" << "" << QStringList{"X1", "X2"}
                                   << QStringList{"￥370.00", "￥25.00", "￥0.00", "￥345.00", "￥275.00", "￥70.00"};
        QTest::newRow("salesperson, whole name") << 1 << "李华" << "主仓" << QStringList{"X2"}
                                                 << QStringList{"￥120.00", "￥0.00", "￥0.00", "￥120.00", "￥50.00",
                                                                "￥70.00"};
        QTest::newRow("salesperson, part of a name") << 1 << "李" << "" << QStringList{}
                                                     << QStringList{"￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00",
                                                                    "￥0.00"};
        QTest::newRow("customer") << 0 << "华南" << "" << QStringList{"X1"}
                                  << QStringList{"￥250.00", "￥25.00", "￥0.00", "￥225.00", "￥225.00", "￥0.00"};
    }
    void collection()
    {
        QFETCH(int, filter1);
        QFETCH(QString, text1);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, bills);
        QFETCH(QStringList, boxes);
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("TYsxmlhzfrm");
        QCOMPARE(scr->dt1->date(), QDate(2026, 12, 13));
        scr->dt1->setDate(QDate(2026, 12, 1));
        scr->com1->setCurrentIndex(filter1);
        scr->f1->setEditText(text1);
        scr->f2->setEditText(warehouse);
        scr->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "销售单号"), bills);
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"m1", "m2", "m3", "m4", "m5", "m6"}), boxes);
        if (bills.contains("X1")) {
            scr->q1->locate("销售单号", "X1");
            QCOMPARE(scr->q1->fieldByName("结算").asInt(), 1);
            QCOMPARE(scr->q1->fieldByName("未结算金额").asMoney(), Money());
        }
    }

    // The line list: open lines of any date at show, the state and date
    // choices, the overdue rows in red.
    void orderLines()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("TGzlcfrm");
        QCOMPARE(SalesReports2Fixture::column(*scr, "单号"), (QStringList{"D1", "D3"}));
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"m1", "m2"}), (QStringList{"￥350.00", "￥250.00"}));
        QCOMPARE(test::comboItems(scr->f1), (QStringList{"华南科技", "东方商行"}));

        struct Case {
            int date;   // 0 交货日期, 1 订单日期
            int state;  // 0 未完成, 1 已完成, 2 已终止, 3 全部订单
            QDate from, to;
            QStringList orders;
        };
        const Case cases[] = {
            {0, 3, {2026, 12, 1}, {2026, 12, 31}, {"D1", "D2", "D3"}},
            {1, 3, {2026, 12, 1}, {2026, 12, 31}, {"D1", "D2"}},  // D3 was ordered in November
            {0, 0, {2026, 12, 1}, {2026, 12, 31}, {"D1", "D3"}},  // stopped but never completed
            {0, 1, {2026, 12, 1}, {2026, 12, 31}, {"D2"}},
            {0, 2, {2026, 12, 1}, {2026, 12, 31}, {"D3"}},
            {0, 3, {2026, 12, 13}, {2026, 12, 13}, {"D2"}},
        };
        for (const Case &c : cases) {
            scr->com0->setCurrentIndex(c.date);
            scr->dt1->setDate(c.from);
            scr->dt2->setDate(c.to);
            scr->stateButtons[c.state]->click();
            QCOMPARE(SalesReports2Fixture::column(*scr, "单号"), c.orders);
        }
        // Sorted by the chosen date.
        scr->com0->setCurrentIndex(0);
        scr->dt1->setDate(QDate(2026, 12, 1));
        scr->dt2->setDate(QDate(2026, 12, 31));
        scr->stateButtons[3]->click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "单号", false), (QStringList{"D1", "D2", "D3"}));
        QVERIFY(scr->lastSql().contains("order by 交货日期"));
        // Delivery yesterday is red; today and later are not.
        const int field = 0;
        for (int row = 0; row < scr->q1->recordCount(); ++row) {
            const QModelIndex ix = scr->g1->model()->index(row, field);
            const QColor colour = scr->g1->model()->data(ix, Qt::ForegroundRole).value<QColor>();
            const bool late = scr->q1->valueAt(row, scr->q1->fieldIndex("单号")).toString() == "D1";
            QCOMPARE(colour == QColor(Qt::red), late);
        }
        // A customer's lines; the print carries the state and the totals.
        scr->com1->setCurrentIndex(0);
        scr->f1->setEditText("华南");
        scr->stateButtons[0]->click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "单号"), (QStringList{"D1", "D3"}));
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"m1", "m2"}), (QStringList{"￥350.00", "￥250.00"}));
        scr->printReport();
        QCOMPARE(f.device->jobs.size(), 1);
        const PrintJob &job = f.device->jobs[0].job;
        QVERIFY(job.templatePath.endsWith("/销售订单明细表.apt"));
        auto variable = [&job](const QString &name) {
            for (const ReportVariable &v : job.variables)
                if (v.name == name)
                    return v.value;
            return QStringLiteral("(none)");
        };
        QCOMPARE(variable("筛选类型"), QString("未完成"));
        QCOMPARE(variable("订单金额"), QString("￥350.00"));
    }

    // The order list: open orders at show, then by order date, state and customer.
    void orderList()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("TYxsdjhzfrm");
        QCOMPARE(SalesReports2Fixture::column(*scr, "订单号"), (QStringList{"D1", "D3"}));
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"m2", "m1"}), (QStringList{"2", "￥350.00"}));
        QCOMPARE(SalesReports2Fixture::column(*scr, "订单业务员"), (QStringList{"陈明", "陈明"}));
        scr->stateButtons[3]->click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "订单号"), (QStringList{"D1", "D2"}));
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"m2", "m1"}), (QStringList{"2", "￥420.00"}));
        scr->stateButtons[1]->click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "订单号"), (QStringList{"D2"}));
        scr->f1->setEditText("华南");
        scr->stateButtons[3]->click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "订单号"), (QStringList{"D1"}));
        QCOMPARE(SalesReports2Fixture::column(*scr, "客户名称"), (QStringList{"华南科技"}));
    }

    // The POS product summary sums the lines the desk wrote; the average
    // price is the average of the line prices.
    void posProducts()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("TXposprotjfrm");
        QCOMPARE(SalesReports2Fixture::column(*scr, "商品编号"), (QStringList{"101", "102"}));
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"v1", "v2", "v3"}), (QStringList{"￥79.00", "￥55.00", "￥24.00"}));
        QCOMPARE(scr->description(), QString("【商品类别=】【开始日期：2026-12-01-结束日期：2026-12-13】"));
        scr->dt1->setDate(QDate(2026, 12, 13));
        scr->f1->setEditText("电脑");
        scr->b1Click();
        QCOMPARE(scr->q1->recordCount(), 1);
        QCOMPARE(scr->q1->fieldByName("销售总量").asMoney().toPlainString(), QString("5"));
        QCOMPARE(scr->q1->fieldByName("总销售金额").asMoney().toPlainString(), QString("54"));
        QCOMPARE(scr->q1->fieldByName("总进价").asMoney().toPlainString(), QString("40"));
        QCOMPARE(scr->q1->fieldByName("销售利润").asMoney().toPlainString(), QString("14"));
        QCOMPARE(scr->q1->fieldByName("平均销售价格").asMoney().toPlainString(), QString("11"));
    }

    // A product sold in two branches is one row over all branches, its
    // average price that of all its lines (not of the branches' averages);
    // one branch gives that branch's lines only. A line of a product the
    // catalogue lacks is left out.
    void posProductsAcrossBranches()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        f.pos("P4", "2026-12-13 12:00:00", 12, 2, 4, "25");
        f.posLine("P4", 101, "1", "20", "8");
        f.posLine("P4", 999, "1", "5", "1");
        f.db->exec("update 销售POS主表 set shopid=2 where 销售单号='P4'");
        auto scr = f.open("TXposprotjfrm");
        scr->dt1->setDate(QDate(2026, 12, 13));
        struct Case {
            int shop;
            QStringList products;
            const char *quantity, *amount, *cost, *average, *box1;
        };
        // 笔记本 today: P1 3 x 10, P2 2 x 12 (branch 1), P4 1 x 20 (branch 2), cost 8.
        const Case cases[] = {{0, {"101", "102"}, "6", "74", "48", "14", "￥79.00"},
                              {1, {"101", "102"}, "5", "54", "40", "11", "￥59.00"},
                              {2, {"101"}, "1", "20", "8", "20", "￥20.00"}};
        for (const Case &c : cases) {
            session().gReportShopId = c.shop;
            scr->b1Click();
            QCOMPARE(SalesReports2Fixture::column(*scr, "商品编号"), c.products);
            QVERIFY(scr->q1->locate("商品编号", 101));
            QCOMPARE(scr->q1->fieldByName("销售总量").asMoney().toPlainString(), QString(c.quantity));
            QCOMPARE(scr->q1->fieldByName("总销售金额").asMoney().toPlainString(), QString(c.amount));
            QCOMPARE(scr->q1->fieldByName("总进价").asMoney().toPlainString(), QString(c.cost));
            QCOMPARE(scr->q1->fieldByName("平均销售价格").asMoney().toPlainString(), QString(c.average));
            QCOMPARE(scr->q1->fieldByName("进货平均价").asMoney().toPlainString(), QString("8"));
            QCOMPARE(scr->totalText("v1"), QString(c.box1));
        }
    }

    // The list gives the rows of the grouped select it stands for, in its
    // order and with its values, whether the sums are made in the program
    // (SQLite; here for every number of lines, where a shop's few are left
    // to the select) or not: categories empty, blank, Latin and Chinese,
    // whose products' names run against their ids; over most of the
    // catalogue and over a few of its products; a category or a name
    // typed; one branch; a line of a product the catalogue lacks; a line
    // without a cost.
    static void summedOrNot()
    {
        QTest::addColumn<bool>("alwaysSummed");
        QTest::newRow("as a shop runs it") << false;
        QTest::newRow("summed however few the lines") << true;
    }
    // The POS product summary; alwaysSummed: its sums made in the program
    // (SQLite) however few the lines, where a shop's few are left to the
    // grouped select. summed tells when they were.
    static std::unique_ptr<ReportScreen> posProductScreen(bool alwaysSummed, bool *summed)
    {
        ReportSpec spec = *findReportSpec(QStringLiteral("TXposprotjfrm"));
        if (alwaysSummed)
            spec.sqliteSums.sum = [summed](Db &db, const ReportStatement &rows, const ReportStatement &products,
                                           qint64 writeFirst) {
                ProductSalesSums sums = sumPosProductSales(db, rows, products, writeFirst, 0);
                *summed = true;
                return std::optional(std::move(sums.rest));
            };
        auto scr = std::make_unique<ReportScreen>(spec);
        scr->show();
        return scr;
    }
    void posProductRowsEqualTheGroupedSelect_data() { summedOrNot(); }
    void posProductRowsEqualTheGroupedSelect()
    {
        QFETCH(bool, alwaysSummed);
        test::TestDesktop desk;
        SalesReports2Fixture f;
        const QVariant categories[] = {QVariant(QStringLiteral("乙类")), QVariant(), QVariant(QStringLiteral("甲类")),
                                       QVariant(QString("")), QVariant(QStringLiteral("A类")), QVariant(QStringLiteral("a类"))};
        QVector<QVariantList> products, lines;
        for (int i = 0; i < 700; ++i) {
            const int id = 3000 + i;
            products << QVariantList{id, QStringLiteral("货%1").arg(999 - i), categories[i % 6], QStringLiteral("个")};
            const auto m = [](qint64 raw) { return Money::fromRaw(raw).toVariant(); };
            lines << QVariantList{"P1", id, m(10000 + i * 100), m(33333 + i), i % 13 == 0 ? QVariant() : m(11111),
                                  m(41666 + i * 7), i % 13 == 0 ? QVariant() : m(13889 + i)};
            if (i % 3 == 0)
                lines << QVariantList{"P2", id, m(-5000), m(33333), m(11111), m(-16667), m(-5556)};
        }
        lines << QVariantList{"P1", 9999, Money(1).toVariant(), Money(5).toVariant(), Money(1).toVariant(), Money(5).toVariant(),
                              Money(1).toVariant()};
        f.db->insertRows("商品资料", {"商品编号", "品名", "类别", "单位"}, products);
        f.db->insertRows("销售POS明细", {"单号", "商品编号", "数量", "商品价格", "进价", "销售金额", "进货金额"}, lines);
        f.db->exec("update 销售POS主表 set shopid=2 where 销售单号='P2'");
        bool summed = false;
        auto scr = posProductScreen(alwaysSummed, &summed);
        struct Case {
            const char *name;
            QDate from;
            int shop, selector;  // 0 商品名称, 1 商品类别
            const char *typed;
            int rows;
        };
        const QDate today(2026, 12, 13), first(2026, 12, 1);
        const Case cases[] = {
            {"every product by category", first, 0, 1, "", 702},
            {"every product by name", first, 0, 0, "", 702},
            {"a name typed", first, 0, 0, "货99", 10},
            {"a category typed, one branch", first, 2, 1, "乙", 117},
            {"a few products of a day", QDate(2026, 12, 1), 0, 0, "", 1},
        };
        for (const Case &c : cases) {
            scr->dt1->setDate(c.from);
            scr->dt2->setDate(c.name == QString("a few products of a day") ? c.from : today);
            session().gReportShopId = c.shop;
            scr->com1->setCurrentIndex(c.selector);
            scr->f1->setEditText(QString::fromUtf8(c.typed));
            summed = false;
            scr->b1Click();
            QCOMPARE(summed, alwaysSummed && f.db->isSqlite());
            scr->readAllReportRows();
            const DbRows grouped = f.db->select(scr->lastSql(), scr->q1->params());
            QVERIFY2(grouped.size() == c.rows, c.name);
            QCOMPARE(scr->q1->recordCount(), grouped.size());
            QCOMPARE(scr->resultRows(), grouped.size());
            const char *texts[] = {"商品编号", "品名", "单位", "商品类别"};
            const char *figures[] = {"平均销售价格", "进货平均价", "销售总量", "总进价", "总销售金额"};
            for (int r = 0; r < grouped.size(); ++r) {
                const QByteArray where = QByteArray(c.name) + " row " + QByteArray::number(r);
                for (const char *t : texts)
                    QVERIFY2(scr->q1->valueAt(r, scr->q1->fieldIndex(QString::fromUtf8(t))).toString() ==
                                 grouped.value(r, QString::fromUtf8(t)).toString(),
                             (where + " " + t).constData());
                for (const char *g : figures) {
                    const QVariant shown = scr->q1->valueAt(r, scr->q1->fieldIndex(QString::fromUtf8(g)));
                    const QVariant expected = grouped.value(r, QString::fromUtf8(g));
                    QVERIFY2(shown.isNull() == expected.isNull(), (where + " " + g).constData());
                    QVERIFY2(Money::fromVariant(shown) == Money::fromVariant(expected),
                             (where + " " + g + ": " + Money::fromVariant(shown).toPlainString().toUtf8() + " against " +
                              Money::fromVariant(expected).toPlainString().toUtf8())
                                 .constData());
                }
            }
            // PostgreSQL: the walk of the catalogue that gives the first
            // rows before the cursor has grouped them gives the list's.
            if (f.db->isPostgres() && grouped.size() >= 500 && !*c.typed && c.shop == 0) {
                const DbRows walked = f.db->select(QString(scr->spec().postgresFirstRowsWalk)
                                                       .replace("{clauses}", QString())
                                                       .replace("{first}", "500"),
                                                   scr->q1->params());
                QVERIFY2(walked.size() == 500, c.name);
                for (int r = 0; r < walked.size(); ++r) {
                    for (const char *t : texts)
                        QVERIFY2(walked.value(r, QString::fromUtf8(t)).toString() == grouped.value(r, QString::fromUtf8(t)).toString(),
                                 c.name);
                    for (const char *g : figures)
                        QVERIFY2(Money::fromVariant(walked.value(r, QString::fromUtf8(g))) ==
                                     Money::fromVariant(grouped.value(r, QString::fromUtf8(g))),
                                 c.name);
                }
            }
        }
    }

    // Over more products than the list's first piece the footer and the
    // totals boxes are the whole list's: on PostgreSQL worked out from the
    // lines without grouping them per product, on SQLite from the sums made
    // in the program where they are. They equal the grouped list added up
    // row by row, to the last of the four places, with amounts that round,
    // an empty cost, a product without a category, a line of an unknown
    // product (left out), over every branch and over one, with and without
    // a category typed.
    void posProductFigures_data() { summedOrNot(); }
    void posProductFigures()
    {
        QFETCH(bool, alwaysSummed);
        test::TestDesktop desk;
        SalesReports2Fixture f;
        f.pos("P4", "2026-12-12 12:00:00", 12, 2, 4, "0");
        f.db->exec("update 销售POS主表 set shopid=2 where 销售单号='P4'");
        QVector<QVariantList> products, lines;
        for (int i = 0; i < 620; ++i) {
            const int id = 2000 + i;
            products << QVariantList{id, QStringLiteral("批量%1").arg(i),
                                     i == 7 ? QVariant() : QVariant(QStringLiteral("批量")), QStringLiteral("个")};
            const auto amount = [](qint64 raw) { return Money::fromRaw(raw).toVariant(); };
            lines << QVariantList{"P1", id, Money::fromRaw(12500 + i * 100).toVariant(), amount(33333),
                                  amount(11111), amount(41666 + i * 7), i % 11 == 0 ? QVariant() : amount(13889 + i)};
            lines << QVariantList{"P3", id, Money::fromRaw(-2500).toVariant(), amount(33333), amount(11111),
                                  amount(-8333), amount(-2778)};
            if (i % 10 != 0)
                lines << QVariantList{"P4", id, Money::fromRaw(10000).toVariant(), amount(99999), amount(70049),
                                      amount(99999 + i), amount(70049)};
        }
        lines << QVariantList{"P1", 999, Money(1).toVariant(), Money(5).toVariant(), Money(1).toVariant(), Money(5).toVariant(), Money(1).toVariant()};
        f.db->insertRows("商品资料", {"商品编号", "品名", "类别", "单位"}, products);
        f.db->insertRows("销售POS明细", {"单号", "商品编号", "数量", "商品价格", "进价", "销售金额", "进货金额"}, lines);
        bool summed = false;
        auto scr = posProductScreen(alwaysSummed, &summed);
        struct Case {
            int shop;
            const char *category;
            int rows;  // 笔记本, 鼠标 and the products of the range's bills
        };
        for (const Case &c : {Case{0, "", 622}, Case{0, "批量", 619}, Case{2, "批量", 557}}) {
            session().gReportShopId = c.shop;
            scr->f1->setEditText(QString::fromUtf8(c.category));
            summed = false;
            scr->b1Click();
            QCOMPARE(summed, alwaysSummed && f.db->isSqlite());
            QVERIFY(scr->q1->recordCount() < scr->resultRows());
            const ResultTotals grouped =
                readReportTotalsHere(*f.db, scr->lastSql(), scr->q1->params(), scr->spec(), {});
            QCOMPARE(scr->resultRows(), grouped.rows);
            QCOMPARE(grouped.rows, c.rows);
            QStringList shown, recounted;
            for (int c = 0; c < scr->spec().columns.size(); ++c) {
                const GridColumn &col = scr->spec().columns[c];
                if (col.footer == FooterKind::None)
                    continue;
                const QString mask = col.footerMask.isEmpty() ? col.mask : col.footerMask;
                shown << scr->g1->model()->footerText(c);
                recounted << formatNumber(col.footer == FooterKind::Count ? Money(int(grouped.rows))
                                                                          : grouped.columns.value(col.field.toLower()).sum,
                                          mask);
            }
            QCOMPARE(shown, recounted);
            for (const ReportTotal &t : scr->spec().totals)
                QCOMPARE(scr->totalText(t.box), formatNumber(grouped.columns.value(t.column.toLower()).sum, t.mask));
            if (!f.db->isPostgres())
                continue;
            // The figures as read, to the last place.
            QString figuresSql = scr->spec().postgresFigures.sql;
            figuresSql.replace("{clauses}", QString(c.shop ? " and n.shopid = :shop" : "") +
                                                (*c.category ? " and t.类别 like :f1 escape '!'" : ""));
            const ResultTotals figures = reportFiguresOf(f.db->select(figuresSql, scr->q1->params()), scr->spec());
            QCOMPARE(figures.rows, grouped.rows);
            for (const char *name : {"销售总量", "总进价", "总销售金额", "销售利润"}) {
                const QString field = QString::fromUtf8(name);
                QCOMPARE(figures.columns.value(field).sum.toPlainString(), grouped.columns.value(field).sum.toPlainString());
                QCOMPARE(figures.columns.value(field).any, grouped.columns.value(field).any);
            }
        }
    }

    // SQLite: over a large catalogue most of which sold, the list's first
    // rows are found by walking the catalogue in the list's order and
    // reading those products' lines alone; the rest of the lines are added
    // up afterwards in the same read. The table then holds the grouped
    // select's rows, in its order, each product once, and the figures are
    // theirs: also where another workstation writes a sale between the
    // first rows and the rest (it counts in neither), and where a rest was
    // given up (the next sums see what was written since). A range that
    // sold few of the walked products, or walked products sold so often
    // that reading their lines costs more than the range, is summed
    // without the walk, with the same result.
    void posFirstRowsWalk()
    {
        SalesReports2Fixture f;
        if (!f.db->isSqlite())
            QSKIP("the sums are made in the program on SQLite only");
        const ReportSpec &spec = *findReportSpec(QStringLiteral("TXposprotjfrm"));
        // 2,600 products in two categories whose ids alternate, four in
        // five sold today; the first products of the list's order also sold
        // often long ago.
        QVector<QVariantList> products, lines, oldLines;
        const auto m = [](qint64 raw) { return Money::fromRaw(raw).toVariant(); };
        for (int i = 0; i < 2600; ++i) {
            const int id = 5000 + i;
            products << QVariantList{id, QStringLiteral("货%1").arg(i), i % 2 ? QStringLiteral("乙类") : QStringLiteral("甲类"),
                                     QStringLiteral("个")};
            if (i % 5 != 0)
                lines << QVariantList{"P1", id, m(10000 + i), m(33333), m(11111), m(33333 + i), m(11111)};
            if (i % 2 == 0 && i < 200)
                for (int k = 0; k < 250; ++k)
                    oldLines << QVariantList{"P0", id, m(10000), m(20000), m(10000), m(20000), m(10000)};
        }
        f.db->insertRows("商品资料", {"商品编号", "品名", "类别", "单位"}, products);
        f.db->insertRows("销售POS明细", {"单号", "商品编号", "数量", "商品价格", "进价", "销售金额", "进货金额"}, lines);
        const ReportStatement catalogue{spec.sqliteSums.products, {}};
        const auto range = [&spec](const QDate &from, const QDate &to) {
            return ReportStatement{spec.sqliteSums.rows, {{"a", from}, {"b", to.addDays(1)}}};
        };
        const ReportStatement today = range(QDate(2026, 12, 1), QDate(2026, 12, 13));
        // The grouped select, as a text per row: id, quantity, amount.
        const auto grouped = [&f](const ReportStatement &r) {
            QStringList out;
            const DbRows rows = f.db->select(
                "select m.商品编号,sum(m.数量) as q,sum(m.销售金额) as s from 销售POS明细 m join 销售POS主表 n "
                "on n.销售单号=m.单号 join 商品资料 t on t.商品编号=m.商品编号 where n.销售日期>=:a and n.销售日期<:b "
                "group by m.商品编号,t.类别 order by t.类别,m.商品编号",
                r.params);
            for (const QVariantList &row : rows.rows)
                out << row[0].toString() + " " + Money::fromVariant(row[1]).toPlainString() + " " +
                           Money::fromVariant(row[2]).toPlainString();
            return out;
        };
        const auto table = [&f] {
            QStringList out;
            const DbRows rows = f.db->select(QStringLiteral("select 商品编号,数量,销售金额 from temp.%1 order by 序")
                                                 .arg(QString::fromUtf8(kPosProductSumsTable)));
            for (const QVariantList &row : rows.rows)
                out << row[0].toString() + " " + Money::fromVariant(row[1]).toPlainString() + " " +
                           Money::fromVariant(row[2]).toPlainString();
            return out;
        };
        const auto figures = [&f] {
            const DbRows r = f.db->select(QStringLiteral("select 行数,总销售金额 from temp.%1").arg(QString::fromUtf8(kPosProductFiguresTable)));
            return r.value(0, "行数").toString() + " " + r.value(0, "总销售金额").toString();
        };
        const auto figuresOf = [](const QStringList &rows) {
            Money sum;
            for (const QString &row : rows)
                sum += Money::fromString(row.section(' ', 2, 2));
            return QString::number(rows.size()) + " " + sum.toPlainString();
        };
        DbPtr other = test::secondConnection(*f.db);
        int bills = 0;
        const auto sellElsewhere = [&](const QList<int> &ids) {
            const QString no = QStringLiteral("Q%1").arg(++bills);
            other->exec("insert into 销售POS主表(销售单号,销售日期,shopid) values (:n,'2026-12-13 15:00:00',1)", {{"n", no}});
            for (int id : ids)
                other->exec("insert into 销售POS明细(单号,商品编号,数量,商品价格,进价,销售金额,进货金额) values (:n,:p,1,7,1,7,1)",
                            {{"n", no}, {"p", id}});
        };

        // The walk: its first rows at once, the rest after them.
        const QStringList before = grouped(today);
        QCOMPARE(before.size(), 2082);  // with 笔记本 and 鼠标
        ProductSalesSums sums = sumPosProductSales(*f.db, today, catalogue, 500, 0);
        QVERIFY(sums.rest);
        QVERIFY(sqliteInTransaction(*f.db));  // the read the rest goes on with
        const QStringList first = table();
        QVERIFY(first.size() >= 500 && first.size() < 2082);
        QCOMPARE(first, before.mid(0, first.size()));
        // Another workstation sells the list's first product, one far down
        // and one not sold before, which would stand among the first rows.
        sellElsewhere({5001, 7599, 5010});
        sums.rest(*f.db);
        QVERIFY(!sqliteInTransaction(*f.db));
        QCOMPARE(table(), before);
        QCOMPARE(figures(), figuresOf(before));
        const QStringList after = grouped(today);
        QCOMPARE(after.size(), 2083);

        // A rest given up: the next sums end its read and see what was
        // written since.
        sums = sumPosProductSales(*f.db, today, catalogue, 500, 0);
        QVERIFY(sums.rest && sqliteInTransaction(*f.db));
        sums = {};
        sellElsewhere({5020});
        sums = sumPosProductSales(*f.db, today, catalogue, 500, 0);
        QVERIFY(sums.rest);
        sums.rest(*f.db);
        const QStringList later = grouped(today);
        QCOMPARE(later.size(), 2084);
        QCOMPARE(table(), later);
        QCOMPARE(figures(), figuresOf(later));

        // Summed without the walk: few sold among the walked products (one
        // day), and walked products sold thousands of times long ago.
        f.db->insertRows("销售POS明细", {"单号", "商品编号", "数量", "商品价格", "进价", "销售金额", "进货金额"}, oldLines);
        f.db->exec("insert into 销售POS主表(销售单号,销售日期,shopid) values ('P0','2020-01-01 09:00:00',1)");
        struct Case {
            const char *name;
            ReportStatement rows;
            int rowsFound;
        };
        const Case cases[] = {{"one day", range(QDate(2026, 12, 1), QDate(2026, 12, 1)), 1},
                              {"the walked products' old lines", today, 2084},
                              {"every day", range(QDate(2019, 1, 1), QDate(2026, 12, 13)), 2102}};
        for (const Case &c : cases) {
            sums = sumPosProductSales(*f.db, c.rows, catalogue, 500, 0);
            QVERIFY2(!sqliteInTransaction(*f.db), c.name);
            if (sums.rest)
                sums.rest(*f.db);
            const QStringList expected = grouped(c.rows);
            QVERIFY2(expected.size() == c.rowsFound, c.name);
            QVERIFY2(table() == expected, c.name);
            QVERIFY2(figures() == figuresOf(expected), c.name);
        }
    }

    // The journal of POS bills: today by default, by cashier, till, customer
    // or member card; till and card refuse an empty box.
    void posJournal()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("TXposlsfrm");
        QCOMPARE(SalesReports2Fixture::column(*scr, "销售单号"), (QStringList{"P1", "P2"}));
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"v1", "v2", "v3"}), (QStringList{"￥59.00", "￥0.00", "￥59.00"}));
        QCOMPARE(scr->description(), QString("【收款员工=】【开始日期：2026-12-13-结束日期：2026-12-13】"));
        scr->com1->setCurrentIndex(1);
        scr->com1CloseUp();
        QCOMPARE(test::comboItems(scr->f1), (QStringList{"3", "4"}));
        desk.messages().expectInformation("请输入查询内容然后再执行查询~！");
        scr->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "销售单号"), (QStringList{"P1", "P2"}));
        struct Case {
            int filter;
            QString text;
            QStringList bills;
        };
        const Case cases[] = {{1, "4", {"P2"}}, {0, "王", {"P2"}}, {2, "华南", {"P1"}}, {3, "8801", {"P1"}}, {3, "x", {}}};
        for (const Case &c : cases) {
            scr->com1->setCurrentIndex(c.filter);
            scr->f1->setEditText(c.text);
            scr->b1Click();
            QCOMPARE(SalesReports2Fixture::column(*scr, "销售单号"), c.bills);
        }
        // Earlier days need the start moved.
        scr->f1->setEditText("8801");
        scr->dt1->setDate(QDate(2026, 12, 1));
        scr->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "销售单号"), (QStringList{"P1", "P3"}));
    }

    // The POS lines: nothing at show; a member's lines by card; a category.
    void posLines()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("Tposmxfrm");
        QCOMPARE(scr->q1->isOpen() ? scr->q1->recordCount() : 0, 0);
        scr->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "单号"), (QStringList{"P1", "P2", "P2"}));
        QCOMPARE(scr->totalText("v1"), QString("￥59.00"));
        scr->f1->setEditText("8801");
        scr->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "单号"), (QStringList{"P1"}));
        QCOMPARE(scr->totalText("v1"), QString("￥30.00"));
        scr->f1->setEditText("");
        scr->f2->setEditText("配件");
        scr->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "商品名字"), (QStringList{"鼠标"}));
    }

    // The whole list's figures of the line lists read no column of the
    // product: the view's join to it is left out of the plan. Each line
    // would otherwise look its product up in the catalogue, for nothing.
    void lineFiguresLeaveTheProductOut_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("figures");
        QTest::newRow("sales order lines") << "TGzlcfrm" << "数量,件数量,商品价格,完成数量";
        QTest::newRow("POS lines") << "Tposmxfrm" << "数量,商品价格,进价,销售金额,进货金额,销售利润";
    }
    void lineFiguresLeaveTheProductOut()
    {
        QFETCH(QString, form);
        QFETCH(QString, figures);
        SalesReports2Fixture f;
        // A catalogue of some size, its figures known to the planner: an
        // index covering a lookup by key reads less than the wide rows.
        QVector<QVariantList> products;
        for (int i = 0; i < 3000; ++i)
            products << QVariantList{10000 + i, QStringLiteral("商品%1号，一个名字不短的商品").arg(i), "配件"};
        f.db->insertRows("商品资料", {"商品编号", "品名", "类别"}, products);
        f.db->execScript("ANALYZE;");
        const ReportSpec *spec = findReportSpec(form);
        QVERIFY(spec);
        QString sql = spec->sql;
        sql.replace("{date}", "1=1").replace(":a", "'2021-03-01'").replace(":b", "'2021-03-02'");
        sql = QStringLiteral("select %1 from (%2) t").arg(figures, sql);
        const QString text = test::queryPlan(*f.db, sql);
        QVERIFY2(!text.contains(f.db->isPostgres() ? QRegularExpression("商品资料") : QRegularExpression("(SEARCH|SCAN) p\\b")),
                 qPrintable(text));
    }

    // The POS lines' cost and profit: the box asks right 11; refused, it
    // stays unticked and the cost columns and boxes stay hidden, also over
    // a new query; allowed, they show with the lines' figures.
    void posLineCosts_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("allowed") << false;
        QTest::newRow("refused") << true;
    }
    void posLineCosts()
    {
        QFETCH(bool, refused);
        test::TestDesktop desk;
        SalesReports2Fixture f;
        session().gOperatorId = 2;
        if (refused)
            f.db->exec("insert into gyqxmx(gyno,qxno) values (2,11)");
        auto scr = f.open("Tposmxfrm");
        QCheckBox *c1 = scr->findChild<QCheckBox *>("c1");
        QVERIFY(c1);
        QCOMPARE(c1->text(), QString("显示进价利润"));
        QVERIFY(!c1->isChecked());
        scr->b1Click();
        const auto shown = [&scr](const char *field) {
            const int c = scr->g1->model()->columnOfField(QString::fromUtf8(field));
            return c >= 0 && !scr->g1->view()->isColumnHidden(c);
        };
        const auto costsShown = [&] {
            const bool columns = shown("进价") && shown("进货金额") && shown("销售利润");
            const bool hidden = !shown("进价") && !shown("进货金额") && !shown("销售利润");
            const bool boxes = scr->findChild<QLineEdit *>("v2")->isVisibleTo(scr.get()) &&
                               scr->findChild<QLineEdit *>("v3")->isVisibleTo(scr.get());
            if (columns != boxes || (!columns && !hidden))
                return -1;  // half shown
            return columns ? 1 : 0;
        };
        QCOMPARE(costsShown(), 0);
        QVERIFY(shown("销售金额"));
        if (refused)
            desk.messages().expectInformation("你没有此项操作权限（权限号 11）");
        c1->click();
        QCOMPARE(c1->isChecked(), !refused);
        QCOMPARE(costsShown(), refused ? 0 : 1);
        scr->b1Click();
        QCOMPARE(costsShown(), refused ? 0 : 1);
        // Today's lines: sales 30 + 24 + 5, cost 24 + 16 + 3.
        QCOMPARE(SalesReports2Fixture::totals(*scr, {"v1", "v2", "v3"}), (QStringList{"￥59.00", "￥43.00", "￥16.00"}));
        if (!refused) {
            c1->click();
            QVERIFY(!c1->isChecked());
            QCOMPARE(costsShown(), 0);
        }
    }

    // The POS lines print through the menu's two entries, each with its
    // template; the query texts go in the order of their selectors, and the
    // cost totals go along while their boxes are hidden.
    void posLinePrints()
    {
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open("Tposmxfrm");
        QStringList entries;
        for (QAction *a : scr->pm1->actions())
            entries << a->text();
        QCOMPARE(entries, (QStringList{"打印销售流水小票", "打印销售明细报表", "导出Excel数据", "导出WEB页面"}));
        scr->f1->setEditText("8801");
        scr->f2->setEditText("电脑");
        scr->b1Click();
        QCOMPARE(SalesReports2Fixture::column(*scr, "单号"), (QStringList{"P1"}));
        const QList<QPair<const char *, const char *>> prints = {{"打印销售流水小票", "Pos销售明细小票"},
                                                                 {"打印销售明细报表", "Pos销售明细表"}};
        for (const auto &[entry, templateName] : prints) {
            f.device->jobs.clear();
            scr->pm1->actions().at(entries.indexOf(QString::fromUtf8(entry)))->trigger();
            QCOMPARE(f.device->jobs.size(), 1);
            const PrintJob &job = f.device->jobs[0].job;
            QVERIFY2(job.templatePath.endsWith("/" + QString::fromUtf8(templateName) + ".apt"),
                     qPrintable(job.templatePath));
            TAVK_VERIFY_SHIPPED_TEMPLATE(QString::fromUtf8(templateName), job);
            QHash<QString, QString> vars;
            for (const ReportVariable &v : job.variables)
                vars.insert(v.name, v.value);
            const QList<QPair<const char *, const char *>> expected = {
                {"单据标题", "好运电脑POS销售明细"}, {"查询类型1", "VIP卡号"}, {"查询内容1", "8801"},
                {"查询类型2", "商品类别"},           {"查询内容2", "电脑"},    {"销售总额", "￥30.00"},
                {"进货总额", "￥24.00"},             {"利润总额", "￥6.00"},   {"开始日期", "2026-12-13"}};
            for (const auto &[name, value] : expected)
                QCOMPARE(vars.value(QString::fromUtf8(name)), QString::fromUtf8(value));
        }
    }

    // Each report's print hands its shipped template everything it names.
    void prints_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("templateName");
        QTest::newRow("collection") << "TYsxmlhzfrm" << "销售明细结算分析";
        QTest::newRow("order lines") << "TGzlcfrm" << "销售订单明细表";
        QTest::newRow("orders") << "TYxsdjhzfrm" << "销售订单一览表";
        QTest::newRow("POS products") << "TXposprotjfrm" << "POS销售明细小票";
        QTest::newRow("POS journal") << "TXposlsfrm" << "POS销售数据流水";
    }
    void prints()
    {
        QFETCH(QString, form);
        QFETCH(QString, templateName);
        test::TestDesktop desk;
        SalesReports2Fixture f;
        auto scr = f.open(form);
        scr->dt1->setDate(QDate(2026, 11, 1));
        scr->b1Click();
        QVERIFY(scr->q1->recordCount() > 0);
        scr->printReport();
        QCOMPARE(f.device->jobs.size(), 1);
        const PrintJob &job = f.device->jobs[0].job;
        QVERIFY2(job.templatePath.endsWith("/" + templateName + ".apt"), qPrintable(job.templatePath));
        TAVK_VERIFY_SHIPPED_TEMPLATE(templateName, job);
    }
};

TAVK_DB_TEST_CLASS(SalesReports2Test)
#include "sales_reports2_test.moc"
