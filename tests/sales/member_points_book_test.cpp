// Members' points: redemptions and changes by hand (their rows, the
// ledger row, the refusals that write nothing), the member's totals equal
// to the ledger after a seeded mix of sales, redemptions and changes, and
// two desks redeeming one card's points at once.
#include "core/services/member_points.h"
#include "core/services/session.h"
#include "sales/member_points_book.h"
#include "sales/pos_sale_writer.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace tavk;
using test::M;

namespace {

// Three members (cards 8801, 8802, 8803), a gift product, warehouse 1 with
// plenty of it.
struct MemberPointsFixture : test::DocumentDb {
    test::TestDesktop desk;

    MemberPointsFixture()
    {
        // The POS sales in the mixed test take product 5 out of warehouse 1, and this constructor
        // inserts no stock row for it, so sales must be allowed to go below zero.
        session().gAllowNegativeStock = 1;
        session().gDefaultWarehouseId = 1;
        // Customer numbers and cards run in step: number = 20 + card - 8800, so 8802 belongs to
        // 22. give() and redemption() compute the customer that way, so a member added outside the
        // pattern would be booked under the wrong number.
        test::insertRows<test::CustomerRow>(*db, {{.id = 21, .name = "王丽", .card = 8801},
                                                  {.id = 22, .name = "李强", .card = 8802},
                                                  {.id = 23, .name = "赵敏", .card = 8803}});
        test::insertRows<test::ProductRow>(*db, {{.id = 5, .name = "保温杯", .price = M("30"), .units = {{.id = 50, .unit = "个"}}}});
    }

    Money ledger(int card) { return memberPointsOf(*db, card); }
    Money customerPoints(int card)
    {
        return money("select 积分 from Quenda_客户资料 where 卡号=:a", {{"a", card}});
    }
    // Summing gives 0 for a card that has no total row yet, and a duplicate total row would show
    // up as a wrong amount instead of being hidden.
    Money totalRow(int card)
    {
        return money("select coalesce(sum(积分),0) from Quenda_会员积分累计表 where 贵宾号=:a", {{"a", card}});
    }
    // Books a change by hand from a signed number: the sign picks the type and the book gets the
    // size only, so give(8802, -50) sends 减少 with 50. A refusal is not caught here and ends the
    // calling test.
    void give(int card, int points)
    {
        MemberPointsChange c;
        c.card = card;
        c.customerId = 20 + card - 8800;
        c.kind = points < 0 ? "减少" : "增加";
        c.points = qAbs(points);
        MemberPointsBook(*db).change(c);
    }
    // Only fills the request and writes nothing. The points taken are quantity times perPiece, so
    // "3" at 100 asks for 300.
    MemberRedemption redemption(int card, const char *qty, int perPiece)
    {
        MemberRedemption r;
        r.card = card;
        r.customerId = 20 + card - 8800;
        r.giftId = 5;
        r.quantity = M(qty);
        r.pointsPerPiece = perPiece;
        r.warehouseId = 1;
        return r;
    }
    // Flattens the six tables a redemption or change can touch into text lines, so two snapshots
    // compare with one QCOMPARE. A write to a table outside this list goes unnoticed, and NULL and
    // an empty text look the same.
    QStringList rows()
    {
        QStringList out;
        for (const char *t : {"Quenda_会员积分表", "Quenda_会员积分累计表", "POS积分换领表", "POS积分变动表",
                              "Quenda_客户资料", "操作流程"}) {
            const DbRows r = db->select(QString("select * from ") + t);
            for (const auto &row : r.rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << v.toString();
                out << QString(t) + ":" + cells.join('|');
            }
        }
        // The selects have no order by, so sorting keeps a different row order from looking like a
        // change.
        out.sort();
        return out;
    }
};

}  // namespace

class MemberPointsBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A gift of 10 pieces for 1000 points is 100 a piece: 3 pieces take 300.
    void redemptionTakesPoints()
    {
        MemberPointsFixture f;
        // The opening balance is itself a ledger row of +1000, which is why the ledger query below
        // picks out negative amounts.
        f.give(8801, 1000);
        // The returned number is the key of the redemption row and, prefixed with "No:", the
        // reference in the ledger.
        const int n = MemberPointsBook(*f.db).redeem(f.redemption(8801, "3", 100));
        const DbRows r = f.db->select("select * from POS积分换领表 where 单号=:a", {{"a", n}});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.value(0, "VIP号").toInt(), 8801);
        QCOMPARE(r.value(0, "单位").toInt(), 21);
        QCOMPARE(r.value(0, "编号").toInt(), 5);
        QCOMPARE(r.value(0, "积分").toInt(), 300);
        // 原积分 keeps the balance before the redemption, while 积分 above holds the total taken, 3 ×
        // 100, and not the price of one piece.
        QCOMPARE(r.value(0, "原积分").toInt(), 1000);
        QCOMPARE(r.value(0, "仓库").toInt(), 1);
        const DbRows led = f.db->select("select * from Quenda_会员积分表 where 金额<0");
        QCOMPARE(led.size(), 1);
        QCOMPARE(led.value(0, "单号").toString(), "No:" + QString::number(n));
        QCOMPARE(led.value(0, "结算单号").toString(), QString("积分换领"));
        QCOMPARE(Money::fromVariant(led.value(0, "金额")), M("-300"));
        QCOMPARE(f.customerPoints(8801), M("700"));
        QCOMPARE(f.totalRow(8801), M("700"));
        // No stock moves for a gift.
        QCOMPARE(f.count("select count(*) from 商品流通表"), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='会员换领礼品，VIP-No:8801'"), 1);
    }

    // A decrease of 50 is −50 in the change table and in the ledger.
    void changesByHand()
    {
        MemberPointsFixture f;
        f.give(8802, 80);
        f.give(8802, -50);
        // Ordered by number, so row 1 is the decrease, the second change booked.
        const DbRows c = f.db->select("select * from POS积分变动表 order by 编号");
        QCOMPARE(c.size(), 2);
        QCOMPARE(c.value(1, "类型").toString(), QString("减少"));
        QCOMPARE(c.value(1, "积分").toInt(), -50);
        QCOMPARE(c.value(1, "客户").toInt(), 22);
        const DbRows led = f.db->select("select * from Quenda_会员积分表 where 金额<0");
        QCOMPARE(led.size(), 1);
        QCOMPARE(led.value(0, "结算单号").toString(), QString("积分减少"));
        QCOMPARE(led.value(0, "单号").toString(), "No:" + c.value(1, "编号").toString());
        QCOMPARE(Money::fromVariant(led.value(0, "金额")), M("-50"));
        QCOMPARE(f.customerPoints(8802), M("30"));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='减少会员积分，VIP-No:8802-50分'"), 1);
    }

    // The step text selects a branch in the test below; an empty message means the step must
    // succeed.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        // With 300 points on the card, needing exactly 300 passes and leaves 0, while 301 is
        // refused: the limit is inclusive.
        QTest::newRow("exactly the points needed") << "redeem 300" << "";
        QTest::newRow("one point short") << "redeem 301" << "领取礼品需要积分【301】,客户积分不够,请减少数量~!";
        QTest::newRow("card 0") << "redeem card 0" << "VIP卡号不能为零,请重新输入~!";
        QTest::newRow("quantity 0") << "redeem quantity 0" << "请输入换领量品数量~!";
        QTest::newRow("change without member") << "change no member" << "请先选择需要变动积分的客户，请输入VIP号码~！~!";
        QTest::newRow("change without type") << "change no type" << "积分变动类型不能为空，请重新选择~!";
        QTest::newRow("change of 0 points") << "change 0" << "变动积分不能为零，请输入~!";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, step);
        QFETCH(QString, message);
        MemberPointsFixture f;
        f.give(8803, 300);
        // Taken after the 300 points are booked, so that the comparison covers the refused step
        // alone.
        const QStringList before = f.rows();
        MemberPointsBook book(*f.db);
        // Stays empty when nothing is thrown, so the one comparison below catches a missing
        // refusal, an unexpected one and a wrong text.
        QString got;
        try {
            if (step == "redeem 300")
                book.redeem(f.redemption(8803, "1", 300));
            else if (step == "redeem 301")
                book.redeem(f.redemption(8803, "1", 301));
            else if (step == "redeem card 0") {
                MemberRedemption r = f.redemption(8803, "1", 1);
                r.card = 0;
                book.redeem(r);
            }
            else if (step == "redeem quantity 0")
                book.redeem(f.redemption(8803, "0", 1));
            else {
                // Filled by position, so the order of the fields in MemberPointsChange matters
                // here. Each branch below then spoils one field of an otherwise valid change; a
                // step name that matches no branch ends up as the change of 0 points.
                MemberPointsChange c{8803, 23, "增加", "", 5};
                if (step == "change no member")
                    c.customerId = 0;
                else if (step == "change no type")
                    c.kind.clear();
                else
                    c.points = 0;
                book.change(c);
            }
        } catch (const MemberPointsRefused &e) {
            got = e.message();
        }
        QCOMPARE(got, message);
        if (message.isEmpty()) {
            QCOMPARE(f.ledger(8803), M("0"));
            QCOMPARE(f.customerPoints(8803), M("0"));
        } else {
            QCOMPARE(f.rows(), before);
        }
    }

    // Whatever way points move — a POS sale, a redemption, a change by hand,
    // a ledger row inserted as a request — each member's 积分 and the
    // card's total row equal the sum of the card's ledger rows.
    void pointsEqualTheLedgerAfterAMix()
    {
        MemberPointsFixture f;
        session().gNowTime = QTime(10, 0);
        // A fixed seed repeats the same 60 steps on each run, so a failure can be replayed. Adding
        // or moving a draw changes all the steps after it.
        QRandomGenerator rnd(4711);
        const QList<int> cards = {8801, 8802, 8803};
        for (int step = 0; step < 60; ++step) {
            const int card = cards[rnd.bounded(3)];
            const int customer = 20 + card - 8800;
            // Draws 0 to 4, and two of the five values are sales.
            switch (rnd.bounded(5)) {
            case 0:
            case 1: {
                PosSale s;
                s.customerId = customer;
                s.customerName = "会员";
                s.memberCard = card;
                s.warehouseId = 1;
                s.accountId = 1;
                s.noRounding = rnd.bounded(2) == 0;
                s.received = M("100000");
                s.saleTime = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
                // One line of 1 to 4 pieces; the raw price runs from 15000 to 895000 and is never
                // a multiple of 10000, so amounts with a fraction reach the points calculation.
                s.lines = {{5, 50, Money(1 + rnd.bounded(4)), Money::fromRaw(10000 * rnd.bounded(1, 90) + 5000), Money()}};
                PosSaleWriter(*f.db).save(s);
                break;
            }
            case 2:
                try {
                    MemberPointsBook(*f.db).redeem(f.redemption(card, "1", rnd.bounded(1, 120)));
                } catch (const MemberPointsRefused &) {
                    // not enough points: nothing written, the totals stay right
                }
                break;
            case 3:
                // A decrease may exceed the balance. It must still be accepted, because give()
                // lets a refusal escape and the test would stop.
                f.give(card, rnd.bounded(2) == 0 ? rnd.bounded(1, 60) : -rnd.bounded(1, 60));
                break;
            default:
                // This row bypasses MemberPointsBook, so the member's points and the total row
                // have to follow from the ledger insert itself.
                f.dm.insertRequest("Quenda_会员积分表", {{"贵宾号", card}, {"单号", "调整"}, {"结算单号", "调整"},
                                                        {"金额", Money(rnd.bounded(1, 9)).toVariant()}});
                break;
            }
            // All three cards are checked after each step, which also catches points booked to the
            // wrong card and shows the step where the totals parted.
            for (int c : cards) {
                QCOMPARE(f.customerPoints(c), f.ledger(c));
                QCOMPARE(f.totalRow(c), f.ledger(c));
            }
        }
        // Equal totals would prove little if the draws had produced no deductions or no sales, so
        // both must have occurred.
        QVERIFY(f.count("select count(*) from Quenda_会员积分表 where 金额<0") > 0);
        QVERIFY(f.count("select count(*) from 销售POS主表") > 0);
    }

    // Two desks redeem 300 each from a card holding 500 at the same moment:
    // the second waits for the card, then sees 200 and is refused.
    void twoRedemptionsAtOnce()
    {
        MemberPointsFixture f;
        f.give(8801, 500);
        // Both writers use this one request by reference; it is const, and each writer works
        // through the Db handed to it.
        const MemberRedemption r = f.redemption(8801, "3", 100);
        const test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { MemberPointsBook(db).redeem(r); }, [&](Db &db) { MemberPointsBook(db).redeem(r); }, test::refusedBy<MemberPointsRefused>());
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(!race.saved);
        const QString why = race.refusal;
        QCOMPARE(why, QString("领取礼品需要积分【300】,客户积分不够,请减少数量~!"));
        // One redemption leaves 500 - 300 = 200. Had both passed on the same old balance, the
        // ledger would stand at -100.
        QCOMPARE(f.ledger(8801), M("200"));
        QCOMPARE(f.customerPoints(8801), M("200"));
        QCOMPARE(f.count("select count(*) from POS积分换领表"), 1);
    }
};

TAVK_DB_TEST_CLASS(MemberPointsBookTest)
#include "member_points_book_test.moc"
