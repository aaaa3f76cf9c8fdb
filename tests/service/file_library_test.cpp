// The file library without its screen: files go into the database whole
// and come back byte for byte, the 1024KB limit, names a file system
// refuses, the lock against change and deletion, the owner's right to
// describe, and the names files are written back under.
#include "service/file_library.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <functional>

using namespace tavk;

namespace {

QString libraryTestFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return path;
}

QString libraryRefusal(const std::function<void()> &action)
{
    try {
        action();
    } catch (const FileLibraryRefused &e) {
        return e.message();
    }
    return {};
}

const QDateTime kLibraryWhen(QDate(2026, 12, 13), QTime(10, 0));

// The second of two workstations writing one file at the same moment: its
// refusal, or whether it went through.
struct LibraryRace {
    bool done = false;
    QString refusal;
    QString error;
    int deleted = -1;
};

// On PostgreSQL the first write runs on db in a transaction left open, the
// second on its own session in a thread; the first commits once the second
// waits for a lock (or has finished). SQLite lets one writer in at a time:
// the second runs on another connection after the first.
LibraryRace raceLibraryWrites(Db &db, const std::function<void(Db &)> &first,
                              const std::function<int(Db &)> &second)
{
    LibraryRace race;
    auto runSecond = [&race, &second](Db &on) {
        try {
            race.deleted = second(on);
            race.done = true;
        } catch (const FileLibraryRefused &e) {
            race.refusal = e.message();
        } catch (const std::exception &e) {
            race.error = errorMessage(e);
        }
    };
    if (!db.isPostgres()) {
        first(db);
        DbPtr other = test::secondConnection(db);
        runSecond(*other);
        return race;
    }
    static int connections = 0;
    const QString name = QStringLiteral("library_race_%1").arg(++connections);
    const DbParams params = db.params();
    DbPtr watcher = test::secondConnection(db);
    std::atomic<bool> finished{false};
    std::unique_ptr<QThread> thread;
    {
        Transaction tx(db);
        first(db);
        thread.reset(QThread::create([&] {
            try {
                DbPtr other = Db::open(name, params);
                runSecond(*other);
            } catch (const std::exception &e) {
                race.error = errorMessage(e);
            }
            finished = true;
        }));
        thread->start();
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(finished.load() || watcher->scalar("select count(*) from pg_stat_activity where "
                                                                        "wait_event_type='Lock' and "
                                                                        "datname=current_database()")
                                                                .toInt() > 0,
                                     20000);
        }();
        tx.commit();
    }
    thread->wait();
    return race;
}

}  // namespace

class FileLibraryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every byte value, 0x00 and 0xFF at both ends and in runs, goes in
    // and comes back out exactly, to the database and to a file again.
    void binaryRoundTrip()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        QByteArray bytes;
        bytes.append('\0').append(char(0xFF));
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        bytes.append(QByteArray(300, '\0')).append(QByteArray(300, char(0xFF))).append("\r\n\x1a\\'").append('\0');
        QTemporaryDir dir;
        const LibraryUpload up = readLibraryUpload(libraryTestFile(dir.path(), "data.bin", bytes));
        FileLibrary lib(*f.db);
        const int id = lib.store(up, 3, 1, kLibraryWhen);
        QCOMPARE(lib.contents(id), bytes);
        QCOMPARE(lib.find(id)->type, QString("其它文件"));
        QCOMPARE(lib.find(id)->userId, 3);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "文件入库新增-文件No:" + QString::number(id)}}), 1);

        QTemporaryDir out;
        const QString copy = writeLibraryCopy(out.path(), lib.find(id)->name, lib.contents(id));
        QFile back(copy);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), bytes);

        // A replacement stores the new bytes whole and makes its operator the owner.
        const QByteArray other = QByteArray(5000, char(0xFF)) + QByteArray(5000, '\0');
        lib.replace(id, readLibraryUpload(libraryTestFile(dir.path(), "p.jpg", other)), 4, kLibraryWhen);
        QCOMPARE(lib.contents(id), other);
        QCOMPARE(lib.find(id)->type, QString("图像文件"));
        QCOMPARE(lib.find(id)->size, QString("9KB"));
        QCOMPARE(lib.find(id)->userId, 4);
    }

    // The largest file taken is 1,049,599 bytes (1024KB); one byte more is
    // refused before anything is written.
    void sizeLimit()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        QTemporaryDir dir;
        FileLibrary lib(*f.db);
        const int exact = lib.store(readLibraryUpload(libraryTestFile(dir.path(), "a.doc", QByteArray(1048576, 'x'))), 1, 1, kLibraryWhen);
        QCOMPARE(lib.find(exact)->size, QString("1024KB"));
        QCOMPARE(lib.find(exact)->type, QString("WORD文档"));
        const int largest = lib.store(readLibraryUpload(libraryTestFile(dir.path(), "b.xls", QByteArray(1049599, '\xFF'))), 1, 1, kLibraryWhen);
        QCOMPARE(lib.contents(largest).size(), 1049599);
        QCOMPARE(lib.find(largest)->size, QString("1024KB"));

        const QString big = libraryTestFile(dir.path(), "c.doc", QByteArray(1049600, 'x'));
        QCOMPARE(libraryRefusal([&] { readLibraryUpload(big); }), libraryTooBigText());
        LibraryUpload forged{"c.doc", "WORD文档", 1024, QByteArray(1049600, 'x')};
        QCOMPARE(libraryRefusal([&] { lib.store(forged, 1, 1, kLibraryWhen); }), libraryTooBigText());
        QCOMPARE(libraryRefusal([&] { lib.replace(exact, forged, 1, kLibraryWhen); }), libraryTooBigText());
        QCOMPARE(f.count("select count(*) from filedepot"), 2);
        QCOMPARE(lib.contents(exact).size(), 1048576);
    }

    // Unreadable files and names with folder parts or refused characters
    // give a clear message and store nothing.
    void badFilesAndNames()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        QTemporaryDir dir;
        QVERIFY(!libraryRefusal([&] { readLibraryUpload(dir.path() + "/missing.doc"); }).isEmpty());
        QVERIFY(!libraryRefusal([&] { readLibraryUpload(dir.path()); }).isEmpty());

        const char *bad[] = {"", "  ", "a/b.doc", "..\\x.doc", "..", "a:b.doc", "a?.jpg", "a*.txt", "x<y>.doc",
                             "q\".doc", "p|q.doc", "tab\t.doc", "dot.", "space "};
        FileLibrary lib(*f.db);
        for (const char *name : bad) {
            QVERIFY2(!libraryNameProblem(QString::fromUtf8(name)).isEmpty(), name);
            LibraryUpload up{QString::fromUtf8(name), "其它文件", 0, QByteArray("x")};
            QVERIFY2(!libraryRefusal([&] { lib.store(up, 1, 1, kLibraryWhen); }).isEmpty(), name);
        }
        QVERIFY(libraryNameProblem(QString(101, 'a')).size() > 0);
        QCOMPARE(libraryNameProblem("报价 单(2).doc"), QString());
        QCOMPARE(libraryNameProblem(QString(100, 'a')), QString());
        QCOMPARE(f.count("select count(*) from filedepot"), 0);

        const int id = lib.store({"ok.doc", "WORD文档", 0, QByteArray("x")}, 1, 1, kLibraryWhen);
        QCOMPARE(libraryRefusal([&] { lib.describe(id, "合同", "", "", 1, kLibraryWhen); }), libraryEmptyNameText());
        QVERIFY(!libraryRefusal([&] { lib.describe(id, "合同", "../x.doc", "", 1, kLibraryWhen); }).isEmpty());
        QCOMPARE(lib.find(id)->name, QString("ok.doc"));

        // Names already stored are made safe before they become a file.
        QCOMPARE(sanitisedFileName("../a:b?.doc"), QString(".._a_b_.doc"));
        QCOMPARE(sanitisedFileName(".."), QString("文件"));
        QTemporaryDir out;
        const QString path = writeLibraryCopy(out.path(), "../../evil.doc", "y");
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(out.path()).absoluteFilePath());
    }

    // A locked file can be neither replaced, described nor deleted; the
    // unlocked rows of a selection are deleted. Only the owner (or
    // operator 1) describes a file.
    void lockAndOwner()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        FileLibrary lib(*f.db);
        const int a = lib.store({"a.doc", "", 0, QByteArray("a")}, 5, 1, kLibraryWhen);
        const int b = lib.store({"b.doc", "", 0, QByteArray("b")}, 5, 1, kLibraryWhen);
        const int c = lib.store({"c.doc", "", 0, QByteArray("c")}, 5, 1, kLibraryWhen);
        lib.setLocked(b, true);
        QVERIFY(lib.find(b)->locked);
        QCOMPARE(libraryRefusal([&] { lib.replace(b, {"n.doc", "", 0, QByteArray("n")}, 5, kLibraryWhen); }), libraryLockedText());
        QCOMPARE(libraryRefusal([&] { lib.describe(b, "x", "b.doc", "", 5, kLibraryWhen); }), libraryLockedText());
        QCOMPARE(lib.contents(b), QByteArray("b"));

        QCOMPARE(libraryRefusal([&] { lib.describe(a, "合同", "a2.doc", "n", 6, kLibraryWhen); }), libraryNotOwnerText());
        lib.describe(a, "合同", "a2.doc", "备注", 5, kLibraryWhen);
        lib.describe(c, "合同", "c2.doc", "", 1, kLibraryWhen);
        QCOMPARE(lib.find(a)->name, QString("a2.doc"));
        QCOMPARE(lib.find(a)->category, QString("合同"));

        QCOMPARE(lib.removeUnlocked({c, b, a}), 2);
        QVERIFY(lib.find(b));
        QVERIFY(!lib.find(a) && !lib.find(c));
        lib.setLocked(b, false);
        QCOMPARE(lib.removeUnlocked({b}), 1);
    }

    // A file locked on one workstation while another replaces or deletes
    // it: the second waits for the lock and then leaves the file as it is.
    void lockRacesReplaceAndDelete()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        const int id = FileLibrary(*f.db).store({"a.doc", "", 0, QByteArray("old")}, 1, 1, kLibraryWhen);
        const LibraryRace replace = raceLibraryWrites(
            *f.db, [id](Db &db) { FileLibrary(db).setLocked(id, true); },
            [id](Db &db) {
                FileLibrary(db).replace(id, {"b.doc", "", 0, QByteArray("new")}, 2, kLibraryWhen);
                return 0;
            });
        QVERIFY2(replace.error.isEmpty(), qPrintable(replace.error));
        QCOMPARE(replace.refusal, libraryLockedText());
        QCOMPARE(FileLibrary(*f.db).contents(id), QByteArray("old"));

        FileLibrary(*f.db).setLocked(id, false);
        const LibraryRace remove = raceLibraryWrites(
            *f.db, [id](Db &db) { FileLibrary(db).setLocked(id, true); },
            [id](Db &db) { return FileLibrary(db).removeUnlocked({id}); });
        QVERIFY2(remove.error.isEmpty(), qPrintable(remove.error));
        QCOMPARE(remove.deleted, 0);
        QVERIFY(FileLibrary(*f.db).find(id));
    }

    // Names chosen for writing back: Word and Excel files keep their
    // extension, others need one; types follow the extension exactly.
    void namesAndTypes()
    {
        QCOMPARE(libraryFileType("REPORT.DOC"), QString("其它文件"));
        QCOMPARE(libraryFileType("a.jpg"), QString("图像文件"));
        QCOMPARE(libraryFileType("a.bmp"), QString("图像文件"));
        QCOMPARE(libraryFileType("a.xls"), QString("Excel表格"));
        QCOMPARE(libraryFileType("doc"), QString("其它文件"));
        QCOMPARE(libraryExportName("/t/copy.txt", "WORD文档"), QString("/t/copy.doc"));
        QCOMPARE(libraryExportName("/t/copy.doc", "WORD文档"), QString("/t/copy.doc"));
        QCOMPARE(libraryExportName("/t/s", "Excel表格"), QString("/t/s.xls"));
        QCOMPARE(libraryExportName("/t/REPORT.DOC", "其它文件"), QString("/t/REPORT.DOC"));
        QCOMPARE(libraryRefusal([] { libraryExportName("/t/pic", "图像文件"); }),
                 QString("请加上文档的后缀名以确定文件格式再下载~！"));
        QVERIFY(isRunnableFileName("setup.EXE"));
        QVERIFY(isRunnableFileName("a.bat"));
        QVERIFY(!isRunnableFileName("a.doc"));
    }
};

TAVK_DB_TEST_CLASS(FileLibraryTest)
#include "file_library_test.moc"
