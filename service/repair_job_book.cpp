/*
 * Stores repair jobs and what hangs on them: the spare-parts sales bill, the customer follow-up,
 * the ledger entries and the profit record. Each write opens a transaction, reads the job row
 * under a lock, refuses by throwing RepairRefused, and commits last. A job starts with a report
 * number and gets a repair number on completion; follow-up and ledger rows are keyed by that
 * second number, so an open job has neither. Parts bill changes store the new fee on the job row
 * first and then rebuild the ledger from that row.
 */
#include "service/repair_job_book.h"
#include "core/services/document_guards.h"
#include "core/services/operation_log.h"

#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/movement_kinds.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

#include <QHash>
#include <QSet>

namespace tavk {

namespace {

// Serves as the default table for claimRepairNumber; the SQL statements below spell the table name
// out themselves, so changing this constant alone would not redirect them.
const QString kRepairJobTable = QStringLiteral("Quenda_维护资料");

QString repairDateTimeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// An invalid time is bound as a null value, so an unset date is stored as NULL and not as empty
// text.
QVariant repairDateTimeParam(const QDateTime &t)
{
    return t.isValid() ? QVariant(repairDateTimeText(t)) : QVariant();
}

// Accepts both a real date-time value and text, since the column may come back in either form.
// Null, blank or unreadable input gives an invalid QDateTime, which the rest of the code treats as
// "not set".
QDateTime repairDateTimeOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    QString text = v.toString().trimmed();
    if (text.isEmpty())
        return {};
    // Brings ISO text to the one format parsed here: "2024-03-05T14:30:00.000" becomes "2024-03-05
    // 14:30:00" once the T is replaced and the text is cut to 19 characters.
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    QDateTime t = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Text holding just a date, such as "2024-03-05", fails the full format and is taken as
    // midnight of that day.
    if (!t.isValid())
        t = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return t;
}

// The state of the job row as the database holds it now (read inside the
// writing transaction, so the decision is made on what is stored, not on
// what a list showed when the dialog opened).
struct StoredRepairJob {
    bool found = false;
    bool completed = false;
    bool paid = false;
    Money received;
    QString repairNo;
    QString partsBillNo;
    Money partsFee;
    Money onSiteFee;
    Money labourFee;
    // Either sign of payment is enough: the paid flag covers a job closed free of charge with
    // nothing received, and a positive amount covers a part payment whose flag is still 0. A
    // negative amount alone does not lock.
    bool paidLock() const { return paid || (!received.isZero() && !received.isNegative()); }
};

// Read inside a write only: the row stays locked until the commit, so a
// second workstation's write of the same job waits and then reads what
// this one stored (PostgreSQL; SQLite's write transaction already lets one
// writer in at a time).
StoredRepairJob storedRepairJob(Db &db, const QString &reportNo)
{
    StoredRepairJob s;
    const DbRows r = selectForUpdate(db, QStringLiteral("select 完成,收款,收款金额,维护单号,销售单号,配件收费,上门服务费,人工收费 "
                                              "from Quenda_维护资料 where 报障单号=:a"),
                               {{QStringLiteral("a"), reportNo}});
    // A missing row is reported through found and not by an exception; existingRepairJob turns it
    // into a refusal.
    if (r.isEmpty())
        return s;
    s.found = true;
    s.completed = r.value(0, QStringLiteral("完成")).toInt() != 0;
    s.paid = r.value(0, QStringLiteral("收款")).toInt() != 0;
    s.received = Money::fromVariant(r.value(0, QStringLiteral("收款金额")));
    s.repairNo = r.value(0, QStringLiteral("维护单号")).toString().trimmed();
    s.partsBillNo = r.value(0, QStringLiteral("销售单号")).toString().trimmed();
    s.partsFee = Money::fromVariant(r.value(0, QStringLiteral("配件收费")));
    s.onSiteFee = Money::fromVariant(r.value(0, QStringLiteral("上门服务费")));
    s.labourFee = Money::fromVariant(r.value(0, QStringLiteral("人工收费")));
    return s;
}

// The job row as stored, locked for the rest of the writing transaction:
// every check made on it holds until the commit.
StoredRepairJob existingRepairJob(Db &db, const QString &reportNo)
{
    // Must be called inside the caller's transaction, because the row lock taken here is what
    // keeps later checks valid. The exception leaves the caller before its commit is reached.
    StoredRepairJob s = storedRepairJob(db, reportNo);
    if (!s.found)
        throw RepairRefused(QStringLiteral("维护单据 %1 已不存在（可能已被其他电脑删除），操作取消!").arg(reportNo));
    return s;
}

// The proposed number when nobody has taken it, else the next free one;
// drawing first takes the number lock for the rest of the transaction.
QString claimRepairNumber(Db &db, const QString &prefix, const QString &column, const QString &proposed,
                          const QString &table = kRepairJobTable)
{
    const Session &s = session();
    // Drawn even when the proposal ends up being used, because this call is what takes the number
    // lock; testing the proposal first would let two workstations both find it free.
    const QString next = nextDocumentNo(db, prefix, table, column, s.gToday, s.gMachineNo);
    // A proposal counts only if it carries the right prefix: B for report numbers, W for repair
    // numbers, A for parts bills. An empty one, the no-number marker or another prefix gets the
    // next free number.
    if (proposed.isEmpty() || proposed == kNoRepairNo || !proposed.startsWith(prefix))
        return next;
    // Covers a dialog that was shown a number which another workstation saved first: the stored
    // row is found and the freshly drawn number is returned instead.
    const bool taken = !db.select(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                                      QStringLiteral(" where ") + column + QStringLiteral("=:a"),
                                  {{QStringLiteral("a"), proposed}})
                            .isEmpty();
    return taken ? next : proposed;
}

int repairFlag(bool on) { return on ? 1 : 0; }

}  // namespace

// A plain read without a lock, so the result may be out of date by the time the user saves; save
// therefore rereads the protected fields itself. An unknown report number gives nullopt.
std::optional<RepairJob> RepairJobBook::find(const QString &reportNo)
{
    const DbRows r = m_db.select(QStringLiteral("select * from Quenda_维护资料 where 报障单号=:a"),
                                 {{QStringLiteral("a"), reportNo}});
    if (r.isEmpty())
        return std::nullopt;
    auto text = [&r](const char *c) { return r.value(0, QString::fromUtf8(c)).toString(); };
    auto flag = [&r](const char *c) { return r.value(0, QString::fromUtf8(c)).toInt() != 0; };
    auto money = [&r](const char *c) { return Money::fromVariant(r.value(0, QString::fromUtf8(c))); };
    RepairJob j;
    j.reportNo = text("报障单号").trimmed();
    j.repairNo = text("维护单号").trimmed();
    // A blank stored repair number is turned into the no-number marker, so callers meet one form
    // of "not completed yet".
    if (j.repairNo.isEmpty())
        j.repairNo = kNoRepairNo;
    j.reportedAt = repairDateTimeOf(r.value(0, QStringLiteral("报障日期")));
    j.promisedAt = repairDateTimeOf(r.value(0, QStringLiteral("规定日期")));
    j.completedAt = repairDateTimeOf(r.value(0, QStringLiteral("完成日期")));
    j.model = text("型号品牌");
    j.machineNo = text("机器编号");
    j.boughtHere = flag("本店购买");
    j.underWarranty = flag("保修期");
    j.softwareFault = flag("软件维护");
    j.hardwareFault = flag("硬件维护");
    j.onSite = flag("上门");
    j.company = flag("公_私");
    j.receiptNo = text("回执单号");
    j.customerId = r.value(0, QStringLiteral("客户编号")).toInt();
    j.customerName = text("客户名称");
    j.contact = text("联系人");
    j.phone = text("电话");
    j.address = text("地址");
    j.vipNo = text("贵宾号");
    j.fault = text("故障原因");
    j.solution = text("解决办法");
    j.remark = text("备注");
    j.unitId = r.value(0, QStringLiteral("服务单位")).toInt();
    j.technician = text("维护员");
    j.technicianId = r.value(0, QStringLiteral("维护员ID")).toInt();
    j.onSiteFee = money("上门服务费");
    j.labourFee = money("人工收费");
    j.partsFee = money("配件收费");
    j.received = money("收款金额");
    j.partsBillNo = text("销售单号").trimmed();
    j.paid = flag("收款");
    j.completed = flag("完成");
    j.shopId = r.value(0, QStringLiteral("shopid")).toInt();
    // The job row keeps just the unit's number, so the name is looked up separately. With unit 0
    // the name stays unset, and check would refuse such a job on the number already.
    if (j.unitId != 0)
        j.unitName = m_db.scalar(QStringLiteral("select 部门名称 from 部门资料 where 编号=:a"),
                                 {{QStringLiteral("a"), j.unitId}})
                         .toString();
    return j;
}

// Returns the first failed rule with its message and the name of the input box concerned, or
// nullopt when all pass. The order of the tests decides which message the user sees first. It
// reads the database but changes nothing, and save does not run it, so the caller has to do so
// beforehand.
std::optional<RepairRefusal> RepairJobBook::check(const RepairJob &job, RepairMode mode, bool partsBillOpen)
{
    auto refuse = [](const char *message, const char *box) {
        return std::optional<RepairRefusal>(RepairRefusal{QString::fromUtf8(message), QString::fromUtf8(box)});
    };
    // An open parts bill may still change the job's parts fee and bill number, so it has to be
    // saved before the job is.
    if (partsBillOpen)
        return refuse("请先保存产品销售单据，操作取消!", "E_tm");
    if (job.unitId == 0)
        return refuse("维护单位不正确,请重新输入!", "E_unit");
    // The follow-up and profit rows store the technician by name, so a name shared by two
    // employees could not be told apart there. One match or none passes this test.
    if (!job.technician.trimmed().isEmpty() &&
        m_db.select(QStringLiteral("select 名字,编号 from 雇员资料 where 名字=:a"),
                    {{QStringLiteral("a"), job.technician.trimmed()}})
                .size() >= 2)
        return refuse("员工资料库有超过两个员工同名，为了保持数据完整请检查员工库资料~!", "E_tech");
    // A job without a repair number may be saved with no technician assigned; once it has the
    // number, a known employee is required.
    if (job.technicianId == 0 && job.hasRepairNo())
        return refuse("维护员工输入不正确,请重新输入!", "E_tech");
    if (job.model.trimmed().isEmpty())
        return refuse("机器品牌型号不能为空,请重新输入!", "E_model");
    if (job.machineNo.trimmed().isEmpty())
        return refuse("机器识别编号不能为空,请重新输入!", "E_machine");
    if (!job.promisedAt.isValid())
        return refuse("规定完成时间不能为空,请重新输入!", "D_promised");
    if (job.customerId == 0)
        return refuse("客户编号不能为- 0 -请选择关联客户,普通客户或其它重要客户!", "E_customer");
    if (job.customerName.trimmed().isEmpty())
        return refuse("客户名称不能为空,请重新输入!", "E_customer");
    if (job.contact.trimmed().isEmpty())
        return refuse("联系人不能为空,请重新输入!", "E_contact");
    if (job.phone.trimmed().isEmpty())
        return refuse("联系人电话不能为空,请重新输入!", "E_phone");
    if (job.fault.trimmed().isEmpty())
        return refuse("故障原因不能为空,请重新输入!", "E_fault");
    // At least one of the two fault kinds must be ticked; both together are allowed.
    if (!job.softwareFault && !job.hardwareFault)
        return refuse("故障类别未选择,请重新选择!", "C_soft");
    if (job.unitName.trimmed().isEmpty())
        return refuse("维护单位不能为空,请重新输入!", "E_unit");
    // Leaving the technician blank is acceptable when a job is taken in or edited, but not when it
    // is completed.
    if (mode == RepairMode::Complete && job.technician.trimmed().isEmpty())
        return refuse("维护员不能为空,请重新输入!", "E_tech");
    // Zero fees pass, as a repair may be free. If both fees are negative, the on-site box is the
    // one reported.
    if (job.onSiteFee.isNegative() || job.labourFee.isNegative())
        return refuse("收费金额不能为负数,请重新输入!", job.onSiteFee.isNegative() ? "E_onsite" : "E_labour");
    return std::nullopt;
}

// Writes a new job, an edit or a completion in one transaction. The work is done on a copy, and
// the caller's job is replaced only after the commit, so a refusal or database error leaves it as
// it was. Fields owned by payments and the parts bill come from the locked row, whatever the
// caller passes in.
void RepairJobBook::save(RepairJob &job, RepairMode mode, int operatorId)
{
    const Session &s = session();
    RepairJob stored = job;
    Transaction t(m_db);
    bool paidLock = false;
    if (mode == RepairMode::New) {
        // The caller's report number is just a proposal here; the number really used comes back in
        // job after the commit.
        stored.reportNo = claimRepairNumber(m_db, QStringLiteral("B"), QStringLiteral("报障单号"), job.reportNo);
        // A new job cannot be completed, paid or linked to a parts bill, so whatever the dialog
        // left in these fields is reset before anything is written.
        stored.repairNo = kNoRepairNo;
        stored.completed = false;
        stored.completedAt = {};
        stored.partsBillNo.clear();
        stored.partsFee = Money();
        stored.received = Money();
        stored.paid = false;
        stored.shopId = s.gShopId > 0 ? s.gShopId : 1;
    } else {
        // The row is locked before the mode is looked at, so completion and payment state are
        // judged on stored values and cannot change before the commit.
        const StoredRepairJob now = existingRepairJob(m_db, job.reportNo);
        if (mode == RepairMode::Complete) {
            if (now.completed)
                throw RepairRefused(QStringLiteral("维护单据 %1 已经完成（维护单号 %2），不能重复完成!")
                                        .arg(job.reportNo, now.repairNo));
            // The repair number is drawn only after the completed test, so a repeated completion
            // is refused without claiming another one.
            stored.repairNo = claimRepairNumber(m_db, QStringLiteral("W"), QStringLiteral("维护单号"), job.repairNo);
            stored.completed = true;
            // A completion time entered by the user is kept; otherwise the session's date and time
            // are used, not the machine's clock read at this moment.
            if (!stored.completedAt.isValid())
                stored.completedAt = QDateTime(s.gToday, s.gNowTime);
        } else {
            // An ordinary edit can neither complete nor reopen a job: its number and completed
            // state are carried over from the row.
            stored.repairNo = now.repairNo.isEmpty() ? kNoRepairNo : now.repairNo;
            stored.completed = now.completed;
        }
        // What the parts bill and the payments wrote stays theirs.
        stored.partsBillNo = now.partsBillNo;
        stored.partsFee = now.partsFee;
        stored.received = now.received;
        stored.paid = now.paid;
        paidLock = now.paidLock();
        // Once money has been received the charges are frozen. If 150 was paid for an on-site fee
        // of 50 and labour of 100, an edit that sends labour 200 still stores 100, while other
        // fields such as the remark do change.
        if (paidLock) {
            stored.onSiteFee = now.onSiteFee;
            stored.labourFee = now.labourFee;
        }
    }
    // Runs for a job being completed and for later edits of a completed one, which keeps the
    // follow-up's customer and contact data in step with the job.
    if (stored.hasRepairNo())
        writeFollowUp(stored);
    // The ledger is written from the copy in memory because the job row has not been updated yet.
    // Calling refreshFinance at this point would read the old row.
    writeFinance(stored, paidLock);

    // These parameters are shared by the insert and the general update, so a new column needs its
    // name in both statements. Completion date, repair number and the completed flag are left out
    // because the separate completion update below sets them.
    DbParamList p = {{QStringLiteral("a"), stored.reportNo},
                     {QStringLiteral("d"), stored.model},
                     {QStringLiteral("e"), stored.machineNo},
                     {QStringLiteral("f"), repairFlag(stored.boughtHere)},
                     {QStringLiteral("g"), repairFlag(stored.underWarranty)},
                     {QStringLiteral("h"), repairFlag(stored.softwareFault)},
                     {QStringLiteral("i"), repairFlag(stored.hardwareFault)},
                     {QStringLiteral("j"), stored.receiptNo},
                     {QStringLiteral("k"), stored.customerId},
                     {QStringLiteral("l"), stored.customerName},
                     {QStringLiteral("m"), stored.contact},
                     {QStringLiteral("n"), stored.phone},
                     {QStringLiteral("o"), stored.address},
                     {QStringLiteral("p"), repairFlag(stored.company)},
                     {QStringLiteral("q"), stored.fault},
                     {QStringLiteral("r"), stored.solution},
                     {QStringLiteral("s"), stored.remark},
                     {QStringLiteral("t"), stored.onSiteFee.toVariant()},
                     {QStringLiteral("u"), stored.labourFee.toVariant()},
                     {QStringLiteral("v"), stored.partsFee.toVariant()},
                     {QStringLiteral("w"), stored.technician},
                     {QStringLiteral("x"), stored.partsBillNo},
                     {QStringLiteral("y"), operatorId},
                     {QStringLiteral("z"), stored.unitId},
                     {QStringLiteral("zz"), repairFlag(stored.onSite)},
                     {QStringLiteral("za"), repairDateTimeParam(stored.promisedAt)},
                     {QStringLiteral("zb"), stored.vipNo},
                     {QStringLiteral("zc"), stored.technicianId}};
    // Entry date, report time and shop are bound for the insert alone; the general update has no
    // placeholders for them.
    if (mode == RepairMode::New) {
        p.append({QStringLiteral("b"), s.gTodayText});
        p.append({QStringLiteral("c"), repairDateTimeParam(stored.reportedAt)});
        p.append({QStringLiteral("zd"), stored.shopId});
        m_db.exec(QStringLiteral(
                      "insert into Quenda_维护资料(输入日期,报障单号,报障日期,型号品牌,机器编号,本店购买,保修期,软件维护,"
                      "硬件维护,回执单号,客户编号,客户名称,联系人,电话,地址,公_私,故障原因,解决办法,备注,上门服务费,人工收费,"
                      "配件收费,维护员,销售单号,制单人员,服务单位,上门,规定日期,贵宾号,维护员ID,shopid,维护单号)"
                      "values(:b,:a,:c,:d,:e,:f,:g,:h,:i,:j,:k,:l,:m,:n,:o,:p,:q,:r,:s,:t,:u,:v,:w,:x,:y,:z,:zz,:za,:zb,"
                      ":zc,:zd,'-')"),
                  p);
    } else {
        // The report time is fixed once the job exists.
        m_db.exec(QStringLiteral(
                      "update Quenda_维护资料 set 型号品牌=:d,机器编号=:e,本店购买=:f,保修期=:g,软件维护=:h,硬件维护=:i,"
                      "回执单号=:j,客户编号=:k,客户名称=:l,联系人=:m,电话=:n,地址=:o,公_私=:p,故障原因=:q,解决办法=:r,"
                      "备注=:s,上门服务费=:t,人工收费=:u,配件收费=:v,维护员=:w,销售单号=:x,制单人员=:y,服务单位=:z,上门=:zz,"
                      "规定日期=:za,贵宾号=:zb,维护员ID=:zc where 报障单号=:a"),
                  p);
        // Conditional as well: only an open job is completed, once.
        if (mode == RepairMode::Complete &&
            m_db.exec(QStringLiteral("update Quenda_维护资料 set 完成日期=:e,维护单号=:d,完成=1,输入日期=:t "
                                     "where 报障单号=:a and 完成=0"),
                      {{QStringLiteral("a"), stored.reportNo},
                       {QStringLiteral("d"), stored.repairNo},
                       {QStringLiteral("e"), repairDateTimeParam(stored.completedAt)},
                       {QStringLiteral("t"), s.gTodayText}}) != 1)
            throw RepairRefused(QStringLiteral("维护单据 %1 已经完成，不能重复完成!").arg(stored.reportNo));
    }
    // Commit comes before the copy back, so the caller never holds a number that was not stored.
    t.commit();
    job = stored;
}

// Keeps one follow-up row per repair number, inserting it the first time and updating it
// afterwards. It opens no transaction of its own and relies on save's, as well as on the caller
// having checked that the job has a repair number.
void RepairJobBook::writeFollowUp(const RepairJob &job)
{
    // The limit of 50 characters includes the two labels, which take 7, leaving 43 for fault and
    // solution together. The fault comes first, so a long one pushes the solution out: with 45
    // characters of fault, just two characters of the second label remain.
    const QString note = (QStringLiteral("原因:") + job.fault + QStringLiteral(" 解决:") + job.solution).left(50).trimmed();
    const DbParamList p = {{QStringLiteral("a"), job.completedAt.isValid() ? QVariant(job.completedAt.date().toString(
                                                                                 QStringLiteral("yyyy-MM-dd")))
                                                                           : QVariant()},
                           {QStringLiteral("b"), job.repairNo},
                           {QStringLiteral("c"), note},
                           {QStringLiteral("d"), QStringLiteral("维护业务")},
                           {QStringLiteral("e"), job.customerName},
                           {QStringLiteral("f"), job.contact},
                           {QStringLiteral("g"), job.phone},
                           {QStringLiteral("h"), job.address},
                           {QStringLiteral("i"), job.technician}};
    const bool exists = !m_db.select(QStringLiteral("select 业务单号 from Quenda_业务跟进 where 业务单号=:a"),
                                     {{QStringLiteral("a"), job.repairNo}})
                             .isEmpty();
    if (exists) {
        // A visit already recorded keeps its outcome.
        m_db.exec(QStringLiteral("update Quenda_业务跟进 set 业务日期=:a,跟进说明=:c,跟进原因=:d,客户名称=:e,联系人=:f,"
                                 "电话=:g,地址=:h,业务员=:i where 业务单号=:b"),
                  p);
        return;
    }
    DbParamList insert = p;
    // The shop is set on insert only, with 1 as the fallback when the job carries none; a later
    // update leaves it alone.
    insert.append({QStringLiteral("j"), job.shopId > 0 ? job.shopId : 1});
    m_db.exec(QStringLiteral("insert into Quenda_业务跟进(业务日期,业务单号,跟进说明,跟进原因,客户名称,联系人,电话,地址,业务员,"
                             "shopid)values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j)"),
              insert);
}

// Brings the ledger in line with the job by removing what was posted under its repair number and
// posting it again, so repeated calls do not add up. It must run inside the caller's transaction,
// or a failure halfway could leave the job without its entries.
void RepairJobBook::writeFinance(const RepairJob &job, bool paidLock)
{
    // An open job has no number to post under.
    if (!job.hasRepairNo())
        return;
    LedgerService ledger(m_db);
    // The completion day is the business date, so editing a completed job later does not move its
    // charge to the day of the edit. Today's session date stands in when no completion time is
    // set.
    const QDate bizDate = job.completedAt.isValid() ? job.completedAt.date() : session().gToday;
    // After a payment the bill is not removed and rebuilt; just the customer and business date are
    // passed on, because the payment already refers to the existing entries.
    if (paidLock) {
        ledger.movePartner(job.repairNo, job.customerId, bizDate);
        return;
    }
    // Removal comes before the zero test on purpose: if the charge drops from 80 to 0, the old 80
    // must go even though nothing new is posted.
    ledger.removeBill(job.repairNo);
    ledger.removeStatementEntries(job.repairNo);
    const Money total = job.total();
    if (total.isZero())
        return;
    const int shop = job.shopId > 0 ? job.shopId : 1;
    ledger.addStatementEntry(job.customerId, job.repairNo, bizDate, ledger::statement::RepairFee, total, QString(),
                             shop);
    // The open bill and the statement entry above carry the same number, amount, date, customer
    // and shop, and both are removed together on the next rewrite, so a change to one usually
    // needs the same change to the other.
    OpenBill bill;
    bill.no = job.repairNo;
    bill.side = QString::fromUtf8(ledger::kOwedToUs);
    bill.item = ledger::item::RepairJob;
    bill.bizDate = bizDate;
    bill.note = QStringLiteral("维护未收款");
    bill.amount = total;
    bill.customerId = job.customerId;
    bill.shopId = shop;
    ledger.openBill(bill);
}

// Rereads the job and rewrites its ledger entries from the row. Callers must therefore update the
// row first, within the same transaction. An unknown report number is ignored, and an open job
// ends inside writeFinance without posting.
void RepairJobBook::refreshFinance(const QString &reportNo)
{
    const std::optional<RepairJob> job = find(reportNo);
    if (job)
        writeFinance(*job, job->paidLock());
}

// Deletes a job that is still open, unpaid and without a parts bill. The three tests run on the
// locked row, so a completion or payment from another workstation cannot slip in between test and
// delete.
void RepairJobBook::remove(const QString &reportNo)
{
    Transaction t(m_db);
    const StoredRepairJob now = existingRepairJob(m_db, reportNo);
    if (now.completed)
        throw RepairRefused(QStringLiteral("本维护单据已完成，不能删除!"));
    // The parts bill has taken goods from stock; deleting the job first would leave that bill and
    // its movements with no job to reach them from.
    if (!now.partsBillNo.isEmpty())
        throw RepairRefused(QStringLiteral("本维护单据已开配件销售单，请先删除配件销售单据!"));
    if (now.paidLock())
        throw RepairRefused(QStringLiteral("本维护单据已收款，不能删除!"));
    // The job row is all there is to delete, since follow-up and ledger rows are written only for
    // jobs with a repair number.
    m_db.exec(QStringLiteral("delete from Quenda_维护资料 where 报障单号=:a"), {{QStringLiteral("a"), reportNo}});
    t.commit();
}

// Gives the lines in the order they were inserted, which is the order savePartsBill received them.
// An empty bill number means no bill and returns an empty list without a query.
QVector<RepairPartLine> RepairJobBook::partsLines(const QString &billNo)
{
    QVector<RepairPartLine> lines;
    if (billNo.isEmpty())
        return lines;
    const DbRows r = m_db.select(QStringLiteral("select 商品编号,数量,商品价格,进价,商品备注 from Quenda_销售明细 "
                                                "where 单号=:a order by 自动编号"),
                                 {{QStringLiteral("a"), billNo}});
    // The values are filled in by position, so their order must match the field order of
    // RepairPartLine: product, quantity, price, cost, remark.
    for (int i = 0; i < r.size(); ++i)
        lines.append({r.value(i, QStringLiteral("商品编号")).toInt(), Money::fromVariant(r.value(i, QStringLiteral("数量"))),
                      Money::fromVariant(r.value(i, QStringLiteral("商品价格"))),
                      Money::fromVariant(r.value(i, QStringLiteral("进价"))),
                      r.value(i, QStringLiteral("商品备注")).toString()});
    return lines;
}

// Adds or changes the parts bill of a job by taking the old lines and stock movements back and
// writing the whole set anew, not by comparing lines. When adding, billNo is a proposal; when
// changing, it must be the bill linked to the job. It receives the final number only after the
// commit.
void RepairJobBook::savePartsBill(const QString &reportNo, QString &billNo, int warehouseId,
                                  const QVector<RepairPartLine> &lines, bool adding, const QString &operatorName)
{
    const Session &s = session();
    if (lines.isEmpty())
        throw RepairRefused(QStringLiteral("没有数据可以进行操作,请先输入数据!"));
    // The lines are checked before the transaction starts, so bad input is refused without locking
    // the job or drawing a number.
    for (const RepairPartLine &l : lines) {
        if (l.productId <= 0)
            throw RepairRefused(QStringLiteral("配件单有未选择商品的行,请重新选择产品!"));
        // The quantity must be above zero; 0 and -1 are both refused. A price of 0 passes the test
        // below, so parts can be given free.
        if (!(!l.quantity.isZero() && !l.quantity.isNegative()))
            throw RepairRefused(QStringLiteral("请输入销售商品数量!"));
        if (l.price.isNegative())
            throw RepairRefused(QStringLiteral("商品售价不能为负数,请重新输入!"));
    }
    Transaction t(m_db);
    const StoredRepairJob now = existingRepairJob(m_db, reportNo);
    // Together these two tests match paidLock; they are kept apart so that a settled job and a
    // partly paid one get different messages.
    if (now.paid)
        throw RepairRefused(QStringLiteral("本维修配件单关连的维护单已结清款项，不能修改!"));
    if ((!now.received.isZero() && !now.received.isNegative()))
        throw RepairRefused(QStringLiteral("本维修配件单关连的维护单已收款，不能修改!"));
    if (warehouseId <= 0 ||
        m_db.select(QStringLiteral("select 仓库编号 from 仓库资料 where 仓库编号=:a"), {{QStringLiteral("a"), warehouseId}})
            .isEmpty())
        throw RepairRefused(QStringLiteral("请选择配件销售仓库!"));
    QString no = billNo;
    if (adding) {
        // A job holds a single bill number, so a second bill would overwrite the link and strand
        // the first one's stock movements.
        if (!now.partsBillNo.isEmpty())
            throw RepairRefused(QStringLiteral("已开维护单,请修改或先删除!"));
        no = claimRepairNumber(m_db, QStringLiteral("A"), QStringLiteral("单号"), billNo, QStringLiteral("Quenda_销售主表"));
    } else if (now.partsBillNo.isEmpty() || now.partsBillNo != billNo) {
        // Guards against a dialog opened on a bill that was since deleted or replaced elsewhere:
        // the number has to equal the one in the locked row.
        throw RepairRefused(QStringLiteral("本维护未开配件销售单,请新增!"));
    }

    // The stock before this save: a product the bill already took from
    // stays allowed at the level it had.
    // Read under the rows' locks, so a sale saved meanwhile is in the
    // figure or waits for this bill.
    QMap<QPair<int, int>, Money> before;
    const bool checkNegative = s.gAllowNegativeStock == 0;
    if (checkNegative) {
        QList<QPair<int, int>> keys;
        for (const RepairPartLine &l : lines)
            keys.append({l.productId, warehouseId});
        // Must come before the reversal, so the levels still include what this bill took. With
        // stock at -2 after the bill's own 3 pieces, before holds -2; the reversal brings it to 1,
        // and saving the same 3 again returns to -2, no worse than it was.
        before = lockStockRows(m_db, keys);
    }

    // The old movements go back before the new ones are posted; otherwise changing a line from 3
    // pieces to 5 would take out 8.
    reverseStockMovements(m_db, no);
    m_db.exec(QStringLiteral("delete from Quenda_销售明细 where 单号=:a"), {{QStringLiteral("a"), no}});

    // This one sum goes into both the bill header and the job's parts fee, which keeps the two
    // equal.
    Money total;
    for (const RepairPartLine &l : lines)
        total += l.amount();
    // The customer is read from the job row and not taken from the caller, so the parts bill
    // belongs to the same customer as the repair.
    const DbParamList header = {{QStringLiteral("a"), no},
                                {QStringLiteral("b"), warehouseId},
                                {QStringLiteral("c"), now.found ? m_db.scalar(QStringLiteral("select 客户编号 from "
                                                                                             "Quenda_维护资料 where "
                                                                                             "报障单号=:a"),
                                                                              {{QStringLiteral("a"), reportNo}})
                                                                : QVariant(0)},
                                {QStringLiteral("d"), total.toVariant()},
                                {QStringLiteral("e"), s.gTodayText},
                                {QStringLiteral("f"), s.gTodayText},
                                {QStringLiteral("g"), operatorName}};
    // When a bill is changed, its header is updated in place, so columns not named in the
    // statement keep their values.
    const bool headerExists =
        !m_db.select(QStringLiteral("select 单号 from Quenda_销售主表 where 单号=:a"), {{QStringLiteral("a"), no}})
             .isEmpty();
    if (headerExists)
        m_db.exec(QStringLiteral("update Quenda_销售主表 set 仓库=:b,客户=:c,金额=:d,输入日期=:e,销售日期=:f,制单人=:g "
                                 "where 单号=:a"),
                  header);
    else
        m_db.exec(QStringLiteral("insert into Quenda_销售主表(单号,仓库,客户,金额,输入日期,销售日期,制单人)"
                                 "values(:a,:b,:c,:d,:e,:f,:g)"),
                  header);

    QList<QVariantList> rows;
    QVector<StockMovement> moves;
    // One pass builds the detail rows and the stock movements, so what the bill lists and what
    // leaves the warehouse cannot differ.
    for (const RepairPartLine &l : lines) {
        rows.append({no, l.productId, 0, l.quantity.toVariant(), l.price.toVariant(), l.cost.toVariant(), l.remark});
        StockMovement m;
        m.no = no;
        m.productId = l.productId;
        m.warehouseId = warehouseId;
        m.date = s.gToday;
        m.outQty = l.quantity;
        m.kind = movement::repairParts();
        m.price = l.price;
        moves.append(m);
    }
    m_db.insertRows(QStringLiteral("Quenda_销售明细"),
                    {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("单位编号"), QStringLiteral("数量"),
                     QStringLiteral("商品价格"), QStringLiteral("进价"), QStringLiteral("商品备注")},
                    rows);
    // With negative stock forbidden, posting gets the earlier levels to compare with and returns a
    // message on a shortage. The throw then skips the commit for everything written so far,
    // including the reversal.
    if (checkNegative) {
        const QString shortage = postStockMovementsWithinStock(
            m_db, moves, [&](int product, int warehouse) { return before.value({product, warehouse}); });
        if (!shortage.isEmpty())
            throw RepairRefused(shortage);
    } else {
        postStockMovements(m_db, moves);
    }
    // Has to precede refreshFinance, which reads the parts fee back from this row.
    m_db.exec(QStringLiteral("update Quenda_维护资料 set 销售单号=:a,配件收费=:c where 报障单号=:b"),
              {{QStringLiteral("a"), no}, {QStringLiteral("b"), reportNo}, {QStringLiteral("c"), total.toVariant()}});
    refreshFinance(reportNo);
    writeOperationLog(m_db, (adding ? QStringLiteral("新增维护配件单-") : QStringLiteral("修改配件销售单-")) + no);
    t.commit();
    billNo = no;
}

// Undoes savePartsBill: stock is returned, lines and header are deleted, the job's link and parts
// fee are cleared, and the ledger is rebuilt. All of it shares one transaction, so goods do not
// come back while the charge remains.
void RepairJobBook::removePartsBill(const QString &reportNo)
{
    Transaction t(m_db);
    const StoredRepairJob now = existingRepairJob(m_db, reportNo);
    if (now.partsBillNo.isEmpty())
        throw RepairRefused(QStringLiteral("本维护未开配件销售单,请新增!"));
    if (now.paidLock())
        throw RepairRefused(QStringLiteral("本维修配件单关连的维护单已收款，不能删除!"));
    // The number comes from the locked row and not from the caller, so the bill removed is the one
    // linked to the job now.
    const QString no = now.partsBillNo;
    writeOperationLog(m_db, QStringLiteral("删除配件销售单-") + no);
    reverseStockMovements(m_db, no);
    m_db.exec(QStringLiteral("delete from Quenda_销售明细 where 单号=:a"), {{QStringLiteral("a"), no}});
    m_db.exec(QStringLiteral("delete from Quenda_销售主表 where 单号=:a"), {{QStringLiteral("a"), no}});
    m_db.exec(QStringLiteral("update Quenda_维护资料 set 销售单号='',配件收费=0 where 报障单号=:b"),
              {{QStringLiteral("b"), reportNo}});
    // Runs after the fee has been reset to zero, so the ledger is rebuilt without the parts.
    refreshFinance(reportNo);
    t.commit();
}

// Settles a completed job that costs nothing. Such a job has no open bill, because writeFinance
// posts none for a zero total, so the paid flag is set directly here.
void RepairJobBook::markFreeOfCharge(const QString &reportNo)
{
    Transaction t(m_db);
    const StoredRepairJob now = existingRepairJob(m_db, reportNo);
    if (!now.completed)
        throw RepairRefused(QStringLiteral("业务未完成，请完成后再执行收款~!"));
    if (now.paid)
        throw RepairRefused(QStringLiteral("本维护单据已收清款项，不能重复收款!"));
    // All three fees must add up to zero and nothing may have been received. Labour of 30 with no
    // other fee is refused here and has to go through a normal payment.
    if (!(now.onSiteFee + now.labourFee + now.partsFee).isZero() || !now.received.isZero())
        throw RepairRefused(QStringLiteral("本维护单据有收费项目，请按收款结算!"));
    // Conditional as well: a payment booked meanwhile wins.
    if (m_db.exec(QStringLiteral("update Quenda_维护资料 set 收款=1 where 报障单号=:a and 完成<>0 and 收款=0"),
                  {{QStringLiteral("a"), reportNo}}) != 1)
        throw RepairRefused(QStringLiteral("本维护单据已收清款项，不能重复收款!"));
    t.commit();
}

// Returns default values when no profit was entered. Should several rows carry the same repair
// number, the one with the lowest 编号 is used.
RepairProfit RepairJobBook::profitOf(const QString &repairNo)
{
    const DbRows r = m_db.select(QStringLiteral("select 利润,补助 from Quenda_维护利润 where 单号=:a order by 编号"),
                                 {{QStringLiteral("a"), repairNo}});
    if (r.isEmpty())
        return {};
    return {Money::fromVariant(r.value(0, QStringLiteral("利润"))), Money::fromVariant(r.value(0, QStringLiteral("补助")))};
}

// Records the profit and the technician's allowance for a completed job; entering them again
// replaces the earlier figures. The profit may be negative, as a repair can lose money, but the
// allowance may not.
void RepairJobBook::saveProfit(const QString &repairNo, const Money &profit, const Money &allowance, int operatorId)
{
    if (allowance.isNegative())
        throw RepairRefused(QStringLiteral("补助金额不能为负数!"));
    Transaction t(m_db);
    const DbRows job = selectForUpdate(m_db, QStringLiteral("select 报障单号,维护员,完成 from Quenda_维护资料 where 维护单号=:a"),
        {{QStringLiteral("a"), repairNo}});
    // A number matching no job and a job not yet completed get the same refusal.
    if (job.isEmpty() || job.value(0, QStringLiteral("完成")).toInt() == 0)
        throw RepairRefused(QStringLiteral("维护单号 %1 没有已完成的维护单据，不能输入利润!").arg(repairNo));
    // The technician's name is copied from the locked job row, so the profit is credited to
    // whoever the job names at this moment.
    const DbParamList p = {{QStringLiteral("a"), repairNo},
                           {QStringLiteral("b"), job.value(0, QStringLiteral("维护员")).toString()},
                           {QStringLiteral("c"), profit.toVariant()},
                           {QStringLiteral("d"), allowance.toVariant()},
                           {QStringLiteral("e"), session().gTodayText},
                           {QStringLiteral("f"), operatorId}};
    // The job row is locked, so two entries of one job write one row.
    const bool exists = !m_db.select(QStringLiteral("select 单号 from Quenda_维护利润 where 单号=:a"),
                                     {{QStringLiteral("a"), repairNo}})
                             .isEmpty();
    if (exists)
        m_db.exec(QStringLiteral("update Quenda_维护利润 set 员工=:b,利润=:c,补助=:d,日期=:e,操作员=:f where 单号=:a"), p);
    else
        m_db.exec(QStringLiteral("insert into Quenda_维护利润(单号,员工,利润,补助,日期,操作员)values(:a,:b,:c,:d,:e,:f)"), p);
    // The profit is also kept on the job row itself, so both places must be written in the same
    // transaction to agree. The allowance is held in the profit table alone.
    m_db.exec(QStringLiteral("update Quenda_维护资料 set 利润=:c where 维护单号=:a"),
              {{QStringLiteral("a"), repairNo}, {QStringLiteral("c"), profit.toVariant()}});
    writeOperationLog(m_db, QStringLiteral("维护利润输入-") + repairNo);
    t.commit();
}

// Looks up an earlier machine sale by its receipt number, or returns nullopt if there is none.
// When a receipt number occurs more than once, the descending order makes the newest record win.
std::optional<BrandPcReceipt> RepairJobBook::findReceipt(const QString &receiptNo)
{
    const DbRows r = m_db.select(QStringLiteral("select 公司企业,客户编号,电话,地址,销售型号 from Quenda_新机记录 "
                                                "where 回执单号=:a order by 编号 desc"),
                                 {{QStringLiteral("a"), receiptNo}});
    if (r.isEmpty())
        return std::nullopt;
    BrandPcReceipt b;
    b.company = r.value(0, QStringLiteral("公司企业")).toInt() != 0;
    // The sale record stores customer and product as numbers, so both names are fetched from their
    // own tables and show the present names, not those at the time of sale.
    b.customerName = m_db.scalar(QStringLiteral("select 名称 from Quenda_客户资料 where 编号=:a"),
                                 {{QStringLiteral("a"), r.value(0, QStringLiteral("客户编号")).toInt()}})
                         .toString();
    b.phone = r.value(0, QStringLiteral("电话")).toString();
    b.address = r.value(0, QStringLiteral("地址")).toString();
    b.productName = m_db.scalar(QStringLiteral("select 品名 from 商品资料 where 商品编号=:a"),
                                {{QStringLiteral("a"), r.value(0, QStringLiteral("销售型号")).toInt()}})
                        .toString();
    return b;
}

}  // namespace tavk
