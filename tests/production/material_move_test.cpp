// Material requisitions, returns and assemblies, driven as a user does and
// checked in the stock rows, the movement rows and the audit rows.
#include "core/dialogs/lookup_dialog.h"
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "production/assembly_screen.h"
#include "production/material_move_screen.h"
#include "tests/common/printing_main_window.h"
#include "tests/common/document_fixture.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/movement_kinds_check.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/test_values.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <functional>

using namespace tavk;
using test::M;

namespace {

// The one print job a click makes, captured.
PrintJob materialMovePrint(const std::function<void()> &print)
{
    test::PrintingMainWindow printing;
    auto device = printing.device;
    print();
    return device->jobs.size() == 1 ? device->jobs[0].job : PrintJob{};
}

// Warehouse 1 (默认仓库) holds 100 木板 (product 1, unit 11) and 500 螺丝
// (product 2, unit 12, also sold by the box of 100 as unit 13); 3 书桌 is
// assembled. Department 20, employees 5 and 6.
struct MaterialMoveFixture : test::DocumentDb {
    // The rows go in from the ground up: departments, employees, products and their units, then
    // the opening stock that refers to them. The lookups are opened last, when all of these can be
    // read.
    MaterialMoveFixture()
    {
        Session &s = session();
        s.gDefaultWarehouseId = 1;
        s.gCompanyName = "宏图家具";
        // With negative stock off, taking 101 of the 100 木板 is refused. Both tests of refusals
        // need this setting.
        s.gAllowNegativeStock = 0;
        Db &d = *db;
        // Department 20 takes the material in the tests. Department 21 takes nothing, which lets
        // requisitionAndReturn try a return that no requisition covers.
        d.exec("insert into 部门资料 (编号,部门名称,所属部门) values (20,'生产部',-1)");
        d.exec("insert into 部门资料 (编号,部门名称,所属部门) values (21,'包装部',-1)");
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',-1,0)");
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (6,'王五',-1,0)");
        // The average prices 20 and 0.5 equal the prices of the opening movements below, so a
        // requisition line costs the same from either source.
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位,条形码,平均价) values (1,'木板','原料','张','0',20)");
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位,条形码,平均价) values (2,'螺丝','五金','个','0',0.5)");
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位,条形码,平均价) values (3,'书桌','成品','张','0',90)");
        d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (11,1,'张',30,1,1)");
        d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (12,2,'个',1,1,1)");
        // The box costs 80 to buy as a customer, but a requisition prices it from the cost of one
        // piece. The ratio 100 also turns boxes into stock pieces.
        d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (13,2,'盒',80,100,0)");
        d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (14,3,'张',150,1,1)");
        // The opening stock is posted as movements under the number OPEN. These two rows stay in
        // 商品流通表 through each test, so a check that all movements are gone has to leave them out.
        // Product 3 gets no opening and has no stock row yet.
        postStockMovements(d, {{"OPEN", 1, 1, QDate(2026, 12, 1), Money(100), Money(), "期初", Money(20)},
                               {"OPEN", 2, 1, QDate(2026, 12, 1), Money(500), Money(), "期初", Money::fromString("0.5")}});
        dm.OpenAllLookups();
    }

    // Stock is kept twice: per warehouse in 仓库库存, and as a total on the product. The tests read
    // both through these two helpers, since a posting that changed one and not the other would
    // leave them apart.
    Money stock(int product) { return money("select 数量 from 仓库库存 where 仓库编号=1 and 商品编号=:a", {{"a", product}}); }
    Money total(int product) { return money("select 现有库存 from 商品资料 where 商品编号=:a", {{"a", product}}); }

    void enterLine(StockDocumentScreen &w, int product, const QString &qty, const QString &price = QString())
    {
        // QLineEdit sends textChanged when its text really changes. Clearing the name first makes
        // the later setText count as a change even when the same product is entered twice in a
        // row, as assembly() does.
        w.e_proname->clear();
        w.E_tm->setText(QString::number(product));
        w.e_proname->setText(db->scalar("select 品名 from 商品资料 where 商品编号=:a", {{"a", product}}).toString());
        w.e_quantity->setText(qty);
        // Without a price the box is left alone, so the line takes the price the screen filled in
        // for the product.
        if (!price.isEmpty())
            w.e_price->setText(price);
        // A caller that expects a refusal must queue its message before calling enterLine, because
        // the box appears during this click.
        w.BposClick();
    }

    // A requisition or return of the department, employee 5 handing to keeper 6.
    QString start(MaterialMoveScreen &w, int department, const QList<QPair<int, QString>> &lines)
    {
        // The screen must be idle here, since the same button starts a document when idle and
        // saves it when one is open. start() leaves the document open; the caller queues the
        // expected boxes and clicks again to save.
        w.AddButtonClick();
        DataSet *h = w.headerQuery();
        // Both screens share this helper, but their header columns have different names, so the
        // kind picks them. The keeper's column is the same for both.
        h->setValue(w.kind() == MaterialMoveScreen::Kind::Requisition ? "领料部门" : "退料部门", department);
        h->setValue(w.kind() == MaterialMoveScreen::Kind::Requisition ? "领料人" : "退料人", 5);
        h->setValue("经手人", 6);
        for (const auto &l : lines)
            enterLine(w, l.first, l.second);
        // The number is already given while the document is unsaved, so a test can put it into the
        // messages it expects from the save.
        return w.currentNumber();
    }
};

}  // namespace

// Each test builds its own desktop, database and screen, so no rows pass from one to the next. The
// clicks depend on editState(): 0 is idle, 1 a new document, 2 a change. AddButtonClick starts a
// document or saves the open one, and ModifyButtonClick starts a change or cancels the open one.
// Boxes are answered from a queue, so each expectation comes before the click that raises it.
class MaterialMoveTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("materialhome")};

private Q_SLOTS:
    // Qt Test calls this once before the first test and cleanupTestCase once after the last, so
    // the tests of the class share one program home.
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // The unit of a line is chosen from the product's units: 2 boxes of
    // 螺丝 take 200 from stock at 0.5 × 100 a box; another product's unit is
    // not offered.
    void unitChosenFromTheProductsUnits()
    {
        // The desktop is declared first and so destroyed last. The screen and the database are
        // gone before the object that answers their boxes.
        test::TestDesktop desk;
        MaterialMoveFixture f;
        RequisitionScreen w;
        w.show();
        QVERIFY(w.b_unit);
        // A temporary return screen is enough to show that it offers the unit button too.
        QVERIFY(MaterialReturnScreen().b_unit);
        const QString req = f.start(w, 20, {});
        // The line is entered by hand here, because the unit has to be chosen between setting the
        // name and adding the line, and enterLine leaves no room for that.
        w.E_tm->setText("2");
        w.e_proname->setText("螺丝");
        QCOMPARE(w.e_unit->text(), QString("个"));
        // Unit 11 belongs to 木板. The refusal must also leave the default unit 12 in place.
        QVERIFY(!w.chooseEntryUnit(11));
        QCOMPARE(w.entryUnitId(), 12);
        QVERIFY(w.chooseEntryUnit(13));
        QCOMPARE(w.e_unit->text(), QString("盒"));
        // The price follows the unit at cost: 0.5 × 100 = 50, not the box's selling price of 80.
        QCOMPARE(w.e_price->text(), QString("50.00"));
        w.e_quantity->setText("2");
        w.BposClick();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        // The line keeps the unit that was chosen and the quantity 2 in boxes. The change to
        // pieces shows in the stock: 500 - 2 × 100 = 300.
        QCOMPARE(w.lineQuery()->value("单位编号").toInt(), 13);
        desk.messages().expectQuestion("是否新增领料单!", true).expectInformation(req + " 领料单新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.stock(2), M("300"));
        // Quantity and price are both per box, 2 × 50 = 100, the same as 200 pieces at 0.5.
        QCOMPARE(f.money("select 领料金额 from 仓库领料主表"), M("100"));
    }

    // Requisition → return → stock back; never more back than was taken;
    // changing and deleting put everything back as it was.
    void requisitionAndReturn()
    {
        test::TestDesktop desk;
        MaterialMoveFixture f;
        QString req;
        {
            // The block ends the requisition screen before the return screen opens, so the return
            // has to find what was taken in the database.
            RequisitionScreen w;
            w.show();
            req = f.start(w, 20, {{1, "30"}, {2, "200"}});
            QCOMPARE(req, QString("E03202612131001"));
            desk.messages().expectQuestion("是否新增领料单!", true).expectInformation(req + " 领料单新增成功!");
            w.AddButtonClick();
            QCOMPARE(w.editState(), 0);
            const PrintJob job = materialMovePrint([&] { w.PrintButton->click(); });
            QCOMPARE(job.datasets.value(0).name, QString("领料明细"));
            QCOMPARE(job.datasets.value(0).data->rowCount(), 2);
            TAVK_VERIFY_SHIPPED_TEMPLATE("仓库领料单", job);
        }
        // 100 - 30 = 70 and 500 - 200 = 300. The next check reads the product's own total, which
        // must have moved along with the warehouse.
        QCOMPARE(f.stock(1), M("70"));
        QCOMPARE(f.stock(2), M("300"));
        QCOMPARE(f.total(1), M("70"));
        // One movement row is written for each line of the document.
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号='" + req + "'"), 2);
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, req, {movement::requisition()});
        QCOMPARE(f.money("select 领料金额 from 仓库领料主表"), M("700"));  // 30 × 20 + 200 × 0.5
        // Saving also enters the document for audit, not yet audited, and logs the action. The
        // audit row must go again when the document is deleted.
        QCOMPARE(f.count("select count(*) from 财_审核 where 审核=0 and 业务编号=90602 and 单号='" + req + "'"), 1);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程='新增领料单-" + req + "'"), 1);

        MaterialReturnScreen w;
        // This screen stays open to the end of the test and keeps the return as its current
        // document while other screens work on the requisition.
        w.show();
        // More back than the department took: refused, nothing written.
        QString ret = f.start(w, 20, {{1, "31"}});
        // 31 is one more than the 30 taken. The question is answered with yes first, so the
        // refusal comes from the save itself.
        desk.messages().expectQuestion("是否新增退料单!", true).expectInformation("退料数量不能超过领料数量");
        w.AddButtonClick();
        // After a refusal the entry stays open with its values. The next two attempts correct this
        // same document instead of starting another.
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 仓库退料主表"), 0);
        QCOMPARE(f.stock(1), M("70"));
        // Another department took nothing.
        w.headerQuery()->setValue("退料部门", 21);
        // A quantity of 1 would be fine for department 20, which took 30, so this refusal can come
        // from the department alone. The value is written straight into the line's row and counts
        // once it is posted.
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 1);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否新增退料单!", true).expectInformation("本部门共领料 0");
        w.AddButtonClick();
        QCOMPARE(f.count("select count(*) from 仓库退料主表"), 0);
        w.headerQuery()->setValue("退料部门", 20);
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 10);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否新增退料单!", true).expectInformation("退料单新增成功!");
        w.AddButtonClick();
        // The number is read again after the save, since the checks below look up the stored rows
        // by it.
        ret = w.currentNumber();
        QCOMPARE(ret, QString("Y03202612131001"));
        // 70 + 10 = 80. The movement carries the 10 as a quantity coming in.
        QCOMPARE(f.stock(1), M("80"));
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号='" + ret + "' and 进数量=10"), 1);
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, ret, {movement::materialReturn()});
        // What was taken and returned is summed by department and product, the same pair the limit
        // is checked against.
        QCOMPARE(materialTaken(*f.db, 20, 1).returned, M("10"));
        const PrintJob returnJob = materialMovePrint([&] { w.PrintButton->click(); });
        QCOMPARE(returnJob.datasets.value(0).name, QString("退料明细"));
        TAVK_VERIFY_SHIPPED_TEMPLATE("仓库退料单", returnJob);

        // Two boxes of screws are 200: all that was taken.
        w.ModifyButtonClick();
        // The line goes in as 2 pieces and is then switched to boxes in its row. The limit
        // therefore has to be compared in pieces: 2 × 100 = 200. Returning exactly what was taken
        // is allowed.
        f.enterLine(w, 2, "2");
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        w.lineQuery()->edit();
        w.lineQuery()->setValue("单位编号", 13);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否修改退料单?", true).expectInformation("退料单修改成功!");
        w.AddButtonClick();
        QCOMPARE(f.stock(2), M("500"));

        // The requisition can't shrink below what came back.
        {
            // A second screen works on the requisition while the return is still open in the
            // first. The row is located first because the buttons act on the current document.
            RequisitionScreen r;
            r.show();
            QVERIFY(r.headerQuery()->locate("单号", req));
            r.ModifyButtonClick();
            QVERIFY(r.lineQuery()->locate("商品编号", 1));
            r.lineQuery()->edit();
            r.lineQuery()->setValue("数量", 5);
            r.lineQuery()->post();
            // 5 is less than the 10 already returned. The rule is the same as for a return that is
            // too large, checked from the requisition's side, and gives the same message.
            desk.messages().expectQuestion("是否修改领料单", true).expectInformation("退料数量不能超过领料数量");
            r.AddButtonClick();
            QCOMPARE(r.editState(), 2);
            // The refused change is still open, so it is cancelled before the delete is tried.
            r.ModifyButtonClick();  // cancel
            desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("退料数量不能超过领料数量");
            r.DeleteButtonClick();
            // A refused delete takes nothing with it: the header, both lines and the stock are as
            // before.
            QCOMPARE(f.count("select count(*) from 仓库领料主表"), 1);
            QCOMPARE(f.count("select count(*) from 仓库领料明细"), 2);
            QCOMPARE(f.stock(1), M("80"));
        }

        // Deleting the return, then the requisition, restores the stock.
        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        // The return has to go first, since the requisition can't be deleted while something has
        // come back on it. Stock falls again: 80 - 10 = 70 and 500 - 200 = 300.
        w.DeleteButtonClick();
        QCOMPARE(f.stock(1), M("70"));
        QCOMPARE(f.stock(2), M("300"));
        {
            RequisitionScreen r;
            r.show();
            QVERIFY(r.headerQuery()->locate("单号", req));
            desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
            r.DeleteButtonClick();
        }
        // What was taken is put back: 70 + 30 = 100 and 300 + 200 = 500.
        QCOMPARE(f.stock(1), M("100"));
        QCOMPARE(f.stock(2), M("500"));
        QCOMPARE(f.total(2), M("500"));
        for (const char *t : {"仓库领料主表", "仓库领料明细", "仓库退料主表", "仓库退料明细", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from ") + t), 0);
        // Deleting removes the movement rows themselves instead of adding opposite ones, so the
        // opening rows alone remain.
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号<>'OPEN'"), 0);
    }

    // Bad input: quantity 0 or not a number, a keeper who is the employee,
    // more taken than in stock.
    void requisitionRefusals()
    {
        test::TestDesktop desk;
        MaterialMoveFixture f;
        RequisitionScreen w;
        w.show();
        w.AddButtonClick();
        // Zero, text and a negative number all give the same message, and none of them leaves a
        // line behind.
        for (const char *qty : {"0", "abc", "-1"}) {
            desk.messages().expectInformation("请输入领料商品数量!");
            f.enterLine(w, 1, qty);
        }
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        desk.messages().expectInformation("领料部门不能为空");
        // The save checks one thing at a time and stops at the first that fails. Each step below
        // fills in just the field that was named, so the next click reaches the next check:
        // department, keeper, employee, both the same person, lines.
        w.AddButtonClick();
        w.headerQuery()->setValue("领料部门", 20);
        desk.messages().expectInformation("仓管人员不能为空");
        w.AddButtonClick();
        // Employee 5 is entered as keeper first, so naming 5 as the employee further down makes
        // the two collide.
        w.headerQuery()->setValue("经手人", 5);
        desk.messages().expectInformation("领料员工不能为空");
        w.AddButtonClick();
        w.headerQuery()->setValue("领料人", 5);
        desk.messages().expectInformation("领料员工和仓管人员不能是同一个人");
        w.AddButtonClick();
        w.headerQuery()->setValue("经手人", 6);
        desk.messages().expectInformation("请输入领料明细数据!");
        w.AddButtonClick();
        // The line with 101 is accepted at entry. Stock is compared during the save, after the
        // question has been answered.
        f.enterLine(w, 1, "101");
        desk.messages().expectQuestion("是否新增领料单!", true).expectInformation("库存不足");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 仓库领料主表"), 0);
        QCOMPARE(f.stock(1), M("100"));
        // The refused document is still open, so it is cancelled before the screen goes.
        w.ModifyButtonClick();
    }

    // The two employee buttons look up whom the header names, each with its
    // own kind; a line whose product has serials recorded under the
    // requisition stays until they are removed.
    void requisitionLookupsAndSerialLines()
    {
        test::TestDesktop desk;
        MaterialMoveFixture f;
        RequisitionScreen w;
        w.show();
        w.AddButtonClick();
        LookupDialog dlg;
        // The handler is set up before the click, because click() doesn't return until the modal
        // dialog is closed. It types the name and presses OK, which ends the dialog and lets the
        // click finish.
        const auto pick = [&](QPushButton *button, const QString &name) {
            test::whenModal<LookupDialog>(&dlg, [&dlg, name](LookupDialog *) {
                dlg.E_found->setText(name);
                dlg.BtnOKClick();
            });
            button->click();
        };
        // The two names are swapped compared with the other tests, 6 taking and 5 keeping, and the
        // two columns are read one after the other. A button that wrote to the wrong column would
        // show.
        pick(w.SB1, "王五");
        QCOMPARE(w.headerQuery()->value("领料人").toInt(), 6);
        pick(w.SB2, "李四");
        QCOMPARE(w.headerQuery()->value("经手人").toInt(), 5);
        w.headerQuery()->setValue("领料部门", 20);
        f.enterLine(w, 1, "3");
        f.enterLine(w, 2, "4");
        // The message is given here without the document number that starts it in the other tests:
        // part of the box's text is enough for a match.
        desk.messages().expectQuestion("是否新增领料单!", true).expectInformation("领料单新增成功!");
        w.AddButtonClick();
        const QString req = w.currentNumber();
        // The serial is put straight into the table. The requisition's number in 销售单号 and product
        // 1 tie it to the 木板 line and leave the 螺丝 line free.
        f.db->exec("insert into 商品条码库 (条形码,商品编号,采购单号,销售单号,完成) values ('SN-1',1,'J1',:a,1)",
                   {{"a", req}});

        w.ModifyButtonClick();
        DataSet *l = w.lineQuery();
        QVERIFY(l->locate("商品编号", 1));
        desk.messages().expectInformation("本商品已录入序列号条形码");
        // The line with a serial stays, so there are still two. The 螺丝 line has none and goes
        // without a message.
        w.removeLineClick();
        QCOMPARE(l->recordCount(), 2);
        QVERIFY(l->locate("商品编号", 2));
        w.removeLineClick();
        QCOMPARE(l->recordCount(), 1);
        // Cancelling drops the removed line, so the change is never saved.
        w.ModifyButtonClick();  // 取消
    }

    // Assembly: the parts leave, the product enters at the parts' cost per
    // unit; modify and delete put everything back.
    void assembly()
    {
        // The cost of one product is worked out as the sum of the parts' amounts divided by the
        // quantity assembled. The test follows it through each change of either side.
        test::TestDesktop desk;
        MaterialMoveFixture f;
        AssemblyScreen w;
        w.show();
        w.AddButtonClick();
        const QString no = w.currentNumber();
        QCOMPARE(no, QString("V03202612131001"));
        DataSet *h = w.headerQuery();
        QCOMPARE(Money::fromVariant(h->value("组装数量")), Money(1));
        // Lines need the product first.
        desk.messages().expectInformation("请先选择准备装配的商品");
        // Typing a code is enough to get the message; the add button isn't needed. The product is
        // chosen afterwards, and lines are accepted from then on.
        test::typeText(w.E_tm, "1");
        h->setValue("所属部门", 20);
        h->setValue("经办员工", 5);
        h->setValue("组装商品", 3);
        // With no parts entered yet, the product's own average price stands in as its cost.
        QCOMPARE(Money::fromVariant(h->value("成本价格")), Money(90));  // its average price
        f.enterLine(w, 1, "1", "30");
        f.enterLine(w, 2, "40", "0.5");
        // The parts now decide: 1 × 30 + 40 × 0.5 = 50, for one product. The 90 is no longer used.
        QCOMPARE(Money::fromVariant(h->value("成本价格")), Money(50));
        // A part may stand in the list once. The second entry is refused, and the cost after it
        // still counts the first line alone.
        desk.messages().expectInformation("产品组装明细表中已有本商品");
        f.enterLine(w, 1, "1", "30");
        h->setValue("组装数量", 2);
        // The same parts over two products: 50 / 2 = 25.
        QCOMPARE(Money::fromVariant(h->value("成本价格")), Money(25));
        // Two desks take twice the parts.
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 2);
        w.lineQuery()->post();
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 80);
        w.lineQuery()->post();
        // (2 × 30 + 80 × 0.5) / 2 = 50, so doubling both sides leads back to the same unit cost.
        QCOMPARE(Money::fromVariant(h->value("成本价格")), Money(50));
        desk.messages().expectQuestion("是否新增产品装配单?-" + no, true).expectInformation(no + " 产品组装单新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QVERIFY(!w.costFollows());
        // The parts leave, 100 - 2 = 98 and 500 - 80 = 420, and two products enter where there
        // were none.
        QCOMPARE(f.stock(1), M("98"));
        QCOMPARE(f.stock(2), M("420"));
        QCOMPARE(f.stock(3), M("2"));
        QCOMPARE(f.total(3), M("2"));
        // The product enters stock at the cost of its parts, not at its average price of 90.
        QCOMPARE(f.money("select 价格 from 商品流通表 where 单号=:a and 类型=:b", {{"a", no}, {"b", movement::assemblyIn()}}),
                 M("50"));
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, no, {movement::assemblyOut(), movement::assemblyIn()});
        // The amount is for the whole document, 2 × 50 = 100, while 成本价格 is for one product.
        QCOMPARE(f.money("select 组装金额 from 产品组装主表"), M("100"));
        QCOMPARE(f.money("select 成本价格 from 产品组装主表"), M("50"));
        QCOMPARE(f.count("select count(*) from 财_审核 where 审核=0 and 业务编号=90604 and 单号='" + no + "'"), 1);

        // Modified to one desk: the stock follows.
        w.ModifyButtonClick();
        // The quantity and both parts are halved, so the unit cost ends at 1 × 30 + 40 × 0.5 = 50
        // again once all three are changed.
        h->setValue("组装数量", 1);
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 1);
        w.lineQuery()->post();
        QVERIFY(w.lineQuery()->locate("商品编号", 2));
        w.lineQuery()->edit();
        w.lineQuery()->setValue("数量", 40);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否修改产品组装单?-单号: " + no, true).expectInformation("修改成功");
        w.AddButtonClick();
        // The stock ends as if the old posting had been undone and the new one made: 98 + 2 - 1 =
        // 99, 420 + 80 - 40 = 460 and 2 - 2 + 1 = 1.
        QCOMPARE(f.stock(1), M("99"));
        QCOMPARE(f.stock(2), M("460"));
        QCOMPARE(f.stock(3), M("1"));
        QCOMPARE(f.money("select 成本价格 from 产品组装主表"), M("50"));

        const PrintJob job = materialMovePrint([&] { w.PrintButton->click(); });
        QCOMPARE(job.datasets.value(0).name, QString("产品组装明细"));
        // The printed rows are the two parts. The assembled product belongs to the header and adds
        // no row.
        QCOMPARE(job.datasets.value(0).data->rowCount(), 2);
        TAVK_VERIFY_SHIPPED_TEMPLATE("产品组装单", job);

        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        w.DeleteButtonClick();
        QCOMPARE(f.stock(1), M("100"));
        QCOMPARE(f.stock(2), M("500"));
        QCOMPARE(f.stock(3), Money());
        for (const char *t : {"产品组装主表", "产品组装明细", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from ") + t), 0);
    }

    // Parts short with negative stock off, quantity 0: refused, nothing saved.
    void assemblyRefusals()
    {
        test::TestDesktop desk;
        MaterialMoveFixture f;
        AssemblyScreen w;
        w.show();
        w.AddButtonClick();
        DataSet *h = w.headerQuery();
        h->setValue("所属部门", 20);
        h->setValue("经办员工", 5);
        h->setValue("组装商品", 3);
        for (const char *qty : {"0", "x"}) {
            desk.messages().expectInformation("请输入产品数量!");
            f.enterLine(w, 1, qty, "20");
        }
        // Entry accepts more than is in stock, as with requisitions; the shortage shows when the
        // document is saved.
        f.enterLine(w, 1, "101", "20");
        h->setValue("组装数量", 0);
        // The zero quantity is caught before the question is asked, so no question is queued here.
        // The shortage below comes after it.
        desk.messages().expectInformation("请输入被组合装配的商品数量~!");
        w.AddButtonClick();
        h->setValue("组装数量", 1);
        desk.messages().expectQuestion("是否新增产品装配单?", true).expectInformation("库存不足");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 产品组装主表"), 0);
        QCOMPARE(f.stock(1), M("100"));
        // Counting rows shows that the refused save left no stock row for the product, not even
        // one with quantity 0.
        QCOMPARE(f.count("select count(*) from 仓库库存 where 商品编号=3"), 0);
        w.ModifyButtonClick();
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it, as the next
// line does.
TAVK_DB_TEST_CLASS(MaterialMoveTest)
#include "material_move_test.moc"
