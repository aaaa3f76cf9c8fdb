#include "core/admin/batch_audit_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTest>

using namespace tavk;

namespace {

const QDate kToday(2026, 3, 10);

// Three audit rows: two waiting (one of them yesterday), one audited by
// operator 2 earlier; all under one account so the default search lists them.
struct BatchAuditFixture : test::DocumentDb {
    BatchAuditFixture()
    {
        dm.OpenAllLookups();
        Session &s = session();
        s.gOperatorId = 1;
        s.gOperatorName = QStringLiteral("系统管理员");
        s.gToday = kToday;
        db->exec("insert into 财_会计科目 (科目编号,科目名称,所属科目,删除,余额方向,对应类别) values (5001,'销售收入',-1,0,'贷',9)");
        db->exec("insert into 财_审核 (单号,业务编号,业务时间,说明,金额,操作员,审核,审核人) values "
                 "('SK001',5001,'2026-03-10 15:30:00','今天',100,1,0,0),"
                 "('O''1',5001,'2026-03-09 09:00:00','昨天',50,1,0,0),"
                 "('SK002',5001,'2026-03-08 10:00:00','已审',20,1,-1,2)");
    }
    // 单号 → "审核/审核人" as stored.
    QString state(const QString &no)
    {
        const QVariantList r = db->select("select 审核,审核人 from 财_审核 where 单号=:a", {{"a", no}}).rows.value(0);
        return QStringLiteral("%1/%2").arg(r.value(0).toInt()).arg(r.value(1).toInt());
    }
    int logRows() { return db->scalar("select count(*) as n from 操作流程 where 操作流程='审核单据'").toInt(); }
};

QStringList listed(BatchAuditScreen &scr)
{
    QStringList out;
    DataSet *q = scr.q1;
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->valueAt(r, q->fieldIndex(QStringLiteral("单号"))).toString();
    return out;
}

// Ticks or unticks a row's audit box in the grid, as a click does.
bool tick(BatchAuditScreen &scr, const QString &no, bool on)
{
    DataSetModel *m = scr.g1->model();
    const int row = listed(scr).indexOf(no);
    const int col = m->columnOfField(QStringLiteral("审核"));
    if (row < 0 || col < 0)
        return false;
    return m->setData(m->index(row, col), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void search(BatchAuditScreen &scr, QRadioButton *status, QRadioButton *kind, const QString &text)
{
    status->setChecked(true);
    kind->setChecked(true);
    scr.e1->setEditText(text);
    scr.XPButton1Click();
}

}  // namespace

class BatchAuditScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Ticks and unticks are held until 审核单据, then written together with
    // the operator who audited; a No keeps them held.
    void auditAndTakeBack()
    {
        BatchAuditFixture f;
        test::TestDesktop desk;
        auto scr = test::shown<BatchAuditScreen>();
        QCOMPARE(listed(*scr), QStringList({"SK001", "O'1"}));
        QVERIFY(scr->e1->findText("销售收入") >= 0);  // the account pick list
        QCOMPARE(scr->d1->date(), kToday);
        QVERIFY(!scr->c5->isChecked());

        QVERIFY(tick(*scr, "SK001", true));
        QCOMPARE(scr->g1->model()->data(scr->g1->model()->index(0, scr->g1->model()->columnOfField("审核")), Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(f.state("SK001"), QString("0/0"));

        desk.messages().expectQuestion("是否执行审核业务?", false);
        scr->b1Click();
        QCOMPARE(f.state("SK001"), QString("0/0"));
        QVERIFY(scr->q1->hasPendingUpdates());

        desk.messages().expectQuestion("是否执行审核业务?", true);
        scr->b1Click();
        QCOMPARE(f.state("SK001"), QString("-1/1"));
        QCOMPARE(f.state("O'1"), QString("0/0"));
        QCOMPARE(f.logRows(), 1);
        QCOMPARE(listed(*scr), QStringList({"O'1"}));  // reloaded

        // Audited status lists this screen's audit and the earlier one.
        search(*scr, scr->s3, scr->v2, "");
        QCOMPARE(listed(*scr), QStringList({"SK001", "SK002"}));

        QVERIFY(tick(*scr, "SK002", false));
        desk.messages().expectQuestion("是否执行审核业务?", true);
        scr->b1Click();
        QCOMPARE(f.state("SK002"), QString("0/0"));
        QCOMPARE(f.state("SK001"), QString("-1/1"));
        QCOMPARE(listed(*scr), QStringList({"SK001"}));
    }

    // 批量选取 only marks the list: closing without 审核单据 writes nothing.
    void bulkTickThenClose()
    {
        BatchAuditFixture f;
        test::TestDesktop desk;
        auto scr = test::shown<BatchAuditScreen>();
        search(*scr, scr->s1, scr->v2, "");
        QCOMPARE(listed(*scr).size(), 3);
        scr->b2Click();
        DataSet *q = scr->q1;
        for (int r = 0; r < q->recordCount(); ++r) {
            QCOMPARE(q->valueAt(r, q->fieldIndex("审核")).toInt(), -1);
            QCOMPARE(q->valueAt(r, q->fieldIndex("审核人")).toInt(), 1);
        }
        scr->b0Click();
        scr.reset();
        QCOMPARE(f.state("SK001"), QString("0/0"));
        QCOMPARE(f.state("O'1"), QString("0/0"));
        QCOMPARE(f.state("SK002"), QString("-1/2"));
        QCOMPARE(f.logRows(), 0);
    }

    // The search text is a value, quotes included; the date range counts
    // the whole end day; wrong dates and an empty list are refused.
    void searchAndRefusals()
    {
        BatchAuditFixture f;
        test::TestDesktop desk;
        auto scr = test::shown<BatchAuditScreen>();
        struct Case {
            const char *what;
            QRadioButton *status, *kind;
            QString text;
            QStringList expected;
        } cases[] = {
            {"quote in a number", scr->s1, scr->v1, "O'1", {"O'1"}},
            {"part of numbers", scr->s1, scr->v1, "SK", {"SK001", "SK002"}},
            {"account name", scr->s2, scr->v2, "收入", {"SK001", "O'1"}},
            {"no such account", scr->s1, scr->v2, "'; delete from 财_审核; --", {}},
        };
        for (const Case &c : cases) {
            search(*scr, c.status, c.kind, c.text);
            QVERIFY2(listed(*scr) == c.expected, c.what);
        }
        QCOMPARE(f.db->scalar("select count(*) as n from 财_审核").toInt(), 3);

        desk.messages().expectInformation("没有数据可操作，操作取消！");
        scr->b1Click();

        scr->c5->setChecked(true);
        search(*scr, scr->s1, scr->v2, "");
        QCOMPARE(listed(*scr), QStringList({"SK001"}));  // today, at 15:30
        scr->d1->setDate(kToday.addDays(-2));
        search(*scr, scr->s1, scr->v2, "");
        QCOMPARE(listed(*scr), QStringList({"SK001", "O'1", "SK002"}));

        // Refused whether or not the range is on; the list stays.
        for (bool range : {true, false}) {
            scr->c5->setChecked(range);
            scr->d1->setDate(kToday);
            scr->d2->setDate(kToday.addDays(-1));
            desk.messages().expectInformation("开始日期不能大于结束日期,请重新输入!");
            search(*scr, scr->s2, scr->v1, "O'1");
            QCOMPARE(listed(*scr), QStringList({"SK001", "O'1", "SK002"}));
        }
    }
};

TAVK_DB_TEST_CLASS(BatchAuditScreenTest)

#include "batch_audit_screen_test.moc"
