// The wage-items window driven as a user does: the day deduction refused,
// a bonus item added while the penalty tab is locked, a process added,
// copied and refused a bad price in batch editing; the close refused while
// editing and the window only hidden.
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "finance/wage_items_screen.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_model.h"
#include "platform/money.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace tavk;

namespace {

// Returns false and leaves the selection alone when no entry has the text, so the QVERIFY around
// it stops the test before anything is saved under an earlier choice.
bool chooseWageItem(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    return true;
}

}  // namespace

// Each expected message is registered before the click or call that brings it up, and a question
// gets its answer at the same time.
class WageItemsScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetSession(); }

    void items()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        WageItemsScreen w;
        w.show();
        QCOMPARE(w.penalty.q->recordCount(), 1);
        QCOMPARE(w.penalty.q->value("扣罚类别").toString(), QString("事假扣薪"));
        desk.messages().expectInformation("系统数据,不能删除或修改！");
        w.penalty.modify->click();
        // While an item is being edited the add button saves it. Its caption still being 新增 shows
        // that the refused change started no editing.
        QCOMPARE(w.penalty.add->text(), QString("新增"));

        w.tabs->setCurrentIndex(1);
        w.bonus.add->click();
        QVERIFY(!w.tabs->isTabEnabled(0));
        QVERIFY(chooseWageItem(w.bonus.category, "奖励"));
        w.bonus.item->setText("全勤奖");
        w.bonus.amount->setText("-5");
        desk.messages().expectInformation("请输入奖金金额！");
        // The refusal writes nothing, so the count stays at the fixture's 1, and it leaves the
        // entry open: after the amount is corrected, the next click saves with the name and
        // category already given.
        w.bonus.add->click();
        QCOMPARE(f.db->scalar("select count(*) from 工资项目表").toInt(), 1);
        w.bonus.amount->setText("200");
        desk.messages().expectQuestion("是否确定新增-全勤奖 项目?", true);
        w.bonus.add->click();
        QVERIFY(w.tabs->isTabEnabled(0));
        const DbRows r = f.db->select("select 奖罚,类别,金额 from 工资项目表 where 项目='全勤奖'");
        QCOMPARE(r.size(), 1);
        QVERIFY(r.value(0, "奖罚").toInt() != 0);
        QCOMPARE(Money::fromVariant(r.value(0, "金额")), Money(200));
        QCOMPARE(w.bonus.q->recordCount(), 1);
    }

    void processes()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        // The department is inserted before the window is made, so it is there whenever the window
        // fills its department list.
        f.db->exec("insert into 部门资料 (编号,部门名称,所属部门,删除,shopid) values (3,'车间',2,1,1)");
        WageItemsScreen w;
        w.show();
        w.tabs->setCurrentIndex(2);
        w.b22->click();
        w.e_process->setText("锁边");
        desk.messages().expectInformation("请输入所属工种！");
        // The first click began the add and this one tries to save it. The refusal keeps the typed
        // name, which the question below repeats.
        w.b22->click();
        QVERIFY(chooseWageItem(w.cb_dept, "车间"));
        w.e_price->setText("0.125");
        desk.messages().expectQuestion("是否确定输入-锁边 计件工序吗?", true);
        w.b22->click();
        QCOMPARE(w.q3->recordCount(), 1);
        QCOMPARE(w.q3->value("所属部门").toString(), QString("车间"));

        // A copy starts an add with the remembered values.
        w.b26->click();
        QCOMPARE(w.e_process->text(), QString("锁边"));
        QCOMPARE(w.cb_dept->currentText(), QString("车间"));
        desk.messages().expectInformation("数据输入状态下不可查询");
        w.searchButton->click();
        w.e_process->setText("锁边二");
        // Just the new name is given here, not the whole question as in the first add.
        desk.messages().expectQuestion("锁边二", true);
        w.b22->click();
        QCOMPARE(f.db->scalar("select count(*) from 工序价格").toInt(), 2);

        // Batch editing: a negative price is refused, a good one is written.
        w.b25->click();
        QCOMPARE(w.b25->text(), QString("取消批量"));
        const int priceColumn = w.g3->model()->columnOfField("计件价格");
        const QModelIndex cell = w.g3->model()->index(0, priceColumn);
        desk.messages().expectInformation("请输入工序金额！");
        QVERIFY(!w.g3->model()->setData(cell, QString("-1"), Qt::EditRole));
        QVERIFY(w.g3->model()->setData(cell, QString("0.5"), Qt::EditRole));
        // The id comes from the dataset's current row while the edit went to model row 0, so the
        // comparison needs both to be the same row. It runs before batch editing is switched off,
        // which shows that setData() wrote the price at once.
        const int id = w.q3->value("编号").toInt();
        QCOMPARE(Money::fromVariant(f.db->scalar("select 计件价格 from 工序价格 where 编号=" + QString::number(id))),
                 Money::parse("0.5").value());
        w.b25->click();

        // A process used by piece work can't go.
        f.db->exec("insert into 计件数据表 (录入单号,工号,工序) values (1,1," + QString::number(id) + ")");
        // The delete button works on the current row, so the process named by the record has to be
        // made current first.
        QVERIFY(w.q3->locate("编号", id));
        desk.messages().expectInformation("本条记录已产生数据,不能更改或删除!");
        w.b24->click();
        QCOMPARE(f.db->scalar("select count(*) from 工序价格").toInt(), 2);
    }

    void closeRefusedWhileEditingThenHidden()
    {
        test::TestDesktop desk;
        test::DocumentDb f;
        WageItemsScreen w;
        w.show();
        w.penalty.add->click();
        desk.messages().expectInformation("业务正在进行,请先保存或取消-工资项目管理!");
        QVERIFY(!w.close());
        // During editing the modify button cancels; without this click the next close would be
        // refused as well.
        w.penalty.modify->click();
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
    }
};

TAVK_DB_TEST_CLASS(WageItemsScreenTest)
#include "wage_items_screen_test.moc"
