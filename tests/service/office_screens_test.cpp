// The office screens driven as a user would: each opens its list without
// an error box; the contact screen refuses a contact a loan names; the
// file library uploads, refuses a file over the limit, opens a private
// copy through the desktop and never starts a program.
#include "core/services/session.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "service/file_library.h"
#include "service/office_book.h"
#include "service/office_screens.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

// Every right granted while it lives.
struct AllRights {
    AllRights() { screenRegistry().setRightCheck([](int) { return true; }); }
    ~AllRights() { screenRegistry().setRightCheck(nullptr); }
};

QString officeTestFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return path;
}

}  // namespace

class OfficeScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every screen opens its list (the queries run on both engines).
    void screensOpen()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        f.db->exec("insert into 日常记录(日期,类别,标题,完成,经手人) values ('2026-12-13 00:00:00','信息','甲',0,1)");
        f.db->exec("insert into Quenda_建议表(日期,发表人,内容,shopid) values ('2026-12-13 00:00:00','张三','好',1)");
        ContactScreen contacts;
        contacts.show();
        DailyNotesScreen notes;
        notes.show();
        QCOMPARE(notes.q1->recordCount(), 1);
        notes.showDoneState(1);
        QCOMPARE(notes.q1->recordCount(), 0);
        notes.E1->setText("甲");
        notes.showDoneState(2);
        notes.searchClick();
        QCOMPARE(notes.q1->recordCount(), 1);
        AnnouncementBoard board;
        board.show();
        SuggestionList suggestions;
        suggestions.show();
        QCOMPARE(suggestions.q1->recordCount(), 1);
        FileLibraryScreen files;
        files.show();
        QVERIFY(files.q1->isOpen());
    }

    // A contact a loan names is kept with the loan message.
    void contactScreenDeleteGuard()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        Contact c;
        c.id = 1;
        c.category = "客户";
        c.company = "华南科技";
        c.name = "李工";
        c.region = "广州";
        ContactBook(*f.db).save(c, true);
        f.db->exec("insert into 财_借贷业务(单号,单位编号) values ('J1',:a)", {{"a", c.id}});
        ContactScreen screen;
        screen.show();
        QCOMPARE(screen.q1->recordCount(), 1);
        desk.messages().expectInformation(ContactBook::inLoanText());
        screen.b3Click();
        QCOMPARE(f.count("select count(*) from 联系记录"), 1);
    }

    // A region chosen while the address is empty fills it and follows
    // further typing; an address typed by the user stays.
    void contactRegionFillsAddress()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        ContactScreen screen;
        screen.show();
        screen.b1Click();
        screen.e_region->setCurrentText("广");
        screen.e_region->setCurrentText("广州");
        QCOMPARE(screen.e_address->text(), QString("广州"));
        screen.e_address->setText("天河路1号");
        screen.e_region->setCurrentText("深圳");
        QCOMPARE(screen.e_address->text(), QString("天河路1号"));
        screen.b2Click();
        QCOMPARE(screen.editState(), 0);
    }

    // Upload, a refused big file, opening a copy in a private folder, and a
    // program saved but never opened.
    void fileLibraryScreen()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        AllRights rights;
        QTemporaryDir dir;
        const QByteArray bytes("\x00\xFF\x00\xFF" "data", 8);
        FileLibraryScreen screen;
        screen.show();

        desk.fileDialogs().answerOpen(officeTestFile(dir.path(), "big.doc", QByteArray(1049600, 'x')));
        desk.messages().expectInformation(libraryTooBigText());
        screen.uploadClick();
        QCOMPARE(f.count("select count(*) from filedepot"), 0);

        desk.fileDialogs().answerOpen(officeTestFile(dir.path(), "a b.txt", bytes));
        desk.messages().expectInformation("保存文件-a b.txt 入库完成");
        screen.uploadClick();
        QCOMPARE(screen.q1->recordCount(), 1);

        desk.messages().expectQuestion("是否下载文件-a b.txt-到本地计算机？", true);
        screen.openClick();
        QCOMPARE(desk.shell().openedPaths().size(), 1);
        const QString opened = desk.shell().openedPaths().first();
        QVERIFY(opened.startsWith(screen.copyFolder()));
        QFile copy(opened);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);

        desk.fileDialogs().answerOpen(officeTestFile(dir.path(), "setup.EXE", "MZ"));
        desk.messages().expectInformation("保存文件-setup.EXE 入库完成");
        screen.uploadClick();
        QVERIFY(screen.q1->locate("filename", "setup.EXE"));
        const QString saved = dir.path() + "/out.EXE";
        desk.messages().expectQuestion("是否下载文件-setup.EXE", true);
        desk.fileDialogs().answerSave(saved);
        desk.messages().expectInformation("可执行程序，已下载到本地计算机，自动打开操作取消~！");
        screen.openClick();
        QCOMPARE(desk.shell().openedPaths().size(), 1);
        QVERIFY(QFile::exists(saved));
    }
};

TAVK_DB_TEST_CLASS(OfficeScreensTest)
#include "office_screens_test.moc"
