// The progress of purchase and sales orders follows one rule: it is derived
// from the documents that deliver against the order (receipts, sales-out
// bills), whatever was saved, changed or deleted before. Every case runs on
// both kinds of order.
#include "platform/money.h"
#include "sales/sales_order_progress.h"
#include "stock/purchase_order_progress.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

namespace {

// One kind of order with the documents delivering against it.
struct OrderKind {
    const char *name;
    const char *orderHeader;
    const char *orderLines;
    const char *docLines;
    const char *refColumn;
    void (*refresh)(Db &, const QString &);
};

const OrderKind kKinds[] = {
    {"purchase", "进货订单主表", "进货订单明细", "进货明细", "订单号", refreshPurchaseOrderProgress},
    {"sales", "销售订单主表", "销售订单明细", "销售明细", "客户订单号", refreshSalesOrderProgress},
};

const QString kOrder = QStringLiteral("D2026050001");
// The customer's own number of the sales order; its bills name the order
// by either number.
const QString kCustomerNo = QStringLiteral("PO-7781");

// "1:10,1:5" → product:quantity pairs.
QList<QPair<int, QString>> pairs(const QString &text)
{
    QList<QPair<int, QString>> out;
    for (const QString &p : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append({p.section(QLatin1Char(':'), 0, 0).toInt(), p.section(QLatin1Char(':'), 1, 1)});
    return out;
}

}  // namespace

class SalesOrderProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Steps: "A=1:8" saves document A with those lines (replacing what it
    // had), "A=" deletes it; after each step the delivering screen's
    // refresh runs. Where the old sales rule counted deliveries up and down
    // it ended elsewhere; the comment says where.
    void derivedFromTheDeliveringDocuments_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("orderLines");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("done");  // 完成数量 of the order lines in entry order
        QTest::addColumn<bool>("complete");
        struct Case {
            const char *name, *lines;
            QStringList steps;
            const char *done;
            bool complete;
        };
        const Case cases[] = {
            {"partly, over two documents", "1:10,1:5,2:4", {"A=1:8", "B=1:6"}, "10,4,0", false},
            {"in full, over two documents", "1:10,2:4", {"A=1:10", "B=2:4"}, "10,4", true},
            {"one document deleted", "1:10,1:5", {"A=1:8", "B=1:6", "B="}, "8,0", false},
            {"one document changed to less", "1:10,2:4", {"A=1:10,2:4", "A=1:3"}, "3,0", false},
            // counted up, the line held 12
            {"more than ordered", "1:10", {"A=1:12"}, "10", true},
            // counted up, the last line held 10
            {"more than ordered, two lines of one product", "1:10,1:5", {"A=1:20"}, "10,5", true},
            {"more than ordered, then changed to less", "1:10,1:5", {"A=1:20", "A=1:12"}, "10,2", false},
            // counted up, the line held -2
            {"a return and no delivery", "1:10", {"A=1:-2"}, "0", false},
            {"a return after a delivery", "1:10", {"A=1:7", "B=1:-2"}, "5", false},
            {"a product the order does not have", "1:10", {"A=3:5"}, "0", false},
        };
        for (int k = 0; k < 2; ++k)
            for (const Case &c : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(kKinds[k].name, c.name)))
                    << k << c.lines << c.steps << c.done << c.complete;
    }

    void derivedFromTheDeliveringDocuments()
    {
        QFETCH(int, kind);
        QFETCH(QString, orderLines);
        QFETCH(QStringList, steps);
        QFETCH(QString, done);
        QFETCH(bool, complete);
        const OrderKind &k = kKinds[kind];
        const bool sales = QLatin1String(k.name) == QLatin1String("sales");
        DbPtr db = test::freshMainDb();
        if (sales)
            db->exec("insert into 销售订单主表 (订单号,客户订单号,客户) values (:a,:b,101)", {{"a", kOrder}, {"b", kCustomerNo}});
        else
            db->exec("insert into 进货订单主表 (订单号,客户) values (:a,1)", {{"a", kOrder}});
        for (const auto &[product, qty] : pairs(orderLines))
            db->exec(QStringLiteral("insert into %1 (单号,商品编号,数量,完成,完成数量) values (:a,:b,:c,0,0)").arg(k.orderLines),
                     {{"a", kOrder}, {"b", product}, {"c", qty}});

        for (const QString &step : steps) {
            const QString doc = step.section(QLatin1Char('='), 0, 0);
            db->exec(QStringLiteral("delete from %1 where 单号=:a").arg(k.docLines), {{"a", doc}});
            // Sales bills name the order by its number or by the customer's.
            const QString ref = sales && doc == QStringLiteral("B") ? kCustomerNo : kOrder;
            for (const auto &[product, qty] : pairs(step.section(QLatin1Char('='), 1)))
                db->exec(QStringLiteral("insert into %1 (单号,商品编号,数量,%2) values (:a,:b,:c,:d)").arg(k.docLines, k.refColumn),
                         {{"a", doc}, {"b", product}, {"c", qty}, {"d", ref}});
            k.refresh(*db, kOrder);
        }

        QStringList got;
        for (const auto &row : db->select(QStringLiteral("select 数量,完成数量,完成 from %1 where 单号=:a order by 自动编号")
                                              .arg(k.orderLines),
                                          {{"a", kOrder}})
                                   .rows) {
            const Money ordered = Money::fromVariant(row[0]), filled = Money::fromVariant(row[1]);
            got << filled.toPlainString();
            QCOMPARE(row[2].toInt() != 0, filled >= ordered);  // a line is done exactly when it is filled
        }
        QCOMPARE(got.join(QLatin1Char(',')), done);
        QCOMPARE(db->scalar(QStringLiteral("select 完成 from %1 where 订单号=:a").arg(k.orderHeader), {{"a", kOrder}}).toInt() != 0,
                 complete);
    }
};

TAVK_DB_TEST_CLASS(SalesOrderProgressTest)
#include "sales_order_progress_test.moc"
