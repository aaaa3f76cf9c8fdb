// The stock reports, the movement ledger, the finance and business summary
// and the management overview on small shops worked out by hand.
//
// Stock shop (average prices: P1 10, P2 2.5, P3 4 disabled, P4 3, P5 1):
//   movements (in − out)            一号仓   二号仓
//   P1 电脑 主机     10−3, 3           7        3
//   P2 配件 键盘     4                 4
//   P3 配件 旧鼠标   2 (disabled)      2
//   P4 配件 音箱     5, −5             5       −5
//   P5 配件 网线     2−2               0
// Stock summary without ticks: P1 10 (100), P2 4 (10), P4 0 (0) → 3 kinds,
// ￥110.00; 包括库存为零 adds P5; 包括停用 adds P3 (8).
#include "core/services/data_module.h"
#include "core/services/management_figures.h"
#include "core/services/movement_kinds.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_model.h"
#include "platform/dataset_values.h"
#include "platform/grouped_rows_model.h"
#include "platform/more_rows.h"
#include "platform/print_device_fake.h"
#include "reports/business_summary.h"
#include "reports/management_overview_screen.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"
#include "tests/common/document_fixture.h"
#include "tests/common/grouped_report_check.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace tavk;
using test::M;

namespace {

struct StockReportsFixture : test::DocumentDb {
    MainWindow mainfrm;
    std::shared_ptr<FakePrintDevice> device = std::make_shared<FakePrintDevice>();

    StockReportsFixture()
    {
        session().gCompanyName = QStringLiteral("好运电脑");
        session().gMonthStart = QDate(2026, 12, 1);
        setMainfrm(&mainfrm);
        mainfrm.setPrintDevice(device);
        db->exec("insert into 仓库资料(仓库编号,仓库名字,删除,shopid) values (11,'一号仓',0,1),(12,'二号仓',0,1)");
        product(1, "电脑", "主机", "10", 0);
        product(2, "配件", "键盘", "2.5", 0);
        product(3, "配件", "旧鼠标", "4", 1);
        product(4, "配件", "音箱", "3", 0);
        product(5, "配件", "网线", "1", 0);
        move("J001", "2026-12-01 09:00:00", movement::purchaseIn(), 11, 1, "10", "0", "9");
        move("X001", "2026-12-13 10:00:00", movement::salesOut(), 11, 1, "0", "3", "15");
        move("J002", "2026-12-13 11:00:00", movement::purchaseIn(), 12, 1, "3", "0", "9");
        move("J003", "2026-11-30 09:00:00", movement::purchaseIn(), 11, 2, "4", "0", "2.5");
        move("J004", "2026-11-30 09:30:00", movement::purchaseIn(), 11, 3, "2", "0", "4");
        move("J005", "2026-12-02 09:00:00", movement::purchaseIn(), 11, 4, "5", "0", "3");
        move("X002", "2026-12-02 10:00:00", movement::salesOut(), 12, 4, "0", "5", "4");
        move("D001", "2026-12-13 12:00:00", movement::stockTaking(), 11, 5, "2", "2", "1");
        // The stock of every warehouse is what its movements leave.
        db->exec("insert into 仓库库存(商品编号,仓库编号,数量) select 商品编号,进出仓,sum(进数量-出数量) "
                 "from 商品流通表 group by 商品编号,进出仓");
        db->exec("update 商品资料 set 现有库存=(select coalesce(sum(数量),0) from 仓库库存 k "
                 "where k.商品编号=商品资料.商品编号)");
    }
    ~StockReportsFixture() { setMainfrm(nullptr); }

    void product(int no, const char *kind, const char *name, const char *avg, int disabled)
    {
        db->exec("insert into 商品资料(商品编号,类别,品名,单位,平均价,报价,进价,停用) values (:n,:k,:p,'台',:a,:a,:a,:d)",
                 {{"n", no}, {"k", kind}, {"p", name}, {"a", test::moneyValue(avg)}, {"d", disabled}});
    }
    void move(const char *no, const char *when, const QString &kind, int warehouse, int product, const char *in,
              const char *out, const char *price)
    {
        db->exec("insert into 商品流通表(单号,日期,类型,进出仓,商品编号,进数量,出数量,价格) values (:a,:b,:c,:d,:e,:f,:g,:h)",
                 {{"a", no}, {"b", when}, {"c", kind}, {"d", warehouse}, {"e", product}, {"f", test::moneyValue(in)},
                  {"g", test::moneyValue(out)}, {"h", test::moneyValue(price)}});
    }
    std::unique_ptr<ReportScreen> open(const QString &form)
    {
        auto scr = std::make_unique<ReportScreen>(*findReportSpec(form));
        scr->show();
        return scr;
    }
    static QStringList rows(ReportScreen &scr, const QStringList &fields)
    {
        QStringList out;
        for (int i = 0; i < scr.q1->recordCount(); ++i) {
            scr.q1->setRecNo(i + 1);
            QStringList cells;
            for (const QString &f : fields) {
                const Field field = scr.q1->fieldByName(f);
                const bool number = field.type() == FieldType::Money || field.type() == FieldType::Integer ||
                                    values::isNumber(field.value());
                cells << (field.isNull() ? QStringLiteral("-")
                          : number       ? Money::fromVariant(field.value()).toPlainString()
                                         : field.asString());
            }
            out << cells.join(QLatin1Char(' '));
        }
        out.sort();
        return out;
    }
    QString variable(const QString &name) const
    {
        if (device->jobs.isEmpty())
            return QStringLiteral("(no print)");
        for (const ReportVariable &v : device->jobs.last().job.variables)
            if (v.name == name)
                return v.value;
        return QStringLiteral("(none)");
    }
    static void tick(ReportScreen &scr, const char *box, bool on)
    {
        for (QCheckBox *c : scr.checkBoxes)
            if (c->objectName() == QLatin1String(box))
                c->setChecked(on);
    }
};

// What the stock reports listed when they read 库存明细视图 row by row:
// they now sum the stock rows alone and join the products and warehouses
// afterwards, and must give these rows in this order (of the columns
// named). {where} takes the clauses.
struct StockViewReference {
    const char *form;
    const char *select;
    QStringList order = {"类别", "品名"};
};
const StockViewReference kStockViewReferences[] = {
    {"TYkchzfrm",
     "select p.商品编号,p.类别,p.品名,k.库存总数量,p.单位,p.平均价,p.报价 as 销售价,p.贵宾价,p.一级价,"
     "p.二级价,p.进价 as 最新进价,1 as 商品种类 from (select v.商品编号,sum(v.数量) as 库存总数量 "
     "from 库存明细视图 v where 1=1 {where} group by v.商品编号) k join 商品资料 p on p.商品编号=k.商品编号 "
     "order by p.报价,p.类别,p.品名",
     {"销售价", "类别", "品名"}},
    {"TYkcmxfrm",
     "select p.商品编号,p.类别,p.品名,k.仓库编号,w.仓库名字 as 所属仓库,k.库存总数量,p.单位,p.平均价,"
     "1 as 商品种类 from (select v.商品编号,v.仓库编号,sum(v.数量) as 库存总数量 "
     "from 库存明细视图 v where 1=1 {where} group by v.商品编号,v.仓库编号) k join 商品资料 p on p.商品编号=k.商品编号 "
     "left join 仓库资料 w on w.仓库编号=k.仓库编号 order by p.类别,p.品名"},
    {"TYfckchzfrm",
     "select v.仓库编号,v.仓名 as 仓库名字,count(v.品名) as 商品种类,round(sum(v.数量*v.平均价),4) as 库存金额 "
     "from 库存明细视图 v where 1=1 {where} group by v.仓库编号,v.仓名 order by v.仓名",
     {"仓库名字"}},
};

// The rows of a select as text, every column by name: sorted (rows of equal
// order columns have no order of their own), and the sequence of the order
// columns as given.
QStringList stockSelectedRows(Db &db, const QString &sql, const DbParamList &params, const QStringList &orderColumns,
                              QStringList *order)
{
    const DbRows r = db.select(sql, params);
    QStringList out;
    for (int i = 0; i < r.size(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columns.size(); ++c) {
            const QVariant v = r.rows[i].value(c);
            // Sums come back as integers or decimals by engine and path.
            cells << r.columns[c] + QLatin1Char('=') +
                         (values::isNumber(v) && !v.isNull() ? Money::fromVariant(v).toPlainString() : v.toString());
        }
        out << cells.join(QStringLiteral(" | "));
        QStringList key;
        for (const QString &c : orderColumns)
            key << r.value(i, c).toString();
        *order << key.join(QLatin1Char('/'));
    }
    out.sort();
    return out;
}

// Products from 100 on (names repeating, a tenth disabled) with stock rows
// in warehouses 11, 12 and 13 (not every product in each, some holding 0 or
// below), then the rows given (product, warehouse, quantity).
void fillStockOfWarehouses(Db &db, int count, const QVector<QVariantList> &more)
{
    QVector<QVariantList> products, stock;
    for (int p = 100; p < 100 + count; ++p) {
        products << QVariantList{p, QStringLiteral("类%1").arg(p % 7), QStringLiteral("品%1").arg(p % 150),
                                 QStringLiteral("%1.5").arg(p % 9), p % 10 == 3 ? 1 : 0};
        for (int w : {13, 11, 12})
            if ((p + w) % 4 != 0)
                stock << QVariantList{p, w, (p * w) % 6 - 1};
    }
    stock << more;
    db.insertRows("商品资料", {"商品编号", "类别", "品名", "平均价", "停用"}, products);
    db.insertRows("仓库库存", {"商品编号", "仓库编号", "数量"}, stock);
    db.execScript(db.isPostgres() ? "VACUUM ANALYZE;" : "ANALYZE;");
}

}  // namespace

class StockReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The stock summary: what the ticks and filters let through, the value
    // at the average price and the totals boxes.
    void stockSummary_data()
    {
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("filter");  // com2: 0 商品类别, 1 商品名称
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("rows");  // 品名 库存总数量 商品总额
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("value");
        // +5 and −5 in two warehouses are not zero rows: summed, they show 0.
        QTest::newRow("opening") << false << false << 0 << "" << ""
                                 << QStringList{"主机 10 100", "键盘 4 10", "音箱 0 0"} << "3" << "￥110.00";
        QTest::newRow("包括库存为零") << true << false << 0 << "" << ""
                                      << QStringList{"主机 10 100", "网线 0 0", "键盘 4 10", "音箱 0 0"} << "4"
                                      << "￥110.00";
        QTest::newRow("包括停用") << false << true << 0 << "" << ""
                                  << QStringList{"主机 10 100", "旧鼠标 2 8", "键盘 4 10", "音箱 0 0"} << "4"
                                  << "￥118.00";
        QTest::newRow("warehouse 一号") << false << false << 0 << "" << "一号"
                                        << QStringList{"主机 7 70", "键盘 4 10", "音箱 5 15"} << "3" << "￥95.00";
        QTest::newRow("category 配件") << false << false << 0 << "配件" << ""
                                       << QStringList{"键盘 4 10", "音箱 0 0"} << "2" << "￥10.00";
        QTest::newRow("name 主") << false << false << 1 << "主" << "" << QStringList{"主机 10 100"} << "1"
                                 << "￥100.00";
    }
    void stockSummary()
    {
        QFETCH(bool, zero);
        QFETCH(bool, disabled);
        QFETCH(int, filter);
        QFETCH(QString, product);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, rows);
        QFETCH(QString, kinds);
        QFETCH(QString, value);
        StockReportsFixture f;
        auto scr = f.open("TYkchzfrm");
        QVERIFY(!scr->dt1->isVisible());
        const auto &cols = scr->spec().columns;
        for (int c = 0; c < cols.size(); ++c)  // the two lower price levels are held, not shown
            QCOMPARE(scr->g1->view()->isColumnHidden(c), cols[c].field == "一级价" || cols[c].field == "二级价");
        StockReportsFixture::tick(*scr, "c1", zero);
        StockReportsFixture::tick(*scr, "c2", disabled);
        scr->com2->setCurrentIndex(filter);
        scr->com2CloseUp();
        scr->f2->setEditText(product);
        scr->f1->setEditText(warehouse);
        scr->b1Click();
        QCOMPARE(StockReportsFixture::rows(*scr, {"品名", "库存总数量", "商品总额"}), rows);
        QCOMPARE(scr->totalText("m1"), kinds);
        QCOMPARE(scr->totalText("m2"), value);
        QVERIFY2(scr->description().startsWith("【仓库名称="), qPrintable(scr->description()));
    }

    // The stock reports give the rows the view gave, for every filter, tick
    // and branch. The shop adds what the view's left joins
    // keep: a stock row of a product that is gone, one of a warehouse that
    // is gone, a product without a category, one without a name, a
    // warehouse of branch 2.
    void stockReportsListTheViewsRows()
    {
        StockReportsFixture f;
        test::TestDesktop desk;
        f.db->exec("insert into 仓库资料(仓库编号,仓库名字,删除,shopid) values (21,'分店仓',0,2)");
        f.db->exec("insert into 商品资料(商品编号,品名,单位,平均价,停用) values (6,'无类别',NULL,'2',0),(7,NULL,'个','3',0)");
        f.db->exec("insert into 仓库库存(商品编号,仓库编号,数量) values (99,11,5),(2,13,6),(6,11,1),(1,21,4),(4,21,0),"
                   "(5,NULL,3),(7,12,2)");
        struct Case {
            int shop;
            QString warehouse;
            int filter;  // com2: 0 商品类别, 1 商品名称
            QString product;
            bool zero, disabled;
        };
        const QList<Case> cases = {
            {0, {}, 0, {}, false, false}, {0, {}, 0, {}, true, false},     {0, {}, 0, {}, false, true},
            {0, {}, 0, {}, true, true},   {0, "一号", 0, {}, false, false}, {0, "二号", 0, {}, true, false},
            {0, {}, 0, "配件", false, false}, {0, {}, 1, "鼠", false, true}, {0, {}, 1, "音", true, true},
            {2, {}, 0, {}, false, false}, {2, {}, 0, {}, true, false},     {1, "一号", 1, "音", true, true},
            {0, "没有的仓", 0, {}, true, true}, {0, "50%", 0, {}, true, true},
            // Three characters or more: the names' index narrows first.
            {0, {}, 1, "旧鼠标", false, true}, {0, "一号", 1, "无类别", true, true}, {0, {}, 1, "旧鼠标x", true, true},
        };
        for (const StockViewReference &ref : kStockViewReferences) {
            auto scr = f.open(QString::fromLatin1(ref.form));
            for (const Case &c : cases) {
                if (c.filter >= scr->com2->count())
                    continue;  // the per-warehouse screen has no 商品名称
                session().gReportShopId = c.shop;
                StockReportsFixture::tick(*scr, "c1", c.zero);
                StockReportsFixture::tick(*scr, "c2", c.disabled);
                scr->com2->setCurrentIndex(c.filter);
                scr->com2CloseUp();
                scr->f1->setEditText(c.warehouse);
                scr->f2->setEditText(c.product);
                scr->b1Click();
                QString where;
                if (c.shop != 0)
                    where += " and v.shopid = :shop";
                if (!c.warehouse.isEmpty())
                    where += " and v.仓名 like :f1 escape '!'";
                if (!c.product.isEmpty())
                    where += c.filter == 0 ? " and v.类别 like :f2 escape '!'" : " and v.品名 like :f2 escape '!'";
                if (!c.zero)
                    where += " and v.数量<>0";
                if (!c.disabled)
                    where += " and v.停用=0";
                const QString tag = QStringLiteral("%1 shop %2 warehouse %3 %4=%5 zero %6 disabled %7")
                                        .arg(ref.form).arg(c.shop).arg(c.warehouse).arg(c.filter).arg(c.product)
                                        .arg(c.zero).arg(c.disabled);
                QStringList expectedOrder, gotOrder;
                const QStringList expected = stockSelectedRows(
                    *f.db, QString::fromUtf8(ref.select).replace("{where}", where), scr->q1->params(), ref.order,
                    &expectedOrder);
                const QStringList got = stockSelectedRows(*f.db, scr->q1->sql(), scr->q1->params(), ref.order, &gotOrder);
                if (got != expected || gotOrder != expectedOrder)
                    qWarning() << tag << "\n got" << got << gotOrder << "\n expected" << expected << expectedOrder;
                QCOMPARE(got, expected);
                QCOMPARE(gotOrder, expectedOrder);
                QCOMPARE(scr->q1->recordCount(), expected.size());
                // The summary's value box adds up the same rows' values.
                if (QLatin1String(ref.form) == QLatin1String("TYkchzfrm")) {
                    Money value;
                    const DbRows r = f.db->select(QString::fromUtf8(ref.select).replace("{where}", where), scr->q1->params());
                    for (int i = 0; i < r.size(); ++i)
                        value += Money::fromVariant(r.value(i, "库存总数量")) * Money::fromVariant(r.value(i, "平均价"));
                    QCOMPARE(scr->totalText("m2"), QStringLiteral("￥") + value.toString(2));
                }
            }
        }
        session().gReportShopId = 0;
    }

    // The ledger finds the products of the name first and reads their
    // movements by product: the rows and their order are those of the join
    // filtered by name, for every filter, date range and branch.
    void ledgerListsTheJoinsRows()
    {
        StockReportsFixture f;
        f.db->exec("insert into 仓库资料(仓库编号,仓库名字,删除,shopid) values (21,'分店仓',0,2)");
        f.move("J009", "2026-12-13 09:00:00", movement::purchaseIn(), 21, 2, "6", "0", "2.5");
        f.move("J010", "2026-12-13 09:00:00", movement::purchaseIn(), 11, 99, "1", "0", "1");  // product gone
        f.move("J011", "2026-12-13 09:00:00", movement::purchaseIn(), 13, 1, "1", "0", "1");   // warehouse gone
        const QString old = "select m.编号,m.单号,m.日期,m.类型,m.进出仓,m.商品编号,m.进数量,m.出数量,m.价格,"
                            "t.仓库名字 as 变动仓库,n.品名 as 商品名称 from 商品流通表 m join 商品资料 n on n.商品编号=m.商品编号 "
                            "join 仓库资料 t on t.仓库编号=m.进出仓 where m.日期 >= :a and m.日期 < :b{where} "
                            "order by m.日期 desc,m.编号 desc";
        struct Case {
            int shop;
            QDate from, to;
            QString name, warehouse, kind;
        };
        const QDate all(2000, 1, 1), today(2026, 12, 13);
        const QList<Case> cases = {
            {0, all, today, {}, {}, {}},          {0, all, today, "主", {}, {}},     {0, today, today, "主", {}, {}},
            {0, all, today, "键", "分店", {}},    {2, all, today, "键", {}, {}},     {0, all, today, "配", {}, {}},
            {0, all, today, {}, "一号", "销售"}, {0, all, today, "音箱", {}, "出仓"}, {1, all, today, "鼠", "一号", {}},
            {0, all, today, "50%", {}, {}},       {0, all, QDate(2026, 12, 1), "主", {}, {}},
            // Names of three characters or more are first looked up in the
            // trigram index (SQLite): the same rows as the like clause alone,
            // wildcards, letters by case and quotes included.
            {0, all, today, "旧鼠标", {}, {}},    {0, all, today, "鼠_", {}, {}},    {0, all, today, "旧%标", {}, {}},
            {0, all, today, "Usb集线", {}, {}},   {0, all, today, "usb集线", {}, {}}, {0, all, today, "b集线器", {}, {}},
            {0, all, today, "\"双引\"", {}, {}},  {0, all, today, "集_器%", "一号", {}},
        };
        f.product(6, "配件", "Usb集线器", "8", 0);
        f.product(7, "配件", "\"双引\"号线", "1", 0);
        f.move("J012", "2026-12-13 09:00:00", movement::purchaseIn(), 11, 6, "2", "0", "8");
        f.move("J013", "2026-12-13 09:00:00", movement::purchaseIn(), 11, 7, "2", "0", "1");
        auto scr = f.open("TYkcldhw");
        for (const Case &c : cases) {
            session().gReportShopId = c.shop;
            scr->dt1->setDate(c.from);
            scr->dt2->setDate(c.to);
            scr->f1->setEditText(c.name);
            scr->f2->setEditText(c.warehouse);
            scr->f3->setEditText(c.kind);
            scr->b1Click();
            QString where;
            if (c.shop != 0)
                where += " and t.shopid = :shop";
            if (!c.name.isEmpty())
                where += " and n.品名 like :f1 escape '!'";
            if (!c.warehouse.isEmpty())
                where += " and t.仓库名字 like :f2 escape '!'";
            if (!c.kind.isEmpty())
                where += " and m.类型 like :f3 escape '!'";
            const DbRows expected = f.db->select(QString(old).replace("{where}", where), scr->q1->params());
            const DbRows got = f.db->select(scr->q1->sql(), scr->q1->params());
            QStringList e, g;
            for (const QVariantList &r : expected.rows)
                e << r.value(0).toString() + "/" + r.value(1).toString() + "/" + r.value(10).toString();
            for (const QVariantList &r : got.rows)
                g << r.value(0).toString() + "/" + r.value(1).toString() + "/" + r.value(10).toString();
            QCOMPARE(g, e);
            QCOMPARE(scr->q1->recordCount(), e.size());
            if (c.name == "旧鼠标" || c.name == "Usb集线")
                QCOMPARE(scr->q1->sql().contains("商品资料_检索"), f.db->isSqlite());
        }
        session().gReportShopId = 0;
    }

    // The stock summary's first rows need no sort and no sum of every
    // stock row: the products are walked in the list's order and each reads
    // its own stock rows by index alone.
    void stockSummaryReadsTheStockIndex()
    {
        StockReportsFixture f;
        QVector<QVariantList> products, stock;
        for (int p = 100; p < 2100; ++p) {
            products << QVariantList{p, QStringLiteral("类%1").arg(p % 7), QStringLiteral("品%1").arg(p),
                                     QStringLiteral("%1.25").arg(p % 9), 0};
            for (int w : {11, 12})
                stock << QVariantList{p, w, p % 5};
        }
        f.db->insertRows("商品资料", {"商品编号", "类别", "品名", "平均价", "停用"}, products);
        f.db->insertRows("仓库库存", {"商品编号", "仓库编号", "数量"}, stock);
        f.db->execScript(f.db->isPostgres() ? "VACUUM ANALYZE;" : "ANALYZE;");
        auto scr = f.open("TYkchzfrm");
        scr->readAllReportRows();
        QCOMPARE(scr->q1->recordCount(), 3 + 1600);  // p % 5 == 0 holds 0 in both
        QCOMPARE(scr->totalText("m1"), QStringLiteral("1603"));
        // The totals (on PostgreSQL read in two halves of the products' ids,
        // the highest id in the upper) add up the rows listed.
        Money value;
        const int at = scr->q1->fieldIndex("商品总额");
        for (int r = 0; r < scr->q1->recordCount(); ++r)
            value += Money::fromVariant(scr->q1->valueAt(r, at));
        QVERIFY(value > Money::fromString("1000"));
        QCOMPARE(scr->totalText("m2"), QStringLiteral("￥") + value.toString(2));
        QStringList plan;
        {
            // PostgreSQL plans the list as the cursor that reads it.
            Transaction tr(*f.db);
            for (const QVariantList &r :
                 f.db->select((f.db->isPostgres() ? "explain declare c cursor for " : "explain query plan ") + scr->q1->sql()).rows)
                plan << r.value(r.size() - 1).toString();
        }
        const QString text = plan.join('\n');
        if (f.db->isPostgres()) {
            QVERIFY2(text.contains(QRegularExpression("Index Scan using \"?\\S*报价")), qPrintable(text));
            QVERIFY2(text.contains(QRegularExpression("Index Only Scan using \\S*仓库库存")), qPrintable(text));
            QVERIFY2(!text.contains("Sort"), qPrintable(text));
        } else {
            QVERIFY2(text.count(QRegularExpression("(SEARCH|SCAN) p ")) == 1, qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression("(SEARCH|SCAN) w ")), qPrintable(text));
            QVERIFY2(text.contains(QRegularExpression("SCAN p USING INDEX \\S*报价")), qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression("SCAN k\\b")), qPrintable(text));
            QVERIFY2(!text.contains("ORDER BY"), qPrintable(text));
        }
    }

    // The stock per product and warehouse walks the products in the list's
    // order and reads each one's stock rows by warehouse: no sort of the
    // whole list. Its rows, in order, are those of the select that summed
    // the stock rows per product and warehouse and sorted by category and
    // name, with products of the same category and name in product and
    // warehouse order; each warehouse's group counts and sums its rows.
    void stockPerWarehouseWalksTheProducts()
    {
        StockReportsFixture f;
        f.db->exec("insert into 仓库资料(仓库编号,仓库名字,删除,shopid) values (13,'三号仓',0,2)");
        // Stock rows of a product that is gone and of a warehouse that is gone.
        fillStockOfWarehouses(*f.db, 1200, {{5000, 11, 3}, {101, 40, 2}});

        const QString summed = QStringLiteral(
            "select p.商品编号,p.类别,p.品名,k.仓库编号,w.仓库名字 as 所属仓库,k.库存总数量,p.单位,p.平均价,1 as 商品种类 "
            "from (select k.商品编号,k.仓库编号,sum(k.数量) as 库存总数量,"
            "sum(case when k.数量<>0 then 1 else 0 end) as 非零行 from 仓库库存 k where 1=1 {inner} "
            "group by k.商品编号,k.仓库编号) k join 商品资料 p on p.商品编号=k.商品编号 "
            "left join 仓库资料 w on w.仓库编号=k.仓库编号 where 1=1 {outer}");
        struct Case {
            const char *tag;
            int shop;
            QString warehouse, category;
            bool zero, disabled;
            QString inner, outer;
        };
        const QList<Case> cases = {
            {"opening", 0, {}, {}, false, false, {}, " and k.非零行>0 and p.停用=0"},
            {"zero and disabled", 0, {}, {}, true, true, {}, {}},
            {"warehouse 二号", 0, "二号", {}, true, false,
             " and k.仓库编号 in (select w.仓库编号 from 仓库资料 w where w.仓库名字 like :f1 escape '!')", " and p.停用=0"},
            {"category 类3", 0, {}, "类3", false, true, {}, " and p.类别 like :f2 escape '!' and k.非零行>0"},
            {"branch 2", 2, {}, {}, false, false,
             " and k.仓库编号 in (select w.仓库编号 from 仓库资料 w where w.shopid = :shop)", " and k.非零行>0 and p.停用=0"},
        };
        auto scr = f.open("TYkcmxfrm");
        const GroupedRowsModel *groups = scr->g1->groupedRows();
        for (const Case &c : cases) {
            session().gReportShopId = c.shop;
            StockReportsFixture::tick(*scr, "c1", c.zero);
            StockReportsFixture::tick(*scr, "c2", c.disabled);
            scr->f1->setEditText(c.warehouse);
            scr->f2->setEditText(c.category);
            scr->b1Click();
            scr->readAllReportRows();
            DbRows expected =
                f.db->select(QString(summed).replace("{inner}", c.inner).replace("{outer}", c.outer), scr->q1->params());
            QVERIFY2(expected.size() > 10, c.tag);
            std::stable_sort(expected.rows.begin(), expected.rows.end(), [](const QVariantList &a, const QVariantList &b) {
                for (int col : {1, 2, 0, 3}) {
                    const QVariant &x = a[col], &y = b[col];
                    if (x.toString() != y.toString())
                        return col == 0 || col == 3 ? x.toLongLong() < y.toLongLong() : x.toString() < y.toString();
                }
                return false;
            });
            QStringList want, got;
            QMap<QString, QPair<int, Money>> perWarehouse;  // rows and quantity per 所属仓库
            for (const QVariantList &r : expected.rows) {
                want << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                                                 r[3].toString(), r[4].toString(),
                                                                 Money::fromVariant(r[5]).toPlainString());
                auto &w = perWarehouse[r[4].toString()];
                ++w.first;
                w.second += Money::fromVariant(r[5]);
            }
            for (int i = 0; i < scr->q1->recordCount(); ++i) {
                scr->q1->setRecNo(i + 1);
                QStringList cells;
                for (const char *field : {"商品编号", "类别", "品名", "仓库编号", "所属仓库"})
                    cells << scr->q1->fieldByName(field).asString();
                cells << scr->q1->fieldByName("库存总数量").asMoney().toPlainString();
                got << cells.join(' ');
            }
            if (got != want)
                qWarning() << c.tag << "\n got" << got.mid(0, 20) << "\n want" << want.mid(0, 20);
            QCOMPARE(got, want);
            // The warehouse groups: as many as the warehouses listed, each
            // with its rows and their stock.
            int column = -1;
            for (int col = 0; col < groups->source()->columns().size(); ++col)
                if (groups->source()->columns()[col].field == QStringLiteral("库存总数量"))
                    column = col;
            QCOMPARE(groups->groupCount(), perWarehouse.size());
            for (int g = 0; g < groups->groupCount(); ++g) {
                const auto w = perWarehouse.value(groups->groupText(g).section(QStringLiteral("："), 1).section(QStringLiteral("（"), 0, 0));
                QCOMPARE(groups->groupRowCount(g), w.first);
                QCOMPARE(groups->groupSum(g, column).toPlainString(), w.second.toPlainString());
            }
        }
        session().gReportShopId = 0;

        // The plan of the opening list (nothing bound).
        StockReportsFixture::tick(*scr, "c1", false);
        StockReportsFixture::tick(*scr, "c2", false);
        scr->f1->setEditText(QString());
        scr->f2->setEditText(QString());
        scr->b1Click();
        QStringList plan;
        {
            Transaction tr(*f.db);
            for (const QVariantList &r :
                 f.db->select((f.db->isPostgres() ? "explain declare c cursor for " : "explain query plan ") + scr->q1->sql())
                     .rows)
                plan << r.value(r.size() - 1).toString();
        }
        const QString text = plan.join('\n');
        if (f.db->isPostgres()) {
            QVERIFY2(text.contains(QRegularExpression("Index Scan using \"?\\S*类别_品名")), qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression("(^|\\n)\\s*(->\\s*)?Sort\\s+\\(cost")), qPrintable(text));
        } else {
            QVERIFY2(text.contains(QRegularExpression("SCAN p USING INDEX \\S*类别_品名")), qPrintable(text));
            QVERIFY2(text.contains(QRegularExpression("SEARCH k USING COVERING INDEX")), qPrintable(text));
            QVERIFY2(!text.contains("ORDER BY"), qPrintable(text));
            // The value per warehouse opens on the figures kept per
            // warehouse; with rows at 0 it reads the stock rows from the
            // index by warehouse, product and quantity alone.
            auto perWarehouse = f.open("TYfckchzfrm");
            QVERIFY2(perWarehouse->q1->sql().contains("from 仓库库存合计 ") && !perWarehouse->q1->sql().contains("仓库库存 k"),
                     qPrintable(perWarehouse->q1->sql()));
            StockReportsFixture::tick(*perWarehouse, "c1", true);
            perWarehouse->b1Click();
            QVERIFY2(!perWarehouse->q1->sql().contains("仓库库存合计"), qPrintable(perWarehouse->q1->sql()));
            QString valuePlan;
            for (const QVariantList &r : f.db->select("explain query plan " + perWarehouse->q1->sql()).rows)
                valuePlan += r.value(r.size() - 1).toString() + '\n';
            QVERIFY2(valuePlan.contains(QRegularExpression("SCAN k USING COVERING INDEX \\S*仓库编号_商品编号_数量")),
                     qPrintable(valuePlan));
        }
    }

    // Grouped by warehouse as it opens, the stock per warehouse is read
    // warehouse by warehouse: the first rows show at once, each header has
    // its whole warehouse's count and sums (also of a warehouse only partly
    // read), the footer and boxes the whole list's, and every read on shows
    // more rows in the order a full read shows them. Ungrouped, grouped
    // otherwise or printed, the rows come in the select's own order.
    void perWarehouseReadWarehouseByWarehouse()
    {
        StockReportsFixture f;
        test::TestDesktop desk;
        f.db->exec("insert into 仓库资料(仓库编号,仓库名字,删除,shopid) values (13,'三号仓',0,1),(14,'四号仓',0,1)");
        // A warehouse gone, a row of no warehouse, and 四号仓 with one row.
        fillStockOfWarehouses(*f.db, 2500, {{101, 40, 2}, {102, QVariant(), 3}, {104, 14, 1}});

        // What the grid shows, top to bottom: headers, rows (product and
        // warehouse) and group footers; the open group's footer left out.
        const auto shownRows = [](ReportScreen &scr) {
            GroupedRowsModel *g = scr.g1->groupedRows();
            const int product = scr.q1->fieldIndex("商品编号"), warehouse = scr.q1->fieldIndex("仓库编号");
            QStringList out;
            for (int r = 0; r < g->rowCount(); ++r) {
                const int group = g->groupOf(r);
                if (g->kindOf(r) == GroupedRowsModel::GroupHeader) {
                    out << g->groupText(group);
                } else if (g->kindOf(r) == GroupedRowsModel::DataRow) {
                    const int row = g->mapToSource(r);
                    out << scr.q1->valueAt(row, product).toString() + "/" + scr.q1->valueAt(row, warehouse).toString();
                } else if (!(hasMoreRows(*scr.q1) && r == g->rowCount() - 1)) {
                    QStringList sums;
                    for (int c = 0; c < g->columnCount(); ++c)
                        sums << g->index(r, c).data().toString();
                    out << sums.join(' ');
                }
            }
            return out;
        };
        const auto boxes = [](ReportScreen &scr) {
            return QStringList{scr.totalText("m1"), scr.totalText("m2"), scr.totalText("m3")};
        };
        struct Case {
            const char *tag;
            QString warehouse, category;
            bool zero;
        };
        const QList<Case> cases = {
            {"opening", {}, {}, false},
            // Read whole at once, after a list read group by group.
            {"warehouse 一号, category 类3", "一号", "类3", false},
            {"zero rows too", {}, {}, true},
            {"warehouse 二号", "二号", {}, false},
            {"category 类3", {}, "类3", false},
            {"warehouse 四号 (one row)", "四号", {}, false},
            {"nothing passes", {}, "无此类", false},
        };
        auto full = f.open("TYkcmxfrm");
        auto scr = f.open("TYkcmxfrm");
        for (const Case &c : cases) {
            for (ReportScreen *s : {full.get(), scr.get()}) {
                StockReportsFixture::tick(*s, "c1", c.zero);
                s->f1->setEditText(c.warehouse);
                s->f2->setEditText(c.category);
                s->b1Click();
            }
            // The reference: every row in the select's order, then grouped.
            full->readAllReportRows();
            QVERIFY2(!hasMoreRows(*full->q1), c.tag);
            const QStringList all = shownRows(*full);
            const QStringList footers = test::footerTexts(full->g1);
            const QStringList totals = boxes(*full);

            QStringList shown = shownRows(*scr);
            if (full->q1->recordCount() > 500) {
                QVERIFY2(hasMoreRows(*scr->q1), c.tag);
                QCOMPARE(scr->q1->recordCount(), 500);  // the first rows, shown at once
                QVERIFY2(shown.size() > 500, c.tag);
            }
            int reads = 0;
            while (true) {
                QVERIFY2(shown.size() <= all.size() && all.mid(0, shown.size()) == shown,
                         qPrintable(QStringLiteral("%1\n%2").arg(c.tag, shown.mid(0, 30).join('\n'))));
                QCOMPARE(test::footerTexts(scr->g1), footers);
                QCOMPARE(boxes(*scr), totals);
                if (!hasMoreRows(*scr->q1))
                    break;
                const qsizetype before = shown.size();
                readMoreRows(*scr->q1);
                shown = shownRows(*scr);
                QVERIFY2(shown.size() > before, c.tag);
                QVERIFY(++reads < 50);
            }
            QCOMPARE(shown, all);
        }

        // Ungrouped, the list reads again in the select's order, a piece at
        // a time; grouped by category, every row is read.
        for (ReportScreen *s : {full.get(), scr.get()}) {
            StockReportsFixture::tick(*s, "c1", false);
            s->f1->setEditText(QString());
            s->f2->setEditText(QString());
            s->b1Click();
        }
        full->readAllReportRows();
        const auto rowsOf = [](ReportScreen &s, int n) {
            QStringList out;
            for (int i = 0; i < n && i < s.q1->recordCount(); ++i)
                out << s.q1->valueAt(i, s.q1->fieldIndex("商品编号")).toString() + "/" +
                           s.q1->valueAt(i, s.q1->fieldIndex("仓库编号")).toString();
            return out;
        };
        const QStringList plain = rowsOf(*full, full->q1->recordCount());
        scr->g1->groupBy({});
        QVERIFY(hasMoreRows(*scr->q1));
        QCOMPARE(rowsOf(*scr, 500), plain.mid(0, 500));
        QCOMPARE(test::footerTexts(scr->g1), test::footerTexts(full->g1));
        scr->g1->groupBy({"类别"});
        QVERIFY(!hasMoreRows(*scr->q1));
        QCOMPARE(rowsOf(*scr, plain.size()), plain);
        // Grouped by warehouse again and printed: the template's rows in
        // the select's order.
        scr->g1->groupBy({"所属仓库"});
        scr->b1Click();
        QVERIFY(hasMoreRows(*scr->q1));
        f.mainfrm.setPrintDevice(f.device);
        scr->readAllReportRows();
        QCOMPARE(rowsOf(*scr, plain.size()), plain);
        QCOMPARE(shownRows(*scr), shownRows(*full));
    }

    // As it opens, each warehouse's count, quantity and value, and the
    // whole list's, come from the figures kept per warehouse: the same as
    // adding up its rows (values of four-place quantities that round half
    // away from zero, a product without a price, products out of use,
    // rows at 0, a warehouse gone and a row of no warehouse, under one
    // empty name), also with warehouses typed. (A list read whole in its
    // first rows adds them up as read.) With rows at 0 or products
    // out of use ticked, or a category typed, the rows are added up: a
    // kept figure gone astray shows in the first cases and in none of the
    // others.
    void perWarehouseFiguresAreKept()
    {
        StockReportsFixture f;
        test::TestDesktop desk;
        fillStockOfWarehouses(*f.db, 700, {{101, 40, 2}, {102, QVariant(), 3}});
        f.db->exec("update 商品资料 set 平均价=3.3333 where 商品编号 in (104,105,108)");
        f.db->exec("update 商品资料 set 平均价=null where 商品编号=106");
        f.db->exec("update 仓库库存 set 数量=1.5 where 商品编号=104");
        f.db->exec("update 仓库库存 set 数量=-1.5 where 商品编号=105");
        f.db->exec("update 仓库库存 set 数量=0.0003 where 商品编号=108");
        ReportSpec added = *findReportSpec("TYkcmxfrm");
        QVERIFY(added.groupReads.keptFigures);
        added.groupReads.keptFigures = {};
        auto kept = f.open("TYkcmxfrm");
        ReportScreen reference(added);
        reference.show();
        // Group headers, the rows read and the footers of the groups read
        // whole; the grid's footer; the totals boxes.
        const auto shown = [](ReportScreen &scr) {
            GroupedRowsModel *g = scr.g1->groupedRows();
            QStringList out;
            for (int r = 0; r < g->rowCount(); ++r) {
                if (g->kindOf(r) == GroupedRowsModel::GroupHeader) {
                    out << g->groupText(g->groupOf(r));
                } else if (g->kindOf(r) != GroupedRowsModel::DataRow && !(hasMoreRows(*scr.q1) && r == g->rowCount() - 1)) {
                    QStringList sums;
                    for (int c = 0; c < g->columnCount(); ++c)
                        sums << g->index(r, c).data().toString();
                    out << sums.join(' ');
                }
            }
            return out + test::footerTexts(scr.g1) +
                   QStringList{scr.totalText("m1"), scr.totalText("m2"), scr.totalText("m3")};
        };
        struct Case {
            const char *tag;
            const char *warehouse, *category;
            bool zero, outOfUse, keptFigures;
        };
        const Case cases[] = {{"opening", "", "", false, false, true},
                              {"warehouses named 号", "号", "", false, false, true},
                              {"rows at 0", "", "", true, false, false},
                              {"out of use", "", "", false, true, false},
                              {"category 类3", "", "类3", false, false, false}};
        const auto run = [&](const Case &c) {
            for (ReportScreen *s : {kept.get(), &reference}) {
                StockReportsFixture::tick(*s, "c1", c.zero);
                StockReportsFixture::tick(*s, "c2", c.outOfUse);
                s->f1->setEditText(QString::fromUtf8(c.warehouse));
                s->f2->setEditText(QString::fromUtf8(c.category));
                s->b1Click();
            }
        };
        for (const Case &c : cases) {
            run(c);
            QVERIFY2(kept->q1->recordCount() > 0, c.tag);
            const QStringList expected = shown(reference);
            QVERIFY2(shown(*kept) == expected,
                     qPrintable(QStringLiteral("%1\n%2\n--\n%3").arg(c.tag, shown(*kept).join('\n'), expected.join('\n'))));
        }
        // One more row, 1 more and ￥1 more in 二号仓 that no stock row has.
        f.db->exec("insert into 仓库库存合计(仓库编号,行数,在用行数,在用数量万分,在用行金额万分) values (12,0,1,10000,10000)");
        for (const Case &c : cases) {
            run(c);
            QVERIFY2((shown(*kept) == shown(reference)) != c.keptFigures, c.tag);
        }
        run(cases[0]);
        const auto moreBy = [](const QString &kept, const QString &counted, const char *by) {
            return Money::fromString(QString(kept).remove(QRegularExpression("[^0-9.-]"))) -
                       Money::fromString(QString(counted).remove(QRegularExpression("[^0-9.-]"))) ==
                   Money::fromString(QString::fromUtf8(by));
        };
        QVERIFY(moreBy(kept->totalText("m1"), reference.totalText("m1"), "1"));
        QVERIFY(moreBy(kept->totalText("m2"), reference.totalText("m2"), "1"));
        QVERIFY(moreBy(kept->totalText("m3"), reference.totalText("m3"), "1"));
    }

    // The stock of each product in each report equals what its movement
    // rows leave, read through the movement ledger over all time.
    void stockEqualsTheSumOfMovements()
    {
        StockReportsFixture f;
        auto detail = f.open("TYkcmxfrm");
        StockReportsFixture::tick(*detail, "c1", true);
        StockReportsFixture::tick(*detail, "c2", true);
        detail->b1Click();
        QCOMPARE(detail->q1->recordCount(), 7);
        auto ledger = f.open("TYkcldhw");
        ledger->dt1->setDate(QDate(2000, 1, 1));
        for (int i = 0; i < detail->q1->recordCount(); ++i) {
            detail->q1->setRecNo(i + 1);
            ledger->f1->setEditText(detail->q1->fieldByName("品名").asString());
            ledger->f2->setEditText(detail->q1->fieldByName("所属仓库").asString());
            ledger->b1Click();
            Money moved;
            for (int r = 0; r < ledger->q1->recordCount(); ++r) {
                ledger->q1->setRecNo(r + 1);
                moved += ledger->q1->fieldByName("变动数量").asMoney();
            }
            QCOMPARE(moved, detail->q1->fieldByName("库存总数量").asMoney());
        }
        // Per warehouse: kinds count the stock rows that pass, the value sums
        // quantity × average price.
        auto perWarehouse = f.open("TYfckchzfrm");
        QCOMPARE(StockReportsFixture::rows(*perWarehouse, {"仓库名字", "商品种类", "库存金额"}),
                 (QStringList{"一号仓 3 95", "二号仓 2 15"}));
        QCOMPARE(perWarehouse->totalText("m1"), QString("5"));
        QCOMPARE(perWarehouse->totalText("m2"), QString("￥110.00"));
        QCOMPARE(detail->totalText("m3"), QString("￥118.00"));
    }

    // The alarm list: strict comparisons, a limit of 0 is none, the column
    // of the other limit hidden.
    void stockAlarm_data()
    {
        QTest::addColumn<int>("state");  // 0 全部商品, 1 上限, 2 下限
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QString>("description");
        QTest::newRow("全部商品") << 0 << QStringList{"低于", "刚好", "无限", "超出"} << "" << false
                              << "【查询内容：全部商品】【商品类别=】【不包括停用商品】";
        QTest::newRow("上限") << 1 << QStringList{"超出"} << "下限" << false
                            << "【查询内容：超上限商品】【商品类别=】【不包括停用商品】";
        QTest::newRow("下限") << 2 << QStringList{"低于"} << "上限" << false
                            << "【查询内容：超下限商品】【商品类别=】【不包括停用商品】";
        QTest::newRow("下限 包括停用") << 2 << QStringList{"低于", "停用的"} << "上限" << true
                                   << "【查询内容：超下限商品】【商品类别=】【包括停用商品】";
    }
    void stockAlarm()
    {
        QFETCH(int, state);
        QFETCH(QStringList, names);
        QFETCH(QString, hidden);
        QFETCH(bool, disabled);
        QFETCH(QString, description);
        StockReportsFixture f;
        f.db->exec("delete from 商品资料");
        f.db->exec("insert into 商品资料(商品编号,类别,品名,上限,下限,现有库存,停用) values "
                   "(1,'报警','低于',0,10,9,0),(2,'报警','刚好',0,10,10,0),(3,'报警','无限',0,0,-1,0),"
                   "(4,'报警','超出',5,0,6,0),(5,'报警','停用的',0,10,1,1)");
        auto scr = f.open("TYkcbjhzfrm");
        StockReportsFixture::tick(*scr, "c4", disabled);
        scr->stateButtons[state]->click();
        QCOMPARE(scr->description(), description);
        QVERIFY(!scr->di2->isVisible());  // the list covers every branch
        QStringList got;
        for (int i = 0; i < scr->q1->recordCount(); ++i)
            got << scr->q1->valueAt(i, scr->q1->fieldIndex("品名")).toString();
        got.sort();
        QCOMPARE(got, names);
        const auto &cols = scr->spec().columns;
        for (int c = 0; c < cols.size(); ++c)
            if (cols[c].field == "上限" || cols[c].field == "下限")
                QCOMPARE(scr->g1->view()->isColumnHidden(c), cols[c].field == hidden);
    }

    // The ledger's calculated columns, its default day, the type filter and
    // the totals boxes.
    void movementLedger()
    {
        StockReportsFixture f;
        auto scr = f.open("TYkcldhw");
        // Opening shows today's rows only.
        QCOMPARE(StockReportsFixture::rows(*scr, {"单号", "变动数量", "进金额", "出金额", "变动金额", "进总金额", "出总金额"}),
                 (QStringList{"D001 0 - - 0 2 2", "J002 3 9 - 27 27 0", "X001 -3 - 15 -45 0 45"}));
        QCOMPARE(scr->totalText("m1"), QString());  // "#.##" shows nothing for 0
        QCOMPARE(scr->totalText("m2"), QString("-￥18.00"));
        QCOMPARE(scr->totalText("m5"), QString("￥29.00"));
        QCOMPARE(scr->totalText("m6"), QString("￥47.00"));
        // The day's three documents at three times make one day group.
        GroupedRowsModel *groups = scr->g1->groupedRows();
        QStringList days;
        for (int g = 0; g < groups->groupCount(); ++g)
            if (groups->groupLevel(g) == 0)
                days << groups->groupText(g);
        QCOMPARE(days.size(), 1);
        QVERIFY2(days[0].contains("2026-12-13") && !days[0].contains("10:00"), qPrintable(days[0]));
        // "销售" matches every sales kind; every row shows under its kind.
        scr->dt1->setDate(QDate(2000, 1, 1));
        scr->f3->setEditText("销售");
        scr->b1Click();
        QCOMPARE(StockReportsFixture::rows(*scr, {"单号"}), (QStringList{"X001", "X002"}));
        QCOMPARE(scr->f3->count(), movement::all().size());
        for (const QString &kind : movement::all()) {
            f.move("K001", "2026-12-13 13:00:00", kind, 12, 2, "1", "0", "1");
            scr->f3->setEditText(kind);
            scr->b1Click();
            QVERIFY2(StockReportsFixture::rows(*scr, {"单号"}).contains("K001"), qPrintable(kind));
            f.db->exec("delete from 商品流通表 where 单号='K001'");
        }
        QVERIFY(scr->description().contains("【变动类型="));
    }

    // The catalogue's path: the latest rows of one product in one warehouse
    // with the names the grid shows.
    void ledgerOpenedForOneProduct()
    {
        StockReportsFixture f;
        auto scr = f.open("TYkcldhw");
        DM()->OpenSQL(scr->q1,
                      "select m.*,t.仓库名字 as 变动仓库,n.品名 as 商品名称 from 商品流通表 m "
                      "left join 商品资料 n on n.商品编号=m.商品编号 left join 仓库资料 t on t.仓库编号=m.进出仓 "
                      "where m.商品编号=:a and m.进出仓=:b order by m.日期 desc,m.编号 desc limit 500",
                      {{"a", 1}, {"b", 11}});
        QCOMPARE(StockReportsFixture::rows(*scr, {"单号", "变动仓库", "商品名称", "变动数量"}),
                 (QStringList{"J001 一号仓 主机 10", "X001 一号仓 主机 -3"}));
        // The totals boxes add up these rows, not the day's the screen opened on.
        QCOMPARE(scr->totalText("m1"), QString("7"));
        QCOMPARE(scr->totalText("m3"), QString("10"));
        QCOMPARE(scr->totalText("m4"), QString("3"));
        QCOMPARE(scr->totalText("m2"), QString("￥45.00"));  // 10 × 9 − 3 × 15
    }

    // 打印统计报表 of the stock summary and the ledger: template, dataset and
    // variables.
    void printsItsTemplate()
    {
        StockReportsFixture f;
        auto scr = f.open("TYkcldhw");
        scr->printReport();
        QCOMPARE(f.device->jobs.size(), 1);
        QCOMPARE(f.variable("查询商品"), QString("所有商品"));
        QCOMPARE(f.variable("变动类型"), QString("所有变动类型"));
        QCOMPARE(f.variable("单据标题"), QString("好运电脑仓库库存变动明细表"));
        QVERIFY(f.device->jobs.last().job.templatePath.endsWith("/商品流动明细表.apt"));
        QCOMPARE(f.device->jobs.last().mode, PrintMode::Preview);
        TAVK_VERIFY_SHIPPED_TEMPLATE("商品流动明细表", f.device->jobs.last().job);
        for (const char *form : {"TYkchzfrm", "TYkcmxfrm", "TYfckchzfrm", "TYkcbjhzfrm"}) {
            auto stock = f.open(form);
            stock->printReport();
            QVERIFY(f.device->jobs.last().job.templatePath.endsWith("/" + stock->spec().templateName + ".apt"));
            TAVK_VERIFY_SHIPPED_TEMPLATE(stock->spec().templateName, f.device->jobs.last().job);
        }
        QCOMPARE(f.device->jobs.size(), 5);
        QCOMPARE(f.variable("报警类别"), QString("上限+下限查询"));
    }

    // The finance and business summary on a small month: period figures
    // count the last day whole, standing figures every row; the groups
    // choose the rows the totals cover.
    void businessSummary()
    {
        StockReportsFixture f;
        f.db->exec("insert into 进货订单主表(订单号,开单日期,订单金额) values ('JD1','2026-12-05',100),('JD2','2026-11-30',50)");
        f.db->exec("insert into 销售主表(销售单号,销售日期,实收金额) values ('X1','2026-12-13 15:00:00',200)");
        f.db->exec("insert into 财_收支主表(单号,日期,收支,金额) values ('SZ1','2026-12-03',1,30),('SZ2','2026-12-04',0,20)");
        f.db->exec("update 财_账户 set 金额=1000 where 账户编号=1");
        auto scr = f.open("TYywzjfrm");
        QVERIFY(!scr->q1->isOpen() || scr->q1->recordCount() == 0);  // nothing until 查询
        QVERIFY(!scr->di2->isVisible());  // every branch, whatever was chosen elsewhere
        scr->stateButtons[0]->setChecked(true);
        {
            test::TestDesktop desk;
            desk.messages().expectInformation("2026-12-01 至 2026-12-13 的财务业务数据汇总成功！");
            scr->b1->click();
        }
        auto amount = [&](int row, const char *column) {
            return f.money(QString("select %1 from 财_业务总结 where 机号=3 and 类别=:r").arg(column), {{"r", row}});
        };
        QCOMPARE(amount(1, "借方金额"), M("100"));
        QCOMPARE(amount(5, "借方金额"), M("200"));
        QCOMPARE(amount(17, "借方金额"), M("30"));
        QCOMPARE(amount(18, "贷方金额"), M("20"));
        QCOMPARE(amount(21, "借方金额"), M("118"));  // stock at the average price
        QCOMPARE(amount(22, "借方金额"), M("1000"));
        QCOMPARE(scr->q1->recordCount(), 33);
        QCOMPARE(scr->totalText("m1"), QString("￥1448.00"));
        QCOMPARE(scr->totalText("m2"), QString("￥20.00"));
        QCOMPARE(scr->totalText("m3"), QString("￥1428.00"));
        scr->stateButtons[3]->click();
        QCOMPARE(scr->q1->recordCount(), 7);
        QCOMPARE(scr->totalText("m1"), QString("￥1118.00"));
        // The names of machine 0 stay untouched.
        QCOMPARE(f.count("select count(*) from 财_业务总结 where 机号=0 and (借方金额<>0 or 贷方金额<>0)"), 0);
        scr->printReport();
        QCOMPARE(f.variable("标题"), QString("好运电脑所有资产报表"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("财务业务汇总表", f.device->jobs.last().job);
    }

    // The profit and stock value figures sum the base tables as the views
    // gave them: lines of the period's headers only (a line without its
    // header counts nowhere), a stock row of a product that is gone adds
    // nothing.
    void businessSummaryEqualsTheViews_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("stock value kept") << true;
        QTest::newRow("stock rows summed") << false;
    }
    void businessSummaryEqualsTheViews()
    {
        QFETCH(bool, kept);
        StockReportsFixture f;
        if (!kept)
            test::dropKeptStockValue(*f.db);
        f.db->exec("insert into 销售主表(销售单号,销售日期) values ('X1','2026-12-13 15:00:00'),('X2','2026-11-30 23:00:00')");
        f.db->exec("insert into 销售明细(单号,商品编号,数量,商品价格,进价) values ('X1',1,3,20,6.5),('X1',9,1,5,7),"
                   "('X2',1,2,20,6),('X0',1,5,1,0)");
        f.db->exec("insert into 销售POS主表(销售单号,销售日期) values ('P1','2026-12-01 08:00:00')");
        f.db->exec("insert into 销售POS明细(单号,商品编号,数量,商品价格,进价) values ('P1',2,4,3.5,2.25),('P0',2,1,9,1)");
        f.db->exec("insert into 销售退货主表(单号,退货日期) values ('T1','2026-12-31 12:00:00')");
        f.db->exec("insert into 销售退货明细(单号,商品编号,数量,商品价格,进价) values ('T1',1,1,20,6.5),('T0',1,1,9,1)");
        f.db->exec("insert into 仓库库存(商品编号,仓库编号,数量) values (99,11,5),(2,13,6)");
        struct Figure {
            int row;
            const char *column;
            const char *view;
        };
        const Figure figures[] = {
            {9, "借方金额", "select sum(销售利润) as ss from 销售明细视图 where 销售日期 >= :a and 销售日期 < :b"},
            {11, "借方金额", "select sum(销售利润) as ss from 销售POS明细视图 where 销售日期 >= :a and 销售日期 < :b"},
            {12, "贷方金额", "select sum(退货利润) as ss from 退货明细视图 where 退货日期 >= :a and 退货日期 < :b"},
            {21, "借方金额", "select sum(数量*平均价) as ss from 库存明细视图"},
        };
        const QList<QPair<QDate, QDate>> periods = {{QDate(2026, 12, 1), QDate(2026, 12, 31)},
                                                     {QDate(2026, 11, 30), QDate(2026, 11, 30)},
                                                     {QDate(2026, 12, 2), QDate(2026, 12, 30)},
                                                     {QDate(2020, 1, 1), QDate(2027, 1, 1)}};
        for (const auto &[from, to] : periods) {
            rebuildBusinessSummary(*f.db, 3, from, to);
            const DbParamList range = {{"a", from.toString("yyyy-MM-dd")}, {"b", to.addDays(1).toString("yyyy-MM-dd")}};
            for (const Figure &fig : figures) {
                const Money expected = Money::fromVariant(
                    f.db->scalar(fig.view, QString(fig.view).contains(":a") ? range : DbParamList{}));
                QCOMPARE(f.money(QString("select %1 from 财_业务总结 where 机号=3 and 类别=:r").arg(fig.column),
                                 {{"r", fig.row}}),
                         expected);
            }
        }
        QCOMPARE(f.money("select 借方金额 from 财_业务总结 where 机号=3 and 类别=9"), M("66.5"));
    }

    // Two workstations rebuilding at once each keep their own figures.
    void businessSummaryPerWorkstation()
    {
        StockReportsFixture f;
        f.db->exec("insert into 进货订单主表(订单号,开单日期,订单金额) values ('JD1','2026-12-05',100),('JD2','2026-11-30',50)");
        const test::WriteRace race = test::raceWrites(
            *f.db, [](Db &db) { rebuildBusinessSummary(db, 3, QDate(2026, 12, 1), QDate(2026, 12, 31)); },
            [](Db &db) { rebuildBusinessSummary(db, 4, QDate(2026, 11, 1), QDate(2026, 11, 30)); });
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(race.saved);
        QCOMPARE(f.money("select 借方金额 from 财_业务总结 where 机号=3 and 类别=1"), M("100"));
        QCOMPARE(f.money("select 借方金额 from 财_业务总结 where 机号=4 and 类别=1"), M("50"));
        QCOMPARE(f.count("select count(*) from 财_业务总结 where 机号=4"), 33);
        // Running again replaces the workstation's rows, never adds to them.
        rebuildBusinessSummary(*f.db, 3, QDate(2026, 11, 1), QDate(2026, 12, 31));
        QCOMPARE(f.count("select count(*) from 财_业务总结 where 机号=3"), 33);
        QCOMPARE(f.money("select 借方金额 from 财_业务总结 where 机号=3 and 类别=1"), M("150"));
    }
};

// The management overview on two branches.
//   branch 1 (总机构): account 1000; stock P1 10 × 10 = 100 (仓库 11);
//     receivable 300 with 100 settled → 200; payable 150 → −150;
//     lent 80 → 80; borrowed 60 → −60; total 1170.
//   branch 2 (分机构): stock P2 −2 × 2.5 in 仓库 13 → one anomaly of −5.
//   December: sale 200 at cost 6 × 10 (surplus 140), return 50 at cost 6 × 5
//   (surplus −20), other income 30 and expense 20 (surplus 10): 130.
namespace {

struct OverviewFixture : test::DocumentDb {
    MainWindow mainfrm;

    OverviewFixture()
    {
        session().gMonthStart = QDate(2026, 12, 1);
        session().gAllBranches = 1;
        setMainfrm(&mainfrm);
        db->exec("insert into 商品资料(商品编号,品名,类别,平均价) values (1,'主机','电脑',10),(2,'键盘','配件',2.5)");
        db->exec("insert into 仓库资料(仓库编号,仓库名字,删除,shopid) values (11,'一号仓',0,1),(13,'分仓',0,2)");
        db->exec("insert into 仓库库存(商品编号,仓库编号,数量) values (1,11,10),(2,13,-2)");
        db->exec("update 财_账户 set 金额=1000 where 账户编号=1");
        db->exec("insert into 财_借贷表(单号,类别,借款,贷款,结算金额,结算,shopid) values "
                 "('X1','借',300,0,100,0,1),('J1','贷',0,150,0,0,1),('X0','借',999,0,999,1,1)");
        db->exec("insert into 财_借贷业务(单号,借贷类别,借出金额,借入金额,结算金额,结算,shopid) values "
                 "('JD1',1,80,0,0,0,1),('JD2',0,0,60,0,0,1)");
        db->exec("insert into 销售主表(销售单号,销售日期,实收金额,shopid) values ('X1','2026-12-13 15:00:00',200,1),"
                 "('X9','2026-11-30',700,1)");
        db->exec("insert into 销售明细(单号,商品编号,数量,商品价格,进价) values ('X1',1,10,20,6),('X9',1,10,70,6)");
        db->exec("insert into 销售退货主表(单号,退货日期,金额,shopid) values ('T1','2026-12-05',50,1)");
        db->exec("insert into 销售退货明细(单号,商品编号,数量,商品价格,进价) values ('T1',1,5,10,6)");
        db->exec("insert into 财_收支主表(单号,日期,收支,金额,shopid) values ('S1','2026-12-03',1,30,1),('S2','2026-12-04',0,20,1)");
    }
    ~OverviewFixture() { setMainfrm(nullptr); }
    Money line(int machine, const char *name, const char *column)
    {
        return money(QString("select %1 from 经营统计表 where 机号=:m and 说明=:n").arg(column),
                     {{"m", machine}, {"n", name}});
    }
};

}  // namespace

class ManagementOverviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // From the value kept per warehouse, and in a file made before it was
    // kept, from the stock rows.
    void branchFiguresByHand_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept") << true;
        QTest::newRow("summed") << false;
    }
    void branchFiguresByHand()
    {
        QFETCH(bool, kept);
        OverviewFixture f;
        if (!kept)
            test::dropKeptStockValue(*f.db);
        fillBranchFigures(*f.db, 0);
        auto fig = [&](int shop, const char *column) {
            return f.money(QString("select %1 from 企业状况 where shopid=:s").arg(column), {{"s", shop}});
        };
        QCOMPARE(fig(1, "账户资金"), M("1000"));
        QCOMPARE(fig(1, "库存金额"), M("100"));
        QCOMPARE(fig(1, "库存量"), M("10"));
        QCOMPARE(fig(1, "应收"), M("200"));
        QCOMPARE(fig(1, "应付"), M("-150"));
        QCOMPARE(fig(1, "借出"), M("80"));
        QCOMPARE(fig(1, "借入"), M("-60"));
        QCOMPARE(fig(1, "仓库"), M("2"));
        QCOMPARE(fig(1, "仓库异常"), M("0"));
        QCOMPARE(fig(2, "仓库异常"), M("1"));
        QCOMPARE(fig(2, "异常金额"), M("-5"));
        QCOMPARE(fig(2, "账户资金"), M("0"));
        // The stock rows of every branch are summed in one pass: a branch
        // without warehouses gets empty figures, a warehouse of no branch
        // counts for none, and one branch asked alone gets what it got
        // among all of them.
        f.db->exec("insert into 企业状况 (shopid,名称) values (3,'三店')");
        f.db->exec("insert into 仓库资料(仓库编号,仓库名字,删除,shopid) values (14,'无主仓',0,null)");
        f.db->exec("insert into 仓库库存(商品编号,仓库编号,数量) values (1,14,-7)");
        f.db->exec("update 企业状况 set 库存金额=99,库存量=99,仓库异常=99,异常金额=99");
        fillBranchFigures(*f.db, 0);
        for (const char *column : {"库存金额", "库存量", "仓库异常", "异常金额"})
            QCOMPARE(fig(3, column), M("0"));
        QCOMPARE(fig(1, "库存金额"), M("100"));
        QCOMPARE(fig(2, "异常金额"), M("-5"));
        f.db->exec("update 企业状况 set 库存金额=99,库存量=99,仓库异常=99,异常金额=99");
        fillBranchFigures(*f.db, 2);
        QCOMPARE(fig(2, "库存量"), M("-2"));
        QCOMPARE(fig(2, "仓库异常"), M("1"));
        QCOMPARE(fig(2, "异常金额"), M("-5"));
        QCOMPARE(fig(2, "库存金额"), M("-5"));
        QCOMPARE(fig(1, "库存金额"), M("99"));
    }

    // Opening asks for the month with all branches; the lines, their
    // surplus, the pie and its title, the bars.
    void openingShowsTheMonth()
    {
        OverviewFixture f;
        ManagementOverviewScreen scr;
        scr.show();
        QCOMPARE(f.count("select count(*) from jytjb where shopid=0 and 机号=3"), 1);
        QCOMPARE(f.db->scalar("select begindate from jytjb").toString().left(10), QString("2026-12-01"));
        QCOMPARE(scr.q1->recordCount(), 2);
        scr.q1->first();
        QCOMPARE(scr.q1->fieldByName("企业资金汇总").asMoney(), M("1170"));
        QCOMPARE(f.line(3, "销售出仓", "收入"), M("200"));
        QCOMPARE(f.line(3, "销售出仓", "成本"), M("60"));
        QCOMPARE(f.line(3, "销售退货", "支出"), M("-50"));
        QCOMPARE(f.line(3, "销售退货", "成本"), M("-30"));
        QCOMPARE(f.line(3, "其它收支", "收入"), M("30"));
        QCOMPARE(f.line(3, "其它收支", "支出"), M("-20"));
        QCOMPARE(scr.pieTitle(), QString("总机构利润汇总：￥130"));
        QCOMPARE(scr.g1->footerText(4), QString("￥130"));
        QCOMPARE(scr.pieSlices(), 2);  // 销售出仓 140 and 其它收支 10
        QCOMPARE(scr.branchBars(), 2);
        // 最近7天 on the 13th: the 7th to the 13th; the return of the 5th is out.
        scr.b4Click();
        QCOMPARE(scr.t1->date(), QDate(2026, 12, 7));
        QCOMPARE(f.line(3, "销售退货", "支出"), M("0"));
        // 本年 from a start date in a past year: 1 January of that year.
        scr.t1->setDate(QDate(2025, 6, 1));
        scr.b6Click();
        QCOMPARE(scr.t1->date(), QDate(2025, 1, 1));
        QCOMPARE(f.line(3, "销售出仓", "收入"), M("900"));
    }

    // A bar's label shows its amount in full to the fen, also in the
    // billions (a sum of the stock rows' values in floating point may end
    // in parts of a fen).
    void barLabelsInFull()
    {
        OverviewFixture f;
        f.db->exec("update 财_账户 set 金额=30688270000.7503 where 账户编号=1");
        ManagementOverviewScreen scr;
        scr.resize(1000, 700);
        scr.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scr));
        auto *view = scr.findChild<QChartView *>("dc1");
        QVERIFY(view);
        QStringList labels;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                labels.clear();
                for (QGraphicsItem *item : view->scene()->items())
                    if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
                        labels << text->toPlainText();
                return labels.contains("30688270170.75");
            }(),
            5000);
        for (const QString &label : labels)
            QVERIFY2(!label.contains("e+"), qPrintable(label));
    }

    void oneBranch()
    {
        OverviewFixture f;
        ManagementOverviewScreen scr;
        scr.show();
        session().gReportShopId = 2;
        scr.b2Click();
        QCOMPARE(f.count("select count(*) from jytjb where shopid=2"), 1);
        QCOMPARE(scr.q1->recordCount(), 1);
        QCOMPARE(scr.pieTitle(), QString("分机构利润汇总：￥0"));
        QCOMPARE(scr.pieSlices(), 0);
        // A branch without business still shows its zero totals.
        for (int column = 1; column <= 4; ++column)
            QCOMPARE(scr.g1->footerText(column), QString("￥0.00"));
    }

    // Two workstations asking at once each read the lines of their own
    // period.
    void twoWorkstations()
    {
        OverviewFixture f;
        const test::WriteRace race = test::raceWrites(
            *f.db,
            [](Db &db) {
                db.exec("insert into jytjb(begindate,enddate,shopid,机号) values ('2026-12-01','2026-12-31',0,3)");
                fillManagementRequest(db, {{"begindate", "2026-12-01"}, {"enddate", "2026-12-31"}, {"shopid", 0}, {"机号", 3}});
            },
            [](Db &db) {
                Transaction tx(db);
                db.exec("insert into jytjb(begindate,enddate,shopid,机号) values ('2026-11-01','2026-11-30',0,4)");
                fillManagementRequest(db, {{"begindate", "2026-11-01"}, {"enddate", "2026-11-30"}, {"shopid", 0}, {"机号", 4}});
                tx.commit();
            });
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(race.saved);
        QCOMPARE(f.line(3, "销售出仓", "收入"), M("200"));
        QCOMPARE(f.line(4, "销售出仓", "收入"), M("700"));
        QCOMPARE(f.count("select count(*) from 经营统计表 where 机号=3"), f.count("select count(*) from 经营统计表 where 机号=4"));
    }

    void endBeforeStartAsksNothing()
    {
        OverviewFixture f;
        ManagementOverviewScreen scr;
        scr.show();
        scr.t1->setDate(QDate(2026, 12, 10));
        scr.t2->setDate(QDate(2026, 12, 9));
        test::TestDesktop desk;
        desk.messages().expectInformation("开始日期不能大于结束日期,请重新输入!");
        scr.b2Click();
        QCOMPARE(f.count("select count(*) from jytjb"), 1);
    }
};

TAVK_DB_TEST_CLASS(StockReportsTest)
TAVK_DB_TEST_CLASS(ManagementOverviewTest)
#include "stock_reports_test.moc"
