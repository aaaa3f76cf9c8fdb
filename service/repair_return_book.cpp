/*
 * Reads, checks, saves and deletes the warranty returns kept in Quenda_返修管理, from taking goods in
 * through sending them off and getting them back to the customer's collection. save() runs check()
 * before it touches the database, then works inside one transaction, as remove() does. Both lock
 * an existing row before judging it and throw RepairRefused when the action is not allowed, which
 * leaves the function before commit(). Dates pass through two helpers, so a step that has not
 * happened yet is an invalid QDate in memory and null in the table.
 */
#include "service/repair_return_book.h"

#include "core/services/document_guards.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"

namespace tavk {

namespace {

// An unset date must be stored as null, not as empty text, so that find() reads it back as "not
// yet".
QVariant returnDateParam(const QDate &d)
{
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

// Accepts a date-time, a date or text; of text only the first ten characters count, so "2024-03-05
// 14:30:00" gives 5 March 2024. Null and unreadable text give an invalid date.
QDate returnDateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// Returns nothing when the number is unknown, so callers can tell a missing return from one with
// empty fields.
std::optional<RepairReturn> RepairReturnBook::find(const QString &no)
{
    const DbRows r = m_db.select(QStringLiteral("select * from Quenda_返修管理 where 单号=:a"), {{QStringLiteral("a"), no}});
    if (r.isEmpty())
        return std::nullopt;
    auto text = [&r](const char *c) { return r.value(0, QString::fromUtf8(c)).toString(); };
    // A null number becomes 0, which check() treats as "nobody chosen" for the staff fields.
    auto number = [&r](const char *c) { return r.value(0, QString::fromUtf8(c)).toInt(); };
    auto date = [&r](const char *c) { return returnDateOf(r.value(0, QString::fromUtf8(c))); };
    RepairReturn x;
    x.no = text("单号").trimmed();
    x.takenIn = date("返修日期");
    x.receiverId = number("接修人员");
    x.customerName = text("顾客名称");
    x.contact = text("联系人");
    x.phone = text("电话");
    x.address = text("地址");
    x.productName = text("保修品名");
    x.quantity = number("数量");
    x.fault = text("保修原因");
    x.soldOn = date("销售时间");
    x.sentOn = date("送修日期");
    x.senderId = number("送修员工");
    x.supplierId = number("返修单位");
    x.carrierId = number("物流");
    x.waybillNo = text("物流单号");
    x.returnedOn = date("返回日期");
    x.testResult = text("检测原因");
    x.repairCharge = Money::fromVariant(r.value(0, QStringLiteral("送修收费")));
    x.collectedOn = date("取回日期");
    x.handlerId = number("经手人");
    x.completed = number("完成") != 0;
    x.shopId = number("shopid");
    return x;
}

// Returns the first rule broken, with its message and the name of the input box concerned, or
// nothing when the record may be saved. It uses only the record passed in, so it needs no
// database. Required fields come first, then the order of the dates.
std::optional<RepairRefusal> RepairReturnBook::check(const RepairReturn &r)
{
    auto refuse = [](const char *message, const char *box) {
        return std::optional<RepairRefusal>(RepairRefusal{QString::fromUtf8(message), QString::fromUtf8(box)});
    };
    if (!r.takenIn.isValid())
        return refuse("接修日期不能为空,请重新输入!", "a1");
    if (r.receiverId == 0)
        return refuse("接修人员不能为空,请重新输入!", "a2");
    if (r.customerName.trimmed().isEmpty())
        return refuse("顾客名称不能为空,请重新输入!", "a4");
    if (r.contact.trimmed().isEmpty())
        return refuse("联系人名字不能为空,请重新输入!", "a5");
    if (r.phone.trimmed().isEmpty())
        return refuse("联系电话不能为空,请重新输入!", "a6");
    if (r.productName.trimmed().isEmpty())
        return refuse("返修产品不能为空,请重新输入!", "a8");
    if (r.quantity <= 0)
        return refuse("返修数量不能为空,请重新输入!", "a9");
    if (r.fault.trimmed().isEmpty())
        return refuse("返修原因不能为空,请重新输入!", "a10");
    // A date and the person responsible go together: once a sending date is set, a sender is
    // required. The collection date below asks for its handler in the same way.
    if (r.sentOn.isValid() && r.senderId == 0)
        return refuse("送回返修须选择取回送回返修员工!", "a13");
    if (r.collectedOn.isValid() && r.handlerId == 0)
        return refuse("客户取回须选择取回操作员工!", "a20");
    // The road runs one way: taken in, sent, returned, collected.
    if (r.sentOn.isValid() && r.sentOn < r.takenIn)
        return refuse("送修日期不能早于接修日期,请重新输入!", "a12");
    // Must stand before the next test, which compares the two dates and needs a valid sending
    // date. Sent on 5 May, a return on 4 May is refused, while one on 5 May passes.
    if (r.returnedOn.isValid() && !r.sentOn.isValid())
        return refuse("没有送修日期,不能输入返回日期!", "a12");
    if (r.returnedOn.isValid() && r.returnedOn < r.sentOn)
        return refuse("返回日期不能早于送修日期,请重新输入!", "a17");
    // Collection is measured against the taking-in date first because goods may be collected
    // without ever being sent away. The comparison with the return date applies only when there is
    // one.
    if (r.collectedOn.isValid() && r.collectedOn < r.takenIn)
        return refuse("客户取回日期不能早于接修日期,请重新输入!", "a19");
    if (r.collectedOn.isValid() && r.returnedOn.isValid() && r.collectedOn < r.returnedOn)
        return refuse("客户取回日期不能早于返回日期,请重新输入!", "a19");
    if (r.repairCharge.isNegative())
        return refuse("送修收费不能为负数,请重新输入!", "a21");
    return std::nullopt;
}

// Writes a new or changed return and hands the stored version back through r. The work is done on
// a copy, so after a refusal the caller's record is unchanged.
void RepairReturnBook::save(RepairReturn &r, bool adding)
{
    if (const std::optional<RepairRefusal> no = check(r))
        throw RepairRefused(no->message);
    const Session &s = session();
    RepairReturn stored = r;
    // Worked out from the record itself; whatever the caller left in completed is overwritten.
    stored.completed = r.isComplete();
    Transaction t(m_db);
    if (adding) {
        // Draw first (that takes the number's lock), then keep the proposed
        // one when nobody took it.
        const QString next = nextDocumentNo(m_db, QStringLiteral("1"), QStringLiteral("Quenda_返修管理"),
                                            QStringLiteral("单号"), s.gToday, s.gMachineNo);
        // A proposed number is kept only if it begins with 1, the prefix passed to
        // nextDocumentNo(), and no row has it yet. An empty proposal fails the first test, so the
        // lookup is skipped and the drawn number is used.
        const bool free = r.no.startsWith(QLatin1Char('1')) &&
                          m_db.select(QStringLiteral("select 单号 from Quenda_返修管理 where 单号=:a"),
                                      {{QStringLiteral("a"), r.no}})
                              .isEmpty();
        stored.no = free ? r.no : next;
        // A session without a shop number files the return under shop 1.
        stored.shopId = s.gShopId > 0 ? s.gShopId : 1;
    } else {
        // Locks the row and proves it still exists before the update, which would otherwise change
        // no rows without a word. The shop is taken from the table, so editing from another shop
        // does not move the return.
        const DbRows now = selectForUpdate(m_db, QStringLiteral("select shopid from Quenda_返修管理 where 单号=:a"),
                                       {{QStringLiteral("a"), r.no}});
        if (now.isEmpty())
            throw RepairRefused(QStringLiteral("保修单 %1 已不存在（可能已被其他电脑删除），操作取消!").arg(r.no));
        stored.shopId = now.value(0, QStringLiteral("shopid")).toInt();
    }
    // One list serves both statements, so a name must keep its meaning in each. The update uses
    // neither a23 nor a24: shop and entry date stay as they were inserted.
    const DbParamList p = {{QStringLiteral("no"), stored.no},
                           {QStringLiteral("a1"), returnDateParam(stored.takenIn)},
                           {QStringLiteral("a2"), stored.receiverId},
                           {QStringLiteral("a4"), stored.customerName},
                           {QStringLiteral("a5"), stored.contact},
                           {QStringLiteral("a6"), stored.phone},
                           {QStringLiteral("a7"), stored.address},
                           {QStringLiteral("a8"), stored.productName},
                           {QStringLiteral("a9"), stored.quantity},
                           {QStringLiteral("a10"), stored.fault},
                           {QStringLiteral("a11"), returnDateParam(stored.soldOn)},
                           {QStringLiteral("a12"), returnDateParam(stored.sentOn)},
                           {QStringLiteral("a13"), stored.senderId},
                           {QStringLiteral("a14"), stored.supplierId},
                           {QStringLiteral("a15"), stored.carrierId},
                           {QStringLiteral("a16"), stored.waybillNo},
                           {QStringLiteral("a17"), returnDateParam(stored.returnedOn)},
                           {QStringLiteral("a18"), stored.testResult},
                           {QStringLiteral("a19"), stored.repairCharge.toVariant()},
                           {QStringLiteral("a20"), returnDateParam(stored.collectedOn)},
                           {QStringLiteral("a21"), stored.handlerId},
                           {QStringLiteral("a22"), stored.completed ? 1 : 0},
                           {QStringLiteral("a23"), stored.shopId},
                           {QStringLiteral("a24"), s.gTodayText}};
    if (adding) {
        m_db.exec(QStringLiteral("insert into Quenda_返修管理(单号,返修日期,接修人员,顾客名称,联系人,电话,地址,保修品名,数量,"
                                 "保修原因,销售时间,送修日期,送修员工,返修单位,物流,物流单号,返回日期,检测原因,送修收费,"
                                 "取回日期,经手人,完成,shopid,输入日期)values(:no,:a1,:a2,:a4,:a5,:a6,:a7,:a8,:a9,:a10,"
                                 ":a11,:a12,:a13,:a14,:a15,:a16,:a17,:a18,:a19,:a20,:a21,:a22,:a23,:a24)"),
                  p);
        // Written on the same connection before commit(), so the log entry belongs to the same
        // transaction as the row it describes.
        writeOperationLog(m_db, QStringLiteral("新增保修单-") + stored.no);
    } else {
        m_db.exec(QStringLiteral("update Quenda_返修管理 set 返修日期=:a1,接修人员=:a2,顾客名称=:a4,联系人=:a5,电话=:a6,"
                                 "地址=:a7,保修品名=:a8,数量=:a9,保修原因=:a10,销售时间=:a11,送修日期=:a12,送修员工=:a13,"
                                 "返修单位=:a14,物流=:a15,物流单号=:a16,返回日期=:a17,检测原因=:a18,送修收费=:a19,"
                                 "取回日期=:a20,经手人=:a21,完成=:a22 where 单号=:no"),
                  p);
        writeOperationLog(m_db, QStringLiteral("修改保修单-") + stored.no);
    }
    t.commit();
    // Only after the commit does the caller see the final number, shop and completed flag. The
    // number can differ from the one proposed on screen.
    r = stored;
}

// Deletes a return that has not run its full course. The flag is read under a row lock, so another
// computer cannot complete the return between the test and the delete.
void RepairReturnBook::remove(const QString &no)
{
    Transaction t(m_db);
    const DbRows now = selectForUpdate(m_db, QStringLiteral("select 完成 from Quenda_返修管理 where 单号=:a"),
                                   {{QStringLiteral("a"), no}});
    if (now.isEmpty())
        throw RepairRefused(QStringLiteral("保修单 %1 已不存在（可能已被其他电脑删除），操作取消!").arg(no));
    if (now.value(0, QStringLiteral("完成")).toInt() != 0)
        throw RepairRefused(QStringLiteral("本单已完成整个返修过程,不能删除!"));
    m_db.exec(QStringLiteral("delete from Quenda_返修管理 where 单号=:a"), {{QStringLiteral("a"), no}});
    t.commit();
}

}  // namespace tavk
