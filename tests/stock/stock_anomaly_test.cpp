// The stock anomaly screen and the movement trace the data layer computes
// for a prorunning request: the branch's stock rows, the filters, and the
// trace of a product with receipts, sales, a transfer and a stock-taking.
#include "core/services/data_module.h"
#include "core/services/movement_kinds.h"
#include "core/services/requests.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "stock/stock_anomaly_screen.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/test_values.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>

using namespace tavk;

namespace {

// Warehouses 1 默认仓库 and 2 二号库 of branch 1, 3 分店库 of branch 2.
// Products 1 螺丝 (五金), 2 螺母 (五金), 3 扳手 (工具). Stock: 螺丝 -3 in 1
// and 5 in 2, 螺母 -1 in 3 (the other branch), 扳手 0 in 1 and 4 in 2.
// 螺丝's movements: a receipt, a sale, a transfer 1 → 2, a stock-taking
// in 2 that found half a piece less, and a receipt in 3; 螺母 has a sale.
struct StockAnomalyFixture : test::DocumentDb {
    StockAnomalyFixture()
    {
        Db &d = *db;
        d.exec("insert into 仓库资料 (仓库编号,仓库名字,shopid) values (2,'二号库',1),(3,'分店库',2)");
        d.exec("update 仓库资料 set shopid=1 where 仓库编号=1");
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位) values (1,'螺丝','五金','个'),(2,'螺母','五金','个'),"
               "(3,'扳手','工具','把')");
        d.exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (1,1,-3),(1,2,5),(2,3,-1),(3,1,0),(3,2,4)");
        const QString in = movement::purchaseIn(), out = movement::salesOut();
        struct Move {
            const char *no;
            int product;
            const char *when;
            int warehouse;
            const char *in;
            const char *out;
            QString kind;
        };
        const Move moves[] = {
            {"J202612010001", 1, "2026-12-01 09:00:00", 1, "10", "0", in},
            {"X202612030001", 1, "2026-12-03 10:00:00", 1, "0", "3", out},
            {"D202612050001", 1, "2026-12-05 15:30:00", 1, "0", "2", movement::transferOut()},
            {"D202612050001", 1, "2026-12-05 15:30:00", 2, "2", "0", movement::transferIn()},
            {"P202612070001", 1, "2026-12-07 08:00:00", 2, "1.5", "2", movement::stockTaking()},
            {"J202612020009", 1, "2026-12-02 11:00:00", 3, "7", "0", in},
            {"X202612040002", 2, "2026-12-04 12:00:00", 3, "0", "1", out},
        };
        for (const Move &m : moves)
            d.exec("insert into 商品流通表 (单号,商品编号,日期,进出仓,进数量,出数量,类型) values (:a,:b,:c,:d,:e,:f,:g)",
                   {{"a", m.no}, {"b", m.product}, {"c", m.when}, {"d", m.warehouse},
                    {"e", test::M(m.in).toVariant()}, {"f", test::M(m.out).toVariant()}, {"g", m.kind}});
    }

    // The trace table as "说明 单号 进仓 出仓 仓库" lines, in the screen's order.
    QStringList trace()
    {
        QStringList out;
        const DbRows r = db->select("select 说明,单号,进仓,出仓,仓库 from 商品流动临时表 order by 日期,编号");
        for (const auto &row : r.rows)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(row[0].toString(), row[1].toString(),
                            Money::fromVariant(Db::fromDb(row[2])).toPlainString(),
                            Money::fromVariant(Db::fromDb(row[3])).toPlainString(), row[4].toString());
        return out;
    }

    void request(int product, int shop, bool dated = false, const QString &from = {}, const QString &to = {})
    {
        DM()->insertRequest("prorunning", {{"proid", product}, {"shopid", shop}, {"bedate", from.isEmpty() ? "2011-01-01" : from},
                                           {"enddate", to.isEmpty() ? "2026-12-13" : to}, {"dateid", dated ? 1 : 0}});
    }
};

QStringList stockRows(DataSet *q)
{
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->value("品名").toString() + "@" + q->value("仓库编号").toString() + "=" +
                   Money::fromVariant(q->value("数量")).toPlainString();
    out.sort();
    return out;
}

}  // namespace

class StockAnomalyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void traceListsTheProductsMovementsOfTheBranch_data()
    {
        QTest::addColumn<int>("shop");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QStringList>("expected");
        const QString receipt = "采购进仓 J202612010001 10 0 1", sale = "销售出仓 X202612030001 0 3 1",
                      transferOut = "仓库调出 D202612050001 0 2 1", transferIn = "仓库调入 D202612050001 2 0 2",
                      counted = "仓库产品盘点 P202612070001 0 0.5 2", branch2 = "采购进仓 J202612020009 7 0 3";
        QTest::newRow("branch 1") << 1 << false << QStringList{receipt, sale, transferOut, transferIn, counted};
        QTest::newRow("every branch") << 0 << false
                                      << QStringList{receipt, branch2, sale, transferOut, transferIn, counted};
        // The end day counts whole: the transfer at 15:30 of the 5th is in.
        QTest::newRow("3rd to 5th") << 1 << true << QStringList{sale, transferOut, transferIn};
    }
    void traceListsTheProductsMovementsOfTheBranch()
    {
        QFETCH(int, shop);
        QFETCH(bool, dated);
        QFETCH(QStringList, expected);
        StockAnomalyFixture f;
        f.request(2, 0);  // an earlier answer is replaced
        f.request(1, shop, dated, "2026-12-03", "2026-12-05");
        QCOMPARE(f.trace(), expected);
        QCOMPARE(f.count("select count(*) from prorunning"), 2);
    }

    void theScreenListsNegativeStockOfItsBranchAndTraces()
    {
        StockAnomalyFixture f;
        test::TestDesktop desk;
        desk.clock().setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        session().gAnomalyShopId = 1;
        auto w = test::shown<StockAnomalyScreen>();
        // Only the negative rows of branch 1's warehouses.
        QCOMPARE(stockRows(w->q1), QStringList{"螺丝@1=-3"});
        QCOMPARE(w->t2->date(), QDate(2026, 12, 13));

        // Without the tick a name lists every stock row of the products.
        w->c1->setChecked(false);
        w->f1->setEditText("螺");
        QCOMPARE(stockRows(w->q1), (QStringList{"螺丝@1=-3", "螺丝@2=5"}));
        // A category text matches every category that contains it.
        w->com1->setCurrentIndex(1);
        w->f1->setEditText("工");
        QCOMPARE(stockRows(w->q1), (QStringList{"扳手@1=0", "扳手@2=4"}));
        w->c1->setChecked(true);
        w->queryClick();
        QCOMPARE(stockRows(w->q1), QStringList{});

        // An empty list traces nothing.
        desk.messages().expectInformation("");
        w->traceClick();
        QCOMPARE(f.count("select count(*) from prorunning"), 0);

        // Each trace is one request row; the grid shows the answer.
        w->com1->setCurrentIndex(0);
        w->f1->setEditText("螺丝");
        w->traceClick();
        w->traceClick();
        QCOMPARE(f.count("select count(*) from prorunning where proid=1 and shopid=1 and dateid=0"), 2);
        QCOMPARE(w->q2->recordCount(), 5);
        w->q2->last();
        QCOMPARE(w->q2->value("说明").toString(), QString("仓库产品盘点"));
        QCOMPARE(w->q2->value("所属仓库").toString(), QString("二号库"));
    }

    void twoTracesAtOnceLeaveTheLaterAnswerWhole()
    {
        StockAnomalyFixture f;
        auto trace = [](int product) {
            return [product](Db &on) {
                Transaction tx(on);
                const DbParamList row{{"proid", product}, {"shopid", 0}, {"bedate", "2011-01-01"},
                                      {"enddate", "2026-12-13"}, {"dateid", 0}};
                on.exec("insert into prorunning (proid,shopid,bedate,enddate,dateid) values (:proid,:shopid,:bedate,"
                        ":enddate,:dateid)",
                        row);
                runRequestHandler(on, "prorunning", row);
                tx.commit();
            };
        };
        const test::WriteRace race = test::raceWrites(*f.db, trace(1), trace(2));
        QVERIFY2(race.saved, qPrintable(race.error));
        QCOMPARE(f.trace(), QStringList{"销售出仓 X202612040002 0 1 3"});
    }
};

TAVK_DB_TEST_CLASS(StockAnomalyTest)
#include "stock_anomaly_test.moc"
