/*
 * Checks the logic behind a login and the numbers the program gives out, with no window involved.
 * Most tests take a fresh database, put in the rows that matter, call one function and compare its
 * result or the session it filled. Two tests let two threads compete, each on its own connection
 * opened from the same parameters, to show that numbers don't repeat. The session is global and is
 * therefore reset before each test.
 */
#include "core/services/login_logic.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QCryptographicHash>
#include <QTest>
#include <thread>

using namespace tavk;

class LoginTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls a slot of this name before each test function, and again for each data row.
    void init() { resetSession(); }

    void digest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // MD5 of the salt followed by the password ("0" for an empty one).
        QTest::newRow("empty counts as 0") << "" << QString(QCryptographicHash::hash("5039170", QCryptographicHash::Md5).toHex());
        QTest::newRow("digits") << "1234" << QString(QCryptographicHash::hash("5039171234", QCryptographicHash::Md5).toHex());
        // The GBK bytes are written out so that the expected hash doesn't pass through the
        // conversion under test. The same two characters take six bytes in UTF-8 and would give
        // another digest.
        QTest::newRow("chinese in GBK") << "密码"
                                        << QString(QCryptographicHash::hash(QByteArray("503917") + QByteArray("\xc3\xdc\xc2\xeb"), QCryptographicHash::Md5).toHex());
    }
    void digest()
    {
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(passwordDigest(password, "503917"), expected);
        // An MD5 hash has 16 bytes, so 32 hex digits whatever the length of the password.
        QCOMPARE(passwordDigest(password, "503917").size(), 32);
    }

    void passwordCheck()
    {
        auto db = test::freshMainDb();
        // Leaves operator 1 alone in the table, so the ids and pass codes inserted below can't
        // clash with other rows.
        db->exec("delete from 操作员 where 编号<>1");
        db->exec("insert into 操作员 (编号,操作员,密码,代码,停用,shopid) values (2,'张三',:d,'777',0,1)",
                 {{"d", passwordDigest("abc") + "   "}});  // trailing blanks still match
        db->exec("insert into 操作员 (编号,操作员,密码,代码,停用,shopid) values (3,'李四',:d,'888',0,1)",
                 {{"d", passwordDigest("abc").toUpper()}});  // capitals do not
        // Blanks around the typed name are ignored, and the result is the row's 编号, here 2.
        QCOMPARE(checkPassword(*db, " 张三 ", "abc"), std::optional<int>(2));
        QCOMPARE(checkPassword(*db, "张三", "abd"), std::nullopt);
        // 李四 has the right password but a digest stored in capitals; the comparison is exact, so
        // he is turned away.
        QCOMPARE(checkPassword(*db, "李四", "abc"), std::nullopt);
        QCOMPARE(checkPassword(*db, "", "abc"), std::nullopt);
        QCOMPARE(checkPassword(*db, "王五", "abc"), std::nullopt);
        // A pass code yields the operator's name, not the id that checkPassword returns.
        QCOMPARE(operatorByPassCode(*db, "777"), std::optional<QString>("张三"));
        QCOMPARE(operatorByPassCode(*db, "' or ''='"), std::nullopt);
    }

    // The digest is taken over GBK bytes; a character GBK can't hold would
    // turn into "?", so "a😁" would pass for an operator whose password is
    // "a😀". Such passwords are refused when set and match no one at login.
    void passwordsOutsideGbk_data()
    {
        QTest::addColumn<QString>("stored");  // the digest in the row is of this text, "?" for what GBK lacks
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("logsIn");
        QTest::addColumn<bool>("refusedWhenSet");
        QTest::newRow("emoji against another emoji") << "a😀" << "a😁" << false << true;
        // Both digests are equal here, so the refusal has to come from looking at the typed text
        // and not from comparing hashes.
        QTest::newRow("emoji against itself") << "a😀" << "a😀" << false << true;
        QTest::newRow("rare character outside GBK") << "𠀀1" << "𠁀1" << false << true;
        QTest::newRow("Chinese in GBK") << "密码" << "密码" << true << false;
        QTest::newRow("ASCII") << "abc" << "abc" << true << false;
        // Both sides count as "0", so an operator without a password can log in, and leaving it
        // empty is accepted when setting one.
        QTest::newRow("empty") << "" << "" << true << false;
    }
    void passwordsOutsideGbk()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, logsIn);
        QFETCH(bool, refusedWhenSet);
        auto db = test::freshMainDb();
        db->exec("delete from 操作员 where 编号<>1");
        // What a digest of that password was before: the existing digests keep working.
        db->exec("insert into 操作员 (编号,操作员,密码,代码,停用,shopid) values (2,'张三',:d,'777',0,1)",
                 {{"d", passwordDigest(stored)}});
        // The row is there in every case, even for a password that would now be refused, so a
        // std::nullopt is due to the typed text and not to a missing operator.
        QCOMPARE(checkPassword(*db, "张三", typed), logsIn ? std::optional<int>(2) : std::nullopt);
        // An empty result from passwordProblem means the password may be used; otherwise it is the
        // message to show.
        QCOMPARE(!passwordProblem(typed).isEmpty(), refusedWhenSet);
        if (refusedWhenSet)
            QVERIFY(passwordProblem(typed).contains("密码"));
    }

    void loginFillsSession()
    {
        auto db = test::freshMainDb();
        // The day limits and default ids all differ (30, 45, 2, 3, 4, 5), so two columns swapped
        // on the way into the session would fail a comparison below.
        db->exec("update 企业体系 set shop=:s, phone='0755-1234', address='深圳', skqx=30, fkqx=45, fssellint=1, "
                 "spzjmint=1, wareid=2, bankid=3, empid=4, cusid=5, zdtm='69' where autoid=1",
                 {{"s", "好运商行"}});
        Session &s = session();
        // A leftover from an earlier login, which applyLogin must clear.
        s.gShopIdText = "x";
        // Passed with blanks around the name; the session gets it trimmed.
        applyLogin(*db, s, 1, " 系统管理员 ");
        QCOMPARE(s.gOperatorId, 1);
        QCOMPARE(s.gOperatorName, QString("系统管理员"));
        QCOMPARE(s.gShopId, 1);
        QCOMPARE(s.gAllBranches, 1);
        // With all branches open both filters are a single blank, not an empty string.
        QCOMPARE(s.gShopAndFilter, QString(" "));
        QCOMPARE(s.gShopWhereFilter, QString(" "));
        QVERIFY(s.gShopIdText.isEmpty());
        QCOMPARE(s.gCompanyName, QString("好运商行"));
        QCOMPARE(s.gShopName, QString("好运商行"));
        QCOMPARE(s.gDocPhone, QString("0755-1234"));
        QCOMPARE(s.gDocAddress, QString("深圳"));
        QCOMPARE(s.gReceivableDays, 30);
        QCOMPARE(s.gPayableDays, 45);
        QCOMPARE(s.gAllowNegativeStock, 1);
        QCOMPARE(s.gAutoMnemonic, 1);
        QCOMPARE(s.gDefaultWarehouseId, 2);
        QCOMPARE(s.gDefaultAccountId, 3);
        QCOMPARE(s.gDefaultEmployeeId, 4);
        QCOMPARE(s.gDefaultCustomerId, 5);
        QCOMPARE(s.gBarcodePrefix, QString("69"));
        QVERIFY(s.gPrintDir.endsWith("/PritFiles/"));
    }

    void workstationRegistry()
    {
        auto db = test::freshMainDb();
        db->exec("delete from jywjh");
        // The first computer of an empty registry gets number 1 and ends once.
        auto r = registerWorkstation(*db, "pc-a", 2, 1);
        // NewlyAdded comes back although the check is on (last argument 1): the row is written
        // first, and confirmation matters from the next call on.
        QCOMPARE(int(r.outcome), int(WorkstationOutcome::NewlyAdded));
        QCOMPARE(r.machineNo, 1);
        r = registerWorkstation(*db, "pc-b", 2, 0);
        QCOMPARE(int(r.outcome), int(WorkstationOutcome::NewlyAdded));
        QCOMPARE(r.machineNo, 2);
        // Unconfirmed with the check on: refused, except operator 1.
        r = registerWorkstation(*db, "pc-b", 2, 1);
        QCOMPARE(int(r.outcome), int(WorkstationOutcome::Unconfirmed));
        // Same computer, same unconfirmed row: only the operator, the third argument, has changed
        // from 2 to 1.
        r = registerWorkstation(*db, "pc-b", 1, 1);
        QCOMPARE(int(r.outcome), int(WorkstationOutcome::Registered));
        QCOMPARE(r.machineNo, 2);
        // Check off: works at once.
        r = registerWorkstation(*db, "pc-b", 2, 0);
        QCOMPARE(int(r.outcome), int(WorkstationOutcome::Registered));
        // kr=-1 marks the computer as confirmed, which lets operator 2 in with the check on.
        db->exec("update jywjh set kr=-1 where jqname='pc-b'");
        r = registerWorkstation(*db, "pc-b", 2, 1);
        QCOMPARE(int(r.outcome), int(WorkstationOutcome::Registered));
        // Number 100 or more: unconfirmed rows but number 1 are cleared.
        db->exec("insert into jywjh (jqname,autoid,kr) values ('pc-z',100,0)");
        // The machine number is what counts, not how many computers there are: the table has three
        // rows at this point.
        r = registerWorkstation(*db, "pc-z", 2, 0);
        QCOMPARE(int(r.outcome), int(WorkstationOutcome::TooMany));
        QCOMPARE(db->scalar("select count(*) from jywjh").toInt(), 2);  // pc-a (1) and the confirmed pc-b
    }

    // Two workstations registering at the same moment get different numbers.
    void concurrentRegistration()
    {
        auto db = test::freshMainDb();
        db->exec("delete from jywjh");
        const DbParams params = db->params();
        QList<int> numbers;
        std::mutex m;
        auto worker = [&](int w) {
            // Opened inside the thread, so that each connection is created and used by one thread
            // only.
            auto conn = Db::open(QString("reg_%1").arg(w), params);
            for (int i = 0; i < 5; ++i) {
                auto r = registerWorkstation(*conn, QString("pc-%1-%2").arg(w).arg(i), 2, 0);
                // The lock covers just the shared list. Taken before registerWorkstation, it would
                // put the registrations in a queue and nothing would compete.
                std::lock_guard<std::mutex> g(m);
                numbers << r.machineNo;
            }
        };
        std::thread a(worker, 1), b(worker, 2);
        a.join();
        b.join();
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers.size(), 10);
        // The threads interleave in any order, hence the sort. Two workers with five computers
        // each must then give exactly 1 to 10, with no gap and no repeat.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(numbers[i], i + 1);
    }

    void documentNumbers()
    {
        auto db = test::freshMainDb();
        const QDate day(2026, 12, 13);
        // Made of the prefix X, the shop as two digits (03), the date (20261213) and a counter
        // that starts at 1001.
        QCOMPARE(nextDocumentNo(*db, "X", "销售主表", "销售单号", day, 3), QString("X03202612131001"));
        // The last two rows are decoys: one is of the day before, the other of shop 12 with a much
        // higher counter.
        for (const char *no : {"X03202612131001", "X03202612131002", "X03202612131003", "X03202612121007", "X12202612139000"})
            db->exec("insert into 销售主表 (销售单号,输入日期,销售日期) values (:a,:b,:b)", {{"a", QString(no)}, {"b", day}});
        // 1003 is the highest for shop 3 on this day, so 1004 follows; neither 1007 nor 9000 may
        // influence it.
        QCOMPARE(nextDocumentNo(*db, "X", "销售主表", "销售单号", day, 3), QString("X03202612131004"));
        QCOMPARE(nextDocumentNo(*db, "X", "销售主表", "销售单号", day.addDays(1), 3), QString("X03202612141001"));
        QCOMPARE(nextDocumentNo(*db, "X", "销售主表", "销售单号", day, 12), QString("X12202612139001"));
        QCOMPARE(nextDocumentNo(*db, "X", "销售主表", "销售单号", day, 5), QString("X05202612131001"));
        // This kind has no date: the prefix, the shop as two digits, then a counter that begins at
        // 10000001.
        QCOMPARE(nextSequenceNo(*db, "JC", "仓库进仓主表", "进仓单号", 1), QString("JC0110000001"));
        db->exec("insert into 仓库进仓主表 (进仓单号) values ('JC0110000001')");
        QCOMPARE(nextSequenceNo(*db, "JC", "仓库进仓主表", "进仓单号", 1), QString("JC0110000002"));
        // A table name can't be bound as a parameter, so one that carries extra SQL has to end in
        // a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, nextSequenceNo(*db, "JC", "仓库进仓主表 where 1=1 --", "进仓单号", 1));
    }

    // Numbers taken inside the saving transaction never repeat, even from
    // two connections at once.
    void concurrentNumbering()
    {
        auto db = test::freshMainDb();
        const DbParams params = db->params();
        const QDate day(2026, 12, 13);
        std::mutex m;
        QStringList taken;
        QStringList errors;
        auto worker = [&](int w) {
            auto conn = Db::open(QString("num_%1").arg(w), params);
            for (int i = 0; i < 10; ++i) {
                try {
                    // Reading the highest number and inserting the row belong in one transaction;
                    // apart, the other connection could read the same highest number in between.
                    Transaction tr(*conn);
                    const QString no = nextDocumentNo(*conn, "X", "销售主表", "销售单号", day, 3);
                    conn->exec("insert into 销售主表 (销售单号,输入日期) values (:a,:b)", {{"a", no}, {"b", day}});
                    tr.commit();
                    std::lock_guard<std::mutex> g(m);
                    // Noted only after the commit, so the list holds saved numbers only.
                    taken << no;
                } catch (const DbError &e) {
                    // An exception that leaves a thread's function ends the whole program, so
                    // errors are collected here and reported after the join.
                    std::lock_guard<std::mutex> g(m);
                    errors << e.message();
                }
            }
        };
        std::thread a(worker, 1), b(worker, 2);
        a.join();
        b.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        // Two workers with ten documents each make 20; the count must stay 20 once duplicates are
        // removed.
        QCOMPARE(taken.size(), 20);
        taken.removeDuplicates();
        QCOMPARE(taken.size(), 20);
    }

    void barcodeAndNextId()
    {
        auto db = test::freshMainDb();
        session().gBarcodePrefix = "69";
        // The id is padded to five digits behind the prefix, so 42 becomes 00042; a longer id such
        // as 123456 is kept whole.
        QCOMPARE(MakeBarcode("42"), QString("6900042"));
        QCOMPARE(MakeBarcode("123456"), QString("69123456"));
        db->exec("delete from 仓库库存");
        // With no rows there is no highest id to go on from, and counting starts at 1.
        QCOMPARE(NextId(*db, "仓库库存", "编号"), 1);
    }
};

TAVK_DB_TEST_CLASS(LoginTest)
#include "login_test.moc"
