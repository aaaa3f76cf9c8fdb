// A purchase receipt on a server whose session ends (a restart, an
// administrator): the next action reconnects, a save cut off in the middle
// leaves nothing and can simply be repeated. And two copies of the program
// drawing the same proposed number: the question names the number saved.
#include "platform/guarded_application.h"
#include "tests/common/testmain.h"
#include "tests/stock/purchase_fixture.h"

#include <QCoreApplication>
#include <QTest>

using namespace tavk;
using namespace tavk::test;

namespace {

void terminate(Db &db, Db &admin)
{
    const int pid = db.scalar("select pg_backend_pid()").toInt();
    admin.scalar("select pg_terminate_backend(:p)", {{"p", pid}});
    QTRY_VERIFY_WITH_TIMEOUT(admin.scalar("select count(*) from pg_stat_activity where pid=:p", {{"p", pid}}).toInt() == 0,
                             10000);
}

}  // namespace

class LanConnectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverSessionEndedBetweenActions()
    {
        if (currentEngine() != DbEngine::Postgres)
            QSKIP("PostgreSQL only");
        TestDesktop desk;
        PurchaseFixture f;
        auto admin = secondConnection(*f.db);
        PurchaseReceiptScreen w;
        w.show();
        const int rereads = f.dm.lookupRereads();
        terminate(*f.db, *admin);
        // 新增 draws a number on a new session; the save goes through.
        const QString no = f.receive(desk, w, 1, {{1, "2", "9.00"}});
        QCOMPARE(w.editState(), 0);
        QCOMPARE(admin->scalar("select count(*) from 进货明细 where 单号=:a", {{"a", no}}).toInt(), 1);
        // The shared lists are read again once the action is over.
        QTRY_VERIFY_WITH_TIMEOUT(f.dm.lookupRereads() > rereads, 5000);
        QVERIFY(f.dm.Q_Warehouse->isOpen());
        QVERIFY(f.dm.Q_Warehouse->recordCount() > 0);
    }

    void saveCutOffInTheMiddle()
    {
        if (currentEngine() != DbEngine::Postgres)
            QSKIP("PostgreSQL only");
        TestDesktop desk;
        PurchaseFixture f;
        auto admin = secondConnection(*f.db);
        // The server ends the session while the save writes its stock
        // movements, after the lines and the header.
        admin->execScript("create function tavk_end_session() returns trigger language plpgsql as $$\n"
                          "begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$;\n"
                          "create trigger tavk_cut before insert on 商品流通表 for each row execute function tavk_end_session();");
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        f.fillHeader(w, 1);
        f.enterLine(w, 2, "3", "4.00");
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectError("连接中断");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);  // still editing, the lines as entered
        // One box, an error, each fact said once.
        QCOMPARE(desk.messages().shown().size(), 2);
        QCOMPARE(desk.messages().shown().last().kind, MessageKind::Error);
        QCOMPARE(desk.messages().shownTexts().last().count("所有修改已撤销"), 1);
        QVERIFY(!desk.messages().shownTexts().last().contains("insert"));
        for (const char *sql : {"select count(*) from 进货主表 where 进货单号=:a", "select count(*) from 进货明细 where 单号=:a",
                                "select count(*) from 商品流通表 where 单号=:a", "select count(*) from 财_借贷表 where 单号=:a"})
            QCOMPARE(admin->scalar(sql, {{"a", no}}).toInt(), 0);

        admin->execScript("drop trigger tavk_cut on 商品流通表;");
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(admin->scalar("select count(*) from 进货主表 where 进货单号=:a", {{"a", no}}).toInt(), 1);
        QCOMPARE(admin->scalar("select count(*) from 商品流通表 where 单号=:a", {{"a", no}}).toInt(), 1);
        QCOMPARE(Money::fromVariant(admin->scalar("select 数量 from 仓库库存 where 商品编号=2 and 仓库编号=1")), Money(3));
    }

    // The server is gone and stays gone: each action says so in one error
    // box, however many of its steps fail.
    void serverGoneOneBoxPerAction()
    {
        if (currentEngine() != DbEngine::Postgres)
            QSKIP("PostgreSQL only");
        TestDesktop desk;
        PurchaseFixture f;
        auto admin = secondConnection(*f.db);
        const QString catalog = f.db->params().database;
        DbParams serverParams = f.db->params();
        serverParams.database = QStringLiteral("postgres");
        auto server = Db::open(QStringLiteral("lan_server_admin"), serverParams);
        auto serverGone = [&](bool gone) {
            server->exec(QStringLiteral("alter database %1 with allow_connections %2").arg(catalog, gone ? "false" : "true"));
            if (gone)
                terminate(*f.db, *admin);
        };
        PurchaseReceiptScreen w;
        w.show();

        serverGone(true);
        desk.messages().expectError("连接");
        w.AddButtonClick();
        QCOMPARE(desk.messages().shown().size(), 1);
        QCOMPARE(w.editState(), 0);
        actionOver();

        serverGone(false);
        w.AddButtonClick();
        const QString no = w.currentNumber();
        f.fillHeader(w, 1);
        f.enterLine(w, 2, "3", "4.00");
        serverGone(true);
        desk.messages().expectError("连接");
        w.AddButtonClick();  // the save
        QCOMPARE(desk.messages().shown().size(), 2);
        QCOMPARE(w.editState(), 1);  // the input is kept
        actionOver();

        serverGone(false);
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(admin->scalar("select count(*) from 进货明细 where 单号=:a", {{"a", no}}).toInt(), 1);
    }

    // Another copy on this computer (same machine number) saved the number
    // this window proposed.
    void questionNamesTheNumberSaved()
    {
        TestDesktop desk;
        PurchaseFixture f;
        PurchaseReceiptScreen w;
        w.show();
        w.AddButtonClick();
        const QString proposed = w.currentNumber();
        f.db->exec("insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号,收货人编号,进货票据,订单编号) "
                   "values (:a,'2026-12-13',7,1,5,1,'-')",
                   {{"a", proposed}});
        const QString next = proposed.left(proposed.size() - 4) + QString::number(proposed.right(4).toInt() + 1);
        f.fillHeader(w, 1);
        f.enterLine(w, 2, "3", "4.00");
        desk.messages().expectQuestion("是否新增进货单-" + next, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号=:a", {{"a", next}}), 1);
        QCOMPARE(f.count("select count(*) from 进货明细 where 单号=:a", {{"a", proposed}}), 0);
    }
};

TAVK_DB_TEST_CLASS(LanConnectionTest)
#include "lan_connection_test.moc"
