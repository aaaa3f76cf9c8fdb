// Faulty goods sent on for repair: a case from taking in to collection
// (open until the three later dates are known), the refusals as a table
// (each leaving the database as it was), the delete of a complete case
// refused, and a delete racing a completing save.
#include "core/services/session.h"
#include "service/repair_return_book.h"
#include "tests/common/document_fixture.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/write_race.h"

#include <QTest>

using namespace tavk;
using test::M;

namespace {

struct RepairReturnBookFixture : test::DocumentDb {
    RepairReturnBookFixture()
    {
        db->exec("insert into 雇员资料(编号,名字,部门代码,离职) values (7,'陈师傅',5,0),(8,'小刘',5,0)");
        db->exec("insert into 供货商资料(编号,名称) values (31,'联想售后')");
        db->exec("insert into 联系记录(编号,类别,公司,名字,shopid) values (41,'货运物流','顺丰速运','王',1)");
    }

    static RepairReturn takenIn()
    {
        RepairReturn r;
        r.no = "103202612131001";
        r.takenIn = QDate(2026, 12, 1);
        r.receiverId = 7;
        r.customerName = "华南科技";
        r.contact = "李工";
        r.phone = "8801";
        r.productName = "显示器";
        r.quantity = 2;
        r.fault = "花屏";
        return r;
    }
    QString snapshot()
    {
        QStringList parts;
        for (const QVariantList &row : db->select("select 单号,完成,送修日期,返回日期,取回日期,物流 from Quenda_返修管理 "
                                                  "order by 单号")
                                           .rows)
            for (const QVariant &v : row)
                parts << v.toString();
        parts << QString::number(count("select count(*) from 操作流程"));
        return parts.join('|');
    }
};

}  // namespace

class RepairReturnBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Taken in, sent with its carrier, returned, collected: open until the
    // last of the three dates is saved; each save logs; a removed date opens
    // the case again.
    void caseFromTakingInToCollection()
    {
        test::TestDesktop desk;
        RepairReturnBookFixture f;
        RepairReturnBook book(*f.db);
        RepairReturn r = RepairReturnBookFixture::takenIn();
        book.save(r, true);
        QCOMPARE(r.no, QString("103202612131001"));
        QCOMPARE(f.count("select count(*) from Quenda_返修管理 where 单号=:a and 完成=0 and 数量=2 and 接修人员=7 "
                         "and 输入日期>='2026-12-13'",
                         {{"a", r.no}}),
                 1);
        r.sentOn = QDate(2026, 12, 2);
        r.senderId = 8;
        r.supplierId = 31;
        r.carrierId = 41;
        r.waybillNo = "SF1001";
        r.returnedOn = QDate(2026, 12, 8);
        r.repairCharge = M("35.5");
        book.save(r, false);
        QCOMPARE(f.count("select count(*) from Quenda_返修管理 where 完成=0 and 物流=41 and 返修单位=31 and 送修收费=35.5"), 1);
        r.collectedOn = QDate(2026, 12, 10);
        r.handlerId = 7;
        book.save(r, false);
        QCOMPARE(f.count("select count(*) from Quenda_返修管理 where 完成<>0"), 1);
        QVERIFY(book.find(r.no)->completed);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程 like '%保修单-103202612131001'"), 3);
        r.collectedOn = {};
        r.handlerId = 0;
        book.save(r, false);
        QCOMPARE(f.count("select count(*) from Quenda_返修管理 where 完成=0"), 1);

        // A second case on the same day takes the next number, even when it
        // was proposed with the first one's.
        RepairReturn second = RepairReturnBookFixture::takenIn();
        book.save(second, true);
        QCOMPARE(second.no, QString("103202612131002"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no receiver") << "receiver" << "接修人员不能为空,请重新输入!";
        QTest::newRow("no customer") << "customer" << "顾客名称不能为空,请重新输入!";
        QTest::newRow("no product") << "product" << "返修产品不能为空,请重新输入!";
        QTest::newRow("no quantity") << "quantity" << "返修数量不能为空,请重新输入!";
        QTest::newRow("sent without sender") << "sender" << "送回返修须选择取回送回返修员工!";
        QTest::newRow("collected without handler") << "handler" << "客户取回须选择取回操作员工!";
        QTest::newRow("sent before taken in") << "sentEarly" << "送修日期不能早于接修日期,请重新输入!";
        QTest::newRow("returned before sent") << "returnedEarly" << "返回日期不能早于送修日期,请重新输入!";
        QTest::newRow("returned, never sent") << "returnedUnsent" << "没有送修日期,不能输入返回日期!";
        QTest::newRow("collected before returned") << "collectedEarly" << "客户取回日期不能早于返回日期,请重新输入!";
        QTest::newRow("negative charge") << "charge" << "送修收费不能为负数,请重新输入!";
    }
    // Each refusal says the operator's message and writes nothing, for a
    // new case and for a change of a saved one.
    void refused()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        test::TestDesktop desk;
        RepairReturnBookFixture f;
        RepairReturnBook book(*f.db);
        RepairReturn saved = RepairReturnBookFixture::takenIn();
        book.save(saved, true);
        RepairReturn r = saved;
        r.sentOn = QDate(2026, 12, 3);
        r.senderId = 8;
        r.returnedOn = QDate(2026, 12, 6);
        if (what == "receiver") r.receiverId = 0;
        if (what == "customer") r.customerName = " ";
        if (what == "product") r.productName.clear();
        if (what == "quantity") r.quantity = 0;
        if (what == "sender") r.senderId = 0;
        if (what == "handler") r.collectedOn = QDate(2026, 12, 9);
        if (what == "sentEarly") r.sentOn = QDate(2026, 11, 30);
        if (what == "returnedEarly") r.returnedOn = QDate(2026, 12, 2);
        if (what == "returnedUnsent") r.sentOn = {};
        if (what == "collectedEarly") {
            r.collectedOn = QDate(2026, 12, 5);
            r.handlerId = 7;
        }
        if (what == "charge") r.repairCharge = M("-1");
        const QString before = f.snapshot();
        for (bool adding : {false, true}) {
            RepairReturn attempt = r;
            if (adding)
                attempt.no = "103202612131002";
            try {
                book.save(attempt, adding);
                QFAIL("saved");
            } catch (const RepairRefused &e) {
                QCOMPARE(e.message(), message);
            }
            QCOMPARE(f.snapshot(), before);
        }
    }

    // A complete case is not deleted; an open one is.
    void deleteOnlyOpenCases()
    {
        test::TestDesktop desk;
        RepairReturnBookFixture f;
        RepairReturnBook book(*f.db);
        RepairReturn done = RepairReturnBookFixture::takenIn();
        done.sentOn = QDate(2026, 12, 2);
        done.senderId = 8;
        done.returnedOn = QDate(2026, 12, 5);
        done.collectedOn = QDate(2026, 12, 6);
        done.handlerId = 7;
        book.save(done, true);
        RepairReturn open = RepairReturnBookFixture::takenIn();
        book.save(open, true);
        QVERIFY_THROWS_EXCEPTION(RepairRefused, book.remove(done.no));
        book.remove(open.no);
        QCOMPARE(f.count("select count(*) from Quenda_返修管理"), 1);
        QCOMPARE(f.count("select count(*) from Quenda_返修管理 where 单号=:a", {{"a", done.no}}), 1);
    }

    // One workstation completes a case while another deletes it from a list
    // that showed it open: the delete waits for the save and is refused.
    void deleteRacingCompletion()
    {
        test::TestDesktop desk;
        RepairReturnBookFixture f;
        RepairReturn r = RepairReturnBookFixture::takenIn();
        RepairReturnBook(*f.db).save(r, true);
        r.sentOn = QDate(2026, 12, 2);
        r.senderId = 8;
        r.returnedOn = QDate(2026, 12, 5);
        r.collectedOn = QDate(2026, 12, 6);
        r.handlerId = 7;
        const test::WriteRace race = test::raceWrites(
            *f.db, [&r](Db &db) { RepairReturn c = r; RepairReturnBook(db).save(c, false); },
            [&r](Db &db) { RepairReturnBook(db).remove(r.no); });
        QVERIFY2(!race.saved, "a complete case was deleted");
        QVERIFY2(race.error.isEmpty(), qPrintable(race.error));
        QCOMPARE(race.refusal, QString("本单已完成整个返修过程,不能删除!"));
        QCOMPARE(f.count("select count(*) from Quenda_返修管理 where 完成<>0"), 1);
    }
};

TAVK_DB_TEST_CLASS(RepairReturnBookTest)
#include "repair_return_book_test.moc"
