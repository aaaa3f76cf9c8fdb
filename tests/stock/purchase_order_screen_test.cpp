/*
 * Drives the purchase order screen through adding, changing, cancelling and deleting orders, and
 * checks the tables behind it. The same buttons do different work by state: the add button starts
 * an order and, pressed again, saves it, while the modify button starts a change or cancels the
 * edit in progress. Lines being edited live in a scratch copy in the local database and reach the
 * main one on saving. Expected questions and messages are queued on the desktop before the click
 * that raises them.
 */
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "stock/purchase_order_screen.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"
#include "tests/stock/purchase_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

using namespace tavk;
using tavk::test::PurchaseFixture;

namespace {

// A new order of 10 × 8.00 of product 1 and 3 × 4.00 of product 2, saved.
QString addOrder(test::TestDesktop &desk, PurchaseFixture &f, PurchaseOrderScreen &w)
{
    // Starts the order and gives it its number; the second call at the end saves it.
    w.AddButtonClick();
    const QString no = w.currentNumber();
    // On an order the field 客户 holds the supplier, here number 7 of the fixture.
    w.headerQuery()->setValue("客户", 7);
    w.e7->setCurrentText("月结");
    f.enterLine(w, 1, "10", "8");
    f.enterLine(w, 2, "3", "4");
    desk.messages().expectQuestion("是否新增进货订单!", true).expectInformation("进货订单新增成功!");
    w.AddButtonClick();
    return no;
}

}  // namespace

// The program home is entered once for the whole class and left after the last test.
class PurchaseOrderTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("orderhome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // Saved: header, lines from the scratch copy, the order total, an
    // unaudited audit row (so it can be changed until audited), no stock.
    void saveAndModify()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseOrderScreen w;
        w.show();
        const QString no = addOrder(desk, f, w);
        QCOMPARE(no, QString("K03202612131001"));
        // 0 is browsing; 1 is a new order and 2 a change, as the checks further down show.
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.count("select count(*) from 进货订单明细 where 单号='" + no + "'"), 2);
        // Counted without the number too, so a line saved under another number would show.
        QCOMPARE(f.count("select count(*) from 进货订单明细"), 2);
        // Saving must also empty the scratch copy, or its lines would turn up in the next order.
        QCOMPARE(f.local->scalar("select count(*) from 进货订单明细").toInt(), 0);
        // 10 × 8 + 3 × 4 = 92.
        QCOMPARE(f.money("select 订单金额 from 进货订单主表 where 订单号='" + no + "'"), Money(92));
        QCOMPARE(f.db->scalar("select 付款方式 from 进货订单主表").toString(), QString("月结"));
        QCOMPARE(f.count("select count(*) from 财_审核 where 审核=0 and 业务编号=20201 and 单号='" + no + "'"), 1);
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号='" + no + "'"), 0);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='新增进货订单-" + no + "'"), 1);
        QCOMPARE(w.e9->text(), QString());  // supplier 7 has no contact
        QCOMPARE(w.lineQuery()->value("品名").toString(), QString("螺丝"));
        QCOMPARE(w.lineQuery()->value("单位").toString(), QString("个"));

        // A change keeps the number and replaces the lines.
        w.ModifyButtonClick();
        QCOMPARE(w.editState(), 2);
        // removeLineClick works on the current line, so the cursor has to be moved to product 2
        // first.
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        w.removeLineClick();
        f.enterLine(w, 2, "5", "4");
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        // Changes the quantity in the dataset directly, so the total has to be worked out from the
        // lines as they stand on saving.
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 12);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否修改进货订单!", true).expectInformation("进货订单据修改成功");
        w.AddButtonClick();
        QCOMPARE(f.count("select count(*) from 进货订单明细 where 单号='" + no + "'"), 2);
        QCOMPARE(f.money("select 数量 from 进货订单明细 where 商品编号=1"), Money(12));
        // 12 × 8 + 5 × 4 = 116.
        QCOMPARE(f.money("select 订单金额 from 进货订单主表"), Money(116));
        QCOMPARE(f.count("select count(*) from 进货订单主表"), 1);
    }

    // A completed order can be neither changed nor deleted; an open one is
    // deleted with its lines and audit row. Bad lines and missing fields
    // are refused.
    void completedOrdersAndRefusals()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        PurchaseOrderScreen w;
        w.show();
        const QString no = addOrder(desk, f, w);
        f.db->exec("update 进货订单主表 set 完成=-1");
        // The flag was changed behind the screen's back, so the order has to be read again.
        w.FormShow();
        desk.messages().expectInformation("订单已完成,不能修改!");
        w.ModifyButton->click();
        QCOMPARE(w.editState(), 0);
        desk.messages().expectInformation("订单已完成,不能删除!");
        w.DeleteButton->click();
        QCOMPARE(f.count("select count(*) from 进货订单主表"), 1);

        f.db->exec("update 进货订单主表 set 完成=0");
        w.FormShow();
        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        w.DeleteButtonClick();
        for (const char *t : {"进货订单主表", "进货订单明细", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from ") + t), 0);

        w.AddButtonClick();
        desk.messages().expectInformation("请输入订单明细数据！");
        // The second press tries to save, and an order without lines is refused.
        w.AddButtonClick();
        desk.messages().expectInformation("请输入进货商品数量!");
        f.enterLine(w, 1, "0", "8");
        desk.messages().expectInformation("请重新选择产品或更新商品资料-没有商品主单位!");
        // Product 3 has no main-unit row in the fixture.
        f.enterLine(w, 3, "1", "8");
        // This line is accepted, so the refusals after it concern the header: first the supplier,
        // then the payment terms.
        f.enterLine(w, 1, "1", "8");
        desk.messages().expectInformation("供货商名字不能为空");
        w.AddButtonClick();
        w.headerQuery()->setValue("客户", 7);
        desk.messages().expectInformation("付款方式不能为空");
        w.AddButtonClick();
        // A refused save leaves the new order open, with what was entered.
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 进货订单主表"), 0);
        w.ModifyButtonClick();  // cancel
        // The accepted line was waiting in the scratch copy; cancelling must drop it.
        QCOMPARE(f.local->scalar("select count(*) from 进货订单明细").toInt(), 0);
    }

    // Over the internet the screen opens empty.
    void internetOpensEmpty()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        {
            // The first screen is gone before the run mode changes, and the order it saved is
            // there to be found.
            PurchaseOrderScreen w;
            w.show();
            addOrder(desk, f, w);
        }
        session().gRunMode = "互联网";
        PurchaseOrderScreen w;
        w.show();
        QCOMPARE(w.headerQuery()->recordCount(), 0);
    }

    // The search box proposes the supplier names starting with what is
    // typed, in its case and in name order, read as it is typed.
    void searchBoxProposesSupplierNames()
    {
        test::TestDesktop desk;
        PurchaseFixture f;
        // Supply B comes before Supply A on purpose, so insertion order cannot pass for name
        // order.
        const char *names[] = {"Supply B", "Supply A", "supply c", "大华五金", "大明文具", "宏达", "S_p!"};
        for (int i = 0; i < 7; ++i)
            f.db->exec("insert into 供货商资料 (编号,名称,停用) values (:a,:b,0)", {{"a", 700 + i}, {"b", names[i]}});
        PurchaseOrderScreen w;
        w.show();
        QCompleter *c = w.SearchBox->completer();
        QVERIFY(c);
        struct Case {
            const char *typed;
            QStringList proposed;
        };
        // "Sup" leaves out "supply c" because case counts. As a wildcard the underscore in "S_"
        // would also match the Supply names; it must match itself.
        const QList<Case> cases = {
            {"Sup", {"Supply A", "Supply B"}},
            {"sup", {"supply c"}},
            {"大", {"大华五金", "大明文具"}},
            {"S_", {"S_p!"}},
            {"S_p!", {"S_p!"}},
            {"无", {}},
        };
        for (const Case &k : cases) {
            w.SearchBox->setText(QString::fromUtf8(k.typed));
            // setText does not emit textEdited, which Qt keeps for typing by the user, so the
            // signal is sent by hand.
            Q_EMIT w.SearchBox->textEdited(w.SearchBox->text());
            QStringList proposed;
            // model() is the list given to the completer, before its own filtering, so the rows
            // must already be the right ones.
            for (int i = 0; i < c->model()->rowCount(); ++i)
                proposed << c->model()->index(i, 0).data().toString();
            QCOMPARE(proposed, k.proposed);
        }
    }
};

TAVK_DB_TEST_CLASS(PurchaseOrderTest)
#include "purchase_order_screen_test.moc"
