// Repair jobs and their postings without the dialog: a job from fault
// report to completion with a parts bill (stock, receivable, statement
// entry, follow-up row), changes and deletes that put everything back, a
// paid job's frozen amounts, and the refusals as a table, each leaving
// the database as it was. A failing step rolls the whole save back.
#include "core/services/data_module.h"
#include "core/services/ledger_service.h"
#include "core/services/movement_kinds.h"
#include "core/services/session.h"
#include "service/repair_job_book.h"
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
#include <functional>
#include <memory>

using namespace tavk;
using test::M;

namespace {

// Seeds a small, known stock of customers, one repair unit, one technician and two products, and
// offers helpers that build jobs and read the postings back. The figures the tests expect are
// worked out from these seeds, so a change to a price, quantity or number here shifts results
// throughout. saved() builds on openJob() and completed() on saved(); the query helpers then read
// the tables directly instead of going through RepairJobBook, so a test does not check the book
// against itself.
struct RepairJobBookFixture : test::DocumentDb {
    RepairJobBookFixture()
    {
        // The session is shared state, so the values the tests lean on are set each time a fixture
        // is built. With negative stock off, a parts bill for more than the warehouse holds has to
        // be refused, which the "parts beyond stock" row needs.
        Session &s = session();
        s.gNowTime = QTime(9, 30, 0);
        s.gDefaultWarehouseId = 1;
        s.gAllowNegativeStock = 0;
        // Customer 12 owns the jobs made by openJob(). Customer 13 is there to be switched to in
        // paidJobKeepsItsAmounts() and to be found by receiptLookup().
        test::insertRows<test::CustomerRow>(*db, {{.id = 12, .name = "华南科技", .contact = "李工", .phone = "8801"},
                                                  {.id = 13, .name = "东方商行", .contact = "王经理", .phone = "8802"}});
        db->exec("insert into 部门资料(编号,部门名称,所属部门,shopid) values (5,'维修部',2,1)");
        // The one employee of that name at the start. The "same name twice" check adds a namesake
        // itself, so a second one seeded here would make the technician ambiguous for the
        // completing tests too.
        db->exec("insert into 雇员资料(编号,名字,部门代码,离职) values (7,'陈师傅',5,0)");
        test::insertRows<test::ProductRow>(*db, {{.id = 1, .name = "内存条", .unit = "条", .price = M("40"), .average = M("25")},
                                                 {.id = 2, .name = "硬盘", .unit = "个", .price = M("300"), .average = M("220")}});
        // Ten pieces of product 1 leave room for several bills. The single piece of product 2 is
        // the edge: a bill for 1 brings it to 0 and is accepted, a bill for 2 is refused.
        test::insertRows<test::StockRow>(*db, {{.product = 1, .warehouse = 1, .quantity = M("10")},
                                               {.product = 2, .warehouse = 1, .quantity = M("1")}});
    }

    // Built in memory only, nothing is written. It has what a New save asks for, and checks()
    // relies on that: each of its rows spoils one thing in this job and ends by showing that the
    // unspoilt one passes. No technician is set, since an open job may lack one.
    RepairJob openJob()
    {
        RepairJob j;
        j.reportedAt = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
        j.promisedAt = j.reportedAt.addDays(2);
        j.model = "联想 M920";
        j.machineNo = "SN001";
        j.hardwareFault = true;
        j.customerId = 12;
        j.customerName = "华南科技";
        j.contact = "李工";
        j.phone = "8801";
        j.fault = "不开机";
        j.unitId = 5;
        j.unitName = "维修部";
        return j;
    }

    // A new job saved, as the dialog does.
    RepairJob saved()
    {
        RepairJob j = openJob();
        // save() writes the number it gives the job into j, so the returned copy carries the
        // report number that later calls look it up by.
        RepairJobBook(*db).save(j, RepairMode::New, 1);
        return j;
    }

    // Adds a job of its own on each call, so a test that already called saved() then has two.
    // Without a parts bill the amount owed is the two fees together, for example 50 + 180 = 230.
    RepairJob completed(const Money &onSite, const Money &labour)
    {
        // Completion starts from the stored row, as it would for a job picked from the database.
        // The dereference holds because saved() has just written that row.
        RepairJob j = *RepairJobBook(*db).find(saved().reportNo);
        j.technician = "陈师傅";
        j.technicianId = 7;
        j.solution = "更换内存";
        j.onSiteFee = onSite;
        j.labourFee = labour;
        j.completedAt = QDateTime(QDate(2026, 12, 13), QTime(16, 0));
        // The number is fixed, so one test can use this helper for one job. Tests that complete
        // another job beside it set a number ending in 002 themselves.
        j.repairNo = "W03202612131001";
        RepairJobBook(*db).save(j, RepairMode::Complete, 1);
        return j;
    }

    Money stock(int product) { return money("select 数量 from 仓库库存 where 商品编号=:a and 仓库编号=1", {{"a", product}}); }
    // The amount booked as owed, not what is left to pay: money received goes to 结算金额, and this
    // figure stays as it was.
    Money owed(const QString &no) { return money("select 借款 from 财_借贷表 where 单号=:a", {{"a", no}}); }
    // The customer's statement books the same total under the same number, so tests expect it to
    // equal owed() after each posting.
    Money statement(const QString &no) { return money("select 借出金额 from 财_客户对账表 where 单号=:a", {{"a", no}}); }
    // Table and column names are spliced into the text because SQL placeholders cannot stand for
    // identifiers; the document number is bound. The follow-up table keeps the number under 业务单号
    // and the job table under 报障单号, hence the column argument.
    int rows(const char *table, const QString &no, const char *column = "单号")
    {
        return count(QStringLiteral("select count(*) from %1 where %2=:a").arg(QString::fromUtf8(table), QString::fromUtf8(column)),
                     {{"a", no}});
    }
    // Every table a repair writes, as a fingerprint of the database.
    QString snapshot()
    {
        QStringList parts;
        // For these tables the row count stands for the contents, so a refused call that left a
        // row behind or took one away shows up.
        for (const char *t : {"Quenda_维护资料", "Quenda_销售主表", "Quenda_销售明细", "Quenda_业务跟进", "财_借贷表",
                              "财_客户对账表", "商品流通表", "操作流程"})
            parts << QString::number(count(QStringLiteral("select count(*) from ") + QString::fromUtf8(t)));
        // A wrong stock posting changes a quantity without adding a row, so counts alone would
        // miss it.
        parts << stock(1).toPlainString() << stock(2).toPlainString();
        // The job's own columns are compared by value, since a refusal could otherwise leave a
        // half-changed row. The order by is needed: without it the rows may come in a different
        // order and two equal states would give different strings.
        const DbRows r = db->select("select 报障单号,维护单号,完成,人工收费,配件收费,销售单号,客户编号 from Quenda_维护资料 "
                                    "order by 报障单号");
        for (const QVariantList &row : r.rows)
            for (const QVariant &v : row)
                parts << v.toString();
        return parts.join('|');
    }
};

}  // namespace

// Each test slot builds its own desktop and fixture, so slots share no rows and can run alone or
// in any order. Qt Test runs refusals() and checks() once for each row of the _data slot of the
// same name.
class RepairJobBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // New → parts bill → complete → change → all charges 0: stock, the
    // receivable, the statement entry and the follow-up follow each step.
    void jobFromReportToCompletion()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        RepairJobBook book(*f.db);
        RepairJob j = f.saved();
        QCOMPARE(j.reportNo, QString("B03202612131001"));
        QCOMPARE(f.rows("Quenda_维护资料", j.reportNo, "报障单号"), 1);
        // An open job carries "-" as its repair number until completion gives it a W number.
        // Several open jobs can share it, so "-" never identifies one.
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 维护单号='-' and 完成=0 and 客户编号=12"), 1);
        // An open job posts nothing.
        QCOMPARE(f.count("select count(*) from 财_借贷表"), 0);
        QCOMPARE(f.count("select count(*) from Quenda_业务跟进"), 0);

        QString bill = "A03202612131001";
        // A line is product, quantity, price, cost and note; here 2 pieces at 40 with a cost of
        // 25. The flag true adds a bill and false changes the one the job has, as further down.
        book.savePartsBill(j.reportNo, bill, 1, {{1, M("2"), M("40"), M("25"), "保修1年"}}, true, "张三");
        QCOMPARE(f.stock(1), M("8"));
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号=:a and 出数量=2 and 进出仓=1", {{"a", bill}}), 1);
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, bill, {movement::repairParts()});
        QCOMPARE(f.money("select 金额 from Quenda_销售主表 where 单号=:a", {{"a", bill}}), M("80"));
        // The line keeps the cost of 25 handed in, beside the selling price of 40 that makes up
        // the bill's 2 × 40 = 80.
        QCOMPARE(f.money("select 进价 from Quenda_销售明细 where 单号=:a", {{"a", bill}}), M("25"));
        QCOMPARE(f.money("select 配件收费 from Quenda_维护资料 where 销售单号=:a", {{"a", bill}}), M("80"));
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "新增维护配件单-" + bill}}), 1);
        // Still open: the bill alone makes no receivable.
        QCOMPARE(f.count("select count(*) from 财_借贷表"), 0);

        // Read again because savePartsBill() got just the report number: the bill number and the
        // 80 of parts are in the stored row, while j still shows the job as it was before the
        // bill.
        RepairJob c = *book.find(j.reportNo);
        c.technician = "陈师傅";
        c.technicianId = 7;
        c.solution = "更换内存";
        c.onSiteFee = M("50");
        c.labourFee = M("100");
        c.completedAt = QDateTime(QDate(2026, 12, 13), QTime(16, 0));
        c.repairNo = "W03202612131001";
        book.save(c, RepairMode::Complete, 1);
        const QString w = c.repairNo;
        QCOMPARE(w, QString("W03202612131001"));
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 维护单号=:a and 完成<>0", {{"a", w}}), 1);
        // 50 on site + 100 labour + 80 parts = 230. The parts come from the bill saved earlier,
        // which made no receivable while the job was open.
        QCOMPARE(f.owed(w), M("230"));
        QCOMPARE(f.statement(w), M("230"));
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 单号=:a and 项目=10902 and 类别='借' and 备注='维护未收款' "
                         "and 单位编号=12 and shopid=1 and 结算=0",
                         {{"a", w}}),
                 1);
        QCOMPARE(f.count("select count(*) from 财_客户对账表 where 单号=:a and 业务编号=90500 and 客户编号=12", {{"a", w}}), 1);
        // The follow-up is tied to the W number, not the report number, so it can be found only
        // once the job is completed.
        const DbRows fu = f.db->select("select 跟进原因,跟进说明,业务员,客户名称 from Quenda_业务跟进 where 业务单号=:a", {{"a", w}});
        QCOMPARE(fu.size(), 1);
        QCOMPARE(fu.value(0, "跟进原因").toString(), QString("维护业务"));
        QCOMPARE(fu.value(0, "跟进说明").toString(), QString("原因:不开机 解决:更换内存"));
        QCOMPARE(fu.value(0, "业务员").toString(), QString("陈师傅"));

        // Labour 120: both rows replaced, never added to.
        c.labourFee = M("120");
        book.save(c, RepairMode::Change, 1);
        // 50 + 120 + 80 = 250. Adding to the old entry would give 480, and a second row would show
        // in the counts below.
        QCOMPARE(f.owed(w), M("250"));
        QCOMPARE(f.statement(w), M("250"));
        QCOMPARE(f.rows("财_借贷表", w), 1);
        QCOMPARE(f.rows("Quenda_业务跟进", w, "业务单号"), 1);

        // The bill changed to one piece: stock given back, the receivable follows.
        book.savePartsBill(j.reportNo, bill, 1, {{1, M("1"), M("40"), M("25"), QString()}}, false, "张三");
        // The 2 pieces of the old bill go back before 1 is taken: 8 + 2 - 1 = 9. Taking 1 more
        // without the return would leave 7.
        QCOMPARE(f.stock(1), M("9"));
        QCOMPARE(f.rows("商品流通表", bill), 1);
        // 50 + 120 + 1 × 40 = 210. No job save comes between, so savePartsBill() itself brings the
        // postings of a completed job up to date.
        QCOMPARE(f.owed(w), M("210"));
        QCOMPARE(f.statement(w), M("210"));

        // Bill deleted and every charge 0: no receivable, no statement entry.
        book.removePartsBill(j.reportNo);
        QCOMPARE(f.stock(1), M("10"));
        QCOMPARE(f.rows("商品流通表", bill), 0);
        QCOMPARE(f.rows("Quenda_销售明细", bill), 0);
        QCOMPARE(f.rows("Quenda_销售主表", bill), 0);
        // The job lets go of the bill number and its parts charge along with the bill; a number
        // left here would keep the job from being deleted or given a new bill.
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 销售单号='' and 配件收费=0"), 1);
        // 50 + 120 = 170: the fees remain owed when the parts are gone.
        QCOMPARE(f.owed(w), M("170"));
        // Fetched again so that the save does not start from a copy that still holds the deleted
        // bill.
        c = *book.find(j.reportNo);
        c.onSiteFee = Money();
        c.labourFee = Money();
        book.save(c, RepairMode::Change, 1);
        // With nothing owed the rows are removed, not kept with an amount of 0.
        QCOMPARE(f.rows("财_借贷表", w), 0);
        QCOMPARE(f.rows("财_客户对账表", w), 0);
        // The follow-up stays: the visit is still due.
        QCOMPARE(f.rows("Quenda_业务跟进", w, "业务单号"), 1);
    }

    // Once money came in, a save moves the rows to the customer and date
    // of the job but leaves amounts and charges alone.
    void paidJobKeepsItsAmounts()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        RepairJob c = f.completed(M("50"), M("180"));
        // Stands in for a part payment of 100 out of 230 by writing both places that record it,
        // the job and its receivable. Setting just one would leave the two disagreeing in a way a
        // real receipt does not.
        f.db->exec("update Quenda_维护资料 set 收款金额=100 where 报障单号=:a", {{"a", c.reportNo}});
        f.db->exec("update 财_借贷表 set 结算金额=100 where 单号=:a", {{"a", c.repairNo}});
        // The save asks for two changes at once. The 999 must be ignored, because money has been
        // received against 230, while the new customer must be taken over on both posted rows.
        c.labourFee = M("999");
        c.customerId = 13;
        c.customerName = "东方商行";
        RepairJobBook(*f.db).save(c, RepairMode::Change, 1);
        QCOMPARE(f.owed(c.repairNo), M("230"));
        QCOMPARE(f.statement(c.repairNo), M("230"));
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号=:a", {{"a", c.repairNo}}), M("100"));
        QCOMPARE(f.count("select count(*) from 财_借贷表 where 单位编号=13"), 1);
        QCOMPARE(f.count("select count(*) from 财_客户对账表 where 客户编号=13"), 1);
        // The stored labour stays at 180 as well; a 999 here would no longer add up to the 230 on
        // the receivable.
        QCOMPARE(f.money("select 人工收费 from Quenda_维护资料 where 报障单号=:a", {{"a", c.reportNo}}), M("180"));
    }

    // A visit already recorded keeps its outcome; the note is the first
    // 50 characters, without trailing blanks.
    void followUpNoteAndVisit()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        RepairJob c = f.completed(M("0"), M("60"));
        // Records the visit as done before the job is saved again. The save rewrites the note, so
        // this shows that it does so without resetting the outcome.
        f.db->exec("update Quenda_业务跟进 set 完成=1,顾客态度='满意' where 业务单号=:a", {{"a", c.repairNo}});
        // The lengths are chosen for the cut: "原因:" is 3 characters, the fault 40 and " 解决:" 4,
        // together 47. The next three are blanks, so the cut at 50 ends among the five blanks, and
        // trimming leaves 47. If the solution were trimmed before the cut, its three characters
        // would just fit and appear in the note.
        c.fault = QString(40, QChar(u'坏'));
        c.solution = "     换主板";  // the 50th character falls among the blanks
        RepairJobBook(*f.db).save(c, RepairMode::Change, 1);
        const DbRows r = f.db->select("select 跟进说明,完成,顾客态度 from Quenda_业务跟进 where 业务单号=:a", {{"a", c.repairNo}});
        QCOMPARE(r.value(0, "跟进说明").toString(), "原因:" + QString(40, QChar(u'坏')) + " 解决:");
        QVERIFY(r.value(0, "完成").toInt() != 0);
        QCOMPARE(r.value(0, "顾客态度").toString(), QString("满意"));
    }

    // Saving a copy of a job: a new number, nothing of the first one's
    // completion, charges or bill.
    void copiedJobIsNew()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        RepairJob first = f.completed(M("10"), M("20"));
        // The copy still holds the first job's report number, W number, technician and completion
        // time. Saving it as New has to replace both numbers and store the job as open, whatever
        // it brings along.
        RepairJob copy = first;
        copy.fault = "屏幕闪";
        copy.onSiteFee = Money();
        copy.labourFee = Money();
        RepairJobBook(*f.db).save(copy, RepairMode::New, 1);
        QVERIFY(copy.reportNo != first.reportNo);
        QCOMPARE(copy.repairNo, QString("-"));
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 报障单号=:a and 完成=0 and 客户编号=12 and 维护单号='-'",
                         {{"a", copy.reportNo}}),
                 1);
        // The one receivable belongs to the first job; the open copy adds none.
        QCOMPARE(f.count("select count(*) from 财_借贷表"), 1);
    }

    // Deleting an open job takes its row; the bill must go first.
    void deleteOpenJob()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        RepairJobBook book(*f.db);
        RepairJob j = f.saved();
        QString bill;
        // Takes the last piece, so a quantity equal to the stock is allowed and just more than
        // that is refused.
        book.savePartsBill(j.reportNo, bill, 1, {{2, M("1"), M("300"), M("220"), QString()}}, true, "张三");
        QCOMPARE(f.stock(2), M("0"));
        // The order matters: with the bill still there remove() refuses, as the "delete job with
        // bill" row shows. Removing the bill also brings the piece back to stock.
        book.removePartsBill(j.reportNo);
        QCOMPARE(f.stock(2), M("1"));
        book.remove(j.reportNo);
        QCOMPARE(f.count("select count(*) from Quenda_维护资料"), 0);
    }

    void refusals_data()
    {
        // The action picks both the preparation and the call in refusals(). The message may be a
        // part of the full text, as in the first row, where it starts in the middle of the
        // sentence with the name of the product that is short.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("parts beyond stock") << "beyondStock" << "硬盘”在默认仓库的库存不足";
        QTest::newRow("parts of zero quantity") << "zeroQuantity" << "请输入销售商品数量!";
        QTest::newRow("parts without warehouse") << "noWarehouse" << "请选择配件销售仓库!";
        QTest::newRow("second parts bill") << "secondBill" << "已开维护单,请修改或先删除!";
        QTest::newRow("parts of a paid job") << "paidParts" << "本维修配件单关连的维护单已结清款项，不能修改!";
        QTest::newRow("parts delete after money") << "partPaidDelete" << "本维修配件单关连的维护单已收款，不能删除!";
        QTest::newRow("complete twice") << "completeTwice" << "已经完成";
        QTest::newRow("delete completed job") << "deleteCompleted" << "本维护单据已完成，不能删除!";
        QTest::newRow("delete paid job") << "deletePaid" << "本维护单据已收款，不能删除!";
        QTest::newRow("delete job with bill") << "deleteWithBill" << "本维护单据已开配件销售单，请先删除配件销售单据!";
        QTest::newRow("job deleted meanwhile") << "gone" << "已不存在";
    }

    // Each refusal says why and writes nothing.
    void refusals()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        test::TestDesktop desk;
        RepairJobBookFixture f;
        RepairJobBook book(*f.db);
        RepairJob open = f.saved();
        QString bill;
        // These rows need a job that already has a bill. It is saved before any money is marked on
        // the job, and before the snapshot, so its own postings do not count as a change.
        if (action == "secondBill" || action == "deleteWithBill" || action == "partPaidDelete")
            book.savePartsBill(open.reportNo, bill, 1, {{1, M("1"), M("40"), M("25"), QString()}}, true, "张三");
        RepairJob done;
        if (action == "completeTwice" || action == "deleteCompleted")
            done = f.completed(M("0"), M("50"));
        // 收款 marks the job as settled, while 收款金额 below holds money received so far. The rows use
        // them separately, since a part payment is already enough to block deleting the bill.
        if (action == "paidParts" || action == "deletePaid")
            f.db->exec("update Quenda_维护资料 set 收款=1 where 报障单号=:a", {{"a", open.reportNo}});
        if (action == "partPaidDelete")
            f.db->exec("update Quenda_维护资料 set 收款金额=10 where 报障单号=:a", {{"a", open.reportNo}});
        // Taken after all preparation, so a difference can come only from the refused call.
        const QString before = f.snapshot();
        QString said;
        // Just RepairRefused is caught. A database error escapes and fails the test, and a call
        // that goes through leaves said empty, which fails the message check.
        try {
            QString no;
            // The first line is well within stock, 3 of 10, and the second is not, 2 of 1. The
            // bill must be refused as a whole: the snapshot would show product 1 at 7 if the first
            // line had been posted.
            if (action == "beyondStock")
                book.savePartsBill(open.reportNo, no, 1, {{1, M("3"), M("40"), M("25"), QString()},
                                                          {2, M("2"), M("300"), M("220"), QString()}},
                                   true, "张三");
            else if (action == "zeroQuantity")
                book.savePartsBill(open.reportNo, no, 1, {{1, M("0"), M("40"), M("25"), QString()}}, true, "张三");
            else if (action == "noWarehouse")
                book.savePartsBill(open.reportNo, no, 9, {{1, M("1"), M("40"), M("25"), QString()}}, true, "张三");
            else if (action == "secondBill" || action == "paidParts")
                book.savePartsBill(open.reportNo, no, 1, {{1, M("1"), M("40"), M("25"), QString()}}, true, "张三");
            else if (action == "partPaidDelete")
                book.removePartsBill(open.reportNo);
            else if (action == "completeTwice") {
                // The finished job is read back and given a different W number, so the refusal has
                // to come from its being completed and not from a number used twice.
                RepairJob again = *book.find(done.reportNo);
                again.repairNo = "W03202612131002";
                book.save(again, RepairMode::Complete, 1);
            } else if (action == "deleteCompleted")
                book.remove(done.reportNo);
            else if (action == "deletePaid" || action == "deleteWithBill")
                book.remove(open.reportNo);
            else if (action == "gone") {
                // The row disappears while the caller still holds its copy, as when another
                // workstation deletes the job during editing. Change must report this instead of
                // quietly updating no row.
                f.db->exec("delete from Quenda_维护资料");
                RepairJob again = open;
                book.save(again, RepairMode::Change, 1);
            }
        } catch (const RepairRefused &e) {
            said = e.message();
        }
        QVERIFY2(said.contains(message), qPrintable(said));
        // The "gone" row deletes the job after the snapshot, so its two states differ by the
        // test's own doing.
        if (action != "gone")
            QCOMPARE(f.snapshot(), before);
    }

    // The checks of a save, first failure first, as a table.
    void checks_data()
    {
        // The mode is a plain number, cast to RepairMode in checks(). The technician and
        // "entering" rows need no edit to the job: openJob() has no technician, which matters when
        // completing, and the bill being entered is an argument of check().
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("box");
        QTest::newRow("no customer") << "customer" << 1 << "客户编号不能为- 0 -请选择关联客户,普通客户或其它重要客户!" << "E_customer";
        QTest::newRow("no unit") << "unit" << 1 << "维护单位不正确,请重新输入!" << "E_unit";
        QTest::newRow("no model") << "model" << 1 << "机器品牌型号不能为空,请重新输入!" << "E_model";
        QTest::newRow("no fault kind") << "kind" << 1 << "故障类别未选择,请重新选择!" << "C_soft";
        QTest::newRow("no fault") << "fault" << 1 << "故障原因不能为空,请重新输入!" << "E_fault";
        QTest::newRow("no technician completing") << "technician" << 3 << "维护员工输入不正确,请重新输入!" << "E_tech";
        QTest::newRow("same name twice") << "twins" << 1
                                         << "员工资料库有超过两个员工同名，为了保持数据完整请检查员工库资料~!" << "E_tech";
        QTest::newRow("bill being entered") << "entering" << 2 << "请先保存产品销售单据，操作取消!" << "E_tm";
    }

    void checks()
    {
        QFETCH(QString, change);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, box);
        test::TestDesktop desk;
        RepairJobBookFixture f;
        RepairJob j = f.openJob();
        if (mode == 3)
            j.repairNo = "W03202612131001";
        if (change == "customer")
            j.customerId = 0;
        if (change == "unit")
            j.unitId = 0;
        // Blanks alone count as an empty model.
        if (change == "model")
            j.model = "  ";
        if (change == "kind")
            j.hardwareFault = false;
        if (change == "fault")
            j.fault.clear();
        // The number 7 is a valid employee, yet the name now fits two rows, so the check refuses.
        // The namesake sits in another department, so that alone does not tell them apart.
        if (change == "twins") {
            f.db->exec("insert into 雇员资料(编号,名字,部门代码,离职) values (8,'陈师傅',2,0)");
            j.technician = "陈师傅";
            j.technicianId = 7;
        }
        // check() hands back the first refusal as a value and does not throw it, so the message
        // and the box can be compared one by one.
        const std::optional<RepairRefusal> r =
            RepairJobBook(*f.db).check(j, static_cast<RepairMode>(mode), change == "entering");
        QVERIFY(r);
        QCOMPARE(r->message, message);
        QCOMPARE(r->box, box);
        // The counter-check: the unspoilt job passes, so the refusal above came from the one
        // change. It passes with the namesake in the table too, because it names no technician.
        j = f.openJob();
        QVERIFY(!RepairJobBook(*f.db).check(j, RepairMode::New, false));
    }

    // A step failing late takes the earlier ones back: the completion
    // (follow-up written before the statement entry fails) and the parts
    // bill (header, lines and stock written before the log line fails).
    void failureRollsBackWholeSave()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        RepairJobBook book(*f.db);
        RepairJob j = f.saved();
        // Without this table the log line cannot be written, which makes the save fail after the
        // bill's other writes are done.
        f.db->exec("drop table 操作流程");
        QString bill;
        // The error must reach the caller as DbError. Turned into a refusal or swallowed, it would
        // hide that the save did not take place.
        QVERIFY_THROWS_EXCEPTION(DbError, book.savePartsBill(j.reportNo, bill, 1,
                                                             {{1, M("2"), M("40"), M("25"), QString()}}, true, "张三"));
        QCOMPARE(f.stock(1), M("10"));
        QCOMPARE(f.count("select count(*) from Quenda_销售主表"), 0);
        QCOMPARE(f.count("select count(*) from Quenda_销售明细"), 0);
        QCOMPARE(f.count("select count(*) from 商品流通表"), 0);

        // Renaming the table makes the statement entry fail while the tables written before it
        // remain readable for the checks below.
        f.db->exec("alter table 财_客户对账表 rename to 财_客户对账表_旧");
        RepairJob c = *book.find(j.reportNo);
        c.technician = "陈师傅";
        c.technicianId = 7;
        c.labourFee = M("80");
        c.completedAt = QDateTime(QDate(2026, 12, 13), QTime(16, 0));
        QVERIFY_THROWS_EXCEPTION(DbError, book.save(c, RepairMode::Complete, 1));
        QCOMPARE(f.count("select count(*) from Quenda_业务跟进"), 0);
        QCOMPARE(f.count("select count(*) from 财_借贷表"), 0);
        // The job itself is back to open with "-", so it can be completed again later.
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 完成=0 and 维护单号='-'"), 1);
    }

    // Two workstations complete the same open job at once: the second is
    // refused, and the job has one W number, one receivable, one statement
    // entry and one follow-up row, all the first's.
    void twoWorkstationsCompleteOneJob()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        // Both completions start from this one copy, read while the job was open, as on two
        // screens showing the same list. Only what the database says at the time of saving can
        // tell the second that it is late.
        const RepairJob open = *RepairJobBook(*f.db).find(f.saved().reportNo);
        // The two completions differ in labour alone, 100 against 80, so the amount left in the
        // database shows whose completion was kept.
        auto completion = [&open](const char *labour) {
            RepairJob c = open;
            c.technician = "陈师傅";
            c.technicianId = 7;
            c.labourFee = M(labour);
            c.completedAt = QDateTime(QDate(2026, 12, 13), QTime(16, 0));
            c.repairNo = "W03202612131001";
            return c;
        };
        // Each write works on the Db it is handed, not on f.db, and on a completion of its own,
        // because save() may change the job passed to it.
        const test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { RepairJob c = completion("100"); RepairJobBook(db).save(c, RepairMode::Complete, 1); },
            [&](Db &db) { RepairJob c = completion("80"); RepairJobBook(db).save(c, RepairMode::Complete, 1); });
        // The second write must end in one particular way: not saved, no database error such as a
        // lock, and a refusal the user can read. The three results are checked separately so a
        // failure tells which it was.
        QVERIFY2(!race.saved, "the job was completed twice");
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY2(race.refusal.contains("不能重复完成"), qPrintable(race.refusal));
        const QString w = "W03202612131001";
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 完成<>0 and 维护单号=:a", {{"a", w}}), 1);
        // Counted without the number, so a row posted under some other number would be found as
        // well.
        QCOMPARE(f.count("select count(*) from 财_借贷表"), 1);
        QCOMPARE(f.count("select count(*) from 财_客户对账表"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_业务跟进"), 1);
        QCOMPARE(f.owed(w), M("100"));
        QCOMPARE(f.money("select 人工收费 from Quenda_维护资料 where 报障单号=:a", {{"a", open.reportNo}}), M("100"));
    }

    // Two workstations add a parts bill to the same job at once: the second
    // is refused, so no bill is left belonging to no job and the stock
    // leaves once.
    void twoWorkstationsAddPartsBillsToOneJob()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        const QString job = f.saved().reportNo;
        // The inner function copies quantity, because the parameter of addBill is gone by the time
        // the race calls it. The job number is held by reference, which is fine since job outlives
        // the race.
        auto addBill = [&job](const char *quantity) {
            return [&job, quantity](Db &db) {
                QString bill = "A03202612131001";
                RepairJobBook(db).savePartsBill(job, bill, 1, {{1, M(quantity), M("40"), M("25"), QString()}}, true,
                                                "张三");
            };
        };
        const test::WriteRace race = test::raceWrites(*f.db, addBill("2"), addBill("3"));
        QVERIFY2(!race.saved, "a second parts bill was saved for the job");
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QCOMPARE(race.refusal, QString("已开维护单,请修改或先删除!"));
        // The first bill's 2 pieces leave 8. The second's 3 would leave 7, and both together 5.
        QCOMPARE(f.stock(1), M("8"));
        QCOMPARE(f.count("select count(*) from Quenda_销售主表"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_销售明细"), 1);
        QCOMPARE(f.count("select count(*) from 商品流通表"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 销售单号='A03202612131001' and 配件收费=80"), 1);
    }

    // The register finds a receipt's customer and product; an unknown
    // receipt finds nothing.
    void receiptLookup()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        // The phone differs from the one seeded for customer 13, 8802, so the lookup has to take
        // it from the receipt; the customer's and product's names come through their numbers 13
        // and 2.
        f.db->exec("insert into Quenda_新机记录(销售单号,回执单号,销售型号,客户编号,公司企业,电话,地址) "
                   "values ('X1','HZ-77',2,13,1,'6600','滨江路')");
        const std::optional<BrandPcReceipt> r = RepairJobBook(*f.db).findReceipt("HZ-77");
        QVERIFY(r);
        QVERIFY(r->company);
        QCOMPARE(r->customerName, QString("东方商行"));
        QCOMPARE(r->phone, QString("6600"));
        QCOMPARE(r->productName, QString("硬盘"));
        // "HZ-7" is the beginning of "HZ-77", so a search by part of the number would wrongly find
        // it.
        QVERIFY(!RepairJobBook(*f.db).findReceipt("HZ-7"));
    }

    // A completed job of no charge is booked paid as free service, once;
    // an open job, or one with a charge, is refused and keeps its state.
    void freeService()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        const QString open = f.saved().reportNo;
        // Turns the outcome into text: the refusal's message, or an empty string when the job was
        // booked. Other exceptions pass through and fail the test.
        auto refusalOf = [&f](const QString &no) {
            try {
                RepairJobBook(*f.db).markFreeOfCharge(no);
            } catch (const RepairRefused &e) {
                return e.message();
            }
            return QString();
        };
        // This job has no charges either, so what stops it is being open.
        QCOMPARE(refusalOf(open), QString("业务未完成，请完成后再执行收款~!"));
        const RepairJob free = f.completed(Money(), Money());
        QVERIFY(refusalOf(free.reportNo).isEmpty());
        // The job counts as settled although the amount received is 0, so the flag and not the
        // amount tells that it is done.
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 报障单号=:a and 收款<>0 and 收款金额=0",
                         {{"a", free.reportNo}}),
                 1);
        QCOMPARE(refusalOf(free.reportNo), QString("本维护单据已收清款项，不能重复收款!"));
        // Free service moves no money.
        for (const char *t : {"财_借贷表", "财_结账主表", "财_现金流量表"})
            QCOMPARE(f.count(QStringLiteral("select count(*) from ") + QString::fromUtf8(t)), 0);

        // This job comes after the check for empty tables, because completing it books a
        // receivable of 60.
        RepairJob charged = *RepairJobBook(*f.db).find(f.saved().reportNo);
        charged.technician = "陈师傅";
        charged.technicianId = 7;
        charged.labourFee = M("60");
        charged.repairNo = "W03202612131002";
        RepairJobBook(*f.db).save(charged, RepairMode::Complete, 1);
        QCOMPARE(refusalOf(charged.reportNo), QString("本维护单据有收费项目，请按收款结算!"));
        // Just the free job is marked, so the refused one kept its state.
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 收款<>0"), 1);
    }

    // The profit entry: one row per W number with the job's technician,
    // changed in place by a second entry, the job's 利润 following; an open
    // job has none.
    void profitEntry()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        const QString open = f.saved().reportNo;
        // "-" is what each open job carries, so accepting it would enter a profit for no
        // particular job.
        QVERIFY_THROWS_EXCEPTION(RepairRefused, RepairJobBook(*f.db).saveProfit("-", M("10"), M("0"), 1));
        const RepairJob job = f.completed(M("0"), M("150"));
        RepairJobBook book(*f.db);
        book.saveProfit(job.repairNo, M("120"), M("20"), 1);
        // The second entry replaces the first: 90 and 15, not the sums 210 and 35, and the
        // operator becomes 2.
        book.saveProfit(job.repairNo, M("90"), M("15"), 2);
        QCOMPARE(f.count("select count(*) from Quenda_维护利润"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_维护利润 where 单号=:a and 员工='陈师傅' and 利润=90 and 补助=15 "
                         "and 操作员=2",
                         {{"a", job.repairNo}}),
                 1);
        QCOMPARE(f.money("select 利润 from Quenda_维护资料 where 维护单号=:a", {{"a", job.repairNo}}), M("90"));
        QCOMPARE(book.profitOf(job.repairNo).allowance, M("15"));
        // The log keeps a line for each entry although the profit table has a single row, so the
        // correction remains traceable.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "维护利润输入-" + job.repairNo}}), 2);
        QCOMPARE(f.money("select 利润 from Quenda_维护资料 where 报障单号=:a", {{"a", open}}), Money());
    }

    // Two workstations take the same customer's money for one job at once,
    // each from a list that showed it unpaid: the second is refused, and the
    // job has received its total once.
    void twoWorkstationsTakeOneJobsMoney()
    {
        test::TestDesktop desk;
        RepairJobBookFixture f;
        const RepairJob job = f.completed(M("50"), M("100"));
        // The settlement runs inside a transaction opened by the caller. The commit is reached
        // only if settleRepairJob() returns, so a refused payment is not committed.
        auto pay = [&job](Db &db) {
            Transaction t(db);
            LedgerService(db).settleRepairJob(job.repairNo, M("150"));
            t.commit();
        };
        const test::WriteRace race = test::raceWrites(*f.db, pay, pay);
        QVERIFY2(!race.saved, "the job was paid twice");
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QVERIFY2(race.refusal.contains("已收清款项"), qPrintable(race.refusal));
        // 50 + 100 = 150, received once. The job and its receivable must agree; a second payment
        // let through would show 300.
        QCOMPARE(f.money("select 收款金额 from Quenda_维护资料 where 维护单号=:a", {{"a", job.repairNo}}), M("150"));
        QCOMPARE(f.money("select 结算金额 from 财_借贷表 where 单号=:a", {{"a", job.repairNo}}), M("150"));
        // Part of it, then more than is still owed: refused, nothing changes.
        RepairJob second = *RepairJobBook(*f.db).find(f.saved().reportNo);
        second.technician = "陈师傅";
        second.technicianId = 7;
        second.labourFee = M("80");
        second.repairNo = "W03202612131002";
        RepairJobBook(*f.db).save(second, RepairMode::Complete, 1);
        // 30 of 80 leaves 50 to pay, so the 50.01 tried next is too much by the smallest step. The
        // refusal comes as SettlementConflict, the ledger's own type, not RepairRefused.
        LedgerService(*f.db).settleRepairJob(second.repairNo, M("30"));
        QVERIFY_THROWS_EXCEPTION(SettlementConflict, LedgerService(*f.db).settleRepairJob(second.repairNo, M("50.01")));
        QCOMPARE(f.money("select 收款金额 from Quenda_维护资料 where 维护单号=:a", {{"a", second.repairNo}}), M("30"));
        // A part payment does not mark the job as settled, so the rest can still be taken.
        QCOMPARE(f.count("select count(*) from Quenda_维护资料 where 维护单号=:a and 收款=0", {{"a", second.repairNo}}), 1);
        // An open job takes no money at all.
        QVERIFY_THROWS_EXCEPTION(SettlementConflict, LedgerService(*f.db).settleRepairJob("-", M("1")));
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
TAVK_DB_TEST_CLASS(RepairJobBookTest)
#include "repair_job_book_test.moc"
