#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/dialogs/type_lists_dialog.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavk;

namespace {

struct TypeListsDialogFixture : test::DocumentDb {
    TypeListsDialogFixture() { dm.OpenAllLookups(); }

    // 公共数据表 rows of a kind as "name|position", by position.
    QStringList types(int kind)
    {
        QStringList out;
        const DbRows r = db->select("select 类别名字,排列编号 from 公共数据表 where 类别=:k order by 排列编号", {{"k", kind}});
        for (const QVariantList &row : r.rows)
            out << row[0].toString() + "|" + row[1].toString();
        return out;
    }
};

std::unique_ptr<TypeListsDialog> openTypes(const QString &kind)
{
    session().gParamText = kind;
    return test::shown<TypeListsDialog>();
}

void typeKeys(QLineEdit *box, const QString &text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // Key events that carry the text (keyClicks takes Latin-1 only).
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
    }
}

}  // namespace

class TypeListsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first customer type needs its position typed; the next follows
    // the largest; the shared list shows both at once; a type in use stays.
    void customerTypes()
    {
        TypeListsDialogFixture f;
        test::TestDesktop desk;
        auto dlg = openTypes("客户");
        QCOMPARE(dlg->windowTitle(), QString("客户类型设置"));
        QCOMPARE(dlg->list(), f.dm.Q_Custype);

        dlg->bAdd->click();
        QCOMPARE(dlg->bAdd->text(), QString("确定"));
        QVERIFY(!dlg->g1->isEnabled());
        QVERIFY(!dlg->bDelete->isEnabled());
        typeKeys(dlg->e1, "批发客户");
        QCOMPARE(dlg->e2->text(), QString());
        desk.messages().expectInformation("请输入排列编号!");
        dlg->bAdd->click();
        QCOMPARE(f.types(14), QStringList());
        typeKeys(dlg->e2, "5");
        dlg->bAdd->click();
        QCOMPARE(dlg->bAdd->text(), QString("新增"));
        QVERIFY(dlg->g1->isEnabled());
        QCOMPARE(f.types(14), QStringList({"批发客户|5"}));
        QCOMPARE(f.db->scalar("select 编号 from 公共数据表 where 类别=14").toInt(), 19);

        // A name may stay empty; the position follows the largest.
        dlg->bAdd->click();
        QCOMPARE(dlg->e2->text(), QString("6"));
        dlg->bAdd->click();
        QCOMPARE(f.types(14), QStringList({"批发客户|5", "|6"}));
        QCOMPARE(f.dm.Q_Custype->recordCount(), 2);

        // Modify and cancel; modify and save.
        QVERIFY(f.dm.Q_Custype->locate("排列编号", 6));
        dlg->bModify->click();
        typeKeys(dlg->e1, "零售客户");
        dlg->bModify->click();
        QCOMPARE(dlg->bModify->text(), QString("修改"));
        QVERIFY(!f.dm.Q_Custype->isEditing());
        QCOMPARE(f.types(14), QStringList({"批发客户|5", "|6"}));
        QVERIFY(f.dm.Q_Custype->locate("排列编号", 6));
        dlg->bModify->click();
        typeKeys(dlg->e1, "零售客户");
        dlg->bAdd->click();
        QCOMPARE(f.types(14), QStringList({"批发客户|5", "零售客户|6"}));

        // In use by a customer: kept. Unused: deleted after the warning.
        f.db->exec("insert into Quenda_客户资料 (编号,名称,类别) values (7,'华兴商贸',19)");
        QVERIFY(f.dm.Q_Custype->locate("排列编号", 5));
        desk.messages().expectInformation("本条记录已产生数据,不能更改或删除!");
        dlg->bDelete->click();
        QVERIFY(f.dm.Q_Custype->locate("排列编号", 6));
        desk.messages().expectQuestion("数据被删除后将不能恢复", true);
        dlg->bDelete->click();
        QCOMPARE(f.types(14), QStringList({"批发客户|5"}));
    }

    // Sales types: the system type 18 and a type on a bill can't go; a new
    // one follows the system type's position.
    void salesTypes()
    {
        TypeListsDialogFixture f;
        test::TestDesktop desk;
        auto dlg = openTypes("销售");
        QCOMPARE(dlg->windowTitle(), QString("销售类型设置"));
        QCOMPARE(dlg->list(), f.dm.Q_Billtype);
        QVERIFY(f.dm.Q_Billtype->locate("编号", 18));
        desk.messages().expectInformation("系统必须的数据，不能删除！");
        dlg->bDelete->click();

        dlg->bAdd->click();
        QCOMPARE(dlg->e2->text(), QString("2"));
        typeKeys(dlg->e1, "批发单据");
        dlg->bAdd->click();
        QCOMPARE(f.types(4), QStringList({"普通单据|1", "批发单据|2"}));
        const int id = f.db->scalar("select 编号 from 公共数据表 where 类别名字='批发单据'").toInt();
        f.db->exec("insert into 销售主表 (销售单号,销售票据) values ('X1',:a)", {{"a", id}});
        QVERIFY(f.dm.Q_Billtype->locate("编号", id));
        desk.messages().expectInformation("本条记录已产生数据,不能更改或删除!");
        dlg->bDelete->click();
        QCOMPARE(f.types(4).size(), 2);
    }

    // Leaving while adding leaves no half row in the shared list.
    void closingDropsTheUnsavedRow()
    {
        TypeListsDialogFixture f;
        test::TestDesktop desk;
        auto dlg = openTypes("客户");
        dlg->bAdd->click();
        typeKeys(dlg->e1, "临时");
        QVERIFY(!dlg->bExit->isEnabled());
        dlg->close();  // the window's close box
        QVERIFY(!f.dm.Q_Custype->isEditing());
        QCOMPARE(f.dm.Q_Custype->recordCount(), 0);
        QCOMPARE(f.types(14), QStringList());
    }
};

TAVK_DB_TEST_CLASS(TypeListsTest)

#include "type_lists_dialog_test.moc"
