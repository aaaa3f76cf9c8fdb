/*
 * Checks, stores, deletes and lists two kinds of numbered records: project jobs with their
 * follow-ups, and software or website projects. A save first runs its check function on the plain
 * struct, then opens a transaction, draws a number or locks the existing row, writes and commits.
 * Deletes of jobs and projects take the same row lock, so they wait for a save in progress. Dates
 * travel as QDate in the structs and as midnight timestamps or null in the tables. The reminder
 * texts are built without touching the database, from the OpenJob list that openJobs reads.
 */
#include "service/project_book.h"

#include "core/services/document_guards.h"
#include "core/services/document_posting.h"
#include "core/services/numbering.h"
#include "core/services/operation_log.h"

#include <QRegularExpression>

namespace tavk {

namespace {

// The proposed number while it is free, else (or without one) the next.
QString projectNumber(Db &db, const QString &prefix, const QString &table, const QString &column, const QString &proposed,
           const QDate &day, int machineNo)
{
    // A generated candidate goes through the same free check as a proposed one, so a save relies
    // on this result and not on the number the form showed. Call it inside the transaction that
    // inserts the row.
    return freeDocumentNo(db, prefix, table, column,
                          proposed.isEmpty() ? nextDocumentNo(db, prefix, table, column, day, machineNo) : proposed, day,
                          machineNo);
}

// 5 March becomes 5 March 00:00. An invalid date becomes a null, which is how an optional date
// such as handedOn is stored when left empty.
QVariant projectDateTime(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// Text made of spaces alone counts as blank, so it can't get past a mandatory field.
bool projectBlank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// Locks the row and refuses a gone, completed or cancelled one.
void lockOpenProjectRow(Db &db, const QString &table, const QString &no)
{
    // A table name can't be a bound parameter, so it is joined into the text; both callers pass a
    // literal. The number itself is bound.
    const DbRows row = selectForUpdate(db, QStringLiteral("select 完成,取消 from ") + table + QStringLiteral(" where 单号=:a"),
                                       {{QStringLiteral("a"), no}});
    // An absent row raises nothing here: the caller goes on, and its deletes find no such row.
    if (row.isEmpty())
        return;
    // Read by position, so the order of the two columns in the select matters. A null flag reads
    // as 0 and counts as open.
    if (row.rows[0][0].toInt() != 0 || row.rows[0][1].toInt() != 0)
        throw ProjectRefused(closedProjectText());
}

}  // namespace

// Shared by the locked check in this file and the early check on both screens, so the operator
// reads the same sentence from either.
QString closedProjectText()
{
    return QStringLiteral("本单已完成或已销单,不能删除!");
}

// ---- project jobs

std::optional<ProjectProblem> checkProjectJob(const ProjectJob &j)
{
    // The first broken rule wins, and the rules run in the order below. The second string must
    // equal the object name of a box on ProjectScreen, which looks it up to set the focus;
    // renaming a box there means renaming it here.
    auto problem = [](const char *message, const char *box) {
        return ProjectProblem{QString::fromUtf8(message), QString::fromUtf8(box)};
    };
    if (!j.taken.isValid())
        return problem("接单日期不能为空,请重新输入!", "e_taken");
    // Key 0 belongs to the empty entry of the choice boxes, so 0 means that nobody was chosen.
    if (j.taker <= 0)
        return problem("接单人员不能为空,请重新输入!", "e_taker");
    if (projectBlank(j.customer))
        return problem("客户名称不能为空,请重新输入!", "e_customer");
    if (projectBlank(j.contact))
        return problem("联系人名字不能为空,请重新输入!", "e_contact");
    if (projectBlank(j.reach))
        return problem("联系方式不能为空,请重新输入!", "e_reach");
    if (projectBlank(j.project))
        return problem("工程项目不能为空,请重新输入!", "e_project");
    if (projectBlank(j.need))
        return problem("工程需求不能为空,请重新输入!", "e_need");
    if (!j.deadline.isValid())
        return problem("规定日期不能为空,请重新输入!", "e_deadline");
    if (j.done && j.cancelled)
        return problem("完成和销单只能选其中之一,请重新选择!", "e_done");
    // Both parts are needed: a done job with a closing date but closer 0 is refused, and the focus
    // goes to the date box. The rule works one way, so a closing date without either flag passes.
    if ((j.done || j.cancelled) && (!j.closedOn.isValid() || j.closer <= 0))
        return problem("完成和销单需输入日期和执行人员,请重新选择!", "e_closedOn");
    // Independent of the closing rule above: a visit may be recorded on a job that is still open.
    if (j.visited && (!j.visitedOn.isValid() || j.visitor <= 0))
        return problem("回访需输入日期和执行人员,请重新选择!", "e_visitedOn");
    return std::nullopt;
}

// The next contact date is mandatory because openJobs takes the latest one per job and the
// reminder reads a missing one as an appointment never made. The box names are those of the
// follow-up panel.
std::optional<ProjectProblem> checkFollowUp(const FollowUp &f)
{
    if (projectBlank(f.content))
        return ProjectProblem{QStringLiteral("跟进内容不能为空,请重新输入!"), QStringLiteral("f_content")};
    if (!f.date.isValid())
        return ProjectProblem{QStringLiteral("跟进时间不能为空,请重新输入!"), QStringLiteral("f_date")};
    if (f.employee <= 0)
        return ProjectProblem{QStringLiteral("跟进人员不能为空,请重新输入!"), QStringLiteral("f_employee")};
    if (!f.next.isValid())
        return ProjectProblem{QStringLiteral("下次跟进时间不能为空,请重新输入!"), QStringLiteral("f_next")};
    return std::nullopt;
}

// Due 10 May is overdue on 10 May but not on 9 May. A missing deadline is never overdue. The
// reminder and the red rows of the job grid share this rule.
bool jobOverdue(const QDate &deadline, const QDate &today)
{
    return deadline.isValid() && deadline <= today;
}

// One job can give two messages: on 10 May, a job due 9 May that has no follow-up adds a line in
// each of the two loops.
QStringList reminderMessages(const QVector<OpenJob> &jobs, const QDate &today)
{
    QStringList out;
    for (const OpenJob &j : jobs)
        if (jobOverdue(j.deadline, today))
            out << QStringLiteral("客户:") + j.customer + QStringLiteral(" - ") + QStringLiteral("项目:") + j.project +
                       QStringLiteral("   超时未完成,请注意跟进!");
    for (const OpenJob &j : jobs) {
        // Three outcomes: no next date gives the "never made" text, a date up to today gives the
        // "due" text, and a later date gives nothing. Validity is tested first because a null date
        // must not reach the comparison.
        if (!j.latestNext.isValid())
            out << QStringLiteral("客户<") + j.customer + QStringLiteral("> - ") + QStringLiteral("项目<") + j.project +
                       QStringLiteral("> 约见客户工作未进行,请商务部员工安排时间跟进!");
        else if (j.latestNext <= today)
            out << QStringLiteral("客户(") + j.customer + QStringLiteral(") - ") + QStringLiteral("项目(") + j.project +
                       QStringLiteral(") 约见客户工作已到期,请商务部员工注意跟进!");
    }
    return out;
}

// The check runs before the transaction opens, so refused input takes neither a lock nor a number.
// When adding, j.no may come back different from the number passed in, so callers must read it
// from j afterwards.
void ProjectBook::save(ProjectJob &j, bool adding, const QDate &day, int machineNo)
{
    if (const auto p = checkProjectJob(j))
        throw ProjectRefused(p->message);
    Transaction t(m_db);
    if (adding) {
        // Prefix, table and column must stay equal to those ProjectScreen uses when it proposes a
        // number.
        j.no = projectNumber(m_db, QStringLiteral("7"), QStringLiteral("Quenda_商务安排"), QStringLiteral("单号"), j.no, day, machineNo);
    } else if (selectForUpdate(m_db, QStringLiteral("select 单号 from Quenda_商务安排 where 单号=:a"),
                               {{QStringLiteral("a"), j.no}})
                   .isEmpty()) {
        // The row went away after the form loaded it. Without this test the update would match
        // nothing and a change would still be logged.
        throw ProjectRefused(QStringLiteral("此工程单已被删除,不能修改!"));
    }
    // Shared by the insert and the update, which is why it holds just the columns that both write.
    // The flags are stored as 0 or 1, the form the list queries compare against.
    DbParamList values = {
        {QStringLiteral("dh"), j.no},
        {QStringLiteral("jd"), projectDateTime(j.taken)},
        {QStringLiteral("jr"), j.taker},
        {QStringLiteral("kh"), j.customer},
        {QStringLiteral("lxr"), j.contact},
        {QStringLiteral("lx"), j.reach},
        {QStringLiteral("xm"), j.project},
        {QStringLiteral("xq"), j.need},
        {QStringLiteral("gd"), projectDateTime(j.deadline)},
        {QStringLiteral("yb"), j.department},
        {QStringLiteral("yr"), j.handedTo},
        {QStringLiteral("ys"), projectDateTime(j.handedOn)},
        {QStringLiteral("jdu"), j.progress},
        {QStringLiteral("wc"), j.done ? 1 : 0},
        {QStringLiteral("qx"), j.cancelled ? 1 : 0},
        {QStringLiteral("ws"), projectDateTime(j.closedOn)},
        {QStringLiteral("xr"), j.closer},
        {QStringLiteral("gj"), j.visited ? 1 : 0},
        {QStringLiteral("gs"), projectDateTime(j.visitedOn)},
        {QStringLiteral("gr"), j.visitor},
        {QStringLiteral("gy"), j.visitNote},
    };
    if (adding) {
        // Added for the insert alone: an update must not alter the entry date or the branch a job
        // was created with. Without an entry date, the caller's day is used.
        values.append({QStringLiteral("sr"), projectDateTime(j.entered.isValid() ? j.entered : day)});
        values.append({QStringLiteral("sh"), j.shopId});
        m_db.exec(QStringLiteral("insert into Quenda_商务安排(单号,接单时间,接单人员,客户,联系人,联系,项目,需求,规定时间,"
                                 "移交部门,移交人员,移交时间,进度,完成,取消,完成时间,销单人员,跟进,跟进时间,跟进人员,"
                                 "跟进意见,输入日期,shopid) values (:dh,:jd,:jr,:kh,:lxr,:lx,:xm,:xq,:gd,:yb,:yr,:ys,"
                                 ":jdu,:wc,:qx,:ws,:xr,:gj,:gs,:gr,:gy,:sr,:sh)"),
                  values);
    } else {
        // Every column named here is overwritten, so the caller must fill the whole struct; a
        // field left at its default is stored as empty, 0 or null.
        m_db.exec(QStringLiteral("update Quenda_商务安排 set 接单时间=:jd,接单人员=:jr,客户=:kh,联系人=:lxr,联系=:lx,"
                                 "项目=:xm,需求=:xq,规定时间=:gd,移交部门=:yb,移交人员=:yr,移交时间=:ys,进度=:jdu,"
                                 "完成=:wc,取消=:qx,完成时间=:ws,销单人员=:xr,跟进=:gj,跟进时间=:gs,跟进人员=:gr,"
                                 "跟进意见=:gy where 单号=:dh"),
                  values);
    }
    // Written before the commit and with the final number, so the log line and the row stand or
    // fall together.
    writeOperationLog(m_db, (adding ? QStringLiteral("新增商务工程单-") : QStringLiteral("修改商务工程单-")) + j.no);
    t.commit();
}

void ProjectBook::remove(const QString &no)
{
    Transaction t(m_db);
    lockOpenProjectRow(m_db, QStringLiteral("Quenda_商务安排"), no);
    // Follow-ups of a job that is gone would be listed by nobody.
    m_db.exec(QStringLiteral("delete from Quenda_商务跟进 where 商务号=:a"), {{QStringLiteral("a"), no}});
    // The job row goes last, still under the lock taken above. saveFollowUp locks the same row, so
    // no new follow-up can slip in between the two deletes.
    m_db.exec(QStringLiteral("delete from Quenda_商务安排 where 单号=:a"), {{QStringLiteral("a"), no}});
    t.commit();
}

// The id picks the path: 0 inserts under a newly drawn id, anything else updates that follow-up.
void ProjectBook::saveFollowUp(FollowUp &f)
{
    if (const auto p = checkFollowUp(f))
        throw ProjectRefused(p->message);
    Transaction t(m_db);
    // The job is locked, so a delete of it waits for this follow-up and
    // then takes it along, or has already gone and refuses it here.
    if (selectForUpdate(m_db, QStringLiteral("select 单号 from Quenda_商务安排 where 单号=:a"),
                        {{QStringLiteral("a"), f.jobNo}})
            .isEmpty())
        throw ProjectRefused(QStringLiteral("此工程单已被删除,不能跟进!"));
    // Common to both statements; each branch appends the id itself, because a new one isn't known
    // until it has been drawn.
    DbParamList values = {{QStringLiteral("sw"), f.jobNo},
                          {QStringLiteral("ry"), f.employee},
                          {QStringLiteral("rq"), projectDateTime(f.date)},
                          {QStringLiteral("xc"), projectDateTime(f.next)},
                          {QStringLiteral("gj"), f.content}};
    if (f.id == 0) {
        f.id = NextId(m_db, QStringLiteral("Quenda_商务跟进"), QStringLiteral("编号"));
        values.append({QStringLiteral("id"), f.id});
        m_db.exec(QStringLiteral("insert into Quenda_商务跟进(编号,商务号,跟进人员,跟进日期,下次日期,跟进) values "
                                 "(:id,:sw,:ry,:rq,:xc,:gj)"),
                  values);
    } else {
        // No select beforehand: the count of changed rows tells whether the follow-up still
        // exists. 商务号 is written too, so the record ends up under f.jobNo.
        values.append({QStringLiteral("id"), f.id});
        if (m_db.exec(QStringLiteral("update Quenda_商务跟进 set 商务号=:sw,跟进人员=:ry,跟进日期=:rq,下次日期=:xc,"
                                     "跟进=:gj where 编号=:id"),
                      values) != 1)
            throw ProjectRefused(QStringLiteral("此跟进记录已被删除,不能修改!"));
    }
    t.commit();
}

// The state of the job isn't looked at, so follow-ups of a closed job can go too. An id that no
// longer exists deletes nothing and raises no error.
void ProjectBook::removeFollowUp(int id)
{
    Transaction t(m_db);
    m_db.exec(QStringLiteral("delete from Quenda_商务跟进 where 编号=:a"), {{QStringLiteral("a"), id}});
    t.commit();
}

// The branch condition and its parameter are added or dropped together. Rows come in order of
// intake and then number, and reminderMessages keeps that order. A job without follow-ups gets a
// null next date from max().
QVector<OpenJob> ProjectBook::openJobs(bool allBranches, int shopId)
{
    // One statement: the latest next date of every job comes along.
    const DbRows r = m_db.select(
        QStringLiteral("select m.客户 as 客户,m.项目 as 项目,m.规定时间 as 规定时间,"
                       "(select max(n.下次日期) from Quenda_商务跟进 n where n.商务号=m.单号) as 下次 "
                       "from Quenda_商务安排 m where m.完成=0 and m.取消=0") +
            (allBranches ? QString() : QStringLiteral(" and m.shopid=:sh")) + QStringLiteral(" order by m.接单时间,m.单号"),
        allBranches ? DbParamList{} : DbParamList{{QStringLiteral("sh"), shopId}});
    QVector<OpenJob> jobs;
    for (int i = 0; i < r.size(); ++i) {
        auto date = [&](const char *col) {
            const QVariant v = r.value(i, QString::fromUtf8(col));
            if (v.isNull())
                return QDate();
            // SQLite hands back the ISO text, PostgreSQL a timestamp.
            const QDateTime dt = v.toDateTime();
            // Ten characters cover the date part of ISO text: "2024-05-10 00:00:00" gives
            // "2024-05-10".
            return dt.isValid() ? dt.date() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        };
        // Filled by position, so the order must follow the members of OpenJob.
        jobs.append({r.value(i, QStringLiteral("客户")).toString(), r.value(i, QStringLiteral("项目")).toString(),
                     date("规定时间"), date("下次")});
    }
    return jobs;
}

// ---- software and website projects

QStringList webProjectKinds()
{
    // Suggestions for an editable box: checkWebProject asks for some text, not for one of these.
    return {QStringLiteral("进销存管理软件：标准版"), QStringLiteral("进销存管理软件：网络版"),
            QStringLiteral("进销存管理软件：连锁版"), QStringLiteral("网站建设：域名+空间+网站模板"),
            QStringLiteral("域名注册"), QStringLiteral("空间购买"), QStringLiteral("数据库购买")};
}

std::optional<QUrl> platformAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Strict mode rejects malformed text where the tolerant mode would try to repair it.
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare host name has no scheme and fails here, as do other schemes such as ftp or file. The
    // host test catches a scheme with nothing behind it.
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> domainAddress(const QString &domain)
{
    const QString d = domain.trimmed();
    if (d.isEmpty())
        return std::nullopt;
    // Text with its own scheme is judged as it stands, so an ftp address is refused and not
    // prefixed.
    if (d.contains(QStringLiteral("://")))
        return platformAddress(d);
    // A bare host name (letters, digits, dots, hyphens; Chinese names too).
    static const QRegularExpression host(QStringLiteral("^[\\w\\-]+(\\.[\\w\\-]+)+(:\\d+)?(/\\S*)?$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // At least one dot is required, while port and path are optional: "name.example:8080/a"
    // matches, "localhost" does not.
    if (!host.match(d).hasMatch())
        return std::nullopt;
    // The finished address passes the strict parse as well, which catches what the pattern lets
    // through, such as a port above 65535.
    return platformAddress(QStringLiteral("http://") + d);
}

// Works like checkProjectJob, with box names from WebProjectScreen. The reminder date may stay
// empty, and start and expiry are not compared with each other.
std::optional<ProjectProblem> checkWebProject(const WebProject &p)
{
    auto problem = [](const char *message, const char *box) {
        return ProjectProblem{QString::fromUtf8(message), QString::fromUtf8(box)};
    };
    if (projectBlank(p.company))
        return problem("客户名称不能为空,请重新输入!", "e_company");
    if (projectBlank(p.contact))
        return problem("联系人不能为空,请重新输入!", "e_contact");
    if (projectBlank(p.phone))
        return problem("联系电话不能为空,请重新输入!", "e_phone");
    if (projectBlank(p.address))
        return problem("联系地址不能为空,请重新输入!", "e_address");
    if (projectBlank(p.kind))
        return problem("工程项目不能为空,请重新输入!", "e_kind");
    if (!p.start.isValid())
        return problem("开始日期不能为空,请重新输入!", "e_start");
    if (!p.expiry.isValid())
        return problem("结束日期不能为空,请重新输入!", "e_expiry");
    // The two addresses are opened in the browser: only web addresses.
    if (!projectBlank(p.platform) && !platformAddress(p.platform))
        return problem("管理平台必须是以http://或https://开头的网址,请重新输入!", "e_platform");
    // Looser than the platform rule above: a domain may be typed without a scheme, since
    // domainAddress adds one.
    if (!projectBlank(p.domain) && !domainAddress(p.domain))
        return problem("域名不是有效的网址,请重新输入!", "e_domain");
    return std::nullopt;
}

// Same sequence as ProjectBook::save: check, transaction, number or lock, write, log, commit. As
// there, p.no may change while adding.
void WebProjectBook::save(WebProject &p, bool adding, const QDate &day, int machineNo)
{
    if (const auto problem = checkWebProject(p))
        throw ProjectRefused(problem->message);
    Transaction t(m_db);
    if (adding) {
        p.no = projectNumber(m_db, QStringLiteral("8"), QStringLiteral("互联项目"), QStringLiteral("单号"), p.no, day, machineNo);
    } else if (selectForUpdate(m_db, QStringLiteral("select 单号 from 互联项目 where 单号=:a"), {{QStringLiteral("a"), p.no}})
                   .isEmpty()) {
        throw ProjectRefused(QStringLiteral("此项目已被删除,不能修改!"));
    }
    // Platform and domain are stored trimmed, matching the trimmed text that was checked; the
    // other texts go in as typed. Parameter names belong to this statement alone: yb is the
    // postcode here but the department in the job's list.
    DbParamList values = {
        {QStringLiteral("dh"), p.no},          {QStringLiteral("gs"), p.company},
        {QStringLiteral("lxr"), p.contact},    {QStringLiteral("dhh"), p.phone},
        {QStringLiteral("dz"), p.address},     {QStringLiteral("qq"), p.qq},
        {QStringLiteral("yx"), p.email},       {QStringLiteral("yb"), p.postcode},
        {QStringLiteral("xm"), p.kind},        {QStringLiteral("hy"), p.member},
        {QStringLiteral("ks"), projectDateTime(p.start)},
        {QStringLiteral("dq"), projectDateTime(p.expiry)},
        {QStringLiteral("tx"), projectDateTime(p.remind)},
        {QStringLiteral("pt"), p.platform.trimmed()},
        {QStringLiteral("ym"), p.domain.trimmed()},
        {QStringLiteral("ba"), p.filing},      {QStringLiteral("ymm"), p.domainPassword},
        {QStringLiteral("kip"), p.hostAddress}, {QStringLiteral("ftp"), p.ftpName},
        {QStringLiteral("kmm"), p.hostPassword}, {QStringLiteral("sip"), p.databaseAddress},
        {QStringLiteral("sm"), p.databaseName}, {QStringLiteral("smm"), p.databasePassword},
        {QStringLiteral("jg"), p.price},       {QStringLiteral("jd"), p.progress},
        {QStringLiteral("wc"), p.done ? 1 : 0}, {QStringLiteral("qx"), p.cancelled ? 1 : 0},
        {QStringLiteral("bz"), p.remark},
    };
    if (adding) {
        // As for jobs, entry date and branch are set once, on insert.
        values.append({QStringLiteral("sr"), projectDateTime(p.entered.isValid() ? p.entered : day)});
        values.append({QStringLiteral("sh"), p.shopId});
        m_db.exec(QStringLiteral("insert into 互联项目(单号,公司,联系人,电话,地址,QQ,邮箱,邮编,项目,会员,开始日期,到期日期,"
                                 "提醒日期,平台,域名,备案,域密,空IP,FTP,空密,数IP,数名,数密,价格,进度,完成,取消,备注,"
                                 "输入日期,shopid) values (:dh,:gs,:lxr,:dhh,:dz,:qq,:yx,:yb,:xm,:hy,:ks,:dq,:tx,:pt,:ym,"
                                 ":ba,:ymm,:kip,:ftp,:kmm,:sip,:sm,:smm,:jg,:jd,:wc,:qx,:bz,:sr,:sh)"),
                  values);
    } else {
        m_db.exec(QStringLiteral("update 互联项目 set 公司=:gs,联系人=:lxr,电话=:dhh,地址=:dz,QQ=:qq,邮箱=:yx,邮编=:yb,"
                                 "项目=:xm,会员=:hy,开始日期=:ks,到期日期=:dq,提醒日期=:tx,平台=:pt,域名=:ym,备案=:ba,"
                                 "域密=:ymm,空IP=:kip,FTP=:ftp,空密=:kmm,数IP=:sip,数名=:sm,数密=:smm,价格=:jg,"
                                 "进度=:jd,完成=:wc,取消=:qx,备注=:bz where 单号=:dh"),
                  values);
    }
    writeOperationLog(m_db, (adding ? QStringLiteral("新增网站软件业务管理-") : QStringLiteral("修改网站软件业务管理-")) +
                                p.no);
    t.commit();
}

// Projects have no dependent rows, so one delete under the lock is enough.
void WebProjectBook::remove(const QString &no)
{
    Transaction t(m_db);
    lockOpenProjectRow(m_db, QStringLiteral("互联项目"), no);
    m_db.exec(QStringLiteral("delete from 互联项目 where 单号=:a"), {{QStringLiteral("a"), no}});
    t.commit();
}

// Hands back the statement without running it, so it needs no database object; the screen opens
// its own dataset with the result.
QPair<QString, DbParamList> WebProjectBook::listQuery(WebProjectList list, const QDate &today)
{
    // "On or before today" as "before tomorrow": a stored date keeps its
    // time of day, which a bare date would compare as later on SQLite.
    const DbParamList tomorrow = {{QStringLiteral("a"), today.addDays(1)}};
    switch (list) {
    // On 10 May the bound is 11 May 00:00, so a reminder stored as 10 May 14:30 is included. A
    // null reminder date never satisfies the comparison, which keeps projects without one out.
    case WebProjectList::ReminderDue:
        return {QStringLiteral("select * from 互联项目 where 取消=0 and 提醒日期<:a order by 到期日期"), tomorrow};
    case WebProjectList::Expired:
        return {QStringLiteral("select * from 互联项目 where 取消=0 and 到期日期<:a order by 到期日期"), tomorrow};
    // Leaves the switch for the return below, which takes no parameter because this list doesn't
    // depend on the day.
    case WebProjectList::Unfinished:
        break;
    }
    return {QStringLiteral("select * from 互联项目 where 完成=0 order by 到期日期"), {}};
}

}  // namespace tavk
