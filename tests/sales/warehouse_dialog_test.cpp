// The warehouse dialog driven as a user does: warehouses made, changed and
// deleted; the delete guards as a table of cases (the system warehouse,
// stock rows, documents that name it); the checks that refuse bad input.
#include "platform/dataset.h"
#include "stock/warehouse_dialog.h"
#include "sales/sales_screens.h"
#include "stock/stock_screens.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/stock/master_test_support.h"

#include <QComboBox>
#include <QToolButton>

using namespace tavk;
using test::typeText;

class WarehousesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetSession();
        // Purchasing and sales documents both name warehouses: the guards
        // are whole only with both areas registered (hence this binary).
        registerStockScreens();
        registerSalesScreens();
    }

    // New, modify (the system warehouse too), and the shared warehouse
    // lookup sees each change at once.
    void createModifyDelete()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        WarehouseDialog w;
        w.show();
        QCOMPARE(w.q1->recordCount(), 1);

        w.b1->click();
        QCOMPARE(w.b1->text(), QString("确定"));
        QVERIFY(!w.b3->isEnabled());
        QCOMPARE(w.e_no->text(), QString("2"));
        const QString name = QStringLiteral("二号仓'\"%");
        typeText(w.e_name, name);
        typeText(w.e_keeper, "老李");
        typeText(w.e_phone, "8888");
        QVERIFY(test::choose(w.e_shop, "分机构"));
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("新增"));
        const DbRows r = f.main->select("select 仓库名字,仓管员,电话,shopid from 仓库资料 where 仓库编号=2");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.value(0, "仓库名字").toString(), name);
        QCOMPARE(r.value(0, "仓管员").toString(), QString("老李"));
        QCOMPARE(r.value(0, "shopid").toInt(), 2);
        QVERIFY(f.dm.Q_Warehouse->locate("仓库名字", name));
        QCOMPARE(w.q1->value("仓库编号").toInt(), 2);

        QVERIFY(w.q1->locate("仓库编号", 1));
        w.b2->click();
        typeText(w.e_name, "总仓");
        w.b1->click();
        QCOMPARE(f.text("select 仓库名字 from 仓库资料 where 仓库编号=1"), QString("总仓"));
        QVERIFY(f.dm.Q_Warehouse->locate("仓库名字", "总仓"));

        QVERIFY(w.q1->locate("仓库编号", 2));
        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功！");
        w.b3->click();
        QCOMPARE(f.num("select count(*) from 仓库资料"), 1);
        QVERIFY(!f.dm.Q_Warehouse->locate("仓库编号", 2));
        QCOMPARE(f.num("select count(*) from 操作流程"), 0);  // the dialog keeps no log
    }

    // The first warehouse of an empty table is number 1, the system
    // warehouse, which can then not be deleted.
    void firstWarehouseIsTheSystemOne()
    {
        test::TestDesktop desk;
        test::MasterFixture f;
        f.main->exec("delete from 仓库资料");
        WarehouseDialog w;
        w.show();
        w.b1->click();
        QCOMPARE(w.e_no->text(), QString("1"));
        typeText(w.e_name, "总仓");
        typeText(w.e_keeper, "老李");
        w.b1->click();
        QCOMPARE(f.num("select count(*) from 仓库资料 where 仓库编号=1"), 1);
        desk.messages().expect(MessageKind::Information, "系统仓库,不可删除!", MessageAnswer::Ok, "操作提示!");
        w.b3->click();
        QCOMPARE(f.num("select count(*) from 仓库资料"), 1);
    }

    // What stops a delete: warehouse 1 even when empty, a stock row even
    // of quantity 0, and every document that names the warehouse.
    void deleteGuards_data()
    {
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("message");
        QTest::newRow("unused") << 5 << "" << "";
        QTest::newRow("system warehouse") << 1 << "" << "系统仓库,不可删除!";
        const QString inUse = "本仓库已有数据,不可删除!";
        QTest::newRow("stock row of 0") << 5 << "insert into 仓库库存 (商品编号,仓库编号,数量) values (1,5,0)" << inUse;
        // Every table that names the id (written out here, not taken from the
        // screen's own list, so that a column dropped there shows).
        const char *const uses[][2] = {
            {"商品流通表", "进出仓"},
            {"进货主表", "仓库编号"},
            {"进货退货主表", "仓号"},
            {"仓库盘点主表", "盘点仓库"},
            {"产品报损溢主表", "所属仓库"},
            {"仓库调拨主表", "调出仓"},
            {"仓库调拨主表", "调入仓"},
            {"仓库进仓主表", "进仓仓库"},
            {"产品拆分主表", "拆分仓库"},
            {"产品组装主表", "组装仓库"},
            {"仓库领料主表", "领料仓"},
            {"仓库退料主表", "退料仓"},
            {"仓库领用主表", "领用仓"},
            {"生产管理主表", "生产仓"},
            {"销售主表", "销售仓库"},
            {"销售退货主表", "仓号"},
            {"销售POS主表", "销售仓库"},
            {"Quenda_销售主表", "仓库"},
            {"POS积分换领表", "仓库"},
        };
        for (const auto &c : uses) {
            const QString t = QString::fromUtf8(c[0]), col = QString::fromUtf8(c[1]);
            QTest::newRow(qPrintable(t + "." + col)) << 5 << "insert into " + t + " (" + col + ") values (5)" << inUse;
        }
    }
    void deleteGuards()
    {
        QFETCH(int, warehouse);
        QFETCH(QString, use);
        QFETCH(QString, message);
        test::TestDesktop desk;
        test::MasterFixture f;
        f.main->exec("insert into 仓库资料 (仓库编号,仓库名字,仓管员,shopid) values (5,'五号仓','x',1)");
        if (!use.isEmpty())
            f.main->exec(use);
        WarehouseDialog w;
        w.show();
        QVERIFY(w.q1->locate("仓库编号", warehouse));
        if (message.isEmpty())
            desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功！");
        else
            desk.messages().expect(MessageKind::Information, message, MessageAnswer::Ok, "操作提示!");
        w.b3->click();
        QCOMPARE(f.num("select count(*) from 仓库资料 where 仓库编号=:a", {{"a", warehouse}}), message.isEmpty() ? 0 : 1);
    }

    // Each refusal keeps the input and the editing state and writes
    // nothing; closing while editing is refused too.
    void badInputRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keeper");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "" << "老李" << "" << "仓库名字不能为空,请重新输入";
        QTest::newRow("no keeper") << "二号仓" << " " << "" << "仓库管理员不能为空,请重新输入";
        QTest::newRow("name too long") << QString(31, QChar(0x4ED3)) << "老李" << "" << "仓库名称太长,最多30个字";
        QTest::newRow("address too long") << "二号仓" << "老李" << QString(61, 'a') << "所在地址太长,最多60个字";
    }
    void badInputRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, keeper);
        QFETCH(QString, address);
        QFETCH(QString, message);
        test::TestDesktop desk;
        test::MasterFixture f;
        WarehouseDialog w;
        w.show();
        w.b1->click();
        typeText(w.e_name, name);
        typeText(w.e_keeper, keeper);
        typeText(w.e_address, address);
        desk.messages().expect(MessageKind::Information, message, MessageAnswer::Ok, "操作提示!");
        w.b1->click();
        QCOMPARE(w.b1->text(), QString("确定"));
        QCOMPARE(w.q1->state(), DataSet::Insert);
        QCOMPARE(w.e_name->text(), name);
        QCOMPARE(f.num("select count(*) from 仓库资料"), 1);

        desk.messages().expect(MessageKind::Information, "业务正在进行,请先保存或取消-仓库管理!", MessageAnswer::Ok, "操作提示!");
        QVERIFY(!w.close());
        w.b2->click();  // 取消
        QCOMPARE(w.q1->recordCount(), 1);
        QCOMPARE(f.num("select count(*) from 仓库资料"), 1);
        QVERIFY(w.close());
    }
};

TAVK_DB_TEST_CLASS(WarehousesTest)
#include "warehouse_dialog_test.moc"
