// The office records without screens: a contact that a loan names stays;
// system contacts
// can't be changed; the required boxes; notes saved as done; suggestions
// and announcements of another branch.
#include "core/services/document_guards.h"
#include "core/services/session.h"
#include "service/office_book.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QTest>
#include <functional>

using namespace tavk;

namespace {

Contact sampleContact()
{
    Contact c;
    c.id = 1;
    c.category = "客户";
    c.company = "华南科技";
    c.name = "李工";
    c.region = "广州";
    return c;
}

QString refusalOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const OfficeRefused &e) {
        return e.message();
    }
    return {};
}

}  // namespace

class OfficeBookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A contact that any loan names (settled or not) is refused with the
    // contact and its photo kept; one without loans goes with its photo.
    void contactDeleteGuard()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        ContactBook book(*f.db);
        Contact a = sampleContact();
        book.save(a, true);
        Contact b = sampleContact();
        b.id = a.id;  // proposed number already taken: the next one is used
        book.save(b, true);
        QVERIFY(b.id != a.id);
        for (int id : {a.id, b.id})
            f.db->exec("insert into 图片库(类别,图片编号,pic) values ('联系',:a,:b)",
                       {{"a", id}, {"b", QByteArray("\xFF\xD8xx", 4)}});
        f.db->exec("insert into 财_借贷业务(单号,单位编号,结算) values ('J1',:a,1)", {{"a", a.id}});

        QCOMPARE(refusalOf([&] { book.remove(a.id); }), ContactBook::inLoanText());
        QVERIFY(book.find(a.id));
        QCOMPARE(f.count("select count(*) from 图片库 where 类别='联系' and 图片编号=:a", {{"a", a.id}}), 1);

        book.remove(b.id);
        QVERIFY(!book.find(b.id));
        QCOMPARE(f.count("select count(*) from 图片库 where 类别='联系' and 图片编号=:a", {{"a", b.id}}), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='删除联系记录'"), 1);
    }

    // The required boxes in order, and system data (删除 = 0) refused while
    // an ordinary contact (删除 = 1, the default) changes.
    void contactSaveChecks()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        ContactBook book(*f.db);
        const struct {
            void (*clear)(Contact &);
            const char *message;
        } cases[] = {
            {[](Contact &c) { c.category = "  "; }, "类别不能为空,请重新输入"},
            {[](Contact &c) { c.company.clear(); }, "公司名称不能为空,请重新输入"},
            {[](Contact &c) { c.name.clear(); }, "姓名不能为空,请重新输入"},
            {[](Contact &c) { c.region.clear(); }, "所属地区不能为空,请重新输入"},
        };
        for (const auto &k : cases) {
            Contact c = sampleContact();
            k.clear(c);
            QCOMPARE(refusalOf([&] { book.save(c, true); }), QString(k.message));
        }
        QCOMPARE(f.count("select count(*) from 联系记录"), 0);

        Contact sys = sampleContact();
        book.save(sys, true);
        f.db->exec("update 联系记录 set 删除=0 where 编号=:a", {{"a", sys.id}});
        sys.phone = "999";
        QCOMPARE(refusalOf([&] { book.save(sys, false); }), ContactBook::systemDataText());
        QCOMPARE(book.find(sys.id)->phone, QString());

        f.db->exec("update 联系记录 set 删除=1 where 编号=:a", {{"a", sys.id}});
        book.save(sys, false);
        QCOMPARE(book.find(sys.id)->phone, QString("999"));
    }

    // A note of subject exactly "日常" is saved done; a change re-stamps the
    // date and operator the screen hands over; required boxes refused.
    void notes()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        NoteBook book(*f.db);
        DailyNote n;
        n.date = QDate(2026, 12, 13);
        n.category = "日常";
        n.subject = "日常";
        n.operatorId = 1;
        book.save(n);
        QVERIFY(n.id > 0);
        QCOMPARE(f.count("select count(*) from 日常记录 where 完成<>0"), 1);

        DailyNote open = n;
        open.id = 0;
        open.subject = "日常 ";
        open.done = false;
        book.save(open);
        QCOMPARE(f.count("select count(*) from 日常记录 where 完成=0"), 1);

        open.date = QDate(2026, 12, 14);
        open.operatorId = 2;
        book.save(open);
        QCOMPARE(f.count("select count(*) from 日常记录 where 经手人=2 and 日期>=:d", {{"d", QDateTime(QDate(2026, 12, 14), QTime(0, 0))}}), 1);

        DailyNote bad;
        QCOMPARE(refusalOf([&] { book.save(bad); }), QString("登记类别不能为空,请重新输入!"));
        bad.category = "信息";
        QCOMPARE(refusalOf([&] { book.save(bad); }), QString("标题数据不能为空,请重新输入!"));
        book.remove(open.id);
        QCOMPARE(f.count("select count(*) from 日常记录"), 1);
    }

    // Suggestions: an empty one is refused, a sent one keeps its writer.
    // Announcements of another branch can't be changed or deleted; the
    // month's salespersons with their totals.
    void announcementsAndSuggestions()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        AnnouncementBook book(*f.db);
        QCOMPARE(refusalOf([&] { book.suggest("张三", "  ", QDate(2026, 12, 13), 1); }),
                 AnnouncementBook::emptySuggestionText());
        book.suggest("张三", "多进货", QDate(2026, 12, 13), 1);
        QCOMPARE(f.count("select count(*) from Quenda_建议表 where 发表人='张三' and 内容='多进货'"), 1);

        Announcement a;
        a.date = QDate(2026, 12, 13);
        a.text = "放假";
        a.isPublic = true;
        book.save(a, 2);
        QCOMPARE(f.count("select count(*) from Quenda_公告表 where 公开<>0 and shopid=2"), 1);
        a.isPublic = false;
        QCOMPARE(refusalOf([&] { book.save(a, 1); }), otherBranchRefusalText());
        QCOMPARE(refusalOf([&] { book.remove(a.id, 1); }), otherBranchRefusalText());
        book.save(a, 2);
        QCOMPARE(f.count("select count(*) from Quenda_公告表 where 公开<>0"), 0);
        book.remove(a.id, 2);
        QCOMPARE(f.count("select count(*) from Quenda_公告表"), 0);

        QVERIFY(book.salesBetween(QDate(2026, 12, 1), QDate(2026, 12, 13)).isEmpty());
    }
};

TAVK_DB_TEST_CLASS(OfficeBookTest)
#include "office_book_test.moc"
