// Quotations without screens: a business quotation added, changed and
// deleted with its lines; its refusals and the line entry's (amounts that
// are no numbers) leaving nothing written; two workstations saving at
// once; a PC configuration priced from parts at several prices, changed
// and deleted.
#include "core/services/session.h"
#include "service/quotation_book.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

using namespace tavk;
using test::M;

namespace {

const QDate kQuotationDay(2026, 12, 13);

Quotation sampleQuotation()
{
    Quotation q;
    q.no = QStringLiteral("303202612131001");
    q.status = QStringLiteral("报价中");
    q.project = QStringLiteral("机房改造");
    q.date = kQuotationDay;
    q.entered = kQuotationDay;
    q.employee = 7;
    q.customer = 12;
    q.contact = QStringLiteral("李工");
    q.phone = QStringLiteral("8801");
    q.charge = M("150");
    q.lines = {{1, QStringLiteral("交换机"), M("2"), QStringLiteral("台"), M("899.5"), QStringLiteral("保修1年")},
               {0, QStringLiteral("布线"), M("30"), QStringLiteral("米"), M("3.25"), QString()}};
    return q;
}

QString quotationRefusal(const std::function<void()> &write)
{
    try {
        write();
    } catch (const QuotationRefused &e) {
        return e.message();
    }
    return {};
}

}  // namespace

class QuotationBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Added with two lines (a catalogue product and a free-text item),
    // changed to one line at another price, deleted: header, lines and log
    // follow each step; the change keeps the branch and entry date.
    void quotationAddChangeDelete()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        QuotationBook book(*f.db);
        Quotation q = sampleQuotation();
        QCOMPARE(quotationMaterials(q.lines), M("1896.5"));
        QCOMPARE(quotationTotal(q), M("2046.5"));
        book.save(q, true, kQuotationDay, 3);
        QCOMPARE(q.no, QString("303202612131001"));
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细 where 单号=:a", {{"a", q.no}}), 2);
        QCOMPARE(f.money("select sum(数量*价格) from Quenda_业务报价明细 where 单号=:a", {{"a", q.no}}), M("1896.5"));
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细 where 商品编号=0 and 商品名称='布线'"), 1);
        QCOMPARE(f.money("select 工程费 from Quenda_业务报价主表 where 单号=:a", {{"a", q.no}}), M("150"));

        Quotation changed = q;
        changed.date = kQuotationDay.addDays(2);
        changed.employee = 9;
        changed.entered = kQuotationDay.addDays(2);
        changed.shopId = 2;
        changed.lines = {{1, QStringLiteral("交换机"), M("3"), QStringLiteral("台"), M("850"), QString()}};
        book.save(changed, false, kQuotationDay.addDays(2), 3);
        QCOMPARE(changed.no, q.no);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价主表"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细 where 单号=:a", {{"a", q.no}}), 1);
        QCOMPARE(f.money("select 价格 from Quenda_业务报价明细 where 单号=:a", {{"a", q.no}}), M("850"));
        QCOMPARE(f.count("select count(*) from Quenda_业务报价主表 where 报价人员=9 and shopid=1 and 报价日期>=:d and "
                         "输入日期<:d",
                         {{"d", QDate(2026, 12, 15)}}),
                 1);

        book.remove(q.no);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价主表"), 0);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细"), 0);
        const QStringList logs = {"新增报价单-" + q.no, "修改报价资料-" + q.no, "删除报价资料-" + q.no};
        for (const QString &line : logs)
            QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", line}}), 1);

        // A change of a quotation another workstation deleted is refused.
        QCOMPARE(quotationRefusal([&] { book.save(changed, false, kQuotationDay, 3); }), QuotationBook::goneText());
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细"), 0);
    }

    // The save's refusals in order; nothing is written by any of them.
    void quotationRefusals()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        QuotationBook book(*f.db);
        const struct {
            void (*change)(Quotation &);
            const char *message;
        } cases[] = {
            {[](Quotation &q) { q.date = QDate(); }, "报价日期不能为空,请重新输入!"},
            {[](Quotation &q) { q.project = " "; }, "报价项目不能为空,请重新输入!"},
            {[](Quotation &q) { q.customer = 0; }, "报价客户不能为空,请重新输入!"},
            {[](Quotation &q) { q.contact.clear(); }, "联系人不能为空,请重新输入!"},
            // Lines that add up to 0 and no charge.
            {[](Quotation &q) {
                 q.charge = Money();
                 q.lines = {{0, "赠送", M("1"), "个", Money(), {}}};
             },
             "报价金额不能为零,请重新输入!"},
            // Only the charge: a quotation needs lines.
            {[](Quotation &q) { q.lines.clear(); }, "请输入报价明细数据!"},
        };
        for (const auto &k : cases) {
            Quotation q = sampleQuotation();
            k.change(q);
            QCOMPARE(checkQuotation(q)->message, QString(k.message));
            QCOMPARE(quotationRefusal([&] { book.save(q, true, kQuotationDay, 3); }), QString(k.message));
        }
        QCOMPARE(f.count("select count(*) from Quenda_业务报价主表"), 0);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细"), 0);
        QCOMPARE(f.count("select count(*) from 操作流程"), 0);
    }

    // The line entry: typed amounts that are no numbers, zero, fractions
    // of a whole quantity and empty boxes are refused with the box to go
    // back to; "0" as product is a free-text item; grouping and full-width
    // digits are read as the amount boxes read them.
    void quotationLineEntry()
    {
        const struct {
            const char *product, *name, *quantity, *unit, *price;
            const char *message;  // "" passes
            const char *box;
        } cases[] = {
            {"", "交换机", "1", "台", "10", "商品编号不能为空!", "E_tm"},
            {"abc", "交换机", "1", "台", "10", "商品编号必须是数字,请重新选择商品!", "E_tm"},
            {"5", " ", "1", "台", "10", "商品名字不能为空!", "e_name"},
            {"5", "交换机", "两台", "台", "10", "报价数量不是有效的数字,请重新输入!", "e_quantity"},
            {"5", "交换机", "1.5", "台", "10", "报价数量只能是整数,请重新输入!", "e_quantity"},
            {"5", "交换机", "0", "台", "10", "报价数量不能为零!", "e_quantity"},
            {"5", "交换机", "1", "", "10", "报价单位不能为空!", "e_unit"},
            {"5", "交换机", "1", "台", "12元", "报价价格不是有效的数字,请重新输入!", "e_price"},
            {"5", "交换机", "1", "台", "1,299.50", "", ""},
            {"0", "上门安装", "２", "次", "", "", ""},
        };
        for (const auto &k : cases) {
            QuotationLine line;
            const auto p = checkQuotationLine(k.product, k.name, k.quantity, k.unit, k.price, "备注", &line);
            QCOMPARE(p ? p->message : QString(), QString(k.message));
            QCOMPARE(p ? p->box : QString(), QString(k.box));
        }
        QuotationLine line;
        QVERIFY(!checkQuotationLine("5", "交换机", "2", "台", "1,299.50", "", &line));
        QCOMPARE(line.subtotal(), M("2599"));
        QVERIFY(!checkQuotationLine("0", "上门安装", "２", "次", "", "", &line));
        QCOMPARE(line.product, 0);
        QCOMPARE(line.price, Money());
        QCOMPARE(line.quantity, M("2"));
    }

    // Two workstations add a quotation under the same proposed number at
    // once: the second waits for the first's number and stores the next.
    // A change racing a delete is refused once the delete has committed.
    void quotationRaces()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        Quotation a = sampleQuotation();
        Quotation b = sampleQuotation();
        b.project = "第二个";
        test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { QuotationBook(db).save(a, true, kQuotationDay, 3); },
            [&](Db &db) { QuotationBook(db).save(b, true, kQuotationDay, 3); }, test::refusedBy<QuotationRefused>());
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY(race.saved);
        QCOMPARE(a.no, QString("303202612131001"));
        QCOMPARE(b.no, QString("303202612131002"));
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细 where 单号=:a", {{"a", b.no}}), 2);

        Quotation change = a;
        change.lines.removeLast();
        race = test::raceWrites(
            *f.db, [&](Db &db) { QuotationBook(db).remove(a.no); },
            [&](Db &db) { QuotationBook(db).save(change, false, kQuotationDay, 3); },
            test::refusedBy<QuotationRefused>());
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QCOMPARE(race.refusal, QuotationBook::goneText());
        QCOMPARE(f.count("select count(*) from Quenda_业务报价主表 where 单号=:a", {{"a", a.no}}), 0);
        QCOMPARE(f.count("select count(*) from Quenda_业务报价明细 where 单号=:a", {{"a", a.no}}), 0);
    }

    // A configuration priced from parts at several prices (cents, whole
    // thousands, a free part at 0): price, cost, profit and the total of
    // several machines; stored under the component's own columns (the
    // office device in 价格18, "其它-2" in 价格19), changed and deleted.
    void configurationPricedFromParts()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        PcConfiguration c;
        c.model = "华南科技";
        c.date = kQuotationDay;
        c.quoter = 7;
        c.quantity = 3;
        auto put = [&c](const char *caption, const char *part, const char *price, const char *cost) {
            for (const PcComponent &p : pcComponents())
                if (QString::fromUtf8(p.caption) == QString::fromUtf8(caption)) {
                    c.parts[p.column - 1] = QString::fromUtf8(part);
                    c.prices[p.column - 1] = M(price);
                    c.costs[p.column - 1] = M(cost);
                    return;
                }
            QFAIL("no such component");
        };
        put("CPU", "i5-13400", "1299.99", "1150.5");
        put("主板", "B760M", "899", "780");
        put("内存", "16G DDR5", "0.01", "0");
        put("办公设备", "扫描仪", "1000", "920");
        put("其它-2", "鼠标垫", "0", "1.25");
        c.price = configurationPrice(c);
        QCOMPARE(c.price, M("3199"));
        QCOMPARE(configurationCost(c), M("2851.75"));
        QCOMPARE(configurationProfit(c), M("347.25"));
        QCOMPARE(configurationTotal(c), M("9597"));

        ConfigurationBook book(*f.db);
        book.save(c);
        QVERIFY(c.id > 0);
        QCOMPARE(f.count("select count(*) from Quenda_配置 where 类别=1 and 状态='报价' and 办公设备='扫描仪' and "
                         "价格18=1000 and 进价18=920 and 其它='鼠标垫' and 进价19=1.25"),
                 1);
        const PcConfiguration back = *book.find(c.id);
        QCOMPARE(back.price, M("3199"));
        QCOMPARE(back.prices, c.prices);
        QCOMPARE(back.costs, c.costs);
        QCOMPARE(back.parts, c.parts);

        PcConfiguration changed = back;
        changed.prices[0] = M("1199.99");
        changed.price = configurationPrice(changed);
        changed.status = "已装";
        changed.assembler = 8;
        book.save(changed);
        QCOMPARE(changed.id, c.id);
        QCOMPARE(f.count("select count(*) from Quenda_配置"), 1);
        QCOMPARE(f.money("select 价格 from Quenda_配置 where 自动编号=:a", {{"a", c.id}}), M("3099"));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", QString("新增或修改配置单-%1").arg(c.id)}}),
                 2);

        book.remove(c.id);
        QCOMPARE(f.count("select count(*) from Quenda_配置"), 0);
        QCOMPARE(quotationRefusal([&] { book.save(changed); }), QString("此配置单已被删除,不能修改!"));
        QCOMPARE(f.count("select count(*) from Quenda_配置"), 0);
    }

    // The configuration's refusals in order, templates included, and an
    // amount box that holds no number.
    void configurationRefusals()
    {
        PcConfiguration good;
        good.model = "办公机型A";
        good.status = "配置";
        good.quoter = 7;
        QVERIFY(!checkConfiguration(good, false));
        const struct {
            void (*change)(PcConfiguration &);
            bool priceEmpty;
            const char *message;
        } cases[] = {
            {[](PcConfiguration &c) { c.model = " "; }, false, "客户名称不能为空,请重新输入"},
            {[](PcConfiguration &c) { c.quoter = 0; }, false, "请选择报价员工"},
            {[](PcConfiguration &c) { c.status.clear(); }, false, "请选择单据状态,请重新输入"},
            {[](PcConfiguration &c) { c.status = "已装"; }, false, "已装状态请选择装机员工,请重新输入"},
            {[](PcConfiguration &c) { c.quantity = 0; }, false, "装配数量不能为零,请重新输入"},
            {[](PcConfiguration &) {}, true, "报价金额不能为空,请重新输入"},
        };
        for (const auto &k : cases) {
            PcConfiguration c = good;
            k.change(c);
            const auto p = checkConfiguration(c, k.priceEmpty);
            QVERIFY(p);
            QCOMPARE(p->message, QString(k.message));
        }
        good.status = "作废";
        QVERIFY(!checkConfiguration(good, false));  // only 已装 needs an assembler

        QString message;
        QCOMPARE(configurationAmount("", "CPU", &message), std::optional<Money>(Money()));
        QCOMPARE(configurationAmount("1,299.5", "CPU", &message), std::optional<Money>(M("1299.5")));
        QVERIFY(!configurationAmount("一千", "主板", &message));
        QCOMPARE(message, QString("主板的金额不是有效的数字,请重新输入"));
    }
};

TAVK_DB_TEST_CLASS(QuotationBookTest)
#include "quotation_book_test.moc"
