/*
 * Keeps contacts, daily notes, announcements and suggestions in the database and totals sales by
 * name, each book working on the Db it was built with. A write opens a Transaction, reads and
 * locks the rows its decision rests on, runs its statements and commits last, so a refusal thrown
 * on the way leaves before the commit. Saving a new record also puts its key into the caller's
 * struct. Only the contact methods add an operation log line, inside the same transaction as the
 * change.
 */
#include "service/office_book.h"

#include "core/services/document_guards.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"
#include "core/services/session.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

namespace tavk {

namespace {

// The values less the one a statement does not name.
DbParamList officeWithout(DbParamList values, const QString &name)
{
    // The list came in by value, so the caller's copy keeps the entry and can serve both the
    // insert and the update.
    values.removeIf([&name](const QPair<QString, QVariant> &p) { return p.first == name; });
    return values;
}

// Turns a day into midnight of that day. An invalid date becomes an empty QVariant, which is how a
// note without a done date is stored as null.
QVariant officeDateTime(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

}  // namespace

// ---- contacts

QString ContactBook::inLoanText()
{
    return QStringLiteral("此联系人在借贷业务存有记录,不能删除");
}

QString ContactBook::systemDataText()
{
    return QStringLiteral("此记录为系统数据,不能修改或删除!");
}

// Stops at the first failure, so one message and one box are reported at a time. Blanks alone
// count as empty, but the trimming is only for the test: save stores the text as typed.
std::optional<OfficeProblem> ContactBook::check(const Contact &c)
{
    if (c.category.trimmed().isEmpty())
        return OfficeProblem{QStringLiteral("类别不能为空,请重新输入"), QStringLiteral("e_category")};
    if (c.company.trimmed().isEmpty())
        return OfficeProblem{QStringLiteral("公司名称不能为空,请重新输入"), QStringLiteral("e_company")};
    if (c.name.trimmed().isEmpty())
        return OfficeProblem{QStringLiteral("姓名不能为空,请重新输入"), QStringLiteral("e_name")};
    if (c.region.trimmed().isEmpty())
        return OfficeProblem{QStringLiteral("所属地区不能为空,请重新输入"), QStringLiteral("e_region")};
    return std::nullopt;
}

std::optional<Contact> ContactBook::find(int id)
{
    const DbRows r = m_db.select(QStringLiteral("select * from 联系记录 where 编号=:a"), {{QStringLiteral("a"), id}});
    if (r.isEmpty())
        return std::nullopt;
    auto s = [&r](const char *col) { return r.value(0, QString::fromUtf8(col)).toString(); };
    Contact c;
    c.id = id;
    c.category = s("类别");
    c.company = s("公司");
    c.name = s("名字");
    c.region = s("地区");
    c.address = s("地址");
    c.department = s("部门");
    c.position = s("职位");
    c.sex = s("性别");
    c.married = s("婚否");
    c.phone = s("电话");
    c.homePhone = s("家庭电话");
    c.fax = s("传真");
    c.email = s("电子联系");
    c.postcode = s("邮政编码");
    c.idCard = s("身份证号码");
    c.education = s("学历");
    c.school = s("毕业学院");
    c.description = s("简介");
    // Any nonzero number reads as true; save writes back plain 1 or 0.
    c.organisation = r.value(0, QStringLiteral("公私")).toInt() != 0;
    c.disabled = r.value(0, QStringLiteral("停用")).toInt() != 0;
    c.shopId = r.value(0, QStringLiteral("shopid")).toInt();
    return c;
}

void ContactBook::save(Contact &c, bool adding)
{
    if (const auto p = check(c))
        throw OfficeRefused(p->message);
    Transaction t(m_db);
    if (adding) {
        // Must come before the value list is built: the number taken can differ from the one
        // proposed, and the list copies c.id.
        c.id = ClaimId(m_db, QStringLiteral("联系记录"), QStringLiteral("编号"), c.id);
    } else {
        // The lock holds the row until the transaction ends, so it can be neither deleted nor
        // turned into a system row between this test and the update.
        const DbRows row = selectForUpdate(m_db, QStringLiteral("select 删除 from 联系记录 where 编号=:a"),
                                           {{QStringLiteral("a"), c.id}});
        if (row.isEmpty())
            throw OfficeRefused(QStringLiteral("此联系记录已被删除,不能修改"));
        // System rows carry 删除 = 0; an empty 删除 is an ordinary contact.
        const QVariant flag = row.rows[0][0];
        // The null test is needed because toInt gives 0 for null too. Null passes, 0 is refused, 1
        // passes.
        if (!flag.isNull() && flag.toInt() == 0)
            throw OfficeRefused(systemDataText());
    }
    // One list feeds both statements, so each name here must match a placeholder below; the update
    // has no :sh and gets the list without it.
    const DbParamList values = {
        {QStringLiteral("id"), c.id},           {QStringLiteral("lb"), c.category},
        {QStringLiteral("gs"), c.company},      {QStringLiteral("mz"), c.name},
        {QStringLiteral("dq"), c.region},       {QStringLiteral("dz"), c.address},
        {QStringLiteral("bm"), c.department},   {QStringLiteral("zw"), c.position},
        {QStringLiteral("xb"), c.sex},          {QStringLiteral("hf"), c.married},
        {QStringLiteral("dh"), c.phone},        {QStringLiteral("jt"), c.homePhone},
        {QStringLiteral("cz"), c.fax},          {QStringLiteral("dz2"), c.email},
        {QStringLiteral("yb"), c.postcode},     {QStringLiteral("sf"), c.idCard},
        {QStringLiteral("xl"), c.education},    {QStringLiteral("by"), c.school},
        {QStringLiteral("jj"), c.description},  {QStringLiteral("gp"), c.organisation ? 1 : 0},
        {QStringLiteral("ty"), c.disabled ? 1 : 0}, {QStringLiteral("sh"), c.shopId},
    };
    if (adding) {
        m_db.exec(QStringLiteral("insert into 联系记录(编号,类别,公司,名字,地区,地址,部门,职位,性别,婚否,电话,家庭电话,"
                                 "传真,电子联系,邮政编码,身份证号码,学历,毕业学院,简介,公私,停用,shopid) values "
                                 "(:id,:lb,:gs,:mz,:dq,:dz,:bm,:zw,:xb,:hf,:dh,:jt,:cz,:dz2,:yb,:sf,:xl,:by,:jj,:gp,:ty,:sh)"),
                  values);
    } else {
        // The branch stays the one the contact was made in.
        m_db.exec(QStringLiteral("update 联系记录 set 类别=:lb,公司=:gs,名字=:mz,地区=:dq,地址=:dz,部门=:bm,职位=:zw,"
                                 "性别=:xb,婚否=:hf,电话=:dh,家庭电话=:jt,传真=:cz,电子联系=:dz2,邮政编码=:yb,"
                                 "身份证号码=:sf,学历=:xl,毕业学院=:by,简介=:jj,公私=:gp,停用=:ty where 编号=:id"),
                  officeWithout(values, QStringLiteral("sh")));
    }
    writeOperationLog(m_db, adding ? QStringLiteral("新增联系记录") : QStringLiteral("修改联系记录"));
    t.commit();
}

void ContactBook::remove(int id)
{
    // A contact already gone ends the method quietly, with no log line. Otherwise the log line,
    // the photo and the contact go in one commit, so none of them can be changed without the
    // others.
    Transaction t(m_db);
    // The contact's row is locked first, so a loan written meanwhile that
    // locks it too waits for this delete, and this one sees that loan.
    if (selectForUpdate(m_db, QStringLiteral("select 编号 from 联系记录 where 编号=:a"), {{QStringLiteral("a"), id}})
            .isEmpty())
        return;
    if (!m_db.select(QStringLiteral("select 单位编号 from 财_借贷业务 where 单位编号=:a limit 1"),
                     {{QStringLiteral("a"), id}})
             .isEmpty())
        throw OfficeRefused(inLoanText());
    writeOperationLog(m_db, QStringLiteral("删除联系记录"));
    // Photos are keyed by kind and number together; without the kind, a picture of another kind
    // with the same number would be deleted too.
    m_db.exec(QStringLiteral("delete from 图片库 where 类别=:k and 图片编号=:a"),
              {{QStringLiteral("k"), QStringLiteral("联系")}, {QStringLiteral("a"), id}});
    m_db.exec(QStringLiteral("delete from 联系记录 where 编号=:a"), {{QStringLiteral("a"), id}});
    t.commit();
}

// ---- daily notes

std::optional<OfficeProblem> NoteBook::check(const DailyNote &n)
{
    if (n.category.trimmed().isEmpty())
        return OfficeProblem{QStringLiteral("登记类别不能为空,请重新输入!"), QStringLiteral("e_category")};
    if (n.subject.trimmed().isEmpty())
        return OfficeProblem{QStringLiteral("标题数据不能为空,请重新输入!"), QStringLiteral("e_subject")};
    return std::nullopt;
}

void NoteBook::save(DailyNote &n)
{
    if (const auto p = check(n))
        throw OfficeRefused(p->message);
    // Compares the untrimmed subject, so "日常 " with a trailing blank does not match. It only ever
    // sets the flag, and it must run before the list below copies n.done; the done date stays as
    // given.
    if (n.subject == QStringLiteral("日常"))
        n.done = true;
    const DbParamList values = {
        {QStringLiteral("rq"), officeDateTime(n.date)}, {QStringLiteral("lb"), n.category},
        {QStringLiteral("bt"), n.subject},              {QStringLiteral("lx"), n.contact},
        {QStringLiteral("sw"), n.matter},               {QStringLiteral("bz"), n.remark},
        {QStringLiteral("wc"), n.done ? 1 : 0},         {QStringLiteral("wr"), officeDateTime(n.doneDate)},
        {QStringLiteral("jr"), n.operatorId},           {QStringLiteral("sh"), n.shopId},
        {QStringLiteral("id"), n.id},
    };
    Transaction t(m_db);
    // An id of 0 marks a new note. The table numbers the row itself, so the insert leaves out :id
    // and the update leaves out :sh, which keeps the note in its first branch.
    if (n.id == 0) {
        m_db.exec(QStringLiteral("insert into 日常记录(日期,类别,标题,联系,事务,备注,完成,完成日期,经手人,shopid) values "
                                 "(:rq,:lb,:bt,:lx,:sw,:bz,:wc,:wr,:jr,:sh)"),
                  officeWithout(values, QStringLiteral("id")));
        // Read straight after the insert on the same connection, before another insert could
        // replace the value.
        n.id = m_db.lastInsertId();
    } else if (m_db.exec(QStringLiteral("update 日常记录 set 日期=:rq,类别=:lb,标题=:bt,联系=:lx,事务=:sw,备注=:bz,"
                                        "完成=:wc,完成日期=:wr,经手人=:jr where 自动编号=:id"),
                         officeWithout(values, QStringLiteral("sh"))) != 1) {
        throw OfficeRefused(QStringLiteral("此记录已被删除,不能修改"));
    }
    t.commit();
}

// Deleting a note that no longer exists removes nothing and is not an error.
void NoteBook::remove(qint64 id)
{
    Transaction t(m_db);
    m_db.exec(QStringLiteral("delete from 日常记录 where 自动编号=:a"), {{QStringLiteral("a"), id}});
    t.commit();
}

// ---- announcements and suggestions

void AnnouncementBook::save(Announcement &a, int shopId)
{
    // Built before a new number is known, so for a new announcement entries 0 (id) and 4 (sh) are
    // stale and get replaced by position below. Keep the order of this list in step with those
    // indexes.
    const DbParamList values = {{QStringLiteral("id"), a.id},
                                {QStringLiteral("rq"), officeDateTime(a.date)},
                                {QStringLiteral("gg"), a.text},
                                {QStringLiteral("gk"), a.isPublic ? 1 : 0},
                                {QStringLiteral("sh"), a.shopId}};
    Transaction t(m_db);
    if (a.id == 0) {
        a.shopId = shopId;
        a.id = NextId(m_db, QStringLiteral("Quenda_公告表"), QStringLiteral("编号"));
        DbParamList v = values;
        v[0].second = a.id;
        v[4].second = shopId;
        m_db.exec(QStringLiteral("insert into Quenda_公告表(编号,日期,公告,公开,shopid) values (:id,:rq,:gg,:gk,:sh)"), v);
    } else {
        const DbRows row = selectForUpdate(m_db, QStringLiteral("select shopid from Quenda_公告表 where 编号=:a"),
                                           {{QStringLiteral("a"), a.id}});
        if (row.isEmpty())
            throw OfficeRefused(QStringLiteral("此公告已被删除,不能修改"));
        // The branch is compared with the locked row, not with a.shopId, so what the caller put in
        // the struct cannot decide the outcome.
        if (row.rows[0][0].toInt() != shopId)
            throw OfficeRefused(otherBranchRefusalText());
        m_db.exec(QStringLiteral("update Quenda_公告表 set 日期=:rq,公告=:gg,公开=:gk where 编号=:id"),
                  officeWithout(values, QStringLiteral("sh")));
    }
    t.commit();
}

// Unlike save, a missing row is no refusal here, since the wanted result is already reached. The
// branch test runs under the row lock, as in save.
void AnnouncementBook::remove(int id, int shopId)
{
    Transaction t(m_db);
    const DbRows row = selectForUpdate(m_db, QStringLiteral("select shopid from Quenda_公告表 where 编号=:a"),
                                       {{QStringLiteral("a"), id}});
    if (row.isEmpty())
        return;
    if (row.rows[0][0].toInt() != shopId)
        throw OfficeRefused(otherBranchRefusalText());
    m_db.exec(QStringLiteral("delete from Quenda_公告表 where 编号=:a"), {{QStringLiteral("a"), id}});
    t.commit();
}

QString AnnouncementBook::emptySuggestionText()
{
    return QStringLiteral("请输入你的建议或意见，谢谢!");
}

void AnnouncementBook::suggest(const QString &writer, const QString &text, const QDate &day, int shopId)
{
    // Only the test trims; the text is stored with its blanks and line breaks.
    if (text.trimmed().isEmpty())
        throw OfficeRefused(emptySuggestionText());
    Transaction t(m_db);
    m_db.exec(QStringLiteral("insert into Quenda_建议表(日期,发表人,内容,shopid)values(:a,:b,:c,:d)"),
              {{QStringLiteral("a"), officeDateTime(day)},
               {QStringLiteral("b"), writer},
               {QStringLiteral("c"), text},
               {QStringLiteral("d"), shopId}});
    t.commit();
}

// Takes whole days, both ends included. From 1 May to 3 May the query runs from 1 May 00:00 up to
// but not including 4 May 00:00; the same day twice covers that one day, and a from later than to
// finds nothing.
QVector<AnnouncementBook::SalesTotal> AnnouncementBook::salesBetween(const QDate &from, const QDate &to)
{
    // The bill date carries a time: the last day counts up to its end.
    const DbRows r = m_db.select(QStringLiteral("select 名字,sum(销售总额) as 销售总额 from 销售主表视图 "
                                                "where 销售日期>=:a and 销售日期<:b group by 名字 limit 14"),
                                 {{QStringLiteral("a"), QDateTime(from, QTime(0, 0))},
                                  {QStringLiteral("b"), QDateTime(to.addDays(1), QTime(0, 0))}});
    QVector<SalesTotal> out;
    for (int i = 0; i < r.size(); ++i)
        out.append({r.value(i, QStringLiteral("名字")).toString(),
                    Money::fromVariant(r.value(i, QStringLiteral("销售总额")))});
    return out;
}

}  // namespace tavk
