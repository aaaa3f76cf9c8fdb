// The POS desk's sale without its screen: the desk's arithmetic as tables
// (subtotals with and without rounding, change, the payment's refusals),
// what one sale leaves in every table it touches, that a refused or failed
// sale leaves nothing, and two desks taking the same last unit or the same
// prepaid balance at once.
#include "core/services/movement_kinds.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "sales/pos_sale_writer.h"
#include "tests/common/document_fixture.h"
#include "tests/common/movement_kinds_check.h"
#include "tests/common/seed_rows.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace tavk;
using test::M;

namespace {

// Warehouse 1 holds 10 cola (also sold by the box of 6, unit 20), 5 tea
// and one last lighter; 王丽 holds card 8801 and a prepaid balance of 50,
// customer 1 (默认客户) is the desk's walk-in customer.
struct PosSaleWriterFixture : test::DocumentDb {
    test::TestDesktop desk;

    PosSaleWriterFixture()
    {
        Session &s = session();
        // Negative stock is off, so a shortage refuses the sale; negativeStockAllowed turns it on
        // after this constructor has run.
        s.gAllowNegativeStock = 0;
        s.gNowTime = QTime(9, 30, 5);
        s.gNowTimeText = "09:30:05";
        Db &d = *db;
        test::insertRows<test::CustomerRow>(d, {{.id = 21, .name = "王丽", .card = 8801, .prepaid = M("50")}});
        using test::ProductRow;
        test::insertRows<ProductRow>(
            d, {{.id = 1, .name = "可乐", .barcode = "6901", .price = M("3"), .average = M("1.8"),
                 .units = {{.id = 10, .unit = "瓶", .price = M("3")},
                           {.id = 20, .unit = "箱", .price = M("16"), .ratio = Money(6), .main = false}}},
                {.id = 2, .name = "红茶", .barcode = "6902", .price = M("1.5"), .units = {{.id = 11, .unit = "瓶"}}},
                {.id = 3, .name = "打火机", .barcode = "6903", .price = M("2"), .units = {{.id = 12, .unit = "个"}}}});
        postStockMovements(d, {{"期初", 1, 1, s.gToday, Money(10), Money(), "期初", Money()},
                               {"期初", 2, 1, s.gToday, Money(5), Money(), "期初", Money()},
                               {"期初", 3, 1, s.gToday, Money(1), Money(), "期初", Money()}});
    }

    // Builds a cart line from amounts written as text, so no decimal is spelled as a double. The
    // cost is per unit sold: a box costs 10.8, which is six bottles at 1.8.
    static PosLine line(int product, int unit, const char *qty, const char *price, const char *cost = "0")
    {
        return {product, unit, M(qty), M(price), M(cost)};
    }

    // Gives a complete, payable sale that a test then bends where it needs to. It proposes number
    // 1001 each time, pays cash unless changed, and hands over 1000, so cash is not short until a
    // test lowers it. The name follows the customer number because the balance refusal quotes it.
    static PosSale sale(QVector<PosLine> lines, int customer = 21, int card = 8801)
    {
        PosSale p;
        p.no = "P03202612131001";
        p.customerId = customer;
        p.customerName = customer == 21 ? "王丽" : "默认客户";
        p.memberCard = card;
        p.warehouseId = 1;
        p.accountId = 1;
        p.saleTime = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5));
        p.lines = std::move(lines);
        p.received = M("1000");
        return p;
    }

    Money stock(int product) { return warehouseStock(*db, product, 1); }
    // Sums the points ledger by card, not the running totals kept elsewhere; coalesce turns the
    // null sum of no rows into 0.
    Money points(int card)
    {
        return money("select coalesce(sum(金额),0) from Quenda_会员积分表 where 贵宾号=:a", {{"a", card}});
    }
    // Every row a sale may write, as text: equal snapshots, nothing written.
    QStringList rows()
    {
        QStringList out;
        for (const char *t : {"销售POS主表", "销售POS明细", "Quenda_会员积分表", "Quenda_会员积分累计表", "POS积分表",
                              "财_现金流量表", "财_客户对账表", "财_账户", "Quenda_客户资料", "仓库库存", "商品流通表",
                              "商品资料", "操作流程"}) {
            // Selecting from a missing table would fail. One refused-sale case renames 财_客户对账表, so
            // the snapshot has to be able to skip it.
            if (!db->tableExists(t))
                continue;
            const DbRows r = db->select(QString("select * from ") + t);
            for (const auto &row : r.rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << v.toString();
                out << QString(t) + ":" + cells.join('|');
            }
        }
        // Without an order by, the database may return rows in any order, so sorting is what makes
        // two snapshots comparable. Duplicates stay in the list, so an added copy of a row still
        // shows.
        out.sort();
        return out;
    }
};

}  // namespace

// Tests the desk's calculations and payment check as plain functions. No fixture is built, so this
// class is registered without the database that the writer's tests need.
class PosArithmeticTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs subtotals() once for each row here. The halves 4.5 and 0.5 go up to 5 and 1, where
    // half-to-even rounding would give 4 and 0. The 0.4999 row must give 0: rounding to cents
    // first would make it 0.50 and then 1.
    void subtotals_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("noRounding");
        QTest::addColumn<QString>("subtotal");
        QTest::newRow("3 x 1.50 to whole yuan, half up") << "3" << "1.5" << false << "5";
        QTest::newRow("3 x 1.10 to whole yuan") << "3" << "1.1" << false << "3";
        QTest::newRow("3 x 1.50 kept") << "3" << "1.5" << true << "4.5";
        QTest::newRow("3 x 1.10 kept") << "3" << "1.1" << true << "3.3";
        QTest::newRow("half a yuan rounds away from zero") << "1" << "0.5" << false << "1";
        QTest::newRow("just under a half") << "1" << "0.4999" << false << "0";
        QTest::newRow("gift at price 0") << "2" << "0" << false << "0";
        QTest::newRow("weighed 0.35 kg x 12.80 kept") << "0.35" << "12.8" << true << "4.48";
    }
    void subtotals()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(bool, noRounding);
        QFETCH(QString, subtotal);
        QCOMPARE(posLineSubtotal(Money::fromString(qty), Money::fromString(price), noRounding), Money::fromString(subtotal));
    }

    // The amount due is the sum of the rounded lines, not the rounded sum.
    void amountDueSumsRoundedLines()
    {
        const QVector<PosLine> lines = {{1, 0, M("3"), M("1.5"), {}}, {2, 0, M("3"), M("1.1"), {}}};
        // Line by line, 4.5 becomes 5 and 3.3 becomes 3, which gives 8; with rounding off the same
        // lines give 4.5 + 3.3 = 7.8.
        QCOMPARE(posAmountDue(lines, false), M("8"));
        QCOMPARE(posAmountDue(lines, true), M("7.8"));
        QCOMPARE(posChange(M("10"), M("8")), M("2"));
    }

    // The last column is the expected refusal, empty when the payment is accepted. The limits are
    // inclusive: 45.5 pays 45.5 but 45.49 does not, and a balance of 50 covers 50 but not 50.01.
    // The prepaid rows hand over 0, so received money plays no part in accepting them.
    void payments_data()
    {
        QTest::addColumn<bool>("prepaid");
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("balance");  // "none": no such customer
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cash exactly the amount due") << false << "45.5" << 2 << "45.5" << "" << "";
        QTest::newRow("cash one cent short") << false << "45.5" << 2 << "45.49" << "" << posCashShortText();
        QTest::newRow("cash above, change given") << false << "45.5" << 2 << "100" << "" << "";
        // Ten yuan are offered, yet the sale is refused: enough cash does not make an amount due
        // of 0 payable.
        QTest::newRow("gifts only: nothing to pay") << false << "0" << 1 << "10" << "" << posZeroAmountText();
        QTest::newRow("empty cart") << false << "0" << 0 << "0" << "" << posZeroAmountText();
        QTest::newRow("prepaid equal to the amount due") << true << "50" << 1 << "0" << "50" << "";
        QTest::newRow("prepaid one cent above the balance")
            << true << "50.01" << 1 << "0" << "50" << QString("客户：王丽 预付款账户剩余金额-￥50元,余额不足，请先充值~！");
        QTest::newRow("prepaid for no customer") << true << "5" << 1 << "0" << "none" << posNoPrepaidCustomerText();
    }
    void payments()
    {
        QFETCH(bool, prepaid);
        QFETCH(QString, due);
        QFETCH(int, lines);
        QFETCH(QString, received);
        QFETCH(QString, balance);
        QFETCH(QString, refusal);
        // nullopt stands for a customer that was not found, which gets its own refusal instead of
        // being treated as a balance of zero.
        const std::optional<Money> bal =
            balance == "none" ? std::nullopt : std::optional<Money>(Money::fromString(balance));
        QCOMPARE(posPaymentRefusal(prepaid ? PosPayment::Prepaid : PosPayment::Cash, Money::fromString(due), lines,
                                   Money::fromString(received), bal, "王丽"),
                 refusal);
    }
};

// The tests save through PosSaleWriter on a fixture of their own and read the tables back with
// plain SQL, so they check the stored rows and not the writer's view of them.
class PosSaleWriterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A member pays cash for 2 cola, a box of cola and 3 tea (rounded to
    // whole yuan: 6 + 16 + 5 = 27).
    void cashSaleOfAMember()
    {
        PosSaleWriterFixture f;
        PosSale s = f.sale({f.line(1, 10, "2", "3", "1.8"), f.line(1, 20, "1", "16", "10.8"), f.line(2, 11, "3", "1.5")});
        const QString no = PosSaleWriter(*f.db).save(s);
        QCOMPARE(no, QString("P03202612131001"));
        const DbParamList p = {{"a", no}};
        const DbRows h = f.db->select("select * from 销售POS主表 where 销售单号=:a", p);
        QCOMPARE(h.size(), 1);
        QCOMPARE(Money::fromVariant(h.value(0, "销售总额")), M("27"));
        // The customer hands over 1000, but 27 is recorded as received: change given back is not
        // income.
        QCOMPARE(Money::fromVariant(h.value(0, "实收金额")), M("27"));
        QCOMPARE(h.value(0, "客户编号").toInt(), 21);
        QCOMPARE(h.value(0, "销售仓库").toInt(), 1);
        QCOMPARE(h.value(0, "收款员").toInt(), 1);
        QCOMPARE(h.value(0, "机号").toInt(), 3);
        QCOMPARE(h.value(0, "销售日期").toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5)));
        QCOMPARE(f.count("select count(*) from 销售POS明细 where 单号=:a", p), 3);
        // The detail rows keep unrounded amounts, 6 + 16 + 4.5 = 26.5, so they do not add up to
        // the header's 27. The cost is 2 x 1.8 + 10.8 = 14.4, as the tea line was given no cost.
        QCOMPARE(f.money("select sum(销售金额) from 销售POS明细 where 单号=:a", p), M("26.5"));
        QCOMPARE(f.money("select sum(进货金额) from 销售POS明细 where 单号=:a", p), M("14.4"));

        // 2 bottles and 6 in the box leave warehouse 1.
        QCOMPARE(f.stock(1), M("2"));
        QCOMPARE(f.stock(2), M("2"));
        // The product row keeps its own stock total, which must agree with the warehouse figure
        // because the cola lies in warehouse 1 alone.
        QCOMPARE(f.money("select 现有库存 from 商品资料 where 商品编号=1"), M("2"));
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, no, {movement::posSale()});

        const DbRows cash = f.db->select("select * from 财_现金流量表 where 单号=:a", p);
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash.value(0, "类别编号").toInt(), 10905);
        QCOMPARE(cash.value(0, "款项类别").toString(), QString("Pos销售收款"));
        QCOMPARE(cash.value(0, "款项说明").toString(), QString("王丽"));
        QCOMPARE(cash.value(0, "账户").toInt(), 1);
        QCOMPARE(Money::fromVariant(cash.value(0, "收入金额")), M("27"));
        QCOMPARE(f.money("select 金额 from 财_账户 where 账户编号=1"), M("27"));

        // There is no where clause, so this must be the single row in the whole ledger. The three
        // running totals below are stored separately and have to match its 27.
        const DbRows led = f.db->select("select * from Quenda_会员积分表");
        QCOMPARE(led.size(), 1);
        QCOMPARE(led.value(0, "贵宾号").toInt(), 8801);
        QCOMPARE(led.value(0, "单号").toString(), no);
        QCOMPARE(led.value(0, "结算单号").toString(), no);
        QCOMPARE(Money::fromVariant(led.value(0, "金额")), M("27"));
        QCOMPARE(f.money("select 积分 from Quenda_客户资料 where 编号=21"), M("27"));
        QCOMPARE(f.money("select 积分 from Quenda_会员积分累计表 where 贵宾号=8801"), M("27"));
        QCOMPARE(f.money("select 积分 from POS积分表 where 客户编号=21"), M("27"));
        QCOMPARE(f.count("select count(*) from 财_客户对账表"), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "Pos销售单-" + no}}), 1);
    }

    // The walk-in customer: no ledger row, but its running points grow sale
    // by sale; the second sale of the day takes the next number.
    void walkInCustomerKeepsRunningPoints()
    {
        PosSaleWriterFixture f;
        PosSaleWriter w(*f.db);
        // Both sales propose number 1001. The writer gives the second one another number because
        // the first is taken, so a caller must go by the number save() returns.
        const QString first = w.save(f.sale({f.line(1, 10, "1", "3")}, 1, 0));
        const QString second = w.save(f.sale({f.line(2, 11, "3", "1.5")}, 1, 0));
        QCOMPARE(first, QString("P03202612131001"));
        QCOMPARE(second, QString("P03202612131002"));
        QCOMPARE(f.count("select count(*) from Quenda_会员积分表"), 0);
        // The second sale adds to the existing row instead of inserting another: 3 + 5 = 8, with
        // the tea's 4.5 rounded up.
        QCOMPARE(f.count("select count(*) from POS积分表"), 1);
        QCOMPARE(f.money("select 积分 from POS积分表 where 客户编号=1"), M("8"));
        QCOMPARE(f.money("select sum(收入金额) from 财_现金流量表"), M("8"));
    }

    // Paid from the member's prepaid balance: the balance goes down, a
    // statement entry records it, no cash comes in.
    void prepaidSale()
    {
        PosSaleWriterFixture f;
        PosSale s = f.sale({f.line(1, 10, "2", "3"), f.line(3, 12, "1", "2")});
        s.payment = PosPayment::Prepaid;
        // Nothing is handed over, so the sale passes on the balance alone: 6 + 2 = 8 is taken from
        // 50 and leaves 42.
        s.received = Money();
        const QString no = PosSaleWriter(*f.db).save(s);
        QCOMPARE(f.money("select 预付款 from Quenda_客户资料 where 编号=21"), M("42"));
        const DbRows st = f.db->select("select * from 财_客户对账表 where 单号=:a", {{"a", no}});
        QCOMPARE(st.size(), 1);
        QCOMPARE(st.value(0, "客户编号").toInt(), 21);
        QCOMPARE(st.value(0, "业务编号").toInt(), 90203);
        QCOMPARE(st.value(0, "备注").toString(), QString("POS销售会员账户扣款"));
        QCOMPARE(Money::fromVariant(st.value(0, "借出金额")), M("8"));
        QCOMPARE(f.count("select count(*) from 财_现金流量表"), 0);
        // A prepaid sale earns points just as a cash sale does. Selling the last lighter is
        // allowed, since stock falling to exactly 0 is not a shortage.
        QCOMPARE(f.points(8801), M("8"));
        QCOMPARE(f.stock(3), M("0"));
    }

    // Whatever refuses a sale, or fails in the middle of it, leaves every
    // table as it was.
    void refusedSaleWritesNothing_data()
    {
        // An empty refusal means the message is not compared in full: the stock case checks parts
        // of its text, and the database failure is expected to have no refusal text.
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cash one cent short") << "short" << posCashShortText();
        QTest::newRow("prepaid above the balance")
            << "prepaid" << QString("客户：王丽 预付款账户剩余金额-￥50元,余额不足，请先充值~！");
        QTest::newRow("prepaid for a customer that is gone") << "gone" << posNoPrepaidCustomerText();
        QTest::newRow("gifts only") << "gift" << posZeroAmountText();
        QTest::newRow("more lighters than the warehouse holds") << "stock" << QString();
        QTest::newRow("a database failure after the ledger was written") << "statement table broken" << QString();
    }
    void refusedSaleWritesNothing()
    {
        QFETCH(QString, why);
        QFETCH(QString, refusal);
        PosSaleWriterFixture f;
        // The stock case uses these lines unchanged. Ten cola are exactly what the warehouse
        // holds, so the second line, two lighters against one, is what fails the sale.
        PosSale s = f.sale({f.line(1, 10, "10", "3"), f.line(3, 12, "2", "2")});
        if (why == "short") {
            s.lines = {f.line(1, 10, "1", "3")};
            s.received = M("2.99");
        } else if (why == "prepaid" || why == "gone") {
            s.payment = PosPayment::Prepaid;
            // With rounding on, 50.01 would become 50, which the balance of 50 covers, and the
            // sale above the balance would go through.
            s.noRounding = true;
            s.lines = {f.line(1, 10, "1", "50.01")};
            if (why == "gone")
                s.customerId = 999;
        } else if (why == "gift") {
            s.lines = {f.line(1, 10, "1", "0")};
        } else if (why == "statement table broken") {
            // The database fails the last money step of a prepaid sale.
            s.payment = PosPayment::Prepaid;
            // The 6 due is within the balance of 50, so the sale passes its checks and gets as far
            // as writing.
            s.lines = {f.line(1, 10, "2", "3")};
            f.db->exec("alter table 财_客户对账表 rename to 对账表_停用");
        }
        // Taken after the rename, so both snapshots cover the same set of tables.
        const QStringList before = f.rows();
        QString got;
        bool failed = false;
        // A broken sales rule arrives as PosSaleRefused with the cashier's text, a database
        // failure as DbError. Both count as failed, but only the first fills in the text. If
        // save() returns normally, the check on failed stops the test.
        try {
            PosSaleWriter(*f.db).save(s);
        } catch (const PosSaleRefused &e) {
            got = e.message();
            failed = true;
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        if (!refusal.isEmpty())
            QCOMPARE(got, refusal);
        if (why == "stock")
            QVERIFY2(got.contains("打火机") && got.endsWith(posStockShortTail()), qPrintable(got));
        QCOMPARE(f.rows(), before);
    }

    // With negative stock allowed the desk sells what the books lack.
    void negativeStockAllowed()
    {
        PosSaleWriterFixture f;
        // Set after the fixture is built, because its constructor writes 0. One lighter in stock
        // less three sold gives -2.
        session().gAllowNegativeStock = 1;
        PosSaleWriter(*f.db).save(f.sale({f.line(3, 12, "3", "2")}));
        QCOMPARE(f.stock(3), M("-2"));
    }

    // Two desks at once: both sell the last lighter, or both spend 40 of
    // the member's 50. The second waits for the first's lock, then sees
    // what is left and is refused.
    void twoDesksAtOnce_data()
    {
        QTest::addColumn<bool>("prepaid");
        QTest::newRow("the last unit") << false;
        QTest::newRow("the prepaid balance") << true;
    }
    void twoDesksAtOnce()
    {
        QFETCH(bool, prepaid);
        PosSaleWriterFixture f;
        PosSale first = f.sale({prepaid ? f.line(1, 10, "1", "40") : f.line(3, 12, "1", "2")});
        if (prepaid)
            first.payment = PosPayment::Prepaid;
        // Copied after the payment kind is set, so both desks pay the same way. The separate
        // number keeps a clash of sale numbers from being what stops the second sale.
        PosSale second = first;
        second.no = "P03202612131002";
        // Each sale is written through the Db passed to its lambda, not through the fixture's own.
        // A PosSaleRefused is the expected outcome and ends up in race.refusal, while race.error
        // has to stay empty.
        const test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { PosSaleWriter(db).save(first); }, [&](Db &db) { PosSaleWriter(db).save(second); }, test::refusedBy<PosSaleRefused>());
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(!race.saved);
        const QString why = race.refusal;
        if (prepaid) {
            // The text quotes 10, not 50, which shows the second desk read the balance after the
            // first had taken its 40. Judged by the old 50, its own 40 would have fitted.
            QCOMPARE(why, QString("客户：王丽 预付款账户剩余金额-￥10元,余额不足，请先充值~！"));
            QCOMPARE(f.money("select 预付款 from Quenda_客户资料 where 编号=21"), M("10"));
        } else {
            QVERIFY2(why.contains("打火机"), qPrintable(why));
            QCOMPARE(f.stock(3), M("0"));
        }
        // One sale is stored, with points for one sale, 40 or 2, so the refused desk left nothing
        // behind in either table.
        QCOMPARE(f.count("select count(*) from 销售POS主表"), 1);
        QCOMPARE(f.points(8801), prepaid ? M("40") : M("2"));
    }
};

TAVK_TEST_CLASS(PosArithmeticTest)
TAVK_DB_TEST_CLASS(PosSaleWriterTest)
#include "pos_sale_writer_test.moc"
