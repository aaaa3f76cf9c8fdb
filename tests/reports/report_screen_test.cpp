#include "core/shell/document_opener.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "core/services/sales_figures.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/grouped_rows_model.h"
#include "platform/more_rows.h"
#include "platform/number_format.h"
#include "platform/print_device_fake.h"
#include "platform/sqlite_rows.h"
#include "reports/product_sales_sums.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"
#include "reports/report_totals.h"
#include "tests/common/document_fixture.h"
#include "tests/common/grouped_report_check.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QRegularExpression>
#include <QPointer>
#include <QTest>

using namespace tavk;

namespace {

// A month of a two-branch shop whose totals are worked out by hand:
//   bill  day        customer   warehouse salesperson  branch  总额 折扣 税金 成本 (实收)
//   X1    12-01      21 华兴商贸 11 主仓    31 李明       1       100  10   5    60  (95)
//   X2    12-05      22 东方百货 12 门店仓  32 王芳       1        50   0   0    30  (50)
//   X3    12-10      21         12        31            2       200  20   0   120  (180)
//   X4    11-30      21 (before the month)                       999
//   X5    12-13 15:30 23 利'达%商行 11    32            1        30   0   0    12  (30)
//   X6    12-12      22         11        99 (no employee) 1       40   0   0    20  (40)
// Lines: X1 钢笔 10×6 (cost 3), 笔记本 20×2 (1.5); X2 钢笔 5×10 (3);
// X3 笔记本 100×2 (1.2); X4 钢笔 1×999; X5 钢笔 3×10 (4); X6 笔记本 10×4 (2).
// A return T1 on 12-06 of 东方百货: 钢笔 2 at 10 (sold at 10).
struct ReportScreenFixture : test::DocumentDb {
    MainWindow mainfrm;
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();

    ReportScreenFixture()
    {
        Session &s = session();
        s.gCompanyName = QStringLiteral("好运商行");
        s.gMonthStart = QDate(2026, 12, 1);
        s.gGroupPanelHint = QStringLiteral("拖动表格列到这里可进行多项分组排列");
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(device);
        db->exec("insert into 部门资料 (编号,部门名称,所属部门,删除,shopid) values "
                 "(41,'销售一部',2,1,1),(42,'销售二部',2,1,1)");
        db->exec("insert into 雇员资料 (编号,名字,部门代码,离职,标志,shopid) values "
                 "(31,'李明',41,0,1,1),(32,'王芳',42,0,1,1)");
        db->exec("insert into Quenda_客户资料 (编号,名称,公私,停用,shopid) values "
                 "(21,'华兴商贸',0,0,1),(22,'东方百货',0,0,1),(23,'利''达%商行',0,0,1)");
        db->exec("insert into 仓库资料 (仓库编号,仓库名字,删除,shopid) values (11,'主仓',0,1),(12,'门店仓',0,1)");
        db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价) values "
                 "(101,'钢笔','文具','支',3),(102,'笔记本','纸品','本',2)");
        db->exec("insert into 商品价格 (编号,商品编号,单位,比例,默认单位) values (201,101,'支',1,1),(202,102,'本',1,1)");
        bill("X1", "2026-12-01 00:00:00", 21, 11, 31, 1, "100", "10", "10", "5", "60");
        bill("X2", "2026-12-05 00:00:00", 22, 12, 32, 1, "50", "0", "0", "0", "30");
        bill("X3", "2026-12-10 00:00:00", 21, 12, 31, 2, "200", "10", "20", "0", "120");
        bill("X4", "2026-11-30 00:00:00", 21, 11, 31, 1, "999", "0", "0", "0", "500");
        bill("X5", "2026-12-13 15:30:00", 23, 11, 32, 1, "30", "0", "0", "0", "12");
        bill("X6", "2026-12-12 00:00:00", 22, 11, 99, 1, "40", "0", "0", "0", "20");
        line("X1", 101, 201, "10", "6", "3");
        line("X1", 102, 202, "20", "2", "1.5");
        line("X2", 101, 201, "5", "10", "3");
        line("X3", 102, 202, "100", "2", "1.2");
        line("X4", 101, 201, "1", "999", "500");
        line("X5", 101, 201, "3", "10", "4");
        line("X6", 102, 202, "10", "4", "2");
        db->exec("insert into 销售退货主表 (单号,编号,退货日期,仓号,经手人,操作员,金额,shopid) values "
                 "('T1',22,'2026-12-06 00:00:00',11,32,'张三',20,1)");
        db->exec("insert into 销售退货明细 (单号,商品编号,单位编号,数量,商品价格,进价,商品备注) values "
                 "('T1',101,201,2,10,10,'笔尖坏')");
        // The bills were written past the writers, as an import writes them.
        rebuildSalesFigures(*db);
    }
    ~ReportScreenFixture() { setMainfrm(nullptr); }

    void bill(const char *no, const char *day, int customer, int warehouse, int salesperson, int shop,
              const char *total, const char *rate, const char *discount, const char *tax, const char *cost)
    {
        db->exec("insert into 销售主表 (销售单号,销售日期,客户编号,销售仓库,销售员,开单人员,折扣比例,税项比例,"
                 "销售总额,折扣金额,应交税金,销售成本,实收金额,shopid) values "
                 "(:n,:d,:c,:w,:s,'张三',:r,0,:t,:x,:tax,:cost,:paid,:shop)",
                 {{"n", QString::fromLatin1(no)}, {"d", QString::fromLatin1(day)}, {"c", customer}, {"w", warehouse},
                  {"s", salesperson}, {"r", test::moneyValue(rate)}, {"t", test::moneyValue(total)}, {"x", test::moneyValue(discount)},
                  {"tax", test::moneyValue(tax)}, {"cost", test::moneyValue(cost)}, {"shop", shop},
                  {"paid", (test::M(total) - test::M(discount) + test::M(tax)).toVariant()}});
    }
    void line(const char *no, int product, int unit, const char *qty, const char *price, const char *cost)
    {
        db->exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格,进价) values (:n,:p,:u,:q,:pr,:c)",
                 {{"n", QString::fromLatin1(no)}, {"p", product}, {"u", unit}, {"q", test::moneyValue(qty)},
                  {"pr", test::moneyValue(price)}, {"c", test::moneyValue(cost)}});
    }

    std::unique_ptr<ReportScreen> open(const QString &form)
    {
        const ReportSpec *spec = findReportSpec(form);
        if (!spec)
            qFatal("no report %s", qPrintable(form));
        auto scr = std::make_unique<ReportScreen>(*spec);
        scr->show();
        return scr;
    }
};

// The bill screen as the document opener opens it: it notes the number it
// was opened for (the bill shows the number the opener left in the
// session) and closes again.
class ReportDrillTarget : public QWidget {
public:
    ReportDrillTarget(QWidget *parent, QStringList *opened) : QWidget(parent)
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

// TAVK_KEEP_SCREENS names a folder to keep pictures of the screens in, for
// looking at them (run under a real display).
void keepScreen(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVK_KEEP_SCREENS");
    if (dir.isEmpty())
        return;
    w.resize(1280, 720);
    w.show();
    QTest::qWait(300);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The grid as the user reads it: a line per row of shown texts, then the
// footer after "合计".
QStringList gridLines(ReportScreen &scr)
{
    QStringList out;
    DataSetModel *m = scr.g1->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->displayText(r, c);
        out << cells.join(QStringLiteral(" | "));
    }
    QStringList footer;
    for (int c = 0; c < m->columnCount(); ++c)
        footer << scr.g1->footerText(c);
    out << QStringLiteral("合计 | ") + footer.join(QStringLiteral(" | "));
    return out;
}

QString expectedPath(const QString &name)
{
    return qEnvironmentVariable("TAVK_SOURCE_DIR") + QStringLiteral("/tests/reports/expected/") + name + QStringLiteral(".rows");
}

// The expected rows of a case; lines starting with # explain it.
QStringList expectedLines(const QString &name)
{
    QFile f(expectedPath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no file %1)").arg(f.fileName())};
    QStringList out;
    for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!l.isEmpty() && !l.startsWith(QLatin1Char('#')))
            out << l;
    }
    return out;
}

void query(ReportScreen &scr, QDate from, QDate to, int c1 = 0, const QString &t1 = {}, int c2 = 0,
           const QString &t2 = {})
{
    scr.dt1->setDate(from);
    scr.dt2->setDate(to);
    scr.com1->setCurrentIndex(c1);
    scr.f1->setEditText(t1);
    scr.com2->setCurrentIndex(c2);
    scr.f2->setEditText(t2);
    scr.b1Click();
}

// What the two line reports list, written over the views that name a
// bill's and a line's references: the reports read the base tables, and
// must give these rows, columns and order. The filter columns of each
// selector, in the selectors' order.
struct LineReportReference {
    const char *form;
    const char *select;
    QStringList filters1, filters2;
};
const LineReportReference kLineReportReferences[] = {
    {"Tkfspxsmxfrm",
     "select m.客户名称,m.销售仓 as 销售仓库,m.实收金额,m.折扣比例,n.* "
     "from 销售主表视图 m join 销售明细视图 n on n.单号=m.销售单号 where m.销售日期 >= :a and m.销售日期 < :b",
     {"m.客户名称", "n.客户订单号", "m.销售仓", "m.销售人员"},
     {"n.商品类别", "n.商品名称"}},
    {"Tckxslrmsbfrm",
     "select m.客户名称,m.销售仓 as 销售仓库,n.销售人员,n.单号 as 销售单号,n.进价,n.自动编号,"
     "n.销售日期,n.商品名称,n.商品类别,n.数量,n.商品单位,n.商品价格 as 销售价格 "
     "from 销售主表视图 m join 销售明细视图 n on n.单号=m.销售单号 where m.销售日期 >= :a and m.销售日期 < :b",
     {"m.客户名称", "m.销售仓", "m.销售人员"},
     {"n.商品类别", "n.商品名称"}},
};

// The rows of a select as text, every column by name, in order.
QStringList selectedRows(Db &db, const QString &sql, const DbParamList &params)
{
    const DbRows r = db.select(sql, params);
    QStringList out;
    for (int i = 0; i < r.size(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columns.size(); ++c)
            cells << r.columns[c] + QLatin1Char('=') + r.rows[i].value(c).toString();
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// The product summary's rows as texts: id, unit, quantity and amount.
QStringList productSumLines(const DbRows &r)
{
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(r.value(i, QStringLiteral("商品编号")).toString(), r.value(i, QStringLiteral("商品单位")).toString(),
                        Money::fromVariant(r.value(i, QStringLiteral("销售数量"))).toPlainString(),
                        Money::fromVariant(r.value(i, QStringLiteral("销售金额"))).toPlainString());
    return out;
}

// The product sales summary's rows as a select over every line gives them:
// product, unit, quantity and amount, in the report's order.
QStringList productSumsFromLines(Db &db, QDate from, QDate to, int shop, const QString &billClause,
                                 const QString &productClause, const QString &t1, const QString &t2)
{
    DbParamList params = {{QStringLiteral("a"), from}, {QStringLiteral("b"), to.addDays(1)}};
    QString sql = QStringLiteral("select x.商品编号,coalesce(u.单位,p.单位) as 商品单位,x.销售数量,x.销售金额 from "
                                 "(select d.商品编号,d.单位编号,sum(d.数量) as 销售数量,sum(d.数量 * d.商品价格) as 销售金额 "
                                 "from 销售明细 d where d.单号 in (select n.销售单号 from 销售主表视图 n "
                                 "where n.销售日期 >= :a and n.销售日期 < :b");
    if (shop != 0) {
        sql += QStringLiteral(" and n.shopid = :shop");
        params.append({QStringLiteral("shop"), shop});
    }
    if (!billClause.isEmpty()) {
        sql += QStringLiteral(" and ") + billClause;
        params.append({QStringLiteral("f1"), billClause.contains(QLatin1String("like")) ? QLatin1Char('%') + t1 + QLatin1Char('%') : t1});
    }
    sql += QLatin1Char(')');
    if (!productClause.isEmpty()) {
        sql += QStringLiteral(" and d.商品编号 in (select c.商品编号 from 商品资料 c where ") + productClause + QLatin1Char(')');
        params.append({QStringLiteral("f2"), QLatin1Char('%') + t2 + QLatin1Char('%')});
    }
    sql += QStringLiteral(" group by d.商品编号,d.单位编号) x left join 商品资料 p on p.商品编号=x.商品编号 "
                          "left join 商品价格 u on u.编号=x.单位编号 order by p.类别,p.品名,x.商品编号,商品单位");
    const DbRows r = db.select(sql, params);
    return productSumLines(r);
}

QStringList productSumsShown(ReportScreen &scr)
{
    QStringList out;
    for (scr.q1->first(); !scr.q1->eof(); scr.q1->next())
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(scr.q1->fieldByName(QStringLiteral("商品编号")).asString(),
                        scr.q1->fieldByName(QStringLiteral("商品单位")).asString(),
                        scr.q1->fieldByName(QStringLiteral("销售数量")).asMoney().toPlainString(),
                        scr.q1->fieldByName(QStringLiteral("销售金额")).asMoney().toPlainString());
    return out;
}

// Adds the sales lines of the exact-sum fixture up by hand: per product
// and unit the quantity and, in millionths, 数量 × 商品价格 of every line
// of a bill dated from..to, of branch shop (0: any), of a customer whose
// name holds customer and a product whose category holds category; each
// sum then rounded to four places, half away from zero.
QMap<QString, QString> productSumsRecounted(Db &db, QDate from, QDate to, int shop, const QString &customer,
                                            const QString &category)
{
    struct Sum {
        Money quantity;
        qint64 millionths = 0;
    };
    QMap<QString, Sum> sums;
    const DbRows r = db.select(QStringLiteral(
        "select h.销售日期,h.shopid,c.名称,p.类别,d.商品编号,coalesce(u.单位,p.单位) as 单位,d.数量,d.商品价格 "
        "from 销售明细 d join 销售主表 h on h.销售单号=d.单号 left join Quenda_客户资料 c on c.编号=h.客户编号 "
        "left join 商品资料 p on p.商品编号=d.商品编号 left join 商品价格 u on u.编号=d.单位编号"));
    for (const QVariantList &row : r.rows) {
        const QDate day = QDate::fromString(row[0].toString().left(10), Qt::ISODate);
        if (day < from || day > to || (shop != 0 && row[1].toInt() != shop) ||
            (!customer.isEmpty() && !row[2].toString().contains(customer)) ||
            (!category.isEmpty() && !row[3].toString().contains(category)))
            continue;
        const Money q = Money::fromVariant(row[6]), price = Money::fromVariant(row[7]);
        Sum &s = sums[row[4].toString() + QLatin1Char(' ') + row[5].toString()];
        s.quantity += q;
        s.millionths += q.raw() * price.raw() / 100;  // ten-thousandths × ten-thousandths: two places too many, all 0
    }
    QMap<QString, QString> out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const qint64 m = it->millionths;
        const qint64 raw = m / 100 + (m % 100 >= 50 ? 1 : m % 100 <= -50 ? -1 : 0);
        out[it.key()] = it->quantity.toPlainString() + QLatin1Char(' ') + Money::fromRaw(raw).toPlainString();
    }
    return out;
}

}  // namespace

class ReportScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsGiveTheirRows_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("shop");
        QTest::addColumn<int>("c1");
        QTest::addColumn<QString>("t1");
        QTest::addColumn<int>("c2");
        QTest::addColumn<QString>("t2");
        QTest::addColumn<QString>("file");
        const QString none;
        QTest::newRow("customer summary") << "TYkfxshzbfrm" << 0 << 0 << none << 0 << none << "customer_summary";
        QTest::newRow("customer summary, branch 1") << "TYkfxshzbfrm" << 1 << 0 << none << 0 << none << "customer_summary_branch1";
        QTest::newRow("customer summary, warehouse 门店仓") << "TYkfxshzbfrm" << 0 << 0 << none << 0 << "门店仓" << "customer_summary_store";
        QTest::newRow("bill list") << "TYkfxshmxfrm" << 0 << 0 << none << 0 << none << "bill_list";
        QTest::newRow("bill list, salesperson 王芳") << "TYkfxshmxfrm" << 0 << 1 << "王芳" << 0 << none << "bill_list_wang";
        QTest::newRow("salesperson summary") << "TYwrxshzfrm" << 0 << 1 << none << 0 << none << "salesperson_summary";
        QTest::newRow("salesperson summary, 销售二部") << "TYwrxshzfrm" << 0 << 1 << none << 0 << "销售二部" << "salesperson_summary_dept2";
        QTest::newRow("warehouse summary") << "TYckxshzfrm" << 0 << 0 << none << 0 << none << "warehouse_summary";
        QTest::newRow("warehouse summary, branch 2") << "TYckxshzfrm" << 2 << 0 << none << 0 << none << "warehouse_summary_branch2";
        QTest::newRow("product summary") << "TYspxshzfrm" << 0 << 0 << none << 0 << none << "product_summary";
        QTest::newRow("product summary, 文具 of 门店仓") << "TYspxshzfrm" << 0 << 1 << "门店仓" << 0 << "文具" << "product_summary_store_pens";
        QTest::newRow("line analysis") << "Tkfspxsmxfrm" << 0 << 0 << none << 0 << none << "line_analysis";
        QTest::newRow("line analysis, customer text 华兴") << "Tkfspxsmxfrm" << 0 << 0 << "华兴" << 1 << "笔" << "line_analysis_huaxing";
        QTest::newRow("profit analysis") << "Tckxslrmsbfrm" << 0 << 0 << none << 0 << none << "profit_analysis";
        QTest::newRow("return lines") << "TYspxsmxfrm" << 0 << 0 << none << 0 << none << "return_lines";
        // A quote is plain text; a typed % or _ is a wildcard of the like
        // clauses, while the text stays a bound value.
        QTest::newRow("customer with ' and %") << "TYkfxshzbfrm" << 0 << 0 << "'达%" << 0 << none << "customer_summary_quote";
        QTest::newRow("a bare % matches every bill") << "TYkfxshmxfrm" << 0 << 0 << "%" << 0 << none << "bill_list_percent";
        QTest::newRow("_ stands for one character") << "TYkfxshzbfrm" << 0 << 0 << "华_商" << 0 << none << "customer_summary_underscore";
        QTest::newRow("! is plain text") << "TYkfxshzbfrm" << 0 << 0 << "华!兴" << 0 << none << "customer_summary_bang";
    }
    // The product summary reads the figures kept per day, month, year and
    // over all time (or, for a customer, the lines shaped as them): the
    // same rows, order and sums as a select over every line, whatever the
    // filters and the range.
    void productSummaryFromKeptFiguresMatchesTheLines_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("shop");
        QTest::addColumn<int>("c1");
        QTest::addColumn<QString>("t1");
        QTest::addColumn<QString>("billClause");
        QTest::addColumn<int>("c2");
        QTest::addColumn<QString>("t2");
        QTest::addColumn<QString>("productClause");
        const QDate d1(2026, 12, 1), d13(2026, 12, 13);
        const QString none;
        QTest::newRow("the month") << d1 << d13 << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("from the last day before it") << QDate(2026, 11, 30) << QDate(2026, 12, 5) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("the last day only, a bill at 15:30") << d13 << d13 << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("customer 华兴 (read from the lines)") << d1 << d13 << 0 << 0 << "华兴" << "n.客户名称 like :f1 escape '!'" << 0 << none << none;
        QTest::newRow("warehouse 门店仓") << d1 << d13 << 0 << 1 << "门店仓" << "n.销售仓 = :f1" << 0 << none << none;
        QTest::newRow("salesperson 王芳") << d1 << d13 << 0 << 2 << "王芳" << "n.销售人员 = :f1" << 0 << none << none;
        QTest::newRow("a salesperson nobody is") << d1 << d13 << 0 << 2 << "无名" << "n.销售人员 = :f1" << 0 << none << none;
        QTest::newRow("branch 2") << d1 << d13 << 2 << 0 << none << none << 0 << none << none;
        QTest::newRow("category 纸品, branch 1") << d1 << d13 << 1 << 0 << none << none << 0 << "纸品" << "c.类别 like :f2 escape '!'";
        QTest::newRow("name 钢 of customer 东方") << d1 << d13 << 0 << 0 << "东方" << "n.客户名称 like :f1 escape '!'" << 1 << "钢"
                                                << "c.品名 like :f2 escape '!'";
        // Ranges over the earlier bills (see below): days, whole months and
        // whole years read from their own levels, every date from the
        // all-time one.
        const QString wh = "n.销售仓 = :f1", sp = "n.销售人员 = :f1", cat = "c.类别 like :f2 escape '!'";
        const QDate all1(2024, 1, 1), all2(2026, 12, 31);
        QTest::newRow("inside one month") << QDate(2025, 7, 2) << QDate(2025, 7, 20) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("across a month's edge") << QDate(2025, 2, 15) << QDate(2025, 3, 10) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("across a year's edge") << QDate(2024, 12, 15) << QDate(2025, 1, 15) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("two whole months") << QDate(2025, 2, 1) << QDate(2025, 3, 31) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("whole months across a year's edge") << QDate(2025, 12, 1) << QDate(2026, 1, 31) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("a whole year and a day each side") << QDate(2024, 12, 31) << QDate(2026, 1, 1) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("months, a year and days") << QDate(2024, 11, 20) << QDate(2026, 11, 30) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("every sale but the last day's") << QDate(2024, 12, 31) << QDate(2026, 12, 12) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("all dates") << all1 << all2 << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("all dates, warehouse 门店仓") << all1 << all2 << 0 << 1 << "门店仓" << wh << 0 << none << none;
        QTest::newRow("all dates, salesperson 李明") << all1 << all2 << 0 << 2 << "李明" << sp << 0 << none << none;
        QTest::newRow("all dates, branch 2") << all1 << all2 << 2 << 0 << none << none << 0 << none << none;
        QTest::newRow("all dates, category 文具 of branch 1") << all1 << all2 << 1 << 0 << none << none << 0 << "文具" << cat;
        // A customer's from the figures kept per customer and the lines of
        // the edge days.
        const QString cust = "n.客户名称 like :f1 escape '!'";
        QTest::newRow("all dates, customer 华兴") << all1 << all2 << 0 << 0 << "华兴" << cust << 0 << none << none;
        QTest::newRow("months, a year and days, customer 华兴") << QDate(2024, 11, 20) << QDate(2026, 11, 30) << 0 << 0 << "华兴" << cust << 0 << none << none;
        QTest::newRow("a whole year and a day each side, customer 东方") << QDate(2024, 12, 31) << QDate(2026, 1, 1) << 0 << 0 << "东方" << cust << 0 << none << none;
        QTest::newRow("across a month's edge, customer 华兴 of branch 2") << QDate(2025, 2, 15) << QDate(2025, 7, 31) << 2 << 0 << "华兴" << cust << 0 << none << none;
        QTest::newRow("years and months, customers 商 (two of them), 纸品") << QDate(2024, 12, 1) << QDate(2026, 10, 31) << 0 << 0 << "商" << cust << 0 << "纸品" << cat;
        QTest::newRow("months and days, customer 利'达%") << QDate(2025, 12, 1) << QDate(2026, 12, 13) << 0 << 0 << "利'达%" << cust << 0 << none << none;
        QTest::newRow("whole months, a customer nobody is") << QDate(2025, 2, 1) << QDate(2025, 3, 31) << 0 << 0 << "无名" << cust << 0 << none << none;
        QTest::newRow("years and months, warehouse 主仓 of branch 1") << QDate(2024, 12, 1) << QDate(2026, 10, 31) << 1 << 1 << "主仓" << wh << 0 << none << none;
        QTest::newRow("years and months, salesperson 王芳, 纸品") << QDate(2024, 12, 1) << QDate(2026, 10, 31) << 0 << 2 << "王芳" << sp << 0 << "纸品" << cat;
        // A year less the months and days outside the range, where that
        // reads less than the months and days inside it: 橡皮 sells only
        // in January and December 2025 and must not show once they are
        // taken away; 尺子 is sold and taken back inside 2025 (its lines
        // net to nothing, as the lines show it); 钢笔 goes back in April.
        QTest::newRow("a year less its first and last months") << QDate(2025, 2, 1) << QDate(2025, 11, 30) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("a year less days at both ends") << QDate(2025, 2, 10) << QDate(2025, 12, 20) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("a year less two months, one without sales") << QDate(2025, 1, 1) << QDate(2025, 10, 31) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("days of one year, the next less its last month") << QDate(2024, 12, 15) << QDate(2025, 11, 30) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("a month less its last day") << QDate(2025, 7, 1) << QDate(2025, 7, 30) << 0 << 0 << none << none << 0 << none << none;
        QTest::newRow("a year less days at both ends, warehouse 主仓, 文具") << QDate(2025, 2, 10) << QDate(2025, 12, 20) << 0 << 1 << "主仓" << wh << 0 << "文具" << cat;
        QTest::newRow("a year less its first and last months, customer 华兴 (no sales in them)") << QDate(2025, 2, 1) << QDate(2025, 11, 30) << 0 << 0 << "华兴" << cust << 0 << none << none;
        QTest::newRow("a year less days at both ends, customer 东方 (lines taken away)") << QDate(2025, 2, 10) << QDate(2025, 12, 20) << 0 << 0 << "东方" << cust << 0 << none << none;
        QTest::newRow("a year less two months, customers 商, branch 2") << QDate(2025, 1, 1) << QDate(2025, 10, 31) << 2 << 0 << "商" << cust << 0 << none << none;
    }
    void productSummaryFromKeptFiguresMatchesTheLines()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, shop);
        QFETCH(int, c1);
        QFETCH(QString, t1);
        QFETCH(QString, billClause);
        QFETCH(int, c2);
        QFETCH(QString, t2);
        QFETCH(QString, productClause);
        ReportScreenFixture f;
        test::TestDesktop desk;
        // Earlier bills on the edges of months and years, from both
        // branches, warehouses and salespeople.
        f.bill("Y1", "2024-12-31 23:00:00", 21, 11, 31, 1, "20", "0", "0", "0", "6");
        f.bill("Y2", "2025-01-01 00:00:00", 22, 12, 32, 2, "10", "0", "0", "0", "5");
        f.bill("Y3", "2025-02-28 18:00:00", 21, 12, 31, 1, "12", "0", "0", "0", "3");
        f.bill("Y4", "2025-03-01 08:00:00", 23, 11, 32, 1, "9", "0", "0", "0", "6");
        f.bill("Y5", "2025-07-15 00:00:00", 21, 11, 31, 2, "36", "0", "0", "0", "12");
        f.bill("Y6", "2025-12-31 12:00:00", 22, 11, 31, 1, "14", "0", "0", "0", "7");
        f.bill("Y7", "2026-01-01 00:00:00", 22, 12, 32, 1, "11", "0", "0", "0", "3");
        f.bill("Y8", "2026-10-31 00:00:00", 21, 11, 31, 1, "4", "0", "0", "0", "2");
        f.bill("Y9", "2025-02-03 00:00:00", 22, 11, 32, 1, "30", "0", "0", "0", "9");
        f.bill("Y10", "2025-07-25 00:00:00", 21, 12, 31, 2, "20", "0", "0", "0", "6");
        f.line("Y1", 101, 201, "2", "10", "3");
        f.line("Y2", 102, 202, "5", "2", "1");
        f.line("Y3", 101, 201, "1", "12", "3");
        f.line("Y4", 102, 202, "3", "3", "2");
        f.line("Y5", 101, 201, "4", "9", "3");
        f.line("Y5", 102, 202, "1.5", "2.2", "1");
        f.line("Y6", 102, 202, "7", "2", "1");
        f.line("Y7", 101, 201, "1", "11", "3");
        f.line("Y8", 102, 202, "2", "2", "1");
        f.line("Y9", 101, 201, "3", "10", "3");
        f.line("Y10", 101, 201, "2", "10", "3");
        f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价) values (103,'橡皮','文具','块',1),(104,'尺子','文具','把',2)");
        f.db->exec("insert into 商品价格 (编号,商品编号,单位,比例,默认单位) values (203,103,'块',1,1),(204,104,'把',1,1)");
        f.bill("Y11", "2025-04-10 09:00:00", 22, 11, 32, 1, "-20", "0", "0", "0", "-6");
        f.line("Y11", 101, 201, "-2", "10", "3");
        f.line("Y11", 104, 204, "-1", "5", "2");
        f.line("Y4", 104, 204, "1", "5", "2");
        f.line("Y2", 103, 203, "2", "1.5", "1");
        f.line("Y6", 103, 203, "1", "1.5", "1");
        rebuildSalesFigures(*f.db);
        auto scr = f.open(QStringLiteral("TYspxshzfrm"));
        auto check = [&] {
            session().gReportShopId = shop;
            query(*scr, from, to, c1, t1, c2, t2);
            const QStringList lines = productSumsFromLines(*f.db, from, to, shop, billClause, productClause, t1, t2);
            QCOMPARE(productSumsShown(*scr), lines);
            // The row count and the totals boxes are the lines' too.
            Money quantity, amount;
            for (const QString &l : lines) {
                quantity += Money::fromString(l.section(QLatin1Char(' '), 2, 2));
                amount += Money::fromString(l.section(QLatin1Char(' '), 3, 3));
            }
            QCOMPARE(scr->resultRows(), qint64(lines.size()));
            QCOMPARE(scr->totalText(QStringLiteral("m2")), formatNumber(quantity, QStringLiteral("0.##")));
            QCOMPARE(scr->totalText(QStringLiteral("m1")), formatNumber(amount, QStringLiteral("￥0.00")));
        };
        check();
        if (QTest::currentTestFailed())
            return;
        // A bill taken back leaves its keys at 0 lines: they show no row.
        {
            Transaction tr(*f.db);
            keepSalesFigures(*f.db, QStringLiteral("X2"), -1);
            f.db->exec("delete from 销售明细 where 单号='X2'");
            f.db->exec("delete from 销售主表 where 销售单号='X2'");
            tr.commit();
        }
        QVERIFY(f.count("select count(*) from 商品销售日汇总 where 行数=0") > 0);
        check();
    }

    // Amounts whose sums want exact decimals, from several customers and
    // both branches, a return and a product whose only sales fall outside
    // the range the kept figures are read for: the list (on SQLite summed
    // in the program) equals the grouped select over the kept figures and
    // a recount of the lines in exact decimals, row for row, in order.
    void productSummaryAddsUpExactly_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("shop");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("unsold");
        const QDate all1(2025, 1, 1), all2(2026, 12, 31);
        QTest::newRow("all dates") << all1 << all2 << 0 << QString() << QString() << 0;
        QTest::newRow("all dates, the customers of 商店 (three)") << all1 << all2 << 0 << "商店" << QString() << 0;
        QTest::newRow("a year less January, its only 零件 sale taken away") << QDate(2025, 2, 1) << QDate(2025, 12, 31) << 0
                                                                          << QString() << QString() << 0;
        QTest::newRow("a year less days at both ends, customers 商店") << QDate(2025, 1, 3) << QDate(2025, 12, 30) << 0 << "商店"
                                                                  << QString() << 0;
        QTest::newRow("all dates, branch 2") << all1 << all2 << 2 << QString() << QString() << 0;
        QTest::newRow("all dates, customers 商店 of branch 1, category 零件") << all1 << all2 << 1 << "商店" << "零件" << 0;
        // The sums of a small share of a catalogue are put in order by the
        // select that writes them, a large share's in the program.
        QTest::newRow("all dates, among 300 products never sold") << all1 << all2 << 0 << QString() << QString() << 300;
        QTest::newRow("all dates, customers 商店, among 300 products never sold") << all1 << all2 << 0 << "商店" << QString() << 300;
    }
    void productSummaryAddsUpExactly()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, shop);
        QFETCH(QString, customer);
        QFETCH(QString, category);
        QFETCH(int, unsold);
        ReportScreenFixture f;
        test::TestDesktop desk;
        f.db->exec("insert into Quenda_客户资料 (编号,名称,公私,停用,shopid) values "
                   "(24,'新华商店',0,0,1),(25,'华美商店',0,0,1),(26,'东城商店',0,0,2)");
        QVector<QVariantList> filler;
        for (int i = 0; i < unsold; ++i)
            filler << QVariantList{2000 + i, QStringLiteral("存货%1").arg(i), QStringLiteral("零件"), QStringLiteral("个"), test::moneyValue("1")};
        if (!filler.isEmpty())
            f.db->insertRows("商品资料", {"商品编号", "品名", "类别", "单位", "平均价"}, filler);
        f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价) values (105,'垫片','零件','个',0.001),(106,'螺钉','零件','个',0.0005)");
        f.db->exec("insert into 商品价格 (编号,商品编号,单位,比例,默认单位) values (205,105,'个',1,1),(206,106,'个',1,1),(207,106,'盒',100,0)");
        // 0.1 + 0.2 of one key from two customers; halves of the last
        // place: 0.01 × 0.0025 twice is 0.00005 (0.0001), −0.01 × 0.005
        // alone is −0.00005 (−0.0001); a return; 螺钉 sold only in January.
        f.bill("Z1", "2025-01-01 09:00:00", 24, 11, 31, 1, "0", "0", "0", "0", "0");
        f.bill("Z2", "2025-01-02 10:00:00", 25, 12, 32, 1, "0", "0", "0", "0", "0");
        f.bill("Z3", "2025-06-30 23:59:00", 26, 11, 31, 2, "0", "0", "0", "0", "0");
        f.bill("Z4", "2025-12-31 18:00:00", 24, 12, 32, 1, "0", "0", "0", "0", "0");
        f.bill("Z5", "2026-03-15 00:00:00", 25, 11, 31, 2, "0", "0", "0", "0", "0");
        f.bill("Z6", "2025-01-20 00:00:00", 21, 11, 31, 1, "0", "0", "0", "0", "0");
        f.line("Z1", 105, 205, "1", "0.1", "0");
        f.line("Z2", 105, 205, "1", "0.2", "0");
        f.line("Z1", 105, 205, "0.01", "0.0025", "0");
        f.line("Z3", 105, 205, "0.01", "0.0025", "0");
        f.line("Z4", 105, 205, "-0.01", "0.005", "0");
        f.line("Z3", 102, 202, "0.03", "3.3333", "0");
        f.line("Z5", 102, 202, "-2", "2.05", "0");
        f.line("Z4", 101, 201, "0.07", "0.0001", "0");
        f.line("Z5", 105, 205, "3", "0.3333", "0");
        f.line("Z6", 106, 206, "5", "0.0001", "0");
        f.line("Z6", 106, 207, "1", "0.0099", "0");
        // A product far up the ids: on SQLite the upper half of the ids is
        // added up on a second connection.
        f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价) values (5001,'垫圈','零件','个',0.0002)");
        f.db->exec("insert into 商品价格 (编号,商品编号,单位,比例,默认单位) values (5001,5001,'个',1,1)");
        f.line("Z2", 5001, 5001, "7", "0.0003", "0");
        f.line("Z3", 5001, 5001, "-1", "0.0003", "0");
        f.line("Z5", 5001, 5001, "0.5", "0.1111", "0");
        // The list's first places: a product with neither category nor
        // name, one no longer in the catalogue (between them by id), one
        // with a name but no category after them.
        f.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价) values (107,null,null,'只',1),(109,'无类货',null,'只',1)");
        f.line("Z1", 107, 0, "2", "1.5", "0");
        f.line("Z3", 108, 0, "1", "2.5", "0");
        f.line("Z4", 109, 0, "1", "3", "0");
        rebuildSalesFigures(*f.db);
        auto scr = f.open(QStringLiteral("TYspxshzfrm"));
        session().gReportShopId = shop;
        query(*scr, from, to, 0, customer, 0, category);
        // SQLite adds the rows up in the program and lists the sums.
        QCOMPARE(scr->q1->sql().contains(QString::fromUtf8(kProductSalesSumsTable)), f.db->isSqlite());
        const QStringList shown = productSumsShown(*scr);
        const QStringList grouped = productSumLines(f.db->select(scr->lastSql(), scr->q1->params()));
        QCOMPARE(shown, grouped);
        QMap<QString, QString> got;
        Money amount;
        for (const QString &l : shown) {
            got[l.section(QLatin1Char(' '), 0, 1)] = l.section(QLatin1Char(' '), 2, 3);
            amount += Money::fromString(l.section(QLatin1Char(' '), 3, 3));
        }
        QCOMPARE(got, productSumsRecounted(*f.db, from, to, shop, customer, category));
        QCOMPARE(scr->resultRows(), qint64(shown.size()));
        QCOMPARE(scr->totalText(QStringLiteral("m1")), formatNumber(amount, QStringLiteral("￥0.00")));
    }

    // The program's sums on SQLite, over rows given as SQLite hands them
    // (integers and binary floats): exact decimals, rounded to four places
    // half away from zero once summed, where SQLite's own float sum of 0.7
    // and 0.00015 reads back as 0.7001; an empty quantity sums to empty; a
    // key of 0 lines is left out.
    void programSumsAreExactDecimals_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("sums");
        QTest::newRow("0.1 + 0.2, an integer and a float")
            << "select 1,0,0.1,0.1,1 union all select 1,0,0.2,0.2,1 union all select 1,0,1,2,1"
            << QStringList{"1 0 1.3 2.3"};
        QTest::newRow("half of the last place, up and down")
            << "select 1,0,1,0.00005,1 union all select 2,0,1,-0.00005,1 union all select 3,0,1,0.0001,1 union all "
               "select 3,0,1,0.00005,1 union all select 4,0,1,0.000049,1 union all select 5,0,1,0.7,1 union all "
               "select 5,0,1,0.00015,1"
            << QStringList{"1 0 1 0.0001", "2 0 1 -0.0001", "3 0 2 0.0002", "4 0 1 0", "5 0 2 0.7002"};
        QTest::newRow("a key taken back to 0 lines, a unit of its own, an empty quantity")
            << "select 1,0,2,4,1 union all select 1,0,-2,-4,-1 union all select 1,30,1,2,1 union all select 2,0,null,1,1"
            << QStringList{"1 30 1 2", "2 0 null 1"};
        QTest::newRow("a product's units past 32 bits and empty, beside its own")
            << "select 7,5000000000,1,1,1 union all select 7,0,2,2,1 union all select 7,5000000000,3,3,1 union all "
               "select 7,null,1,1,1 union all select 7,null,1,1,1"
            << QStringList{"7  2 2", "7 0 2 2", "7 5000000000 4 4"};
        QTest::newRow("products below, inside and far above the catalogue's ids")
            << "select 0,0,1,1,1 union all select 3000000,0,1,1,1 union all select 102,0,1,1,1 union all "
               "select 3000000,0,2,2,1 union all select 0,0,1,1,1 union all select -5,0,1,1,1"
            << QStringList{"-5 0 1 1", "0 0 2 2", "102 0 1 1", "3000000 0 3 3"};
    }
    void programSumsAreExactDecimals()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, sums);
        test::DocumentDb d;
        if (!d.db->isSqlite())
            QSKIP("the sums are made in the program on SQLite only");
        const auto written = [&](const QString &order) {
            QStringList got;
            const DbRows r = d.db->select(QStringLiteral("select x.商品编号,x.单位编号,x.销售数量,x.销售金额 from temp.%1 x order by %2")
                                              .arg(QString::fromUtf8(kProductSalesSumsTable), order));
            for (const QVariantList &row : r.rows)
                got << QStringLiteral("%1 %2 %3 %4")
                           .arg(row[0].toString(), row[1].toString(),
                                row[2].isNull() ? QStringLiteral("null") : Money::fromVariant(row[2]).toPlainString(),
                                row[3].isNull() ? QStringLiteral("null") : Money::fromVariant(row[3]).toPlainString());
            return got;
        };
        const ProductSalesSums whole = sumProductSales(*d.db, {rows, {}});
        QCOMPARE(whole.rows, qint64(sums.size()));
        QVERIFY(!whole.rest);
        QCOMPARE(written(QStringLiteral("商品编号,单位编号")), sums);
        const QStringList inOrder = written(QStringLiteral("序"));
        // 序 is the order SQLite gives the list's columns (products missing
        // from the catalogue first, by id).
        QCOMPARE(inOrder, written(QStringLiteral(
                              "(select p.类别 from 商品资料 p where p.商品编号=x.商品编号),"
                              "(select p.品名 from 商品资料 p where p.商品编号=x.商品编号),x.商品编号,"
                              "coalesce((select u.单位 from 商品价格 u where u.编号=x.单位编号),"
                              "(select p.单位 from 商品资料 p where p.商品编号=x.商品编号))")));
        // Written in two goes: first the list's first row, then the rest,
        // numbered on in the same order.
        const ProductSalesSums split = sumProductSales(*d.db, {rows, {}}, 1);
        QCOMPARE(split.rows, qint64(sums.size()));
        if (split.rest) {
            QCOMPARE(written(QStringLiteral("序")), inOrder.mid(0, 1));
            split.rest(*d.db);
        }
        QCOMPARE(written(QStringLiteral("序")), inOrder);
    }

    // The summary's figures worked out with the sums (each row's average
    // and profit from its sums as the list reads them back and its
    // product's average cost) equal the list added up row by row: zero
    // and empty quantities, products missing from the catalogue or
    // without a cost, written at once or after the first row.
    void programFiguresEqualTheListAddedUp_data() { programSumsAreExactDecimals_data(); }
    void programFiguresEqualTheListAddedUp()
    {
        QFETCH(QString, rows);
        test::DocumentDb d;
        if (!d.db->isSqlite())
            QSKIP("the sums are made in the program on SQLite only");
        d.db->exec("delete from 商品资料");
        d.db->exec("insert into 商品资料 (商品编号,品名,类别,单位,平均价) values (1,'甲','文具','支',1.1),"
                   "(2,'乙','文具','支',0.3333),(3,'丙',null,'支',null),(4,'丁','纸品','本',2),"
                   "(5,'戊','纸品','本',0.0001),(7,'己','纸品','本',3.25),(102,'庚','杂货','件',-1.5)");
        const ReportSpec &spec = *findReportSpec(QStringLiteral("TYspxshzfrm"));
        const QString figuresTable = QStringLiteral("select * from temp.%1").arg(QString::fromUtf8(kProductSalesFiguresTable));
        for (const qint64 writeFirst : {qint64(-1), qint64(1)}) {
            const ProductSalesSums sums = sumProductSales(*d.db, {rows, {}}, writeFirst, &spec);
            if (sums.rest)
                sums.rest(*d.db);
            const DbRows figures = d.db->select(figuresTable);
            QCOMPARE(figures.size(), 1);
            const ResultTotals got = reportFiguresOf(figures, spec);
            const QStringList columns = d.db->select(spec.sqliteSums.list + QStringLiteral(" limit 0")).columns;
            const ResultTotals want = readReportTotalsHere(*d.db, spec.sqliteSums.list, {}, spec, columns);
            QCOMPARE(got.rows, want.rows);
            QCOMPARE(got.rows, sums.rows);
            for (const QString &field : {QStringLiteral("销售数量"), QStringLiteral("销售金额"), QStringLiteral("销售利润")}) {
                const ColumnTotal g = got.columns.value(field), w = want.columns.value(field);
                QVERIFY2(g.any == w.any && g.sum == w.sum,
                         qPrintable(QStringLiteral("%1: %2 %3 against %4 %5")
                                        .arg(field, g.sum.toPlainString(), g.any ? "any" : "none", w.sum.toPlainString(),
                                             w.any ? "any" : "none")));
            }
        }
        // Without the report, or over a few products of a large catalogue,
        // the table is left without a row: the list is then added up.
        sumProductSales(*d.db, {rows, {}});
        QCOMPARE(d.db->select(figuresTable).size(), 0);
    }

    // SQLite: over a large catalogue, the list's first rows are found by
    // walking the catalogue in the list's order and reading those
    // products' kept figures alone, by product; the whole range is added
    // up afterwards in the same read (its upper half of ids on a second
    // connection, read again where a write came between). The table then
    // holds the grouped select's rows in its order, and the figures are the
    // list's: also where another workstation writes a sale between the
    // first rows and the rest (it counts in neither), and after a rest
    // given up (the next sums see what was written since). Where the walk
    // would read whole periods (a file whose dated figures have no index by
    // product, over a range that leaves sales out), finds too few rows, or
    // cannot find the first ones (a sold product missing from the
    // catalogue, which comes first; a gap in the catalogue's ids) the range
    // is added up without it, with the grouped select's rows.
    void productSummaryFirstRowsWalk()
    {
        ReportScreenFixture f;
        if (!f.db->isSqlite())
            QSKIP("the sums are made in the program on SQLite only");
        const ReportSpec &spec = *findReportSpec(QStringLiteral("TYspxshzfrm"));
        // 2,600 products after the fixture's two, in two categories whose
        // ids alternate, four in five sold this month; every 40th with a
        // second unit, which sorts before its own; then 3,000 never sold,
        // in a category of their own that sorts last.
        struct Bill {
            const char *no, *day;
            int customer;  // of 主仓 and 李明 (21), or 门店仓 and 王芳
        };
        for (const Bill &b : {Bill{"W0", "2025-06-01 10:00:00", 21}, Bill{"W1", "2026-12-08 10:00:00", 22},
                              Bill{"W2", "2024-03-03 10:00:00", 22}})
            f.bill(b.no, b.day, b.customer, b.customer == 21 ? 11 : 12, b.customer == 21 ? 31 : 32, 1, "0", "0", "0", "0", "0");
        QVector<QVariantList> products, units, lines;
        for (int i = 0; i < 2600; ++i) {
            const int id = 103 + i;
            products << QVariantList{id, QStringLiteral("货%1").arg(i, 4, 10, QLatin1Char('0')),
                                     i % 2 ? QStringLiteral("乙类") : QStringLiteral("甲类"), QStringLiteral("个"),
                                     test::moneyValue("1.5")};
            if (i % 5 != 0)
                lines << QVariantList{QStringLiteral("W1"), id, 0, test::moneyValue(i % 3 ? "2" : "0.5"),
                                      test::moneyValue("3.3333"), test::moneyValue("1")};
            if (i % 40 == 1) {
                units << QVariantList{10000 + i, id, QStringLiteral("包"), 10, 0};
                lines << QVariantList{QStringLiteral("W1"), id, 10000 + i, test::moneyValue("1"), test::moneyValue("30"),
                                      test::moneyValue("10")};
            }
            if (i % 4 == 0)
                lines << QVariantList{QStringLiteral("W0"), id, 0, test::moneyValue("4"), test::moneyValue("1.25"),
                                      test::moneyValue("1")};
            if (i % 9 == 0)
                lines << QVariantList{QStringLiteral("W2"), id, 0, test::moneyValue("1"), test::moneyValue("9.5"),
                                      test::moneyValue("1")};
        }
        for (int id = 2703; id < 5703; ++id)
            products << QVariantList{id, QStringLiteral("罐%1").arg(id), QStringLiteral("罐装"), QStringLiteral("罐"), test::moneyValue("2")};
        f.db->insertRows("商品资料", {"商品编号", "品名", "类别", "单位", "平均价"}, products);
        f.db->insertRows("商品价格", {"编号", "商品编号", "单位", "比例", "默认单位"}, units);
        f.db->insertRows("销售明细", {"单号", "商品编号", "单位编号", "数量", "商品价格", "进价"}, lines);
        rebuildSalesFigures(*f.db);

        const auto range = [](const QDate &from, const QDate &to) {
            DbParamList params{{QStringLiteral("a"), from}, {QStringLiteral("b"), to.addDays(1)}};
            for (const auto &[name, day] : salesFiguresSpans(from, to))
                params.append({name, day});
            return params;
        };
        const QString source = salesFiguresSource();
        // Every date (the all-time figures).
        const ReportStatement month{QString(spec.sqliteSums.rows).replace(QLatin1String("{source}"), source),
                                    range(QDate(2020, 1, 1), QDate(2026, 12, 31))};
        // The grouped select and the table, as a text per row.
        const auto grouped = [&](const ReportStatement &rows) {
            return productSumLines(f.db->select(QString(spec.sql + QLatin1Char(' ') + spec.tail).replace(QLatin1String("{source}"), source), rows.params));
        };
        const auto table = [&] { return productSumLines(f.db->select(spec.sqliteSums.list)); };
        // The figures written against the list added up.
        const auto figuresAgree = [&] {
            const DbRows figures = f.db->select(QStringLiteral("select * from temp.%1").arg(QString::fromUtf8(kProductSalesFiguresTable)));
            if (figures.size() != 1)
                return false;
            const ResultTotals got = reportFiguresOf(figures, spec);
            const QStringList columns = f.db->select(spec.sqliteSums.list + QStringLiteral(" limit 0")).columns;
            const ResultTotals want = readReportTotalsHere(*f.db, spec.sqliteSums.list, {}, spec, columns);
            if (got.rows != want.rows)
                return false;
            for (const QString &field : {QStringLiteral("销售数量"), QStringLiteral("销售金额"), QStringLiteral("销售利润")})
                if (got.columns.value(field).sum != want.columns.value(field).sum)
                    return false;
            return true;
        };
        DbPtr other = test::secondConnection(*f.db);
        int bills = 0;
        const auto sellElsewhere = [&](const QList<int> &ids) {
            const QString no = QStringLiteral("Q%1").arg(++bills);
            other->exec("begin");
            other->exec("insert into 销售主表 (销售单号,销售日期,客户编号,销售仓库,销售员,shopid) values (:n,'2026-12-13 15:00:00',21,11,31,1)",
                        {{"n", no}});
            for (int id : ids)
                other->exec("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格,进价) values (:n,:p,0,1,7,1)", {{"n", no}, {"p", id}});
            keepSalesFigures(*other, no, 1);
            other->exec("commit");
        };

        // The walk: its first rows at once, the rest after them.
        const QStringList before = grouped(month);
        QVERIFY(before.size() > 2000);
        ProductSalesSums sums = sumProductSales(*f.db, month, 500, &spec, SalesRowsKind::KeptFigures);
        QVERIFY(sums.rest);
        QVERIFY(sqliteInTransaction(*f.db));  // the read the rest goes on with
        const QStringList first = table();
        QVERIFY(first.size() >= 500 && first.size() < before.size());
        QCOMPARE(first, before.mid(0, first.size()));
        // Another workstation sells the list's first product, one not sold
        // before among the first rows, two after them, and one of the
        // upper half of the ids (added up on the second connection), never
        // sold before, which comes last.
        const int firstProduct = before.first().section(QLatin1Char(' '), 0, 0).toInt();
        sellElsewhere({firstProduct, 103 + 5, 2690, 2699, 5000});
        sums.rest(*f.db);
        QVERIFY(!sqliteInTransaction(*f.db));
        QCOMPARE(table(), before);
        QVERIFY(figuresAgree());
        const QStringList after = grouped(month);
        QCOMPARE(after.size(), before.size() + 2);

        // A rest given up: the next sums end its read and see what was
        // written since.
        sums = sumProductSales(*f.db, month, 500, &spec, SalesRowsKind::KeptFigures);
        QVERIFY(sums.rest && sqliteInTransaction(*f.db));
        sums = {};
        sellElsewhere({103 + 15});
        sums = sumProductSales(*f.db, month, 500, &spec, SalesRowsKind::KeptFigures);
        QVERIFY(sums.rest);
        sums.rest(*f.db);
        const QStringList later = grouped(month);
        QCOMPARE(later.size(), after.size() + 1);
        QCOMPARE(table(), later);
        QVERIFY(figuresAgree());

        // A customer's figures (of their own), over a tenth of the
        // catalogue: the first rows' products are stepped to through the
        // catalogue's index, the others written after them.
        {
            QString customerSource = spec.filters1.value(0).source;
            QVERIFY(!customerSource.isEmpty());
            DbParamList params = range(QDate(2020, 1, 1), QDate(2026, 12, 31));
            params.append({QStringLiteral("f1"), QStringLiteral("%华兴%")});
            const ReportStatement rows{QString(spec.sqliteSums.rows).replace(QLatin1String("{source}"), customerSource), params};
            const QStringList expected =
                productSumLines(f.db->select(QString(spec.sql + QLatin1Char(' ') + spec.tail).replace(QLatin1String("{source}"), customerSource),
                                             params));
            QVERIFY(expected.size() > 600 && expected.size() < 5602 / 8);
            sums = sumProductSales(*f.db, rows, 500, &spec, SalesRowsKind::CustomerFigures);
            QVERIFY(sums.rest);
            const QStringList firstRows = table();
            QVERIFY(firstRows.size() >= 500 && firstRows.size() < expected.size());
            QCOMPARE(firstRows, expected.mid(0, firstRows.size()));
            sums.rest(*f.db);
            QCOMPARE(table(), expected);
        }

        // Other ranges and files: walked or added up whole, with the grouped
        // select's rows either way.
        struct Case {
            const char *name;
            QString change;  // made before the sums
            QDate from, to;
            bool walks;
        };
        const Case cases[] = {
            {"this month's days, read by product", QString(), QDate(2026, 12, 1), QDate(2026, 12, 13), true},
            {"a year, months and days, read by product", QString(), QDate(2025, 5, 20), QDate(2026, 12, 10), true},
            {"one day of 2025, found in a second piece", QString(), QDate(2025, 6, 1), QDate(2025, 6, 1), true},
            {"few sold among the walked products (one day of 2024)", QString(), QDate(2024, 3, 3), QDate(2024, 3, 3), false},
            {"a file whose day figures have no index by product", "drop index ix_商品销售日汇总_商品编号_日期", QDate(2026, 12, 1),
             QDate(2026, 12, 13), false},
            {"every date in that file (the all-time figures)", QString(), QDate(2020, 1, 1), QDate(2026, 12, 31), true},
            {"a sold product missing from the catalogue, past its highest id", "sell 9999", QDate(2020, 1, 1),
             QDate(2026, 12, 31), false},
            {"a gap in the catalogue's ids", "delete from 商品资料 where 商品编号=2698", QDate(2020, 1, 1), QDate(2026, 12, 31), false}};
        for (const Case &c : cases) {
            if (c.change == QLatin1String("sell 9999"))
                sellElsewhere({9999});
            else if (!c.change.isEmpty())
                f.db->exec(c.change);
            const ReportStatement rows{month.sql, range(c.from, c.to)};
            const QStringList expected = grouped(rows);
            QVERIFY2(expected.size() > 280, c.name);
            sums = sumProductSales(*f.db, rows, 500, &spec, SalesRowsKind::KeptFigures);
            QVERIFY2(sqliteInTransaction(*f.db) == c.walks, c.name);
            const QStringList firstRows = table();
            QVERIFY2(firstRows == expected.mid(0, firstRows.size()), c.name);
            if (sums.rest)
                sums.rest(*f.db);
            QVERIFY2(!sqliteInTransaction(*f.db), c.name);
            QVERIFY2(table() == expected, c.name);
        }
        // The product missing from the catalogue heads the list.
        QVERIFY(table().first().startsWith(QStringLiteral("9999 ")));
    }

    // A summary longer than its first rows: the rest is read on as
    // scrolled (on SQLite from the sums on the screen's session; on
    // PostgreSQL after first rows found by walking the catalogue), and the
    // row count, footer and totals boxes are the whole list's, as the
    // grouped select and the rows' own calculations give them, whatever
    // the range and the filters.
    void productSummaryReadsOnAndAddsUpTheWholeList_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("shop");
        QTest::addColumn<int>("c1");
        QTest::addColumn<QString>("t1");
        QTest::addColumn<QString>("t2");
        const QString none;
        QTest::newRow("the month's days") << QDate(2026, 12, 1) << QDate(2026, 12, 13) << 0 << 0 << none << none;
        QTest::newRow("every date") << QDate(2024, 1, 1) << QDate(2026, 12, 31) << 0 << 0 << none << none;
        QTest::newRow("days, months and a year") << QDate(2024, 11, 20) << QDate(2026, 12, 10) << 0 << 0 << none << none;
        QTest::newRow("a year less its first days") << QDate(2025, 1, 10) << QDate(2025, 12, 31) << 0 << 0 << none << none;
        QTest::newRow("every date, branch 1") << QDate(2024, 1, 1) << QDate(2026, 12, 31) << 1 << 0 << none << none;
        QTest::newRow("every date, warehouse 门店仓") << QDate(2024, 1, 1) << QDate(2026, 12, 31) << 0 << 1 << "门店仓" << none;
        QTest::newRow("days, months and a year, category 杂货") << QDate(2024, 11, 20) << QDate(2026, 12, 10) << 0 << 0 << none << "杂货";
        QTest::newRow("every date, customer 华兴 (figures of its own)") << QDate(2024, 1, 1) << QDate(2026, 12, 31) << 0 << 0 << "华兴" << none;
    }
    void productSummaryReadsOnAndAddsUpTheWholeList()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, shop);
        QFETCH(int, c1);
        QFETCH(QString, t1);
        QFETCH(QString, t2);
        ReportScreenFixture f;
        test::TestDesktop desk;
        f.bill("Y1", "2025-01-15 10:00:00", 21, 11, 31, 2, "0", "0", "0", "0", "0");
        f.bill("Y2", "2025-12-31 09:00:00", 21, 12, 31, 1, "0", "0", "0", "0", "0");
        f.bill("Y3", "2024-12-31 00:00:00", 22, 11, 32, 1, "0", "0", "0", "0", "0");
        QVector<QVariantList> products, units, lines;
        for (int i = 0; i < 900; ++i) {
            const int id = 1000 + i;
            products << QVariantList{id, QStringLiteral("货品%1").arg(i, 3, 10, QLatin1Char('0')),
                                     i % 3 ? QStringLiteral("杂货") : QStringLiteral("文具"), QStringLiteral("件"),
                                     test::moneyValue(i % 2 ? "1.1" : "0.75")};
            units << QVariantList{3000 + i, id, QStringLiteral("件"), 1, 1};
            lines << QVariantList{QStringLiteral("X2"), id, 3000 + i, test::moneyValue(i % 4 ? "3" : "7"),
                                  test::moneyValue(i % 5 ? "1.3333" : "2.05"), test::moneyValue("1")};
            if (i % 2 == 0)
                lines << QVariantList{QStringLiteral("Y1"), id, 3000 + i, test::moneyValue("2"), test::moneyValue("0.6667"),
                                      test::moneyValue("1")};
            if (i % 5 == 0)  // a return at the year's end
                lines << QVariantList{QStringLiteral("Y2"), id, 3000 + i, test::moneyValue("-1"), test::moneyValue("1.3333"),
                                      test::moneyValue("1")};
            if (i % 7 == 0)
                lines << QVariantList{QStringLiteral("Y3"), id, 3000 + i, test::moneyValue("0.5"), test::moneyValue("3.0002"),
                                      test::moneyValue("1")};
            if (i % 50 == 0) {  // a second unit
                units << QVariantList{5000 + i, id, QStringLiteral("箱"), 12, 0};
                lines << QVariantList{QStringLiteral("Y1"), id, 5000 + i, test::moneyValue("1"), test::moneyValue("15"),
                                      test::moneyValue("12")};
            }
            if (i % 100 == 1) {  // a unit named as the product's own: the units' ids order them
                units << QVariantList{6000 + i, id, QStringLiteral("件"), 1, 0};
                lines << QVariantList{QStringLiteral("X2"), id, 6000 + i, test::moneyValue("4"), test::moneyValue("1.25"),
                                      test::moneyValue("1")};
            }
        }
        // After every category: products without one, and one no longer
        // in the catalogue.
        products << QVariantList{2700, QStringLiteral("无类货"), QVariant(), QStringLiteral("只"), test::moneyValue("1")}
                 << QVariantList{2701, QVariant(), QVariant(), QStringLiteral("只"), test::moneyValue("1")};
        for (int id : {2700, 2701, 2800})
            lines << QVariantList{QStringLiteral("X2"), id, 0, test::moneyValue("1"), test::moneyValue("2.5"), test::moneyValue("1")};
        f.db->insertRows("商品资料", {"商品编号", "品名", "类别", "单位", "平均价"}, products);
        f.db->insertRows("商品价格", {"编号", "商品编号", "单位", "比例", "默认单位"}, units);
        f.db->insertRows("销售明细", {"单号", "商品编号", "单位编号", "数量", "商品价格", "进价"}, lines);
        rebuildSalesFigures(*f.db);
        // PostgreSQL walks the first products only where the figures'
        // indexes by product stand under the names the walk asks for: a
        // fresh database has them (else the list would be right, and slow).
        if (f.db->isPostgres())
            QCOMPARE(f.db->scalar(QStringLiteral("select case when %1 then 1 else 0 end as n").arg(salesFiguresByProduct())).toInt(), 1);
        auto scr = f.open(QStringLiteral("TYspxshzfrm"));
        session().gReportShopId = shop;
        query(*scr, from, to, c1, t1, 0, t2);
        const DbRows grouped = f.db->select(scr->lastSql(), scr->q1->params());
        QVERIFY(grouped.size() > 500);
        QVERIFY(scr->q1->recordCount() < grouped.size());
        QCOMPARE(scr->resultRows(), qint64(grouped.size()));
        const QStringList boxes = {scr->totalText(QStringLiteral("m1")), scr->totalText(QStringLiteral("m2")),
                                   scr->totalText(QStringLiteral("m3"))};
        scr->readAllReportRows();
        QCOMPARE(productSumsShown(*scr), productSumLines(grouped));
        Money amount, quantity, profit;
        for (scr->q1->first(); !scr->q1->eof(); scr->q1->next()) {
            amount += scr->q1->fieldByName(QStringLiteral("销售金额")).asMoney();
            quantity += scr->q1->fieldByName(QStringLiteral("销售数量")).asMoney();
            profit += scr->q1->fieldByName(QStringLiteral("销售利润")).asMoney();
        }
        QCOMPARE(boxes, (QStringList{formatNumber(amount, QStringLiteral("￥0.00")), formatNumber(quantity, QStringLiteral("0.##")),
                                     formatNumber(profit, QStringLiteral("￥0.00"))}));
    }

    // The sums past the first rows are written after those are shown: where
    // that write fails, the query fails with its error and the screen
    // claims no total, rather than adding up and reading on a short list.
    void productSummaryFailsWhereTheRestIsNotWritten()
    {
        ReportScreenFixture f;
        if (!f.db->isSqlite())
            QSKIP("the sums are made in the program on SQLite only");
        test::TestDesktop desk;
        QVector<QVariantList> products, lines;
        for (int i = 0; i < 600; ++i) {
            products << QVariantList{1000 + i, QStringLiteral("货品%1").arg(i, 3, 10, QLatin1Char('0')),
                                     QStringLiteral("杂货"), QStringLiteral("件"), test::moneyValue("1")};
            lines << QVariantList{QStringLiteral("X2"), 1000 + i, 0, test::moneyValue("2"), test::moneyValue("3"),
                                  test::moneyValue("1")};
        }
        f.db->insertRows("商品资料", {"商品编号", "品名", "类别", "单位", "平均价"}, products);
        f.db->insertRows("销售明细", {"单号", "商品编号", "单位编号", "数量", "商品价格", "进价"}, lines);
        rebuildSalesFigures(*f.db);
        ReportSpec spec = *findReportSpec(QStringLiteral("TYspxshzfrm"));
        bool restAsked = false;
        spec.sqliteSums.sum = [&restAsked](Db &db, const ReportStatement &rows, const ReportStatement &, qint64 writeFirst) {
            const ProductSalesSums sums = sumProductSales(db, rows, writeFirst);
            restAsked = static_cast<bool>(sums.rest);
            return std::optional(std::function<void(Db &)>([](Db &) { throw DbError(QStringLiteral("写入合计失败")); }));
        };
        // The list is asked for as the screen shows.
        desk.messages().expectInformation(QStringLiteral("查询没有完成：写入合计失败"));
        ReportScreen scr(spec);
        scr.show();
        QVERIFY(restAsked);
        QCOMPARE(scr.status->text(), QStringLiteral("查询没有完成"));
        QVERIFY(scr.resultRows() <= 500);
    }

    void reportsGiveTheirRows()
    {
        QFETCH(QString, form);
        QFETCH(int, shop);
        QFETCH(int, c1);
        QFETCH(QString, t1);
        QFETCH(int, c2);
        QFETCH(QString, t2);
        QFETCH(QString, file);
        ReportScreenFixture f;
        test::TestDesktop desk;
        auto scr = f.open(form);
        session().gReportShopId = shop;
        query(*scr, QDate(2026, 12, 1), QDate(2026, 12, 13), c1, t1, c2, t2);
        keepScreen(*scr, file);
        const QStringList got = gridLines(*scr);
        if (qEnvironmentVariableIsSet("TAVK_WRITE_EXPECTED") && !QFile::exists(expectedPath(file))) {
            QFile out(expectedPath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(("# " + QString(QTest::currentDataTag()) + "\n" + got.join('\n') + '\n').toUtf8());
        }
        QCOMPARE(got, expectedLines(file));
    }

    // Piece work per department, employee and process by production date:
    // two processes of one employee are two rows, packs and pieces summed
    // apart; the department filter; the totals boxes repeat the footer.
    void pieceWorkAnalysis()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        f.db->exec("insert into 工序价格 (编号,工序名称,工种代码,计件价格,停用) values (1,'缝边',41,0.125,0),(2,'熨烫',41,0.5,0)");
        f.db->exec("insert into 计件数据表 (录入单号,日期,工号,部门,工序,单位1,单位2,数量,单件工价) values "
                   "(1,'2026-12-02',31,41,1,3,12,36,0.125),(2,'2026-12-09',31,41,1,2,10,20,0.125),"
                   "(3,'2026-12-13',31,41,2,1,10,10,0.5),(4,'2026-12-05',32,42,2,4,5,20,0.5),"
                   "(5,'2026-11-30',31,41,1,9,9,81,0.125)");
        auto scr = f.open("TYyfkyzbfrm");
        query(*scr, QDate(2026, 12, 1), QDate(2026, 12, 13));
        QCOMPARE(scr->q1->recordCount(), 3);
        QVERIFY(scr->q1->locate(QStringList{"员工名字", "工序名称"}, QVariantList{"李明", "缝边"}));
        QCOMPARE(scr->q1->fieldByName("件数量").asMoney(), Money(5));
        QCOMPARE(scr->q1->fieldByName("总数量").asMoney(), Money(56));
        QCOMPARE(scr->q1->fieldByName("总金额").asMoney(), Money(7));
        const auto box = [&](const char *name) { return scr->findChild<QLineEdit *>(name)->text(); };
        QCOMPARE(box("m1"), QString("10"));
        QCOMPARE(box("m2"), QString("86"));
        QCOMPARE(box("m3"), QString("￥22.00"));
        QVERIFY(scr->band->text().contains("【员工名称=】【工序名称=】"));

        query(*scr, QDate(2026, 12, 1), QDate(2026, 12, 13), 1, "销售二部");
        QCOMPARE(scr->q1->recordCount(), 1);
        QCOMPARE(scr->q1->value("员工名字").toString(), QString("王芳"));
        query(*scr, QDate(2026, 12, 1), QDate(2026, 12, 13), 0, {}, 0, "缝边");
        QCOMPARE(scr->q1->recordCount(), 1);
    }

    // Opening: the month (summaries) or today (line lists), all branches,
    // empty filter boxes, the first query run and the lists filled.
    void openingShowsTheDefaults()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        session().gReportShopId = 2;
        auto summary = f.open("TYkfxshzbfrm");
        QCOMPARE(summary->dt1->date(), QDate(2026, 12, 1));
        QCOMPARE(summary->dt2->date(), QDate(2026, 12, 13));
        QCOMPARE(session().gReportShopId, 0);
        QCOMPARE(summary->q1->recordCount(), 3);
        QCOMPARE(summary->totalText("m1"), QStringLiteral("￥420.00"));
        QCOMPARE(summary->description(),
                 QStringLiteral("【客户名称=】【销售仓库=】【开始日期：2026-12-01-结束日期：2026-12-13】"));
        QVERIFY(summary->band->text().startsWith(QStringLiteral("商品销售汇总分析【")));
        QCOMPARE(test::comboItems(summary->f2), (QStringList{"默认仓库", "主仓", "门店仓"}));
        QVERIFY(test::comboItems(summary->f1).contains(QStringLiteral("华兴商贸")));

        auto lines = f.open("Tckxslrmsbfrm");
        QCOMPARE(lines->dt1->date(), QDate(2026, 12, 13));
        QCOMPARE(lines->com1->currentText(), QStringLiteral("业务员"));
        // X5 at 15:30 on the last day counts.
        QCOMPARE(lines->q1->recordCount(), 1);
        QCOMPARE(lines->totalText("m3"), QStringLiteral("￥18.00"));
    }

    void badInputIsRefusedOrEmpty()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        auto scr = f.open("TYkfxshzbfrm");
        QCOMPARE(scr->q1->recordCount(), 3);
        // A start after the end: said, and the last result stays.
        desk.messages().expectInformation(QStringLiteral("开始日期不能大于结束日期,请重新输入!"));
        query(*scr, QDate(2026, 12, 10), QDate(2026, 12, 1));
        QCOMPARE(scr->q1->recordCount(), 3);
        // Nothing found: an empty grid with zero totals, no box.
        query(*scr, QDate(2025, 1, 1), QDate(2025, 1, 31));
        QCOMPARE(scr->q1->recordCount(), 0);
        QCOMPARE(scr->totalText("m1"), QStringLiteral("￥0.00"));
        QCOMPARE(scr->g1->footerText(1), QStringLiteral("查询客户= 0 项"));
        // Printing or drilling into nothing says so.
        desk.messages().expectInformation(QStringLiteral("没有数据可以进行操作,请先输入数据!"));
        scr->printReport();
        QCOMPARE(f.device->jobs.size(), 0);
    }

    // The branch chosen counts from the next 查询 on, on every open report.
    void branchIsSharedByOpenReports()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        auto a = f.open("TYkfxshzbfrm");
        auto b = f.open("TYckxshzfrm");
        QCOMPARE(a->totalText("m1"), QStringLiteral("￥420.00"));
        session().gReportShopId = 2;
        QCOMPARE(a->totalText("m1"), QStringLiteral("￥420.00"));
        a->b1Click();
        b->b1Click();
        QCOMPARE(a->totalText("m1"), QStringLiteral("￥200.00"));
        QCOMPARE(b->totalText("m1"), QStringLiteral("￥200.00"));
        QVERIFY(a->lastSql().contains(QStringLiteral("m.shopid = :shop")));
    }

    // The profit analysis opens grouped by day and bill; the groups' sums
    // add up to the footer, a group collapses, and ungrouping gives the
    // rows back with their columns.
    void groupsSumToTheFooter()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        auto scr = f.open("Tckxslrmsbfrm");
        query(*scr, QDate(2026, 12, 1), QDate(2026, 12, 13));
        GroupedRowsModel *g = scr->g1->groupedRows();
        QCOMPARE(scr->g1->groupFields(), (QStringList{"销售日期", "销售单号"}));
        QVERIFY(scr->g1->view()->isColumnHidden(0));
        for (const char *field : {"实收金额", "销售成本", "销售利润"}) {
            const int col = scr->g1->model()->columnOfField(QString::fromUtf8(field));
            Money days, bills;
            int dayCount = 0, billCount = 0;
            for (int i = 0; i < g->groupCount(); ++i) {
                if (g->groupLevel(i) == 0) {
                    days += g->groupSum(i, col);
                    ++dayCount;
                } else {
                    bills += g->groupSum(i, col);
                    ++billCount;
                }
            }
            QCOMPARE(dayCount, 5);
            QCOMPARE(billCount, 5);
            QCOMPARE(formatNumber(days, QStringLiteral("￥,0.00")), scr->g1->footerText(col));
            QCOMPARE(formatNumber(bills, QStringLiteral("￥,0.00")), scr->g1->footerText(col));
        }
        QCOMPARE(g->kindOf(0), GroupedRowsModel::GroupHeader);
        QVERIFY2(g->data(g->index(0, 0)).toString().contains(QStringLiteral("销售日期：2026-12-01（2 项）  实收金额=￥100.00")),
                 qPrintable(g->data(g->index(0, 0)).toString()));
        // The day of X1: its header, X1's header, two lines and two footers.
        keepScreen(*scr, QStringLiteral("grouped"));
        const int rows = g->rowCount();
        g->toggle(0);
        QCOMPARE(g->rowCount(), rows - 5);
        QCOMPARE(g->kindOf(1), GroupedRowsModel::GroupHeader);
        // Read again, a collapsed group stays collapsed.
        scr->b1Click();
        QCOMPARE(g->rowCount(), rows - 5);
        scr->g1->groupBy({});
        QCOMPARE(g->rowCount(), scr->q1->recordCount());
        QVERIFY(!scr->g1->view()->isColumnHidden(0));
        QCOMPARE(scr->g1->groupPanelHint(), QStringLiteral("拖动表格列到这里可进行多项分组排列"));
        // Grouping by a column the user picks: the customers.
        scr->g1->addGroup(QStringLiteral("客户名称"));
        int customers = 0;
        for (int i = 0; i < g->groupCount(); ++i)
            customers += g->groupLevel(i) == 0 ? 1 : 0;
        QCOMPARE(customers, 3);
    }

    void printHandsOverRowsAndVariables()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        auto scr = f.open("TYkfxshzbfrm");
        scr->printReport();
        QCOMPARE(f.device->jobs.size(), 1);
        const PrintJob &job = f.device->jobs.first().job;
        auto variable = [&job](const char *name) {
            for (const ReportVariable &v : job.variables)
                if (v.name == QString::fromUtf8(name))
                    return v.value;
            return QStringLiteral("(none)");
        };
        QVERIFY(job.templatePath.endsWith(QStringLiteral("客户销售汇总报表.apt")));
        QCOMPARE(job.datasets.size(), 1);
        QCOMPARE(job.datasets.first().name, QStringLiteral("客户销售汇总"));
        QCOMPARE(job.datasets.first().data->rowCount(), 3);
        QCOMPARE(variable("单据标题"), QStringLiteral("好运商行商品销售汇总报表"));
        QCOMPARE(variable("利润总额"), QStringLiteral("￥153.00"));
        QCOMPARE(variable("开始日期"), QStringLiteral("2026-12-01"));
    }

    // Each report that prints hands its template every field and variable
    // the shipped file names.
    void everyShippedReportTemplatePrints()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        for (const ReportSpec &spec : reportSpecs()) {
            // The repair statistics print over repair jobs, in their own test.
            if (spec.templateName.isEmpty() || !spec.dateChoices.isEmpty())
                continue;
            // The finance reports print over ledger rows, in their own test.
            if (QStringList{"TYxswskfrm", "TYjhwffrm", "TYkfjzfkmxfrm", "TYgysfkmxfrm", "TYkzmxfrm", "TYkzhzfrm"}.contains(spec.formName))
                continue;
            // The order, collection and POS reports print in sales_reports2_test.
            if (QStringList{"TYsxmlhzfrm", "TYxsdjhzfrm", "TXposprotjfrm", "TXposlsfrm", "Tposmxfrm"}.contains(spec.formName))
                continue;
            // So do the reports over purchases.
            if (spec.rebuild || spec.typesFrom.startsWith(QStringLiteral("进货")))
                continue;
            auto scr = f.open(spec.formName);
            query(*scr, QDate(2026, 12, 1), QDate(2026, 12, 13));
            const int before = f.device->jobs.size();
            scr->printReport();
            QCOMPARE(f.device->jobs.size(), before + 1);
            TAVK_VERIFY_SHIPPED_TEMPLATE(spec.templateName, f.device->jobs.last().job);
        }
    }

    // A double-click on a line opens its bill in the bill's own screen; a
    // group row, or a number that names no document, opens nothing.
    void doubleClickOpensTheBill()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        const QString no = QStringLiteral("X01202612010001");
        f.db->exec("update 销售主表 set 销售单号=:n where 销售单号='X1'", {{"n", no}});
        f.db->exec("update 销售明细 set 单号=:n where 单号='X1'", {{"n", no}});
        QStringList opened;
        QList<QPointer<QWidget>> targets;
        screenRegistry().registerFactory("TSell_frm", [&opened, &targets](QWidget *p) -> QWidget * {
            targets << new ReportDrillTarget(p, &opened);
            return targets.last();
        });
        // A bill's screen closes itself once shown; the next drill-down
        // opens a new one only after the last is gone.
        const auto targetsGone = [&targets] {
            return std::all_of(targets.cbegin(), targets.cend(), [](const QPointer<QWidget> &t) { return t.isNull(); });
        };
        struct Unregister {
            ~Unregister() { screenRegistry().unregisterFactory("TSell_frm"); }
        } unregister;

        const auto doubleClick = [](ReportScreen &scr, int viewRow) {
            QTableView *v = scr.g1->view();
            const QModelIndex cell = v->model()->index(viewRow, v->horizontalHeader()->logicalIndexAt(5));
            v->scrollTo(cell);
            const QPoint at = v->visualRect(cell).center();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
        };
        // The line list: its first row is the bill of 12-01.
        auto lines = f.open("Tkfspxsmxfrm");
        lines->resize(1200, 700);
        query(*lines, QDate(2026, 12, 1), QDate(2026, 12, 13));
        // Every column of the line view reaches the print.
        for (const char *field : {"件数量", "件单位", "销售利润", "商品编号"})
            QVERIFY2(lines->q1->fieldIndex(field) >= 0, field);
        doubleClick(*lines, 0);
        QCOMPARE(opened, QStringList{no});
        QCOMPARE(lines->q1->fieldByName("单号").asString(), no);
        // X2 has no document number's form: nothing opens, nothing is said.
        QVERIFY(lines->q1->locate("单号", "X2"));
        lines->g1DblClick();
        QCOMPARE(opened, QStringList{no});

        QTRY_VERIFY_WITH_TIMEOUT(targetsGone(), 10000);
        // The grouped profit analysis: a group header opens nothing, a line
        // under it opens its bill.
        auto profit = f.open("Tckxslrmsbfrm");
        profit->resize(1200, 700);
        query(*profit, QDate(2026, 12, 1), QDate(2026, 12, 13));
        GroupedRowsModel *g = profit->g1->groupedRows();
        QCOMPARE(g->kindOf(0), GroupedRowsModel::GroupHeader);
        doubleClick(*profit, 0);
        QCOMPARE(opened.size(), 1);
        g->expandAll();
        int lineRow = -1;
        const int billField = profit->q1->fieldIndex("销售单号");
        for (int r = 0; r < g->rowCount() && lineRow < 0; ++r)
            if (g->mapToSource(r) >= 0 && profit->q1->valueAt(g->mapToSource(r), billField).toString() == no)
                lineRow = r;
        QVERIFY(lineRow > 0);
        doubleClick(*profit, lineRow);
        QCOMPARE(opened, (QStringList{no, no}));
    }

    // The line reports read the base tables: for every selector of both
    // filters, a branch and a range with no bills, they list the rows the
    // views give, column for column and in the same order.
    void lineReportsListTheViewsRows()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        // A customer order number, a line in a unit of its own and a bill of
        // a customer and warehouse that are gone.
        f.db->exec("update 销售明细 set 客户订单号='PO-77' where 单号='X2'");
        f.db->exec("insert into 商品价格 (编号,商品编号,单位,比例,默认单位) values (203,102,'箱',10,0)");
        f.bill("X7", "2026-12-11 09:00:00", 88, 77, 31, 1, "60", "0", "0", "0", "40");
        f.line("X7", 102, 203, "1", "60", "40");
        f.line("X7", 109, 0, "2", "5", "1");  // a product no longer in the catalogue
        struct Case {
            int shop, c1;
            QString t1;
            int c2;
            QString t2;
            QDate from, to;
        };
        const QDate d1(2026, 11, 1), d2(2026, 12, 31);
        const QList<Case> cases = {
            {0, 0, {}, 0, {}, d1, d2},
            {0, 0, "华兴", 0, {}, d1, d2},
            {0, 1, "PO-7", 0, {}, d1, d2},  // the line analysis's order number; the profit's warehouse
            {0, 1, "门店仓", 0, {}, d1, d2},
            {0, 2, "主仓", 0, {}, d1, d2},
            {0, 2, "王芳", 0, {}, d1, d2},
            {0, 3, "李", 0, {}, d1, d2},
            {0, 0, {}, 0, "纸", d1, d2},
            {0, 0, {}, 1, "钢", d1, d2},
            {0, 0, "华兴", 1, "笔", d1, d2},
            {2, 0, {}, 0, {}, d1, d2},
            {1, 0, {}, 0, {}, QDate(2026, 12, 5), QDate(2026, 12, 11)},
            {0, 0, {}, 0, {}, QDate(2027, 1, 1), QDate(2027, 1, 31)},
        };
        for (const LineReportReference &ref : kLineReportReferences) {
            auto scr = f.open(QString::fromLatin1(ref.form));
            for (const Case &c : cases) {
                if (c.c1 >= ref.filters1.size())
                    continue;
                session().gReportShopId = c.shop;
                query(*scr, c.from, c.to, c.c1, c.t1, c.c2, c.t2);
                QString sql = QString::fromUtf8(ref.select);
                if (c.shop != 0)
                    sql += " and m.shopid = :shop";
                const ReportSpec &spec = *findReportSpec(QString::fromLatin1(ref.form));
                auto test = [](const ReportFilter &filter, const char *param) {
                    return filter.clause == ReportClause::Equal ? QStringLiteral(" = :%1").arg(param)
                                                                : QStringLiteral(" like :%1 escape '!'").arg(param);
                };
                if (!c.t1.isEmpty())
                    sql += " and " + ref.filters1[c.c1] + test(spec.filters1[c.c1], "f1");
                if (!c.t2.isEmpty())
                    sql += " and " + ref.filters2[c.c2] + test(spec.filters2[c.c2], "f2");
                sql += " order by m.销售日期,n.单号,n.自动编号";
                const QString tag = QStringLiteral("%1 shop %2 %3=%4 %5=%6")
                                        .arg(ref.form).arg(c.shop).arg(c.c1).arg(c.t1).arg(c.c2).arg(c.t2);
                const QStringList expected = selectedRows(*f.db, sql, scr->q1->params());
                const QStringList got = selectedRows(*f.db, scr->q1->sql(), scr->q1->params());
                if (got != expected)
                    qWarning() << tag << "\n got" << got << "\n expected" << expected;
                QCOMPARE(got, expected);
                QCOMPARE(scr->q1->recordCount(), expected.size());
            }
        }
        session().gReportShopId = 0;
    }

    // A day's lines among years of them are found through the bills'
    // date index and the lines of those bills: no plan reads every line.
    void lineReportsReadOnlyTheRangesLines()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        QVector<QVariantList> bills, lines;
        for (int b = 0; b < 3000; ++b) {
            const QString no = QStringLiteral("P%1").arg(b, 6, 10, QLatin1Char('0'));
            bills << QVariantList{no, QDate(2020, 1, 1).addDays(b / 3).toString("yyyy-MM-dd") + " 10:00:00", 21, 11, 31, 1};
            for (int i = 0; i < 10; ++i)
                lines << QVariantList{no, 101 + i % 2, 201 + i % 2, test::moneyValue("1"), test::moneyValue("2"),
                                      test::moneyValue("1")};
        }
        f.db->insertRows("销售主表", {"销售单号", "销售日期", "客户编号", "销售仓库", "销售员", "shopid"}, bills);
        f.db->insertRows("销售明细", {"单号", "商品编号", "单位编号", "数量", "商品价格", "进价"}, lines);
        f.db->execScript("ANALYZE;");
        for (const LineReportReference &ref : kLineReportReferences) {
            auto scr = f.open(QString::fromLatin1(ref.form));
            query(*scr, QDate(2021, 3, 1), QDate(2021, 3, 1));
            QCOMPARE(scr->q1->recordCount(), 30);
            // The range as literals: a plan of the select as the screen sends it.
            QString sql = scr->q1->sql();
            sql.replace(":a", "'2021-03-01'").replace(":b", "'2021-03-02'");
            const QString text = test::queryPlan(*f.db, sql);
            if (f.db->isPostgres()) {
                // The server quotes these names in its plans.
                QVERIFY2(!text.contains(QRegularExpression("Seq Scan on \"?销售明细")), qPrintable(text));
                QVERIFY2(text.contains(QRegularExpression("Index Cond: \\(\\((m\\.)?\"?销售日期\"? >=")), qPrintable(text));
                // The bills once, through the range: a second reading of
                // them (a view's own join) is not filtered by the range.
                QVERIFY2(text.count(QRegularExpression(" on \"?销售主表\"? ")) == 1, qPrintable(text));
            } else {
                QVERIFY2(!text.contains(QRegularExpression("SCAN (d|销售明细)\\b")), qPrintable(text));
                QVERIFY2(text.contains(QRegularExpression("SEARCH m USING .*INDEX .*\\(销售日期>\\? AND 销售日期<\\?\\)")),
                         qPrintable(text));
            }
        }
    }

    // A result longer than the first piece shows its first rows and reads
    // on as the list is scrolled: the footer, the totals boxes and the row
    // count are the whole result's from the start, and once every row is
    // read the rows, their order and their sums are those of a full read.
    void aLongResultReadsOnAsScrolled_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("profitFooter");
        QTest::newRow("profit analysis, ungrouped") << "Tckxslrmsbfrm" << "￥1,868.00";
        QTest::newRow("line report") << "Tkfspxsmxfrm" << "";
        QTest::newRow("sales and returns, a work table") << "TYxsndhzfrm" << "";
    }
    void aLongResultReadsOnAsScrolled()
    {
        QFETCH(QString, form);
        QFETCH(QString, profitFooter);
        ReportScreenFixture f;
        test::TestDesktop desk;
        QVector<QVariantList> rows;
        for (int i = 0; i < 1500; ++i)
            rows << QVariantList{QStringLiteral("X2"), 102, 202, test::moneyValue("1"),
                                 test::moneyValue(i % 3 ? "2" : "2.35"), test::moneyValue("1")};
        f.db->insertRows("销售明细", {"单号", "商品编号", "单位编号", "数量", "商品价格", "进价"}, rows);
        auto scr = f.open(form);
        scr->g1->groupBy({});
        query(*scr, QDate(2026, 12, 1), QDate(2026, 12, 13));
        if (scr->spec().sessionWorkTable) {
            // The screen's work table is its own connection's: the same
            // rebuild on the test's connection gives the rows to compare.
            ReportRun run;
            run.first = QDate(2026, 12, 1);
            run.last = QDate(2026, 12, 13);
            run.filter1 = scr->com1->currentIndex();
            run.filter2 = scr->com2->currentIndex();
            run.state = 0;
            run.ticks = {true, true, true};
            run.shopId = session().gReportShopId;
            run.machineNo = session().gMachineNo;
            scr->spec().rebuild(*f.db, run);
        }
        const int total = f.db->select(scr->lastSql(), scr->q1->params()).size();
        QVERIFY(total > 1500);
        QVERIFY(scr->q1->recordCount() < total);
        QVERIFY2(scr->status->text().contains(QStringLiteral("共 %1 行").arg(total)), qPrintable(scr->status->text()));
        QStringList footers, boxes;
        for (int c = 0; c < scr->g1->model()->columnCount(); ++c)
            footers << scr->g1->footerText(c);
        for (const ReportTotal &t : scr->spec().totals)
            boxes << scr->totalText(t.box);
        if (!profitFooter.isEmpty()) {
            // By hand: the six lines earn 30 + 10 + 35 + 80 + 18 + 20 = 193.00,
            // the 1,500 more 1,000 × (2 − 1) + 500 × (2.35 − 1).
            QCOMPARE(scr->g1->footerText(scr->g1->model()->columnOfField("销售利润")), profitFooter);
        }

        // Scrolling to the end reads the next piece, also after the reader
        // was let go of while the list stood still.
        const int first = scr->q1->recordCount();
        scr->releaseIdleReader();
        readMoreRows(*scr->q1);
        QVERIFY(scr->q1->recordCount() > first);
        QVERIFY(!scr->isLoading());

        scr->readAllReportRows();
        QCOMPARE(scr->q1->recordCount(), total);
        QVERIFY(!hasMoreRows(*scr->q1));
        const DbRows plain = f.db->select(scr->lastSql(), scr->q1->params());
        for (int r = 0; r < plain.size(); ++r)
            for (int c = 0; c < plain.columns.size(); ++c) {
                const int field = scr->q1->fieldIndex(plain.columns[c]);
                QVERIFY(field >= 0);
                const QString want = values::key(plain.rows[r][c]), got = values::key(scr->q1->valueAt(r, field));
                QVERIFY2(want == got || values::equal(plain.rows[r][c], scr->q1->valueAt(r, field), Qt::CaseSensitive),
                         qPrintable(QStringLiteral("row %1 %2: %3 vs %4").arg(r).arg(plain.columns[c], want, got)));
            }
        // The footers and boxes shown before equal the sums of every row read.
        scr->g1->model()->setWholeTotals(std::nullopt);
        for (int c = 0; c < scr->g1->model()->columnCount(); ++c)
            QCOMPARE(scr->g1->footerText(c), footers[c]);
        for (int i = 0; i < scr->spec().totals.size(); ++i) {
            const ReportTotal &t = scr->spec().totals[i];
            QCOMPARE(formatNumber(scr->q1->sumOf(t.column), t.mask), boxes[i]);
        }
        keepScreen(*scr, QStringLiteral("long-result-") + form);
    }

    // A report grouped as its rows come (by date and bill, the order of its
    // select) reads on as scrolled like an ungrouped one, showing only the
    // groups it has read whole: at every step the groups shown are the
    // first of those a full read shows, with the same counts and sums, and
    // the footer is the whole result's. Grouped by another column, it reads
    // every row at once.
    void groupsInReadOrderShowWholeGroups_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Bills of 60 lines, a bill of 3,000 on 12-02: the first piece of
        // 500 rows ends within it.
        QTest::newRow("many days and bills") << QDate(2026, 12, 1) << QDate(2026, 12, 13);
        // The first piece holds the big bill's rows alone: nothing shows
        // until its group has been read on to its end.
        QTest::newRow("one big bill first") << QDate(2026, 12, 2) << QDate(2026, 12, 13);
    }
    void groupsInReadOrderShowWholeGroups()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        ReportScreenFixture f;
        test::TestDesktop desk;
        QVector<QVariantList> lines;
        for (int b = 0; b < 30; ++b) {
            const QString no = QStringLiteral("B%1").arg(b, 2, 10, QLatin1Char('0'));
            const QString day = QStringLiteral("2026-12-%1 09:00:00").arg(2 + b / 3, 2, 10, QLatin1Char('0'));
            f.bill(no.toLatin1().constData(), day.toLatin1().constData(), 21, 11, 31, 1, "0", "0", "0", "0", "0");
            for (int i = 0; i < (b == 0 ? 3000 : 60); ++i)
                lines << QVariantList{no, 101 + i % 2, 201 + i % 2, test::moneyValue(i % 4 ? "1" : "2"),
                                      test::moneyValue(i % 3 ? "2" : "2.35"), test::moneyValue("1")};
        }
        f.db->insertRows("销售明细", {"单号", "商品编号", "单位编号", "数量", "商品价格", "进价"}, lines);

        // What a full read shows.
        auto whole = f.open("Tckxslrmsbfrm");
        whole->g1->groupBy({});
        query(*whole, from, to);
        whole->readAllReportRows();
        whole->g1->groupBy({"销售日期", "销售单号"});
        const int total = f.db->select(whole->lastSql(), whole->q1->params()).size();
        QCOMPARE(whole->q1->recordCount(), total);
        const QStringList all = test::shownGroupHeaders(whole->g1);
        const QStringList wholeFooters = test::footerTexts(whole->g1);

        auto scr = f.open("Tckxslrmsbfrm");
        QCOMPARE(scr->g1->groupFields(), QStringList({"销售日期", "销售单号"}));
        query(*scr, from, to);
        QVERIFY(scr->q1->recordCount() < total);
        QVERIFY(hasMoreRows(*scr->q1));
        QVERIFY2(scr->status->text().contains(QStringLiteral("共 %1 行").arg(total)), qPrintable(scr->status->text()));
        test::verifyGroupsReadOn(*scr, all, wholeFooters);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(scr->q1->recordCount(), total);

        // Grouped by the bill alone, every row is read at once.
        query(*scr, from, to);
        QVERIFY(scr->q1->recordCount() < total);
        scr->g1->groupBy({"销售单号"});
        QCOMPARE(scr->q1->recordCount(), total);
        QVERIFY(!hasMoreRows(*scr->q1));
    }

    // A filter's list of customers holds a window of names and reads on as
    // it is scrolled to its end: read to the end it is the whole list, in
    // its order. Another filter's list replaces it, reader and all.
    void aLongFilterListReadsOnAsScrolled()
    {
        ReportScreenFixture f;
        test::TestDesktop desk;
        QVector<QVariantList> rows;
        for (int i = 0; i < 450; ++i)
            rows << QVariantList{1000 + i, QStringLiteral("客户%1").arg(449 - i, 3, 10, QLatin1Char('0')), 0, 0, 1};
        f.db->insertRows("Quenda_客户资料", {"编号", "名称", "公私", "停用", "shopid"}, rows);
        auto scr = f.open("TZWhzlcsfrm");
        QStringList all;
        for (const QVariantList &r : f.db->select("select 名称 from Quenda_客户资料 order by 名称").rows)
            all << r[0].toString();
        QVERIFY(all.size() > 450);
        QVERIFY(scr->f1->count() < all.size());
        QVERIFY(scr->f1->count() > 0);
        QCOMPARE(scr->f1->currentText(), QString());
        scr->f1->setEditText(QStringLiteral("华兴"));
        for (int guard = 0; guard < 10 && scr->f1->count() < all.size(); ++guard)
            Q_EMIT scr->f1->highlighted(scr->f1->count() - 1);
        QStringList shown;
        for (int i = 0; i < scr->f1->count(); ++i)
            shown << scr->f1->itemText(i);
        QCOMPARE(shown, all);
        // Reading on leaves the typed text alone.
        QCOMPARE(scr->f1->currentText(), QStringLiteral("华兴"));

        scr->com1->setCurrentIndex(1);  // 联系人: the repair jobs' contacts
        scr->com1CloseUp();
        const int contacts = f.db->select("select distinct 联系人 from 维护资料视图 order by 联系人").size();
        QCOMPARE(scr->f1->count(), contacts);
        Q_EMIT scr->f1->highlighted(scr->f1->count() - 1);
        QCOMPARE(scr->f1->count(), contacts);
    }
};

TAVK_DB_TEST_CLASS(ReportScreenTest)
#include "report_screen_test.moc"
