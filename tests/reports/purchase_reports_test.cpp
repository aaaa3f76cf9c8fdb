// The purchase reports on a small shop worked out by hand (today 12-13):
//   receipt  day          supplier      warehouse  employee  branch  goods  discount  payable
//   J1       12-01        41 华南纸业     11 主仓     31 李明    1       70     7         63
//   J2       12-05        42 东方文具     12 门店仓   32 王芳    1       20     0         20
//   J3       12-10        41 华南纸业     12 门店仓   31 李明    2       150    0         150
//   J4       11-30        41 (before the month)                        999
//   J5       12-13 15:30  43 华南文化     11 主仓     32 王芳    1       16     0         16
// Lines: J1 钢笔 10×3, 笔记本 20×2; J2 钢笔 5×4; J3 笔记本 100×1.5; J4 钢笔 1×999;
// J5 旧墨水 (disabled) 4×2.5, 钢笔 2×3.
// Purchase returns: R1 12-06 钢笔 1; R2 11-15 钢笔 2. Sales returns: S1 12-07
// 钢笔 1.5; S2 10-01 笔记本 3. Outgoing: 钢笔 4 on 12-08 and 6 on 11-01,
// 笔记本 7 on 12-09 (and an incoming movement that is no outgoing).
// Purchase orders (supplier, ordered, due, amount, completed, terminated):
//   K1 41 12-02 12-12 100 no no; K2 42 12-03 12-13 200 yes no;
//   K3 41 12-04 12-20 300 no yes; K4 42 11-20 11-25 50 no no.
// Order lines (ordered, received, price, line completed): K1 钢笔 10/4 at 4,
// 笔记本 30/30 at 2 done; K2 钢笔 50/50 at 4 done; K3 笔记本 150/0 at 2;
// K4 钢笔 12.5/2 at 4.
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/more_rows.h"
#include "platform/number_format.h"
#include "platform/print_device_fake.h"
#include "reports/purchase_sales_query_screen.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"
#include "reports/supplier_purchase_analysis.h"
#include "tests/common/document_fixture.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QPointer>
#include <QTest>

using namespace tavk;

namespace {

const char *const kJ1 = "J01202612010001";
const char *const kJ2 = "J01202612050001";
const char *const kJ3 = "J01202612100001";
const char *const kJ4 = "J01202611300001";
const char *const kJ5 = "J01202612130001";

struct PurchaseReportsFixture : test::DocumentDb {
    MainWindow mainfrm;
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();

    PurchaseReportsFixture()
    {
        Session &s = session();
        s.gCompanyName = QStringLiteral("好运商行");
        s.gMonthStart = QDate(2026, 12, 1);
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(device);
        db->exec("insert into 供货商资料 (编号,名称,删除,shopid) values (41,'华南纸业',0,1),(42,'东方文具',0,1),(43,'华南文化',0,1)");
        db->exec("insert into 雇员资料 (编号,名字,离职,标志,shopid) values (31,'李明',0,1,1),(32,'王芳',0,1,1)");
        db->exec("insert into 仓库资料 (仓库编号,仓库名字,删除,shopid) values (11,'主仓',0,1),(12,'门店仓',0,1)");
        db->exec("insert into 商品资料 (商品编号,品名,类别,单位,现有库存,停用) values "
                 "(101,'钢笔','文具','支',12,0),(102,'笔记本','纸品','本',80,0),(103,'旧墨水','文具','瓶',4,1)");
        db->exec("insert into 商品价格 (编号,商品编号,单位,比例,默认单位) values "
                 "(201,101,'支',1,1),(202,102,'本',1,1),(203,103,'瓶',1,1)");
        receipt(kJ1, "2026-12-01 00:00:00", 41, 11, 31, 1, "10", "63", "7");
        receipt(kJ2, "2026-12-05 00:00:00", 42, 12, 32, 1, "0", "20", "0");
        receipt(kJ3, "2026-12-10 00:00:00", 41, 12, 31, 2, "0", "150", "0");
        receipt(kJ4, "2026-11-30 00:00:00", 41, 11, 31, 1, "0", "999", "0");
        receipt(kJ5, "2026-12-13 15:30:00", 43, 11, 32, 1, "0", "16", "0");
        line(kJ1, 101, 201, "10", "3");
        line(kJ1, 102, 202, "20", "2");
        line(kJ2, 101, 201, "5", "4");
        line(kJ3, 102, 202, "100", "1.5");
        line(kJ4, 101, 201, "1", "999");
        line(kJ5, 103, 203, "4", "2.5");
        line(kJ5, 101, 201, "2", "3");

        db->exec("insert into 进货退货主表 (单号,编号,退货日期) values "
                 "('L01202612060001',41,'2026-12-06 00:00:00'),('L01202611150001',42,'2026-11-15 00:00:00')");
        db->exec("insert into 进货退货明细 (单号,商品编号,单位编号,数量,商品价格) values "
                 "('L01202612060001',101,201,1,3),('L01202611150001',101,201,2,4)");
        db->exec("insert into 销售退货主表 (单号,编号,退货日期,shopid) values "
                 "('T01202612070001',21,'2026-12-07 00:00:00',1),('T01202610010001',21,'2026-10-01 00:00:00',1)");
        db->exec("insert into 销售退货明细 (单号,商品编号,单位编号,数量,商品价格) values "
                 "('T01202612070001',101,201,1.5,8),('T01202610010001',102,202,3,5)");
        db->exec("insert into 商品流通表 (单号,商品编号,日期,进出仓,进数量,出数量,类型) values "
                 "('X1',101,'2026-12-08 10:00:00',0,0,4,'销售'),('X2',101,'2026-11-01 00:00:00',0,0,6,'销售'),"
                 "('X3',102,'2026-12-09 00:00:00',0,0,7,'销售'),('J9',102,'2026-12-09 00:00:00',1,50,0,'进货')");

        order("K01202612020001", 41, "2026-12-02", "2026-12-12", "100", 0, 0);
        order("K01202612030001", 42, "2026-12-03", "2026-12-13", "200", 1, 0);
        order("K01202612040001", 41, "2026-12-04", "2026-12-20", "300", 0, 1);
        order("K01202611200001", 42, "2026-11-20", "2026-11-25", "50", 0, 0);
        orderLine("K01202612020001", 101, "10", "4", "4", 0);
        orderLine("K01202612020001", 102, "30", "30", "2", 1);
        orderLine("K01202612030001", 101, "50", "50", "4", 1);
        orderLine("K01202612040001", 102, "150", "0", "2", 0);
        orderLine("K01202611200001", 101, "12.5", "2", "4", 0);
    }
    ~PurchaseReportsFixture() { setMainfrm(nullptr); }

    void receipt(const char *no, const char *day, int supplier, int warehouse, int employee, int shop,
                 const char *rate, const char *payable, const char *discount)
    {
        db->exec("insert into 进货主表 (进货单号,进货日期,输入日期,进货商编号,仓库编号,收货人编号,折扣比例,进货金额,"
                 "折扣金额,应付金额,shopid) values (:n,:d,:d,:s,:w,:e,:r,:p,:x,:p,:shop)",
                 {{"n", QString::fromLatin1(no)}, {"d", QString::fromLatin1(day)}, {"s", supplier}, {"w", warehouse},
                  {"e", employee}, {"r", test::moneyValue(rate)}, {"p", test::moneyValue(payable)},
                  {"x", test::moneyValue(discount)}, {"shop", shop}});
    }
    void line(const char *no, int product, int unit, const char *qty, const char *price)
    {
        db->exec("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格) values (:n,:p,:u,:q,:pr)",
                 {{"n", QString::fromLatin1(no)}, {"p", product}, {"u", unit}, {"q", test::moneyValue(qty)},
                  {"pr", test::moneyValue(price)}});
    }
    void order(const char *no, int supplier, const char *day, const char *due, const char *amount, int done, int stopped)
    {
        db->exec("insert into 进货订单主表 (订单号,客户,开单日期,交货日期,输入日期,订单金额,开单人,完成,终止,shopid) "
                 "values (:n,:s,:d,:due,:d,:a,'张三',:c,:t,1)",
                 {{"n", QString::fromLatin1(no)}, {"s", supplier}, {"d", QString::fromLatin1(day)},
                  {"due", QString::fromLatin1(due)}, {"a", test::moneyValue(amount)}, {"c", done}, {"t", stopped}});
    }
    void orderLine(const char *no, int product, const char *qty, const char *received, const char *price, int done)
    {
        db->exec("insert into 进货订单明细 (单号,商品编号,单位编号,数量,完成数量,商品价格,完成) values (:n,:p,:u,:q,:r,:pr,:c)",
                 {{"n", QString::fromLatin1(no)}, {"p", product}, {"u", product + 100}, {"q", test::moneyValue(qty)},
                  {"r", test::moneyValue(received)}, {"pr", test::moneyValue(price)}, {"c", done}});
    }

    std::unique_ptr<ReportScreen> open(const QString &form)
    {
        auto scr = std::make_unique<ReportScreen>(*findReportSpec(form));
        scr->show();
        return scr;
    }
    // A column's values, sorted (the engines order names differently).
    static QStringList column(ReportScreen &scr, const char *field)
    {
        QStringList out;
        const int i = scr.q1->fieldIndex(QString::fromUtf8(field));
        for (int r = 0; r < scr.q1->recordCount(); ++r)
            out << scr.q1->valueAt(r, i).toString();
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
};

void purchaseQuery(ReportScreen &scr, int com1, const QString &f1, int com2, const QString &f2)
{
    scr.com1->setCurrentIndex(com1);
    scr.f1->setEditText(f1);
    scr.com2->setCurrentIndex(com2);
    scr.f2->setEditText(f2);
    scr.b1Click();
}

// Notes the number the document opener opened, then closes.
class PurchaseDrillTarget : public QWidget {
public:
    PurchaseDrillTarget(QWidget *parent, QStringList *opened) : QWidget(parent)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        if (session().gOpenByNo == 10)
            *opened << session().gOpenNo;
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
};

QString printedVariable(const PrintJob &job, const QString &name)
{
    for (const ReportVariable &v : job.variables)
        if (v.name == name)
            return v.value;
    return QStringLiteral("(none)");
}

// A select's rows as text, numbers as plain amounts (the engines and the
// two ways of summing differ in trailing zeros only).
QStringList analysisRowsOf(Db &db, const QString &sql, const DbParamList &params)
{
    const DbRows r = db.select(sql, params);
    QStringList out;
    for (const QVariantList &row : r.rows) {
        QStringList cells;
        for (int c = 0; c < row.size(); ++c)
            cells << (c >= 5 ? Money::fromVariant(row[c]).toPlainString() : row[c].toString());
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// A supplier analysis row: the nine sums in the grid's order.
QString analysisRow(Db &db, int machine, int supplier, int product)
{
    const DbRows r = db.select(
        "select 商品采购总量,采购退货总量,商品出仓总量,出仓退回总量,供应商采购数量,期间采购小计,期间采购退货,"
        "期间出仓小计,期间出仓退回 from 商品采购分析 where 机器号=:m and 供应商编号=:s and 商品编号=:p",
        {{"m", machine}, {"s", supplier}, {"p", product}});
    if (r.rows.size() != 1)
        return QStringLiteral("%1 rows").arg(r.rows.size());
    QStringList out;
    for (const QVariant &v : r.rows[0])
        out << Money::fromVariant(v).toPlainString();
    return out.join(QLatin1Char(' '));
}

// The supplier analysis's rows as the first version of the rebuild wrote
// them: the pairs from the view, then nine sums per pair, each a select of
// its own. The rebuild of today must give the same rows in the same order.
QStringList analysisRowsPairByPair(Db &db, const ReportRun &run)
{
    QString sql = QStringLiteral(
        "select v.商品编号,v.供应商编号,v.品名,v.类别,v.名称,"
        "coalesce((select sum(d.数量) from 进货明细 d where d.商品编号=v.商品编号),0),"
        "coalesce((select sum(o.出数量) from 商品出仓视图 o where o.商品编号=v.商品编号),0),"
        "coalesce((select sum(r.数量) from 进货退货明细 r where r.商品编号=v.商品编号),0),"
        "coalesce((select sum(r.数量) from 销售退货明细 r where r.商品编号=v.商品编号),0),"
        "coalesce((select sum(数量) from 进货详细资料视图 where 商品编号=v.商品编号 and 进货商编号=v.供应商编号),0),"
        "coalesce((select sum(数量) from 进货详细资料视图 where 商品编号=v.商品编号 and 进货商编号=v.供应商编号 "
        "and 进货日期 >= :c and 进货日期 < :d),0),"
        "coalesce((select sum(m.数量) from 进货退货明细 m,进货退货主表 n where m.商品编号=v.商品编号 "
        "and n.退货日期 >= :c and n.退货日期 < :d and m.单号=n.单号),0),"
        "coalesce((select sum(出数量) from 商品出仓视图 where 商品编号=v.商品编号 and 日期 >= :c and 日期 < :d),0),"
        "coalesce((select sum(m.数量) from 销售退货明细 m,销售退货主表 n where m.商品编号=v.商品编号 "
        "and n.退货日期 >= :c and n.退货日期 < :d and m.单号=n.单号),0) "
        "from 供应商商品采购汇总视图 v where v.名称 like :s escape '!' and %1 like :t escape '!'")
                      .arg(run.filter2 == 1 ? QStringLiteral("v.品名") : QStringLiteral("v.类别"));
    DbParamList params{{"s", reportLikePattern(run.text1)},
                       {"t", reportLikePattern(run.text2)},
                       {"c", run.first},
                       {"d", run.last.addDays(1)}};
    if (run.state == 1)
        sql += " and v.停用=0";
    if (run.shopId != 0) {
        sql += " and v.shopid=:shop";
        params.append({"shop", run.shopId});
    }
    sql += " order by v.类别,v.品名,v.供应商编号";
    return analysisRowsOf(db, sql, params);
}

// The item query's select as it was before (the product name tested on the
// joined product), with a document's lines in entry order.
QString itemQueryBefore(const PurchaseSalesQuery &q, DbParamList &params)
{
    QString sql = q.sales
                      ? QStringLiteral("select m.单号,m.商品编号,m.单位编号,m.数量,m.商品价格,t.名称 as 进销单位,s.品名,"
                                       "n.销售日期 as 日期,u.单位 from 销售明细 m join 销售主表 n on m.单号=n.销售单号 "
                                       "join Quenda_客户资料 t on n.客户编号=t.编号 join 商品资料 s on m.商品编号=s.商品编号 "
                                       "left join 商品价格 u on u.编号=m.单位编号 where 1=1")
                      : QStringLiteral("select m.单号,m.商品编号,m.单位编号,m.数量,m.商品价格,t.名称 as 进销单位,s.品名,"
                                       "n.进货日期 as 日期,u.单位 from 进货明细 m join 进货主表 n on m.单号=n.进货单号 "
                                       "join 供货商资料 t on n.进货商编号=t.编号 join 商品资料 s on m.商品编号=s.商品编号 "
                                       "left join 商品价格 u on u.编号=m.单位编号 where 1=1");
    if (!q.text.isEmpty()) {
        sql += q.byPartner ? " and t.名称 like :t escape '!'" : " and s.品名 like :t escape '!'";
        params.append({"t", containsPattern(q.text)});
    }
    const QString date = q.sales ? "n.销售日期" : "n.进货日期";
    if (q.datesOn) {
        sql += QStringLiteral(" and %1 >= :a and %1 < :b").arg(date);
        params.append({"a", q.start});
        params.append({"b", q.end.addDays(1)});
    }
    return sql + QStringLiteral(" order by %1 desc,m.单号 desc,m.自动编号").arg(date);
}

QStringList rowsOf(Db &db, const QString &sql, const DbParamList &params)
{
    QStringList out;
    for (const QVariantList &row : db.select(sql, params).rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.typeId() == QMetaType::QString ? v.toString() : Money::fromVariant(v).toPlainString());
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

}  // namespace

class PurchaseReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The supplier totals and the receipt list: substring on the supplier,
    // whole names for the employee and the warehouse, the branch.
    void receiptReports_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("com1");
        QTest::addColumn<QString>("f1");
        QTest::addColumn<QString>("f2");
        QTest::addColumn<int>("shop");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("totals");  // 采购金额, 折扣金额, 实付金额
        const QStringList all{"￥256.00", "￥7.00", "￥249.00"};
        // A supplier received into two warehouses gives two rows.
        QTest::newRow("totals, all") << "TYjhghshzfrm" << 0 << "" << "" << 0 << 4 << all;
        QTest::newRow("totals, 华南") << "TYjhghshzfrm" << 0 << "华南" << "" << 0 << 3
                                    << QStringList{"￥236.00", "￥7.00", "￥229.00"};
        QTest::newRow("totals, 王芳") << "TYjhghshzfrm" << 1 << "王芳" << "" << 0 << 2
                                    << QStringList{"￥36.00", "￥0.00", "￥36.00"};
        QTest::newRow("totals, part of a name is no employee") << "TYjhghshzfrm" << 1 << "王" << "" << 0 << 0
                                                               << QStringList{"￥0.00", "￥0.00", "￥0.00"};
        QTest::newRow("totals, 门店仓") << "TYjhghshzfrm" << 0 << "" << "门店仓" << 0 << 2
                                      << QStringList{"￥170.00", "￥0.00", "￥170.00"};
        QTest::newRow("totals, part of a warehouse") << "TYjhghshzfrm" << 0 << "" << "门店" << 0 << 0
                                                     << QStringList{"￥0.00", "￥0.00", "￥0.00"};
        QTest::newRow("totals, branch 2") << "TYjhghshzfrm" << 0 << "" << "" << 2 << 1
                                          << QStringList{"￥150.00", "￥0.00", "￥150.00"};
        QTest::newRow("receipts, all") << "Tghscgfxfrm" << 0 << "" << "" << 0 << 4 << all;
        QTest::newRow("receipts, 华南 主仓") << "Tghscgfxfrm" << 0 << "华南" << "主仓" << 0 << 2
                                          << QStringList{"￥86.00", "￥7.00", "￥79.00"};
    }
    void receiptReports()
    {
        QFETCH(QString, form);
        QFETCH(int, com1);
        QFETCH(QString, f1);
        QFETCH(QString, f2);
        QFETCH(int, shop);
        QFETCH(int, rows);
        QFETCH(QStringList, totals);
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        auto scr = f.open(form);
        // Opening: the month to today, every supplier and branch.
        QCOMPARE(scr->dt1->date(), QDate(2026, 12, 1));
        QCOMPARE(scr->dt2->date(), QDate(2026, 12, 13));
        QCOMPARE(scr->q1->recordCount(), 4);
        // The boxes offer suppliers and warehouses.
        QVERIFY(test::comboItems(scr->f1).contains("东方文具"));
        const QStringList warehouses = test::comboItems(scr->f2);
        QVERIFY(warehouses.contains("主仓") && warehouses.contains("门店仓") && !warehouses.contains("文具"));
        session().gReportShopId = shop;
        purchaseQuery(*scr, com1, f1, 0, f2);
        QCOMPARE(scr->q1->recordCount(), rows);
        QCOMPARE(PurchaseReportsFixture::totals(*scr, {"m1", "m2", "m3"}), totals);
    }

    // The totals per supplier and warehouse; the line detail counts lines,
    // not quantities; the per-product totals average.
    void lineReports()
    {
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        auto totals = f.open("TYjhghshzfrm");
        QCOMPARE(PurchaseReportsFixture::column(*totals, "供货商名称"),
                 (QStringList{"东方文具", "华南文化", "华南纸业", "华南纸业"}));
        // Largest purchases first, as the grid sorts them.
        QStringList largestFirst;
        for (int r = 0; r < totals->q1->recordCount(); ++r)
            largestFirst << Money::fromVariant(totals->q1->valueAt(r, totals->q1->fieldIndex("进货总额"))).toPlainString();
        QCOMPARE(largestFirst, (QStringList{"150", "70", "20", "16"}));

        auto lines = f.open("TYjhghsmxfrm");
        QCOMPARE(lines->q1->recordCount(), 6);
        QVERIFY(test::comboItems(lines->f2).contains("纸品"));
        QCOMPARE(PurchaseReportsFixture::totals(*lines, {"m1", "m2"}), (QStringList{"6", "￥256.00"}));
        QVERIFY(lines->q1->locate("单号", kJ3));
        QCOMPARE(lines->q1->fieldByName("小计").asMoney(), test::M("150"));
        purchaseQuery(*lines, 0, "", 0, "文具");
        QCOMPARE(PurchaseReportsFixture::totals(*lines, {"m1", "m2"}), (QStringList{"4", "￥66.00"}));
        purchaseQuery(*lines, 1, "门店", 0, "");
        QCOMPARE(PurchaseReportsFixture::column(*lines, "单号"), (QStringList{kJ2, kJ3}));
        purchaseQuery(*lines, 2, "王", 1, "钢");
        QCOMPARE(PurchaseReportsFixture::column(*lines, "单号"), (QStringList{kJ2, kJ5}));

        auto products = f.open("Tspcghzbbfrm");
        QCOMPARE(PurchaseReportsFixture::column(*products, "品名"), (QStringList{"旧墨水", "笔记本", "钢笔"}));
        QCOMPARE(PurchaseReportsFixture::totals(*products, {"m1", "m2"}), (QStringList{"141", "￥256.00"}));
        QVERIFY(products->q1->locate("商品编号", 101));
        QCOMPARE(products->q1->fieldByName("采购数量").asMoney(), test::M("17"));
        QCOMPARE(products->q1->fieldByName("采购金额").asMoney(), test::M("56"));
        QCOMPARE(products->q1->fieldByName("采购平均价").asMoney(), test::M("3.2941"));
        QCOMPARE(products->q1->fieldByName("商品单位").asString(), QStringLiteral("支"));
        // "商品名称" keeps the category list and filters by part of a name.
        products->com2->setCurrentIndex(1);
        products->com2CloseUp();
        QVERIFY(test::comboItems(products->f2).contains("文具"));
        purchaseQuery(*products, 0, "华南", 1, "笔");
        QCOMPARE(PurchaseReportsFixture::column(*products, "品名"), (QStringList{"笔记本", "钢笔"}));
        QCOMPARE(PurchaseReportsFixture::totals(*products, {"m1", "m2"}), (QStringList{"132", "￥226.00"}));
        // A quote or a percent sign is plain text, never SQL.
        purchaseQuery(*products, 0, "华南' or '1'='1", 0, "%");
        QCOMPARE(products->q1->recordCount(), 0);
    }

    // The per-product summary lists what grouping the lines gives, in the
    // list's order: products of one category and name by id, a product
    // without category, a line whose product is gone from the catalogue,
    // sums below a fen; the same under the filters.
    void productSummaryInListOrder_data()
    {
        QTest::addColumn<int>("com1");
        QTest::addColumn<QString>("f1");
        QTest::addColumn<int>("com2");
        QTest::addColumn<QString>("f2");
        QTest::addColumn<QString>("clause");
        QTest::newRow("all") << 0 << "" << 0 << "" << "";
        QTest::newRow("supplier") << 0 << "华南" << 0 << ""
                                  << "and h.进货商编号 in (select c.编号 from 供货商资料 c where c.名称 like '%华南%')";
        QTest::newRow("warehouse and category")
            << 1 << "主仓" << 0 << "文具"
            << "and h.仓库编号 in (select c.仓库编号 from 仓库资料 c where c.仓库名字 like '%主仓%') "
               "and d.商品编号 in (select c.商品编号 from 商品资料 c where c.类别 like '%文具%')";
        QTest::newRow("nothing") << 0 << "无此供应商" << 0 << "" << "and 1=0";
    }
    void productSummaryInListOrder()
    {
        QFETCH(int, com1);
        QFETCH(QString, f1);
        QFETCH(int, com2);
        QFETCH(QString, f2);
        QFETCH(QString, clause);
        PurchaseReportsFixture f;
        f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,停用) values (104,'钢笔','文具','支',0),(105,'胶水',null,'瓶',0),"
                   "(90,'钢笔','文具','把',0)");
        f.line(kJ2, 104, 0, "3", "0.3333");
        f.line(kJ1, 90, 0, "1", "0.0001");
        f.line(kJ3, 105, 0, "1", "7");
        f.line(kJ1, 999, 0, "2", "5");
        f.line(kJ5, 104, 0, "0.5", "0.0002");
        f.line(kJ3, 101, 0, "1", "2");  // one product, bought in two units: one row
        auto scr = f.open("Tspcghzbbfrm");
        scr->dt1->setDate(QDate(2026, 11, 1));
        purchaseQuery(*scr, com1, f1, com2, f2);
        const DbRows expected = f.db->select(
            "select x.商品编号,p.品名,x.采购数量,x.采购金额 from "
            "(select d.商品编号,sum(d.数量) as 采购数量,sum(d.数量 * d.商品价格) as 采购金额 "
            "from 进货明细 d join 进货主表 h on h.进货单号=d.单号 where h.进货日期 >= :a and h.进货日期 < :b " +
                clause + " group by d.商品编号) x left join 商品资料 p on p.商品编号=x.商品编号 order by p.类别,p.品名,x.商品编号",
            {{"a", QDateTime(QDate(2026, 11, 1), QTime(0, 0))}, {"b", QDateTime(scr->dt2->date().addDays(1), QTime(0, 0))}});
        auto rows = [](auto &&value, int n) {
            QStringList out;
            for (int r = 0; r < n; ++r)
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(value(r, "商品编号").toString(), value(r, "品名").toString(),
                                Money::fromVariant(value(r, "采购数量")).toPlainString(),
                                Money::fromVariant(value(r, "采购金额")).toPlainString());
            return out;
        };
        const QStringList want = rows([&](int r, const char *c) { return expected.value(r, QString::fromUtf8(c)); },
                                      int(expected.rows.size()));
        const QStringList shown = rows([&](int r, const char *c) { return scr->q1->valueAt(r, scr->q1->fieldIndex(QString::fromUtf8(c))); },
                                       scr->q1->recordCount());
        QCOMPARE(shown, want);
        // The footer and the totals boxes add up the same rows.
        Money quantity, amount;
        for (int r = 0; r < int(expected.rows.size()); ++r) {
            quantity += Money::fromVariant(expected.value(r, "采购数量"));
            amount += Money::fromVariant(expected.value(r, "采购金额"));
        }
        QCOMPARE(PurchaseReportsFixture::totals(*scr, {"m1", "m2"}),
                 (QStringList{formatNumber(quantity, "0.##"), formatNumber(amount, "￥0.00")}));
        QCOMPARE(scr->g1->footerText(2), QString("查询商品共= %1 项").arg(want.size()));
        if (QTest::currentDataTag() == QByteArray("all")) {
            QCOMPARE(shown.size(), 7);
            QVERIFY(want.contains("104|钢笔|3.5|1"));  // 0.9999 + 0.0001
            QVERIFY(want.contains("90|钢笔|1|0.0001"));
            QVERIFY(want.contains("999||2|10"));
        }
    }

    // A summary longer than its first piece: the footer and the totals
    // boxes add up every row, and reading on gives the rest in order,
    // also under a filter (on PostgreSQL the first rows are then walked
    // with the filter's clause).
    void productSummaryBeyondFirstPiece_data()
    {
        QTest::addColumn<QString>("f1");
        QTest::addColumn<QString>("clause");
        QTest::newRow("all") << "" << "";
        QTest::newRow("supplier") << "华南" << "and h.进货商编号 in (select c.编号 from 供货商资料 c where c.名称 like '%华南%')";
    }
    void productSummaryBeyondFirstPiece()
    {
        QFETCH(QString, f1);
        QFETCH(QString, clause);
        PurchaseReportsFixture f;
        f.db->exec("with recursive n(i) as (select 1000 union all select i+1 from n where i<1699) "
                   "insert into 商品资料 (商品编号,品名,类别,单位,停用) select i,'品'||(2000-i),'批量','个',0 from n");
        f.db->exec("with recursive n(i) as (select 1000 union all select i+1 from n where i<1699) "
                   "insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格) select :no,i,0,i % 7 + 1,(i % 13) * 0.25 from n",
                   {{"no", QString::fromLatin1(kJ1)}});
        f.line(kJ2, 999, 0, "2", "5");  // a product gone from the catalogue
        if (f.db->isPostgres()) {
            // PostgreSQL's grouped list has a row for lines naming no
            // product, and its footer counts it.
            f.db->exec("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格) values (:no,null,0,3,1.5)",
                       {{"no", QString::fromLatin1(kJ2)}});
        }
        auto scr = f.open("Tspcghzbbfrm");
        purchaseQuery(*scr, 0, f1, 0, "");
        const DbRows expected = f.db->select(
            "select x.商品编号,x.采购数量,x.采购金额 from "
            "(select d.商品编号,sum(d.数量) as 采购数量,sum(d.数量 * d.商品价格) as 采购金额 "
            "from 进货明细 d join 进货主表 h on h.进货单号=d.单号 where h.进货日期 >= :a and h.进货日期 < :b " +
                clause + " group by d.商品编号) x left join 商品资料 p on p.商品编号=x.商品编号 order by p.类别,p.品名,x.商品编号",
            {{"a", QDateTime(scr->dt1->date(), QTime(0, 0))}, {"b", QDateTime(scr->dt2->date().addDays(1), QTime(0, 0))}});
        QVERIFY(expected.rows.size() > 700);
        QVERIFY(scr->q1->recordCount() < int(expected.rows.size()));
        Money quantity, amount;
        QStringList want;
        for (int r = 0; r < int(expected.rows.size()); ++r) {
            quantity += Money::fromVariant(expected.value(r, "采购数量"));
            amount += Money::fromVariant(expected.value(r, "采购金额"));
            const QVariant id = expected.value(r, "商品编号");
            want << (id.isNull() ? QString() : id.toString());
        }
        QCOMPARE(PurchaseReportsFixture::totals(*scr, {"m1", "m2"}),
                 (QStringList{formatNumber(quantity, "0.##"), formatNumber(amount, "￥0.00")}));
        QCOMPARE(scr->g1->footerText(2), QString("查询商品共= %1 项").arg(want.size()));
        readAllRows(*scr->q1);
        QStringList shown;
        for (int r = 0; r < scr->q1->recordCount(); ++r)
            shown << scr->q1->valueAt(r, scr->q1->fieldIndex("商品编号")).toString();
        QCOMPARE(shown, want);
    }

    // Every print hands its template what it names; a double-click opens
    // the receipt.
    void printsAndDrillDown()
    {
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        for (const char *form : {"TYjhghshzfrm", "TYjhghsmxfrm", "Tspcghzbbfrm", "Tghscgfxfrm", "TYckxsmxfrm", "TYwrxsmxfrm"}) {
            auto scr = f.open(form);
            const int before = f.device->jobs.size();
            scr->printReport();
            QCOMPARE(f.device->jobs.size(), before + 1);
            TAVK_VERIFY_SHIPPED_TEMPLATE(scr->spec().templateName, f.device->jobs.last().job);
        }
        QStringList opened;
        QPointer<QWidget> last;
        screenRegistry().registerFactory("TIn_profrm", [&opened, &last](QWidget *p) -> QWidget * {
            last = new PurchaseDrillTarget(p, &opened);
            return last;
        });
        struct Unregister {
            ~Unregister() { screenRegistry().unregisterFactory("TIn_profrm"); }
        } unregister;
        auto receipts = f.open("Tghscgfxfrm");
        QVERIFY(receipts->q1->locate("进货单号", kJ3));
        receipts->g1DblClick();
        // The receipt's screen closes itself once shown; the next one opens
        // after it is gone.
        QTRY_VERIFY_WITH_TIMEOUT(last.isNull(), 10000);
        auto lines = f.open("TYjhghsmxfrm");
        QVERIFY(lines->q1->locate("单号", kJ5));
        lines->g1DblClick();
        QCOMPARE(opened, (QStringList{kJ3, kJ5}));
        // An empty result says so instead.
        purchaseQuery(*lines, 0, "没有这个供应商", 0, "");
        desk.messages().expectInformation("没有数据可以进行操作,请先输入数据!");
        lines->g1DblClick();
        QCOMPARE(opened.size(), 2);
    }

    // The order list: opens with every unfinished order of any date; the
    // states; overdue orders (due before today) are red, finished or not.
    void orderList()
    {
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        auto scr = f.open("TYckxsmxfrm");
        QCOMPARE(PurchaseReportsFixture::column(*scr, "订单号"),
                 (QStringList{"K01202611200001", "K01202612020001", "K01202612040001"}));
        QCOMPARE(PurchaseReportsFixture::totals(*scr, {"m1", "m2"}), (QStringList{"3", "￥450.00"}));
        scr->com0->setCurrentIndex(0);  // by order date, this month
        const struct {
            int state;
            QString supplier;
            QStringList orders;
        } cases[] = {
            {0, "", {"K01202612020001", "K01202612040001"}},  // terminated, never completed, is unfinished
            {1, "", {"K01202612030001"}},
            {2, "", {"K01202612040001"}},
            {3, "", {"K01202612020001", "K01202612030001", "K01202612040001"}},
            {3, "东方", {"K01202612030001"}},
        };
        for (const auto &c : cases) {
            scr->f1->setEditText(c.supplier);
            scr->stateButtons[c.state]->click();
            QCOMPARE(PurchaseReportsFixture::column(*scr, "订单号"), c.orders);
        }
        // Due yesterday: red, though completed or not; due today: not red.
        QVERIFY(scr->q1->locate("订单号", "K01202612030001"));
        QCOMPARE(scr->q1->fieldByName("过期").asInt(), 0);
        f.db->exec("update 进货订单主表 set 交货日期='2026-12-12' where 订单号='K01202612030001'");
        scr->b1Click();
        QVERIFY(scr->q1->locate("订单号", "K01202612030001"));
        QCOMPARE(scr->q1->fieldByName("过期").asInt(), 1);
        QCOMPARE(scr->q1->recordCount(), 1);  // 东方, every state
        const QModelIndex cell = scr->g1->view()->model()->index(0, 1);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        f.db->exec("update 进货订单主表 set 交货日期='2026-12-13' where 订单号='K01202612030001'");
        scr->b1Click();
        QVERIFY(!scr->g1->view()->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>().isValid());
    }

    // The order lines: opens with every unfinished line; what is still to
    // be received; the print's amounts are plain numbers.
    void orderLines()
    {
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        auto scr = f.open("TYwrxsmxfrm");
        QCOMPARE(PurchaseReportsFixture::column(*scr, "单号"), (QStringList{"K01202611200001", "K01202612020001"}));
        QCOMPARE(PurchaseReportsFixture::totals(*scr, {"m1", "m2"}), (QStringList{"￥90.00", "￥66.00"}));
        QVERIFY(scr->q1->locate("单号", "K01202612020001"));
        QCOMPARE(scr->q1->fieldByName("未完成数量").asMoney(), test::M("6"));
        QCOMPARE(scr->q1->fieldByName("未完成金额").asMoney(), test::M("24"));
        QCOMPARE(scr->q1->fieldByName("过期").asInt(), 1);
        scr->printReport();
        const PrintJob &job = f.device->jobs.last().job;
        QCOMPARE(printedVariable(job, "订单金额"), QStringLiteral("90.00"));
        QCOMPARE(printedVariable(job, "未完成金额"), QStringLiteral("66.00"));

        // By due date in the month: unfinished lines only (K1's 钢笔).
        scr->com0->setCurrentIndex(0);
        scr->stateButtons[0]->click();
        QCOMPARE(PurchaseReportsFixture::column(*scr, "商品编号"), QStringList{"101"});
        // By order date, terminated orders' lines.
        scr->com0->setCurrentIndex(1);
        scr->stateButtons[2]->click();
        QCOMPARE(PurchaseReportsFixture::column(*scr, "单号"), QStringList{"K01202612040001"});
    }

    // The order lines by delivery date among years of orders read the
    // range through the orders' delivery-date index, not every order
    // (SQLite's plan; PostgreSQL reads so few pages whole).
    void orderLinesReadTheRangeByIndex()
    {
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        Db &db = *f.db;
        if (!db.isSqlite())
            QSKIP("the plan of SQLite");
        QVector<QVariantList> orders, lines;
        for (int r = 0; r < 3000; ++r) {
            const QString no = QStringLiteral("K%1").arg(r, 8, 10, QLatin1Char('0'));
            const QString day = QDate(2020, 1, 1).addDays(r / 3).toString("yyyy-MM-dd") + " 00:00:00";
            orders << QVariantList{no, 41, day, day, 0, 0, 1};
            for (int i = 0; i < 5; ++i)
                lines << QVariantList{no, 101, 201, test::moneyValue("2"), test::moneyValue("1"), 0};
        }
        db.insertRows("进货订单主表", {"订单号", "客户", "开单日期", "交货日期", "完成", "终止", "shopid"}, orders);
        db.insertRows("进货订单明细", {"单号", "商品编号", "单位编号", "数量", "商品价格", "完成"}, lines);
        db.execScript("ANALYZE;");
        auto scr = f.open("TYwrxsmxfrm");
        scr->com0->setCurrentIndex(0);  // 交货日期, this month
        scr->stateButtons[3]->click();  // every order
        QString sql = scr->lastSql();
        sql.replace(":today", "'2026-12-13'").replace(":a", "'2026-12-01'").replace(":b", "'2026-12-14'");
        QStringList plan;
        for (const QVariantList &r : db.select("explain query plan " + sql).rows)
            plan << r.value(r.size() - 1).toString();
        const QString text = plan.join('\n');
        QVERIFY2(text.contains(QRegularExpression("SEARCH h USING INDEX \\S*交货日期")), qPrintable(text));
        QCOMPARE(PurchaseReportsFixture::column(*scr, "单号"),
                 (QStringList{"K01202612020001", "K01202612020001", "K01202612030001"}));
    }

    // The supplier analysis by hand, for suppliers whose name holds 华南
    // (华南纸业 41 and 华南文化 43), period 12-01..12-13:
    //   pair          all: bought returned out back  supplier  period: bought returned out back
    //   41 钢笔         18   3   10  1.5    11        10  1  4  1.5
    //   43 钢笔         18   3   10  1.5     2         2  1  4  1.5
    //   41 笔记本      120   0    7  3     120       120  0  7  0
    //   43 旧墨水        4   0    0  0       4         4  0  0  0
    void supplierAnalysis()
    {
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        auto scr = f.open("Tspcgxsfrm");
        // Nothing at opening; no supplier is refused and keeps the table.
        QVERIFY(!scr->q1->isOpen() || scr->q1->recordCount() == 0);
        desk.messages().expectInformation("请先选择供应商,本次查询取消~!");
        scr->b1Click();
        QCOMPARE(f.count("select count(*) from 商品采购分析"), 0);

        purchaseQuery(*scr, 0, "华南", 0, "");
        QCOMPARE(scr->q1->recordCount(), 4);
        QCOMPARE(scr->totalText("m1"), QStringLiteral("4"));
        Db &db = *f.db;
        const int ws = session().gMachineNo;
        QCOMPARE(analysisRow(db, ws, 41, 101), QStringLiteral("18 3 10 1.5 11 10 1 4 1.5"));
        QCOMPARE(analysisRow(db, ws, 43, 101), QStringLiteral("18 3 10 1.5 2 2 1 4 1.5"));
        QCOMPARE(analysisRow(db, ws, 41, 102), QStringLiteral("120 0 7 3 120 120 0 7 0"));
        QCOMPARE(analysisRow(db, ws, 43, 103), QStringLiteral("4 0 0 0 4 4 0 0 0"));
        QVERIFY(scr->q1->locate("商品编号", 102));
        QCOMPARE(scr->q1->fieldByName("现有库存").asMoney(), test::M("80"));
        scr->printReport();
        TAVK_VERIFY_SHIPPED_TEMPLATE("供应商采购销售分析报表", f.device->jobs.last().job);
        QCOMPARE(printedVariable(f.device->jobs.last().job, "查询商品"), QStringLiteral("所有商品-包括停用"));

        // Without disabled products; by part of a product name.
        scr->stateButtons[1]->click();
        QCOMPARE(PurchaseReportsFixture::column(*scr, "商品品名"), (QStringList{"笔记本", "钢笔", "钢笔"}));
        scr->com2->setCurrentIndex(1);
        scr->com2CloseUp();
        scr->f2->setEditText("笔记");
        scr->b1Click();
        QCOMPARE(PurchaseReportsFixture::column(*scr, "供应商名称"), QStringList{"华南纸业"});
        QCOMPARE(f.count("select count(*) from 商品采购分析"), 1);
    }

    // Two workstations: each rebuilds its own rows in one transaction; one
    // rebuilding never touches or half-shows the other's, and a reader
    // sees a workstation's last rows until its rebuild commits.
    void supplierAnalysisPerWorkstation()
    {
        PurchaseReportsFixture f;
        DbPtr other = test::secondConnection(*f.db);
        auto run = [](int machine, const QString &supplier) {
            ReportRun r;
            r.first = QDate(2026, 12, 1);
            r.last = QDate(2026, 12, 13);
            r.text1 = supplier;
            r.machineNo = machine;
            return r;
        };
        auto rows = [](Db &db, int machine) {
            return db.scalar("select count(*) from 商品采购分析 where 机器号=:m", {{"m", machine}}).toInt();
        };
        rebuildSupplierPurchaseAnalysis(*f.db, run(1, "华南纸业"));
        rebuildSupplierPurchaseAnalysis(*other, run(2, "东方"));
        QCOMPARE(rows(*f.db, 1), 2);
        QCOMPARE(rows(*f.db, 2), 1);
        rebuildSupplierPurchaseAnalysis(*f.db, run(1, "华南"));
        QCOMPARE(rows(*other, 1), 4);
        QCOMPARE(rows(*other, 2), 1);
        QCOMPARE(analysisRow(*other, 2, 42, 101), QStringLiteral("18 3 10 1.5 5 5 1 4 1.5"));

        // Mid-rebuild the other connection still reads the last result.
        {
            Transaction t(*f.db);
            rebuildSupplierPurchaseAnalysis(*f.db, run(1, "华南文化"));
            QCOMPARE(rows(*f.db, 1), 2);
            QCOMPARE(rows(*other, 1), 4);
        }  // rolled back
        QCOMPARE(rows(*other, 1), 4);
        QCOMPARE(rows(*other, 2), 1);
    }

    // The rebuild sums set-wise: for a table of filters and periods it
    // gives the rows the pair-by-pair sums give. The fixture adds a
    // supplier of branch 2, a purchase line and a purchase return line
    // whose documents are gone (they count in the all-time sums only) and a
    // disabled product bought from two suppliers.
    void supplierAnalysisSumsAsPairByPair()
    {
        PurchaseReportsFixture f;
        Db &db = *f.db;
        db.exec("insert into 供货商资料 (编号,名称,删除,shopid) values (44,'华南贸易',0,2)");
        f.receipt("J02202612110001", "2026-12-11 00:00:00", 44, 11, 31, 2, "0", "30", "0");
        f.line("J02202612110001", 102, 202, "6", "2");
        f.line("J02202612110001", 103, 203, "3", "2");
        f.line("J01202612010099", 101, 201, "7", "1");  // its receipt is gone
        db.exec("insert into 进货退货明细 (单号,商品编号,单位编号,数量,商品价格) values ('L01202612099999',102,202,5,2)");
        struct Case {
            QString supplier;
            int by;  // 0 category, 1 product name
            QString text;
            int state;  // 1 leaves disabled products out
            int shop;
            QDate first, last;
        };
        const QDate d1(2026, 12, 1), d2(2026, 12, 13);
        const QList<Case> cases = {
            {"华南", 0, {}, 0, 0, d1, d2},
            {{}, 0, {}, 0, 0, QDate(2026, 11, 1), d2},
            {"华南", 0, {}, 1, 0, d1, d2},
            {"华南", 1, "笔记", 0, 0, d1, d2},
            {{}, 0, "纸", 0, 0, d1, d2},
            {{}, 1, "墨", 1, 0, d1, d2},
            {"华南", 0, {}, 0, 2, d1, d2},
            {{}, 0, {}, 0, 1, d1, d2},
            {{}, 0, {}, 0, 0, d2, d2},  // 15:30 on the last day counts
            {{}, 0, {}, 0, 0, d2, d1},  // a start after the end: no period
            {"东方", 0, {}, 0, 0, QDate(2026, 11, 15), QDate(2026, 11, 30)},
            {"华南' or '1'='1", 0, {}, 0, 0, d1, d2},
        };
        for (const Case &c : cases) {
            ReportRun run;
            run.first = c.first;
            run.last = c.last;
            run.text1 = c.supplier;
            run.filter2 = c.by;
            run.text2 = c.text;
            run.state = c.state;
            run.shopId = c.shop;
            run.machineNo = 5;
            DbParamList params;
            const QStringList got = analysisRowsOf(db, supplierPurchaseAnalysisSelect(run, params), params);
            const QStringList expected = analysisRowsPairByPair(db, run);
            if (got != expected)
                qWarning() << c.supplier << c.by << c.text << c.state << c.shop << c.first << c.last << "\n got" << got
                           << "\n expected" << expected;
            QCOMPARE(got, expected);
            // The work table holds the same rows in the same order.
            rebuildSupplierPurchaseAnalysis(db, run);
            QCOMPARE(analysisRowsOf(db,
                                    "select 商品编号,供应商编号,商品品名,商品类别,供应商名称,商品采购总量,商品出仓总量,"
                                    "采购退货总量,出仓退回总量,供应商采购数量,期间采购小计,期间采购退货,期间出仓小计,"
                                    "期间出仓退回 from 商品采购分析 where 机器号=5 order by 编号",
                                    {}),
                     expected);
        }
        // Every pair of every supplier: 41 and 43 with two products each,
        // 42 with one, 44 with two (the comparisons above are not of empty lists).
        ReportRun all;
        all.first = d1;
        all.last = d2;
        QCOMPARE(analysisRowsPairByPair(db, all).size(), 7);
    }

    // One supplier's analysis among years of other suppliers' receipts
    // reads that supplier's receipts and its products' lines through their
    // indexes: no plan reads every purchase line. SQLite only: at this
    // size PostgreSQL rightly reads the few pages of lines whole (with a
    // million lines it takes the indexes too, but that is no unit test).
    void supplierAnalysisReadsOnlyItsProductsLines()
    {
        PurchaseReportsFixture f;
        Db &db = *f.db;
        QVector<QVariantList> suppliers, products, receipts, lines;
        for (int i = 0; i < 60; ++i)
            suppliers << QVariantList{1000 + i, QStringLiteral("其他供应商%1").arg(i), 0, 1};
        for (int i = 0; i < 3000; ++i)
            products << QVariantList{1000 + i, QStringLiteral("商品%1").arg(i), QStringLiteral("类%1").arg(i % 20), 0};
        for (int r = 0; r < 3000; ++r) {
            const QString no = QStringLiteral("P%1").arg(r, 8, 10, QLatin1Char('0'));
            receipts << QVariantList{no, QDate(2020, 1, 1).addDays(r / 3).toString("yyyy-MM-dd") + " 00:00:00",
                                     1000 + r % 60, 11, 1};
            for (int i = 0; i < 10; ++i)
                lines << QVariantList{no, 1000 + (r * 10 + i) * 7 % 3000, 0, test::moneyValue("1"), test::moneyValue("2")};
        }
        db.insertRows("供货商资料", {"编号", "名称", "删除", "shopid"}, suppliers);
        db.insertRows("商品资料", {"商品编号", "品名", "类别", "停用"}, products);
        db.insertRows("进货主表", {"进货单号", "进货日期", "进货商编号", "仓库编号", "shopid"}, receipts);
        db.insertRows("进货明细", {"单号", "商品编号", "单位编号", "数量", "商品价格"}, lines);
        db.execScript("ANALYZE;");
        ReportRun run;
        run.first = QDate(2026, 12, 1);
        run.last = QDate(2026, 12, 13);
        run.text1 = "华南纸业";
        run.filter2 = 0;
        run.state = 0;
        DbParamList params;
        QString sql = supplierPurchaseAnalysisSelect(run, params);
        // The values as literals: the plan of the select as it runs.
        sql.replace(":s", "'%华南纸业%'").replace(":t", "'%'").replace(":c", "'2026-12-01'").replace(":d", "'2026-12-14'");
        const QString text = test::queryPlan(db, sql);
        if (db.isSqlite())
            QVERIFY2(!text.contains(QRegularExpression("SCAN (d|进货明细)\\b")), qPrintable(text));
        // And the rows stay those of the hand-worked pairs.
        QCOMPARE(analysisRowsOf(db, supplierPurchaseAnalysisSelect(run, params), params).size(), 2);
    }

    // The item query: purchases or sales by product name or partner,
    // optionally in a date range, newest first.
    void itemQuery()
    {
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        f.db->exec("insert into Quenda_客户资料 (编号,名称,公私,停用,shopid) values (21,'华兴商贸',0,0,1)");
        f.db->exec("insert into 销售主表 (销售单号,销售日期,客户编号,销售仓库,shopid) values "
                   "('X01202612100001','2026-12-10 00:00:00',21,11,1)");
        f.db->exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格) values ('X01202612100001',101,201,2,8)");
        PurchaseSalesQueryScreen scr;
        scr.show();
        QCOMPARE(scr.t1->date(), QDate(2026, 12, 13));
        QCOMPARE(scr.L2->text(), QStringLiteral("采购总额："));
        // Nothing to search for.
        desk.messages().expectInformation("请输入内容或选择日期！");
        scr.B_1Click();
        QVERIFY(!scr.q1->isOpen());

        scr.b1->setEditText("钢笔");
        scr.B_1Click();
        QStringList numbers;
        for (int r = 0; r < scr.q1->recordCount(); ++r)
            numbers << scr.q1->valueAt(r, scr.q1->fieldIndex("单号")).toString();
        QCOMPARE(numbers, (QStringList{kJ5, kJ2, kJ1, kJ4}));
        QCOMPARE(scr.v2->text(), QStringLiteral("4"));
        QCOMPARE(scr.V1->text(), QStringLiteral("￥1055.00"));
        QCOMPARE(scr.q1->fieldByName("单位").asString(), QStringLiteral("支"));

        // Today's purchases, whatever the product (Enter in an empty box does nothing).
        scr.b1->setEditText("");
        scr.c3->setChecked(true);
        QTest::keyClick(scr.b1->lineEdit(), Qt::Key_Return);
        QCOMPARE(scr.v2->text(), QStringLiteral("4"));
        scr.B_1Click();
        QCOMPARE(scr.v2->text(), QStringLiteral("2"));
        QCOMPARE(scr.V1->text(), QStringLiteral("￥16.00"));

        // The partner, then sales: the label changes at once.
        scr.c3->setChecked(false);
        scr.c2->setChecked(true);
        scr.b1->setEditText("东方");
        QTest::keyClick(scr.b1->lineEdit(), Qt::Key_Return);
        QCOMPARE(scr.V1->text(), QStringLiteral("￥20.00"));
        scr.c5->click();
        QCOMPARE(scr.L2->text(), QStringLiteral("销售总额："));
        QCOMPARE(scr.V1->text(), QStringLiteral("￥20.00"));
        scr.b1->setEditText("华兴");
        scr.B_1Click();
        QCOMPARE(scr.v2->text(), QStringLiteral("1"));
        QCOMPARE(scr.V1->text(), QStringLiteral("￥16.00"));
        QCOMPARE(scr.q1->fieldByName("进销单位").asString(), QStringLiteral("华兴商贸"));
    }
    // The item query's select gives the rows it gave before, in its order,
    // for a table of searches.
    void itemQueryRowsAsBefore()
    {
        PurchaseReportsFixture f;
        Db &db = *f.db;
        db.exec("insert into Quenda_客户资料 (编号,名称,公私,停用,shopid) values (21,'华兴商贸',0,0,1),(22,'东方百货',0,0,1)");
        db.exec("insert into 销售主表 (销售单号,销售日期,客户编号,销售仓库,shopid) values "
                "('X01202612100001','2026-12-10 00:00:00',21,11,1),('X01202612130001','2026-12-13 18:00:00',22,11,1)");
        db.exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格) values ('X01202612100001',101,201,2,8),"
                "('X01202612100001',102,202,1,5),('X01202612130001',101,201,3,8)");
        const QDate d1(2026, 12, 1), d2(2026, 12, 13);
        const struct {
            bool sales, byPartner;
            QString text;
            bool datesOn;
            QDate start, end;
            int rows;
        } cases[] = {
            {false, false, "钢笔", false, {}, {}, 4},
            {false, false, "笔", true, d1, d2, 5},
            {false, false, "", true, d2, d2, 2},  // 15:30 on the last day counts
            {false, false, "", true, d2, d1, 0},
            {false, true, "华南", false, {}, {}, 6},
            {false, true, "华南", true, d1, QDate(2026, 12, 10), 3},
            {false, false, "%", false, {}, {}, 0},
            {false, false, "钢' or '1'='1", false, {}, {}, 0},
            {true, false, "笔", false, {}, {}, 3},
            {true, false, "钢笔", true, d2, d2, 1},
            {true, true, "东方", false, {}, {}, 1},
            {true, false, "", true, d1, d2, 3},
        };
        for (const auto &c : cases) {
            const PurchaseSalesQuery q{c.sales, c.byPartner, c.text, c.datesOn, c.start, c.end};
            DbParamList now, before;
            const QStringList got = rowsOf(db, purchaseSalesQuerySql(q, now), now);
            QCOMPARE(got, rowsOf(db, itemQueryBefore(q, before), before));
            QCOMPARE(got.size(), c.rows);
        }
    }

    // A long list shows its first rows and reads on as it is scrolled; the
    // count and the total are the whole result's from the start.
    void itemQueryLongList()
    {
        test::TestDesktop desk;
        PurchaseReportsFixture f;
        f.receipt("J01202612110001", "2026-12-11 00:00:00", 42, 11, 31, 1, "0", "0", "0");
        QVector<QVariantList> lines;
        for (int i = 0; i < 1200; ++i)
            lines << QVariantList{"J01202612110001", 101, 201, test::moneyValue("1"), test::moneyValue("0.5")};
        f.db->insertRows("进货明细", {"单号", "商品编号", "单位编号", "数量", "商品价格"}, lines);
        PurchaseSalesQueryScreen scr;
        scr.show();
        scr.b1->setEditText("钢笔");
        scr.B_1Click();
        QCOMPARE(scr.q1->recordCount(), 500);
        QCOMPARE(scr.v2->text(), QStringLiteral("1204"));
        QCOMPARE(scr.V1->text(), QStringLiteral("￥1655.00"));  // 1055 + 1200 × 0.5
        readAllRows(*scr.q1);
        QCOMPARE(scr.q1->recordCount(), 1204);
        // The rows of the whole select, in its order (newest first).
        QStringList shown, whole;
        for (int r = 0; r < scr.q1->recordCount(); ++r)
            shown << scr.q1->valueAt(r, scr.q1->fieldIndex("单号")).toString();
        DbParamList params;
        for (const QVariantList &row :
             f.db->select(purchaseSalesQuerySql({false, false, "钢笔", false, {}, {}}, params), params).rows)
            whole << row.value(0).toString();
        QCOMPARE(shown, whole);
        QCOMPARE(shown.mid(0, 2), (QStringList{kJ5, "J01202612110001"}));
    }

    // A product name picks its lines through the product index, not by
    // walking every receipt in date order (SQLite's plan).
    void itemQueryByNameReadsTheProductsLines()
    {
        PurchaseReportsFixture f;
        Db &db = *f.db;
        if (!db.isSqlite())
            QSKIP("the plan of SQLite");
        QVector<QVariantList> products, receipts, lines;
        for (int i = 0; i < 3000; ++i)
            products << QVariantList{1000 + i, QStringLiteral("商品%1").arg(i), QStringLiteral("类%1").arg(i % 20), 0};
        for (int r = 0; r < 3000; ++r) {
            const QString no = QStringLiteral("P%1").arg(r, 8, 10, QLatin1Char('0'));
            receipts << QVariantList{no, QDate(2020, 1, 1).addDays(r / 3).toString("yyyy-MM-dd") + " 00:00:00", 41, 11, 1};
            for (int i = 0; i < 10; ++i)
                lines << QVariantList{no, 1000 + (r * 10 + i) * 7 % 3000, 0, test::moneyValue("1"), test::moneyValue("2")};
        }
        db.insertRows("商品资料", {"商品编号", "品名", "类别", "停用"}, products);
        db.insertRows("进货主表", {"进货单号", "进货日期", "进货商编号", "仓库编号", "shopid"}, receipts);
        db.insertRows("进货明细", {"单号", "商品编号", "单位编号", "数量", "商品价格"}, lines);
        db.execScript("ANALYZE;");
        DbParamList params;
        QString sql = purchaseSalesQuerySql({false, false, "商品123", false, {}, {}}, params);
        sql.replace(":t", "'%商品123%'");
        QStringList plan;
        for (const QVariantList &r : db.select("explain query plan " + sql).rows)
            plan << r.value(r.size() - 1).toString();
        const QString text = plan.join('\n');
        QVERIFY2(text.contains(QRegularExpression("SEARCH m USING INDEX \\S*商品编号")), qPrintable(text));
        QVERIFY2(!text.contains(QRegularExpression("SCAN (n|m)\\b")), qPrintable(text));
    }
};


TAVK_DB_TEST_CLASS(PurchaseReportsTest)
#include "purchase_reports_test.moc"
