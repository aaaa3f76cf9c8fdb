// Projects without screens: what is overdue by date, the reminder's
// messages read from the database, the jobs' and follow-ups' writes and
// refusals, a delete racing a completion, and the website projects' web
// addresses and due lists.
#include "core/services/session.h"
#include "service/project_book.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

using namespace tavk;

namespace {

// The tests build a sample record, save it through ProjectBook or WebProjectBook, and check the
// outcome by the refusal text and by counting rows with plain SQL. The samples are valid as they
// stand, so a test that breaks one field knows which rule answered. Saves fill the new number into
// the record passed in, and later steps use it for follow-ups, changes and deletes. The day is
// passed to the code as kProjectDay or an offset from it, so due and overdue results don't depend
// on the clock.
const QDate kProjectDay(2026, 12, 13);

// The number is left unset because the save assigns it. The job is neither completed, cancelled
// nor visited, and its deadline is 18 December, so it isn't overdue on kProjectDay unless a test
// moves the date.
ProjectJob sampleJob(const QString &customer = QStringLiteral("华南科技"))
{
    ProjectJob j;
    j.taken = kProjectDay.addDays(-10);
    j.taker = 7;
    j.customer = customer;
    j.contact = QStringLiteral("李工");
    j.reach = QStringLiteral("8801");
    j.project = QStringLiteral("门店网络");
    j.need = QStringLiteral("十个信息点");
    j.deadline = kProjectDay.addDays(5);
    return j;
}

// The term runs exactly one year around kProjectDay: 300 days back is 16 February 2026, 65 days
// ahead is 16 February 2027. The platform carries its scheme while the domain is bare, which are
// the forms the two address checks accept differently. No reminder date is set.
WebProject sampleWebProject(const QString &company = QStringLiteral("东方商行"))
{
    WebProject p;
    p.company = company;
    p.contact = QStringLiteral("王经理");
    p.phone = QStringLiteral("8802");
    p.address = QStringLiteral("中山路1号");
    p.kind = QStringLiteral("域名注册");
    p.start = kProjectDay.addDays(-300);
    p.expiry = kProjectDay.addDays(65);
    p.platform = QStringLiteral("https://admin.example.cn/login");
    p.domain = QStringLiteral("dongfang.cn");
    return p;
}

// An empty result means the write went through, so comparing with a message also fails when
// nothing was refused. Other exception types aren't caught and fail the test instead of passing
// for a refusal. Both books refuse with ProjectRefused, so this serves them both.
QString projectRefusal(const std::function<void()> &write)
{
    try {
        write();
    } catch (const ProjectRefused &e) {
        return e.message();
    }
    return {};
}

}  // namespace

// Qt Test runs the private slots one after another. The slots that use a database each build their
// own fixture, so their row counts and expected numbers don't depend on which tests ran before.
class ProjectBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A deadline today or earlier is overdue; tomorrow and none are not.
    void overdueByDate()
    {
        // The last row matters because an invalid QDate sorts before valid dates in Qt: a bare
        // "deadline <= today" would report a job without a deadline as overdue.
        const struct {
            QDate deadline;
            bool overdue;
        } cases[] = {
            {kProjectDay.addDays(-30), true},
            {kProjectDay.addDays(-1), true},
            {kProjectDay, true},
            {kProjectDay.addDays(1), false},
            {QDate(), false},
        };
        for (const auto &k : cases)
            QCOMPARE(jobOverdue(k.deadline, kProjectDay), k.overdue);
    }

    // The reminder reads the open jobs with their latest next contact:
    // overdue jobs first, then per job a due appointment or a missing one;
    // a future appointment says nothing; completed and cancelled jobs are
    // left out, and another branch's only when the shop sees all.
    void reminderFromTheDatabase()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        ProjectBook book(*f.db);
        ProjectJob dueToday = sampleJob("甲");
        dueToday.deadline = kProjectDay;
        ProjectJob later = sampleJob("乙");
        ProjectJob cancelled = sampleJob("丙");
        // 10 December is already past, so this job would be reported as overdue if cancelled jobs
        // weren't left out.
        cancelled.deadline = kProjectDay.addDays(-3);
        ProjectJob otherShop = sampleJob("丁");
        otherShop.shopId = 2;
        // The loop goes through pointers so that the numbers assigned by the save land in the
        // named jobs; the follow-ups below need them.
        for (ProjectJob *j : {&dueToday, &later, &cancelled, &otherShop})
            book.save(*j, true, kProjectDay, 3);
        // Cancelling takes a second save of the stored job. The closing date and person are set
        // along with the flag because the save refuses a closed job without them.
        cancelled.cancelled = true;
        cancelled.closedOn = kProjectDay;
        cancelled.closer = 7;
        book.save(cancelled, false, kProjectDay, 3);

        // 甲: an old appointment and a newer one in the future: not due.
        FollowUp old{0, dueToday.no, 7, kProjectDay.addDays(-9), kProjectDay.addDays(-2), "电话"};
        // Both its dates are later than those of the old follow-up, so it is the latest however
        // that is judged. If the older appointment of 11 December counted, 甲 would get a second
        // message.
        FollowUp next{0, dueToday.no, 7, kProjectDay.addDays(-1), kProjectDay.addDays(2), "上门"};
        // 乙: its latest appointment is today: due.
        FollowUp today{0, later.no, 7, kProjectDay.addDays(-4), kProjectDay, "报价"};
        for (FollowUp *u : {&old, &next, &today})
            book.saveFollowUp(*u);
        QVERIFY(old.id != next.id);

        // 甲 is reported for its deadline today, but not for its appointment on 15 December. 乙 has
        // a deadline five days off, so just its appointment today speaks. The list comparison
        // fixes the order as well as the texts.
        const QStringList mine = reminderMessages(book.openJobs(false, 1), kProjectDay);
        QCOMPARE(mine, QStringList({"客户:甲 - 项目:门店网络   超时未完成,请注意跟进!",
                                    "客户(乙) - 项目(门店网络) 约见客户工作已到期,请商务部员工注意跟进!"}));
        // Seeing all branches adds 丁, which isn't overdue but has no follow-up at all: one more
        // message, three in total.
        const QStringList all = reminderMessages(book.openJobs(true, 1), kProjectDay);
        QVERIFY(all.contains("客户<丁> - 项目<门店网络> 约见客户工作未进行,请商务部员工安排时间跟进!"));
        QCOMPARE(all.size(), 3);
    }

    // The job's refusals in order, each leaving nothing written.
    void jobRefusals()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        ProjectBook book(*f.db);
        const struct {
            // Lambdas without captures convert to plain function pointers, so a change that needs
            // a local variable won't fit this table.
            void (*change)(ProjectJob &);
            const char *message;
        } cases[] = {
            {[](ProjectJob &j) { j.taken = QDate(); }, "接单日期不能为空,请重新输入!"},
            {[](ProjectJob &j) { j.taker = 0; }, "接单人员不能为空,请重新输入!"},
            {[](ProjectJob &j) { j.customer = " "; }, "客户名称不能为空,请重新输入!"},
            {[](ProjectJob &j) { j.contact.clear(); }, "联系人名字不能为空,请重新输入!"},
            {[](ProjectJob &j) { j.reach.clear(); }, "联系方式不能为空,请重新输入!"},
            {[](ProjectJob &j) { j.project.clear(); }, "工程项目不能为空,请重新输入!"},
            {[](ProjectJob &j) { j.need.clear(); }, "工程需求不能为空,请重新输入!"},
            {[](ProjectJob &j) { j.deadline = QDate(); }, "规定日期不能为空,请重新输入!"},
            {[](ProjectJob &j) {
                 // The closing date and person are filled in so that the clash of the two flags is
                 // the one thing left to refuse.
                 j.done = j.cancelled = true;
                 j.closedOn = kProjectDay;
                 j.closer = 7;
             },
             "完成和销单只能选其中之一,请重新选择!"},
            {[](ProjectJob &j) {
                 // The date is given and the person is missing; the visit case below leaves out
                 // the date instead. Either half alone isn't enough.
                 j.done = true;
                 j.closedOn = kProjectDay;
             },
             "完成和销单需输入日期和执行人员,请重新选择!"},
            {[](ProjectJob &j) {
                 j.visited = true;
                 j.visitor = 7;
             },
             "回访需输入日期和执行人员,请重新选择!"},
        };
        for (const auto &k : cases) {
            // A fresh sample for each case keeps one broken field from carrying over into the
            // next.
            ProjectJob j = sampleJob();
            k.change(j);
            QCOMPARE(projectRefusal([&] { book.save(j, true, kProjectDay, 3); }), QString(k.message));
        }
        QCOMPARE(f.count("select count(*) from Quenda_商务安排"), 0);
        // The operation log is checked too: a refused save must not leave an entry for a job that
        // was never stored.
        QCOMPARE(f.count("select count(*) from 操作流程"), 0);

        // This follow-up has two faults, no next date and an unknown job number. Getting the date
        // message first shows that the date is checked before the job is looked up.
        FollowUp u{0, "700000000000000", 7, kProjectDay, QDate(), "电话"};
        QCOMPARE(projectRefusal([&] { book.saveFollowUp(u); }), QString("下次跟进时间不能为空,请重新输入!"));
        u.next = kProjectDay;
        // The job is not there (deleted on another workstation).
        QCOMPARE(projectRefusal([&] { book.saveFollowUp(u); }), QString("此工程单已被删除,不能跟进!"));
        QCOMPARE(f.count("select count(*) from Quenda_商务跟进"), 0);
    }

    // A job saved, changed, completed: then its delete is refused; an open
    // one goes with its follow-ups. A completion committed on another
    // workstation while this delete waits refuses the delete.
    void jobDeleteAndRace()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        ProjectBook book(*f.db);
        ProjectJob j = sampleJob();
        book.save(j, true, kProjectDay, 3);
        // The day passed to the save, 20261213, is part of the number.
        QCOMPARE(j.no, QString("703202612131001"));
        FollowUp u{0, j.no, 7, kProjectDay, kProjectDay.addDays(3), "电话"};
        book.saveFollowUp(u);
        // The first save gave the follow-up its id, so saving it again changes that row. An insert
        // here would make the total further down 2 instead of 1.
        u.content = "上门";
        book.saveFollowUp(u);
        QCOMPARE(f.count("select count(*) from Quenda_商务跟进 where 跟进='上门'"), 1);

        ProjectJob done = j;
        done.done = true;
        done.closedOn = kProjectDay;
        done.closer = 7;
        book.save(done, false, kProjectDay, 3);
        // The delete gets just the number, so it has to judge by the stored state, not by a copy
        // held by the caller.
        QCOMPARE(projectRefusal([&] { book.remove(j.no); }), closedProjectText());
        QCOMPARE(f.count("select count(*) from Quenda_商务安排"), 1);

        ProjectJob open = sampleJob("乙");
        book.save(open, true, kProjectDay, 3);
        FollowUp v{0, open.no, 7, kProjectDay, kProjectDay.addDays(3), "电话"};
        book.saveFollowUp(v);
        book.remove(open.no);
        QCOMPARE(f.count("select count(*) from Quenda_商务安排 where 单号=:a", {{"a", open.no}}), 0);
        QCOMPARE(f.count("select count(*) from Quenda_商务跟进 where 商务号=:a", {{"a", open.no}}), 0);
        // The follow-up that remains belongs to the completed job, so the delete took those of its
        // own job and no others.
        QCOMPARE(f.count("select count(*) from Quenda_商务跟进"), 1);

        // The race: the completion holds the row; the delete waits, then
        // sees it completed.
        ProjectJob racing = sampleJob("丙");
        book.save(racing, true, kProjectDay, 3);
        ProjectJob completed = racing;
        // This closes the job by cancelling, where the earlier refusal used a completed one; both
        // states must block the delete with the same text.
        completed.cancelled = true;
        completed.closedOn = kProjectDay;
        completed.closer = 7;
        // Each side makes its own ProjectBook on the Db it is handed. Using the outer book here
        // would put both writes on one connection, and neither would wait for the other.
        const test::WriteRace race = test::raceWrites(
            *f.db, [&](Db &db) { ProjectBook(db).save(completed, false, kProjectDay, 3); },
            [&](Db &db) { ProjectBook(db).remove(racing.no); }, test::refusedBy<ProjectRefused>());
        // Checked before the refusal, so that an unrelated failure shows its own text.
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QCOMPARE(race.refusal, closedProjectText());
        QCOMPARE(f.count("select count(*) from Quenda_商务安排 where 单号=:a and 取消<>0", {{"a", racing.no}}), 1);
    }

    // Only http and https addresses open; a bare domain opens as http.
    void webAddresses()
    {
        const struct {
            const char *platform;
            const char *opens;  // "" opens nothing
        } platforms[] = {
            {"https://admin.example.cn/login", "https://admin.example.cn/login"},
            {" HTTP://example.cn ", "HTTP://example.cn"},
            {"", ""},
            {"ftp://example.cn", ""},
            {"file:///etc/passwd", ""},
            {"javascript:alert(1)", ""},
            {"www.example.cn", ""},
            {"http://", ""},
        };
        for (const auto &k : platforms) {
            const auto url = platformAddress(k.platform);
            QCOMPARE(url ? url->toString() : QString(), QUrl(k.opens).toString());
        }
        const struct {
            const char *domain;
            const char *opens;
        } domains[] = {
            {"dongfang.cn", "http://dongfang.cn"},
            {"https://shop.dongfang.cn", "https://shop.dongfang.cn"},
            {"", ""},
            {"localhost", ""},
            {"东方.中国", "http://东方.中国"},
            {"bad domain.cn", ""},
            {"file://x.cn/a", ""},
        };
        for (const auto &k : domains) {
            const auto url = domainAddress(k.domain);
            // Passing both sides through QUrl also keeps the 东方.中国 case independent of how Qt
            // prints a host that isn't ASCII.
            QCOMPARE(url ? url->toString() : QString(), QUrl(QString::fromUtf8(k.opens)).toString());
        }
    }

    // The website project's refusals, web addresses included; nothing is
    // written. A completed or cancelled project can't be deleted.
    void webProjectSaveAndDelete()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        WebProjectBook book(*f.db);
        const struct {
            void (*change)(WebProject &);
            const char *message;
        } cases[] = {
            {[](WebProject &p) { p.company.clear(); }, "客户名称不能为空,请重新输入!"},
            {[](WebProject &p) { p.contact.clear(); }, "联系人不能为空,请重新输入!"},
            {[](WebProject &p) { p.phone.clear(); }, "联系电话不能为空,请重新输入!"},
            {[](WebProject &p) { p.address.clear(); }, "联系地址不能为空,请重新输入!"},
            {[](WebProject &p) { p.kind.clear(); }, "工程项目不能为空,请重新输入!"},
            {[](WebProject &p) { p.start = QDate(); }, "开始日期不能为空,请重新输入!"},
            {[](WebProject &p) { p.expiry = QDate(); }, "结束日期不能为空,请重新输入!"},
            {[](WebProject &p) { p.platform = "ftp://admin.example.cn"; },
             "管理平台必须是以http://或https://开头的网址,请重新输入!"},
            {[](WebProject &p) { p.domain = "dong fang"; }, "域名不是有效的网址,请重新输入!"},
        };
        for (const auto &k : cases) {
            WebProject p = sampleWebProject();
            k.change(p);
            QCOMPARE(projectRefusal([&] { book.save(p, true, kProjectDay, 3); }), QString(k.message));
        }
        QCOMPARE(f.count("select count(*) from 互联项目"), 0);

        WebProject p = sampleWebProject();
        p.domainPassword = "pw#1";
        book.save(p, true, kProjectDay, 3);
        QCOMPARE(p.no, QString("803202612131001"));
        // Unlike a ProjectJob, a website project can be completed without a closing date or
        // person.
        p.done = true;
        book.save(p, false, kProjectDay, 3);
        QCOMPARE(f.count("select count(*) from 互联项目 where 完成<>0 and 域密='pw#1'"), 1);
        QCOMPARE(projectRefusal([&] { book.remove(p.no); }), closedProjectText());
        // Clearing the flag reopens the project and the delete then works, so the refusal follows
        // the current state and not the fact that it was once completed.
        p.done = false;
        book.save(p, false, kProjectDay, 3);
        book.remove(p.no);
        QCOMPARE(f.count("select count(*) from 互联项目"), 0);
        // The two are the saves that set and cleared the completed flag. The add, the refused
        // delete and the final delete must not be logged as changes.
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程 like '修改网站软件业务管理-%'"), 2);
    }

    // The due lists by date on both engines: a reminder or expiry date of
    // today is listed, a cancelled project never, a completed one until it
    // is cancelled, one without a reminder date not by the reminder list.
    void webProjectDueLists()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        WebProjectBook book(*f.db);
        auto add = [&](const char *name, QDate remind, QDate expiry, bool done, bool cancelled) {
            WebProject p = sampleWebProject(QString::fromUtf8(name));
            p.remind = remind;
            p.expiry = expiry;
            p.done = done;
            p.cancelled = cancelled;
            book.save(p, true, kProjectDay, 3);
        };
        // The three days around the limit, 12, 13 and 14 December, show an off-by-one in either
        // list.
        const QDate today = kProjectDay, past = kProjectDay.addDays(-1), future = kProjectDay.addDays(1);
        add("今天提醒", today, future, false, false);
        add("明天提醒", future, future, false, false);
        add("没有提醒", QDate(), future, false, false);
        add("今天到期", future, today, false, false);
        add("已完成过期", past, past, true, false);
        add("已取消过期", past, past, false, true);
        auto listed = [&](WebProjectList which) {
            // The test runs the SQL and parameters from listQuery itself, so a change to that
            // query is tested against real rows.
            const auto [sql, params] = WebProjectBook::listQuery(which, today);
            const DbRows r = f.db->select(sql, params);
            QStringList names;
            for (int i = 0; i < r.size(); ++i)
                names << r.value(i, "公司").toString();
            // Both sides are sorted by QString order, since the row order of the query isn't
            // tested here and may differ between databases.
            names.sort();
            return names;
        };
        // The reminder dates of these two are 13 and 12 December. 明天提醒 and 今天到期 have theirs on the
        // 14th, 没有提醒 has none and 已取消过期 is cancelled.
        QStringList expect = {"今天提醒", "已完成过期"};
        expect.sort();
        QCOMPARE(listed(WebProjectList::ReminderDue), expect);
        expect = QStringList{"今天到期", "已完成过期"};
        expect.sort();
        QCOMPARE(listed(WebProjectList::Expired), expect);
        // Six projects were added and the cancelled one drops out. The completed one still counts,
        // despite the name of the list.
        QCOMPARE(listed(WebProjectList::Unfinished).size(), 5);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included after it; without
// that the class's meta-object code would be missing when linking.
TAVK_DB_TEST_CLASS(ProjectBookTest)
#include "project_book_test.moc"
