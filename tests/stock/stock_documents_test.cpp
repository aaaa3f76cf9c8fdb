// The warehouse's own documents: losses and overages, transfers,
// warehousing receipts and splits, driven as a user does, checked in the
// stock rows, the movement rows and the audit rows.
#include "core/services/data_module.h"
#include "core/shell/document_opener.h"
#include "core/shell/main_window.h"
#include "core/services/movement_kinds.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "stock/loss_overage_screen.h"
#include "stock/product_split_screen.h"
#include "stock/stock_screens.h"
#include "stock/transfer_screen.h"
#include "stock/warehousing_receipt_screen.h"
#include "tests/common/printing_main_window.h"
#include "tests/common/document_fixture.h"
#include "tests/common/movement_kinds_check.h"
#include "tests/common/shipped_templates.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <functional>

using namespace tavk;

namespace {

// Warehouses 1 (默认仓库) and 2 (二号库); department 20; employees 5 and 6;
// products 1 螺丝 and 2 螺母 with main units 11 and 12, 3 垫片 without
// one, 4 整箱螺丝 (average price 50) with unit 14; in stock: 100 螺丝 and
// 10 整箱螺丝 in warehouse 1.
struct StockDocumentsFixture : test::DocumentDb {
    // Fills the database in the order the rows depend on each other, then posts the opening stock
    // through the same posting the screens are checked against, so stock rows, product totals and
    // movement rows agree before a test starts. A test that adds products or stock has to keep
    // them in step in the same way.
    StockDocumentsFixture()
    {
        Session &s = session();
        // The loss, receipt and split tests set no warehouse on their header, yet expect their
        // goods to move in warehouse 1.
        s.gDefaultWarehouseId = 1;
        // Printed titles begin with this name, so the expected 单据标题 values change with it.
        s.gCompanyName = "宏图电脑";
        // The transfer case of badInputs turns this to 1 and does not turn it back. Setting it
        // here gives a new fixture the refusing state, whatever an earlier test left.
        s.gAllowNegativeStock = 0;
        Db &d = *db;
        d.exec("insert into 仓库资料 (仓库编号,仓库名字) values (2,'二号库')");
        d.exec("insert into 部门资料 (编号,部门名称,所属部门) values (20,'生产部',-1)");
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',-1,0)");
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (6,'王五',-1,0)");
        // The average prices feed the expected amounts: a loss of 3 at 2 and 1 整箱螺丝 at 50 costs
        // 56, and a transfer of 15 at 2 comes to 30.
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位,条形码,平均价) values (1,'螺丝','五金','个','0',2)");
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位,条形码,平均价) values (2,'螺母','五金','个','6901',1)");
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位,条形码) values (3,'垫片','五金','个','0')");
        d.exec("insert into 商品资料 (商品编号,品名,类别,单位,条形码,平均价) values (4,'整箱螺丝','五金','箱','0',50)");
        d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (11,1,'个',2.5,1,1)");
        d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (12,2,'个',1.2,1,1)");
        d.exec("insert into 商品价格 (编号,商品编号,单位,销售价,比例,默认单位) values (14,4,'箱',60,1,1)");
        // The number OPEN sets these two rows apart: badInputs counts the movements under other
        // numbers to show that a refused document left none.
        postStockMovements(d, {{"OPEN", 1, 1, QDate(2026, 12, 1), Money(100), Money(), "期初", Money(2)},
                               {"OPEN", 4, 1, QDate(2026, 12, 1), Money(10), Money(), "期初", Money(50)}});
        // Comes last so that the lookups are opened with the new warehouse, department, employees
        // and products already in their tables.
        dm.OpenAllLookups();
    }

    // Stock in one warehouse; total() reads the figure kept on the product itself. A test that
    // compares both shows that posting kept them in step: after a transfer of 15, warehouse 1 has
    // 85, warehouse 2 has 15 and the total is still 100.
    Money stock(int product, int warehouse) { return warehouseStock(*db, product, warehouse); }
    Money total(int product)
    {
        return money("select 现有库存 from 商品资料 where 商品编号=:a", {{"a", product}});
    }
    // Σ(进数量 − 出数量) of the document's movement rows in the warehouse.
    Money moved(const QString &no, int product, int warehouse)
    {
        return money("select sum(进数量-出数量) as n from 商品流通表 where 单号=:a and 商品编号=:b and 进出仓=:c",
                     {{"a", no}, {"b", product}, {"c", warehouse}});
    }
    // Counts over all products and warehouses of the document. A loss line gives one row, a
    // transfer line two, one for each side.
    int movementRows(const QString &no) { return count("select count(*) from 商品流通表 where 单号=:a", {{"a", no}}); }

    // The entry line as the match grid fills it, then the submit button.
    void enterLine(StockDocumentScreen &w, int product, const QString &qty, const QString &price = QString())
    {
        // A refused line keeps its product name in the entry, so the name is cleared before the
        // next product is filled in.
        w.e_proname->clear();
        w.E_tm->setText(QString::number(product));
        // The name is read from the product table by the same number, so number and name in the
        // entry cannot disagree.
        w.e_proname->setText(db->scalar("select 品名 from 商品资料 where 商品编号=:a", {{"a", product}}).toString());
        w.e_quantity->setText(qty);
        // Without a price the field is left as the screen has it. The loss and transfer tests rely
        // on this and expect amounts at the product's 平均价; the split tests pass a price because
        // the worth of the parts is what they check.
        if (!price.isEmpty())
            w.e_price->setText(price);
        // Messages that this click raises must be queued by the caller before it calls enterLine,
        // as the refused entries in badInputs do.
        w.BposClick();
    }
    void enterPackages(WarehousingReceiptScreen &w, int product, const QString &packages, const QString &unit,
                       const QString &size, const QString &price)
    {
        w.e_proname->clear();
        w.E_tm->setText(QString::number(product));
        w.e_proname->setText(db->scalar("select 品名 from 商品资料 where 商品编号=:a", {{"a", product}}).toString());
        // No total quantity is typed here: the screen has to work it out from the packages and
        // their size. The price is for one piece, so 3 packages of 12 at 1.5 are worth 36 × 1.5 =
        // 54.
        w.e7->setText(packages);
        w.e8->setCurrentText(unit);
        w.e9->setText(size);
        w.e_price->setText(price);
        w.BposClick();
    }

    // A new loss or overage of the lines in warehouse 1, saved.
    QString lossOrOverage(test::TestDesktop &desk, LossOverageScreen &w, const QString &kind,
                          const QList<QPair<int, QString>> &lines)
    {
        // The same button begins a new document and, pressed again, saves it. The screen must
        // therefore be browsing when this helper is called, or the first press would try to save
        // what is being edited.
        w.AddButtonClick();
        // The number is there as soon as the new document begins, before anything is saved, and
        // the messages expected below quote it.
        const QString no = w.currentNumber();
        DataSet *h = w.headerQuery();
        // The kind goes in before the lines, because the screen refuses a product as long as no
        // kind is chosen.
        h->setValue("损溢类型", kind);
        h->setValue("所属部门", 20);
        h->setValue("经办员工", 5);
        for (const auto &l : lines)
            enterLine(w, l.first, l.second);
        // Queued before the click that raises them, in the order they appear; true is the answer
        // to the question. A part of the text is enough: badInputs expects the same question
        // without the number.
        desk.messages().expectQuestion("是否新增" + kind + "单-" + no, true).expectInformation(no + " " + kind + "单新增成功!");
        w.AddButtonClick();
        return no;
    }

    QString transfer(test::TestDesktop &desk, TransferScreen &w, int from, int to,
                     const QList<QPair<int, QString>> &lines)
    {
        // As in lossOrOverage, the first press begins the document and the last one saves it, so
        // the screen must be browsing on entry. Both warehouses are set explicitly because a
        // transfer needs two different ones.
        w.AddButtonClick();
        const QString no = w.currentNumber();
        DataSet *h = w.headerQuery();
        h->setValue("调出仓", from);
        h->setValue("调入仓", to);
        h->setValue("经手人", 5);
        for (const auto &l : lines)
            enterLine(w, l.first, l.second);
        desk.messages().expectQuestion("是否新增仓库调拨单-" + no, true).expectInformation("新增仓库调拨单成功!");
        w.AddButtonClick();
        return no;
    }

    // A new split of qty of product 4 in warehouse 1 into the lines,
    // left for the save (the cost price came from the product).
    QString startSplit(ProductSplitScreen &w, const QString &qty, const QList<QPair<int, QString>> &lines,
                       const QString &price)
    {
        // Stops before the second press of the button, so that a test can first queue the
        // questions it expects for its own figures. The one price applies to all the lines passed
        // in.
        w.AddButtonClick();
        DataSet *h = w.headerQuery();
        h->setValue("所属部门", 20);
        h->setValue("经办员工", 5);
        h->setValue("拆分商品", 4);
        // Text that is no number becomes 0 here, the same as the "0" that badInputs passes for a
        // split without a quantity.
        h->setValue("拆分数量", Money::parse(qty).value_or(Money()).toVariant());
        for (const auto &l : lines)
            enterLine(w, l.first, l.second, price);
        return w.currentNumber();
    }
};

// The print of the current document, captured: its variables by name.
QHash<QString, QString> printedStockDocument(const std::function<void()> &print, const QString &templateName,
                                             const QString &dataset, int rows)
{
    // Has to exist while print() runs, since the captured jobs are read from its device
    // afterwards.
    test::PrintingMainWindow printing;
    auto device = printing.device;
    print();
    QHash<QString, QString> vars;
    // QCOMPARE leaves a function with a plain return, which does not fit one that returns a hash.
    // A wrong print therefore gives an empty hash, and the caller's first comparison with a
    // non-empty value fails.
    if (device->jobs.size() != 1)
        return vars;
    const PrintJob &job = device->jobs[0].job;
    // Exactly one job with one dataset is accepted, and its template, dataset name and number of
    // rows must all match. The row count catches a print that carries lines of other documents or
    // loses some of its own.
    if (!job.templatePath.endsWith("/" + templateName + ".apt") || job.datasets.size() != 1 ||
        job.datasets[0].name != dataset || job.datasets[0].data->rowCount() != rows)
        return vars;
    // The job is also held against the shipped template; a non-empty answer from that check makes
    // the print count as wrong.
    if (!test::unknownInShippedTemplate(templateName, job).isEmpty())
        return vars;
    // If a job held the same name twice, the later value would replace the earlier one.
    for (const ReportVariable &v : job.variables)
        vars.insert(v.name, v.value);
    return vars;
}

// Packages × their size is the quantity received; a change of the
// packages in the grid changes it at once.
void runWarehousingReceipt(test::TestDesktop &desk, StockDocumentsFixture &f, WarehousingReceiptScreen &w)
{
    w.AddButtonClick();
    const QString no = w.currentNumber();
    // The whole number can be compared because this is the first receipt in a new database; the
    // loss and transfer tests compare only the beginning of theirs.
    QCOMPARE(no, QString("JC0310000001"));
    DataSet *h = w.headerQuery();
    h->setValue("进仓部门", 20);
    h->setValue("送料员", 5);
    h->setValue("仓管员", 6);
    f.enterPackages(w, 2, "3", "箱", "12", "1.5");
    DataSet *l = w.lineQuery();
    QCOMPARE(l->recordCount(), 1);
    QCOMPARE(Money::fromVariant(l->value("数量")), Money(36));
    QCOMPARE(l->value("件单位").toString(), QString("箱"));
    // The status line belongs to the main window, so this check is left out when the receipt runs
    // without one.
    if (Mainfrm())
        QCOMPARE(Mainfrm()->s3()->text(), QString("【进仓总件数 】36"));
    desk.messages().expectQuestion("是否新增进仓单!", true).expectInformation(no + " 进仓单新增成功!");
    w.AddButtonClick();
    // The fixture gives 螺母 no opening stock, so the stock equals the receipt's own quantity here
    // and after the change, and goes back to 0 after the delete.
    QCOMPARE(f.stock(2, 1), Money(36));
    TAVK_VERIFY_MOVEMENT_KINDS(*f.db, no, {movement::warehousingIn()});
    QCOMPARE(f.money("select 进仓金额 from 仓库进仓主表"), Money(54));
    // Each kind of document has its own 业务编号 in the audit table: 90401 for losses and overages,
    // 90402 for transfers, 90403 for receipts and 90404 for splits.
    QCOMPARE(f.count("select count(*) from 财_审核 where 审核=0 and 业务编号=90403 and 单号=:a", {{"a", no}}), 1);

    w.ModifyButtonClick();
    l = w.lineQuery();
    l->edit();
    l->setValue("件数量", 4);
    // Read before post(), which shows that the quantity follows as soon as the field is set: 4 ×
    // 12 = 48.
    QCOMPARE(Money::fromVariant(l->value("数量")), Money(48));
    l->post();
    // Half a package typed into the grid: the packages are whole, the
    // quantity follows what is stored.
    l->edit();
    // Set as a decimal value, so the half reaches the field. It is stored as 4, and the quantity
    // stays at 4 × 12 = 48 instead of the 42 that 3.5 × 12 would give.
    l->setValue("件数量", Money::parse("3.5")->toVariant());
    l->post();
    QCOMPARE(Money::fromVariant(l->value("件数量")), Money(4));
    QCOMPARE(Money::fromVariant(l->value("数量")), Money(48));
    desk.messages().expectQuestion("是否修改进仓单?", true).expectInformation(no + " 进仓单修改成功!");
    w.AddButtonClick();
    QCOMPARE(f.stock(2, 1), Money(48));
    // Still one row: saving a change replaces the movement of 36 by one of 48 and does not add a
    // second.
    QCOMPARE(f.movementRows(no), 1);
    QCOMPARE(f.money("select 件数量 from 仓库进仓明细"), Money(4));

    // The header holds employees 5 and 6 and department 20 as numbers; the print has to show their
    // names.
    const auto vars = printedStockDocument([&] { w.PrintButton->click(); }, "仓库进仓单", "产品进仓明细", 1);
    QCOMPARE(vars.value("送料人员"), QString("李四"));
    QCOMPARE(vars.value("仓管人员"), QString("王五"));
    QCOMPARE(vars.value("进仓部门"), QString("生产部"));
    QCOMPARE(vars.value("单据标题"), QString("宏图电脑产品进仓单"));

    desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
    w.DeleteButtonClick();
    QCOMPARE(f.stock(2, 1), Money(0));
    QCOMPARE(f.movementRows(no), 0);
}

}  // namespace

// Each test makes its own desktop, database and screens, so the tests do not depend on each
// other's documents; they share only the program's home, entered before the first test and left
// after the last. Q_OBJECT in a .cpp file is the reason for the .moc include at the end.
class StockDocumentsTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("stockdocshome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // A loss takes out of its warehouse, an overage puts in; a change
    // replaces the movement rows and keeps the kind, a delete takes them
    // back exactly. Each saved document has an unaudited audit row, which
    // the modify and delete guards require.
    void lossAndOverage()
    {
        // The order of these three matters: locals are destroyed in reverse, so the screen goes
        // first, while the database it works on and the desktop that answers its messages still
        // exist.
        test::TestDesktop desk;
        StockDocumentsFixture f;
        LossOverageScreen w;
        w.show();
        const QString loss = f.lossOrOverage(desk, w, "报损", {{1, "3"}, {4, "1"}});
        QVERIFY(loss.startsWith("M03"));
        QCOMPARE(f.stock(1, 1), Money(97));
        QCOMPARE(f.stock(4, 1), Money(9));
        QCOMPARE(f.total(1), Money(97));
        QCOMPARE(f.movementRows(loss), 2);
        QCOMPARE(f.moved(loss, 1, 1), Money(-3));
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, loss, {movement::loss()});
        QCOMPARE(f.count("select count(*) from 财_审核 where 审核=0 and 业务编号=90401 and 单号=:a", {{"a", loss}}), 1);
        // 3 螺丝 at 2 and 1 整箱螺丝 at 50: 6 + 50 = 56.
        QCOMPARE(f.money("select 成本金额 from 产品报损溢主表 where 单号=:a", {{"a", loss}}), Money(56));
        QVERIFY(w.lineQuery()->locate("商品编号", 4));
        QCOMPARE(w.lineQuery()->value("商品名称").toString(), QString("整箱螺丝"));
        QCOMPARE(w.lineQuery()->value("单位").toString(), QString("箱"));

        // A change: the kind stays, the movements follow the new quantity.
        w.ModifyButtonClick();
        // The states the tests rely on are 0 for browsing, 1 for a new document and 2 for a change
        // to a saved one.
        QCOMPARE(w.editState(), 2);
        QVERIFY(!w.a2->isEnabled());
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        w.lineQuery()->edit();
        // The quantity goes from 3 to 5 and the stock must end at 100 − 5 = 95. Posting the new
        // quantity on top of the old one would give 97 − 5 = 92.
        w.lineQuery()->setValue("数量", 5);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否修改报损单-单号: " + loss + " ?", true).expectInformation(loss + " 报损单修改成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        QCOMPARE(f.stock(1, 1), Money(95));
        QCOMPARE(f.movementRows(loss), 2);
        QCOMPARE(f.db->scalar("select 损溢类型 from 产品报损溢主表").toString(), QString("报损"));

        const QString overage = f.lossOrOverage(desk, w, "报溢", {{2, "4"}});
        QCOMPARE(f.stock(2, 1), Money(4));
        QCOMPARE(f.moved(overage, 2, 1), Money(4));
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, overage, {movement::overage()});

        // The overage just saved is the current document, so the print has its single line. Its
        // total is 4 螺母 at their average price of 1, which makes 4.
        const auto vars = printedStockDocument([&] { w.PrintButton->click(); }, "产品报溢报损单", "产品报溢报损明细", 1);
        QCOMPARE(vars.value("单据类型"), QString("报溢"));
        QCOMPARE(vars.value("单据标题"), QString("宏图电脑商品报溢单"));
        QCOMPARE(vars.value("所属仓库"), QString("默认仓库"));
        QCOMPARE(vars.value("经办人员"), QString("李四"));
        QCOMPARE(vars.value("总金额"), QString("4"));

        // The search finds sheets by number or by the warehouse's name.
        w.SearchBox->setText("默认");
        // Both sheets stand in 默认仓库, so the loss and the overage are found.
        desk.messages().expectInformation("共查询业务单据共：2 单");
        w.SearchButton->click();
        QCOMPARE(w.headerQuery()->recordCount(), 2);
        // Only the end of the number is typed, without its first nine characters. A part of a
        // number is enough, and this part fits the overage but not the loss.
        w.SearchBox->setText(overage.mid(9));
        desk.messages().expectInformation("共查询业务单据共：1 单");
        w.SearchButton->click();
        QCOMPARE(w.headerQuery()->recordCount(), 1);
        QCOMPARE(w.currentNumber(), overage);
        w.SearchBox->setText("二号");
        desk.messages().expectInformation("没有查找到业务数据");
        w.SearchButton->click();
        QCOMPARE(w.headerQuery()->recordCount(), 0);
        // The last search left the list empty. Loading the screen again brings the sheets back;
        // without it locate() could not find the loss.
        w.FormShow();

        // Deleting the loss gives its goods back, exactly.
        QVERIFY(w.headerQuery()->locate("单号", loss));
        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        w.DeleteButtonClick();
        QCOMPARE(f.stock(1, 1), Money(100));
        QCOMPARE(f.stock(4, 1), Money(10));
        QCOMPARE(f.total(1), Money(100));
        QCOMPARE(f.movementRows(loss), 0);
        // The lines and the audit row go with the header. The overage's header is the one that
        // remains, and the deletion itself is recorded in 操作流程.
        for (const char *t : {"产品报损溢明细", "财_审核"})
            QCOMPARE(f.count(QString("select count(*) from ") + t + " where 单号=:a", {{"a", loss}}), 0);
        QCOMPARE(f.count("select count(*) from 产品报损溢主表"), 1);
        QCOMPARE(f.count("select count(*) from 操作流程 where 操作流程=:a", {{"a", "删除报损单-" + loss}}), 1);
    }

    // Serials: entered only for a saved sheet, asked first for a product
    // that is not serial-tracked; a serial-tracked line whose serials under
    // the sheet differ from its quantity is drawn maroon (a loss counts the
    // serials it took out, an overage those it brought in).
    // Typing a product before the kind is chosen is refused before any
    // search runs.
    void lossNeedsItsKindBeforeTheProduct()
    {
        test::TestDesktop desk;
        StockDocumentsFixture f;
        LossOverageScreen w;
        w.show();
        w.AddButtonClick();
        desk.messages().expectInformation("请选择报损或报溢!");
        // Real key presses are used because QLineEdit emits textEdited for typing but not for
        // setText, so this is the way a user's input arrives.
        QTest::keyClicks(w.E_tm, "1");
        QCOMPARE(w.E_tm->text(), QString());
        QVERIFY(!w.g3->isVisible());
        // A query that was not opened and one that holds no rows both mean that the refused key
        // brought up no product.
        QVERIFY(!f.dm.Q_foundpro->isOpen() || f.dm.Q_foundpro->isEmpty());
    }

    void lossSerials()
    {
        test::TestDesktop desk;
        StockDocumentsFixture f;
        // -1 makes 螺丝 serial-tracked. 整箱螺丝 is left as it was and serves as the line that needs no
        // serials.
        f.db->exec("update 商品资料 set 条码库存=-1 where 商品编号=1");
        LossOverageScreen w;
        w.show();
        const QString no = f.lossOrOverage(desk, w, "报损", {{1, "3"}, {4, "1"}});
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        // recNo() counts from 1 and the row passed to lineSerialsIncomplete() from 0.
        const int row = w.lineQuery()->recNo() - 1;
        // Two serials for a line of 3, tied to the sheet through 销售单号. They are written straight
        // to the table, so the screen has to be loaded again before it can count them.
        for (const char *sn : {"SN1", "SN2"})
            f.db->exec("insert into 商品条码库 (条形码,商品编号,销售单号,完成) values (:s,1,:a,1)", {{"s", sn}, {"a", no}});
        w.FormShow();
        // 2 serials against a quantity of 3 leave the line incomplete; the third one, added next,
        // completes it.
        QVERIFY(w.lineSerialsIncomplete(row));
        f.db->exec("insert into 商品条码库 (条形码,商品编号,销售单号,完成) values ('SN3',1,:a,1)", {{"a", no}});
        w.FormShow();
        QVERIFY(!w.lineSerialsIncomplete(row));
        QVERIFY(w.lineQuery()->locate("商品编号", 4));
        QVERIFY(!w.lineSerialsIncomplete(w.lineQuery()->recNo() - 1));  // not serial-tracked

        // 整箱螺丝 keeps no serials: the register opens only when the user says so.
        desk.messages().expectQuestion("整箱螺丝未设置为条码序列号管理,是否继续录入?", false);
        // Works on the current line, which locate() has just put on 整箱螺丝. The answer false ends it
        // there without opening the register.
        w.serialClick();
        w.ModifyButtonClick();
        desk.messages().expectInformation("单据在新增或修改状态下不能进行商品序列号条码录入,请先保存单据~!");
        w.serialClick();
        // Pressed during an edit, this button cancels it, so the screen is back to browsing at the
        // end of the test.
        w.ModifyButtonClick();
    }

    // Each line leaves the source and enters the destination under one
    // number, so the product's total never changes; a change and a delete
    // put both warehouses back.
    // 新增 leaves the focus where the screen starts its entry: the transfer
    // at its source warehouse, a loss at its kind (typing a product before
    // a kind is refused); again on the second new document.
    void newDocumentStartsWhereTheScreenSays()
    {
        test::TestDesktop desk;
        StockDocumentsFixture f;
        TransferScreen t;
        t.show();
        for (int round = 0; round < 2; ++round) {
            t.AddButtonClick();
            // QCOMPARE wants both sides to have the same type, and focusWidget() returns a plain
            // QWidget pointer, hence the cast.
            QCOMPARE(t.focusWidget(), static_cast<QWidget *>(t.a1));
            t.ModifyButtonClick();  // 取消
        }
        LossOverageScreen l;
        l.show();
        l.AddButtonClick();
        QCOMPARE(l.focusWidget()->objectName(), QString("a2"));
    }

    void transferKeepsTotals()
    {
        test::TestDesktop desk;
        StockDocumentsFixture f;
        TransferScreen w;
        w.show();
        QCOMPARE(w.SearchBox->text(), session().gToday.toString("yyyyMM"));
        // The same product may stand on two lines.
        const QString no = f.transfer(desk, w, 1, 2, {{1, "10"}, {1, "5"}});
        QVERIFY(no.startsWith("H03"));
        // The two lines are stored as entered and are not merged into one of 15. A loss sheet, in
        // contrast, refuses a product it already has.
        QCOMPARE(f.count("select count(*) from 仓库调拨明细 where 单号=:a", {{"a", no}}), 2);
        QCOMPARE(f.stock(1, 1), Money(85));
        QCOMPARE(f.stock(1, 2), Money(15));
        QCOMPARE(f.total(1), Money(100));
        // Two lines, each with a row out of warehouse 1 and a row into warehouse 2, make 4.
        QCOMPARE(f.movementRows(no), 4);
        QCOMPARE(f.moved(no, 1, 1), Money(-15));
        QCOMPARE(f.moved(no, 1, 2), Money(15));
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, no, {movement::transferOut(), movement::transferIn()});
        // 15 螺丝 at their average price of 2.
        QCOMPARE(f.money("select 金额 from 仓库调拨主表"), Money(30));
        QCOMPARE(f.db->scalar("select 开单人 from 仓库调拨主表").toString(), QString("张三"));
        QCOMPARE(f.count("select count(*) from 财_审核 where 审核=0 and 业务编号=90402 and 单号=:a", {{"a", no}}), 1);

        w.ModifyButtonClick();
        // Both lines hold the same product, so the line is found by its quantity. Removing the 5
        // leaves the 10, and the stock becomes 90 and 10.
        QVERIFY(w.lineQuery()->locate("数量", 5));
        w.removeLineClick();
        desk.messages().expectQuestion("是否修改仓库调拨单-" + no, true).expectInformation(no + " 仓库调拨单修改成功!");
        w.AddButtonClick();
        QCOMPARE(f.stock(1, 1), Money(90));
        QCOMPARE(f.stock(1, 2), Money(10));
        QCOMPARE(f.total(1), Money(100));
        QCOMPARE(f.movementRows(no), 2);

        const auto vars = printedStockDocument([&] { w.PrintButton->click(); }, "仓库调拨单1", "商品调货明细", 1);
        QCOMPARE(vars.value("调出仓库"), QString("默认仓库"));
        QCOMPARE(vars.value("调入仓库"), QString("二号库"));
        QCOMPARE(vars.value("调拨单号"), no);
        QCOMPARE(vars.value("单据标题"), QString("宏图电脑调仓单"));

        // Transfers are searched by number only.
        w.SearchBox->setText("二号库");
        // Sheets with this warehouse exist, so finding nothing shows that its name is not searched
        // here, unlike on the loss screen.
        desk.messages().expectInformation("没有查找到业务数据");
        w.SearchButton->click();
        w.SearchBox->setText(no);
        desk.messages().expectInformation("共查询业务单据共：1 单");
        w.SearchButton->click();
        QCOMPARE(w.currentNumber(), no);

        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        w.DeleteButtonClick();
        QCOMPARE(f.stock(1, 1), Money(100));
        QCOMPARE(f.stock(1, 2), Money(0));
        QCOMPARE(f.total(1), Money(100));
        QCOMPARE(f.movementRows(no), 0);
        QCOMPARE(f.count("select count(*) from 仓库调拨明细"), 0);
    }

    // A warehousing receipt through its life, with the main window's
    // status line following its lines.
    void warehousingReceipt()
    {
        test::TestDesktop desk;
        StockDocumentsFixture f;
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        // Declared after the window and therefore run before the window is destroyed, also when a
        // failed check leaves the test early. Mainfrm() is not left pointing at a window that is
        // gone.
        auto noMain = qScopeGuard([] { setMainfrm(nullptr); });
        auto w = std::make_unique<WarehousingReceiptScreen>();
        w->show();
        // Its numbers hold no month: the search box starts empty.
        QCOMPARE(w->SearchBox->text(), QString());
        // A failed check inside returns only from that function. The lines after it still run, so
        // one fault in the receipt can show up as further failures here.
        runWarehousingReceipt(desk, f, *w);
        // The status line counts the lines and their quantity, and is
        // emptied when the screen closes.
        QCOMPARE(mainfrm.s2()->text(), QString("【产品进仓】【进仓种类 】0"));
        w->close();
        QCOMPARE(mainfrm.s3()->text(), QString());
    }

    // The split product leaves the warehouse, its parts enter it; a split
    // worth more than its parts is saved only when the user says so.
    void productSplit()
    {
        test::TestDesktop desk;
        StockDocumentsFixture f;
        ProductSplitScreen w;
        w.show();
        // The figures are chosen to raise the question: 2 整箱螺丝 at 50 are worth 100, the parts only
        // 10 × 6 = 60.
        const QString no = f.startSplit(w, "2", {{1, "10"}}, "6");
        QCOMPARE(Money::fromVariant(w.headerQuery()->value("成本价格")), Money(50));  // its 平均价
        QCOMPARE(w.splitValue(), Money(100));
        desk.messages().expectQuestion("拆分后的商品合共价值小于被拆分商品价值", false);
        w.AddButtonClick();
        // Answering no keeps the document open as a new one with nothing saved, so the next press
        // can save the same input.
        QCOMPARE(w.editState(), 1);
        QCOMPARE(f.count("select count(*) from 产品拆分主表"), 0);
        // The worth is asked about first, and only after a yesdoes the usual question about saving
        // follow.
        desk.messages()
            .expectQuestion("拆分后的商品合共价值小于被拆分商品价值", true)
            .expectQuestion("是否新增产品拆分单?-" + no, true)
            .expectInformation(no + " 产品拆分单新增成功!");
        w.AddButtonClick();
        QCOMPARE(w.editState(), 0);
        // 10 − 2 = 8 整箱螺丝 are left and 100 + 10 = 110 螺丝 are in stock.
        QCOMPARE(f.stock(4, 1), Money(8));
        QCOMPARE(f.stock(1, 1), Money(110));
        QCOMPARE(f.moved(no, 4, 1), Money(-2));
        QCOMPARE(f.moved(no, 1, 1), Money(10));
        TAVK_VERIFY_MOVEMENT_KINDS(*f.db, no, {movement::splitOut(), movement::splitIn()});
        QCOMPARE(f.money("select 拆分金额 from 产品拆分主表"), Money(60));
        QCOMPARE(f.count("select count(*) from 财_审核 where 审核=0 and 业务编号=90404 and 单号=:a", {{"a", no}}), 1);
        QCOMPARE(w.a2->text(), QString("整箱螺丝"));

        // Browsing does not touch a stored cost price.
        f.db->exec("update 商品资料 set 平均价=70 where 商品编号=4");
        // Loads the sheet again after the product's average price went to 70. The stored 50 must
        // stay, and with it the cost total printed further down: 2 × 50 = 100 and not 140.
        w.FormShow();
        QCOMPARE(Money::fromVariant(w.headerQuery()->value("成本价格")), Money(50));

        // Parts worth 100 or more: no question.
        w.ModifyButtonClick();
        QVERIFY(w.lineQuery()->locate("商品编号", 1));
        w.lineQuery()->edit();
        // 10 parts at 10 are worth exactly the 100 of the split goods. This is the edge where the
        // question about the lower worth no longer comes, so only the save is asked about.
        w.lineQuery()->setValue("商品价格", 10);
        w.lineQuery()->post();
        desk.messages().expectQuestion("是否修改产品拆分单?-单号: " + no, true).expectInformation(no + " 产品拆分单修改成功!");
        w.AddButtonClick();
        // Only the price changed, so the stock must stay the same; the two movement rows are
        // replaced, not doubled.
        QCOMPARE(f.stock(4, 1), Money(8));
        QCOMPARE(f.stock(1, 1), Money(110));
        QCOMPARE(f.movementRows(no), 2);

        const auto vars = printedStockDocument([&] { w.PrintButton->click(); }, "产品拆分单", "产品拆分明细", 1);
        QCOMPARE(vars.value("拆分商品"), QString("整箱螺丝"));
        QCOMPARE(vars.value("成本总金额"), QString("100"));
        QCOMPARE(vars.value("拆分总金额"), QString("100"));

        desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("数据删除成功");
        w.DeleteButtonClick();
        QCOMPARE(f.stock(4, 1), Money(10));
        QCOMPARE(f.stock(1, 1), Money(100));
        QCOMPARE(f.total(4), Money(10));
        QCOMPARE(f.movementRows(no), 0);
    }

    // What a user may get wrong: the document's message, nothing saved, the
    // input still there, the stock as it was.
    void badInputs_data()
    {
        QTest::addColumn<int>("which");
        const char *names[] = {"transfer to the same warehouse", "quantity 0", "quantity not a number",
                               "product already on the loss sheet", "deleting a loss with serials recorded",
                               "split without parts", "split quantity 0", "loss of more than in stock",
                               "transfer of more than in stock", "split of more than in stock",
                               "deleting an overage whose goods have left", "deliverer is the storekeeper",
                               "negative quantity typed into the grid"};
        // The position of a name is the number of its case in badInputs, so a new name goes at the
        // end together with a new case. Inserted in the middle, it would shift the names against
        // the cases.
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void badInputs()
    {
        QFETCH(int, which);
        test::TestDesktop desk;
        StockDocumentsFixture f;
        // Covers 螺丝 and 整箱螺丝 but not 螺母; for the cases that use 螺母 the count of movement rows at
        // the end of the test does the work.
        auto stockAsBefore = [&] {
            return f.stock(1, 1) == Money(100) && f.stock(1, 2).isZero() && f.stock(4, 1) == Money(10) &&
                   f.total(1) == Money(100);
        };
        // Cases that end with break save nothing and go through the common check at the bottom.
        // Cases 4, 8 and 10 leave saved documents behind, so they check their own figures and
        // return.
        switch (which) {
        case 0: {
            TransferScreen w;
            w.show();
            w.AddButtonClick();
            w.headerQuery()->setValue("调出仓", 1);
            w.headerQuery()->setValue("调入仓", 1);
            w.headerQuery()->setValue("经手人", 5);
            f.enterLine(w, 1, "5");
            desk.messages().expectInformation("调出调入仓库不能相同,请重新选择!");
            w.AddButtonClick();
            QCOMPARE(w.editState(), 1);
            QCOMPARE(w.lineQuery()->recordCount(), 1);
            QCOMPARE(f.count("select count(*) from 仓库调拨主表"), 0);
            break;
        }
        // A quantity of 0 is refused when the line is submitted, so it does not reach the sheet at
        // all.
        case 1: {
            LossOverageScreen w;
            w.show();
            w.AddButtonClick();
            w.headerQuery()->setValue("损溢类型", "报损");
            desk.messages().expectInformation("请输入产品数量!");
            f.enterLine(w, 1, "0");
            QCOMPARE(w.lineQuery()->recordCount(), 0);
            QCOMPARE(w.e_proname->text(), QString("螺丝"));  // the entry stays for a correction
            break;
        }
        // Text that is no number is refused with the request for a quantity. No warehouse has been
        // chosen yet, so this check does not wait for the header.
        case 2: {
            TransferScreen w;
            w.show();
            w.AddButtonClick();
            desk.messages().expectInformation("请输入调拨商品数量!");
            f.enterLine(w, 1, "abc");
            QCOMPARE(w.lineQuery()->recordCount(), 0);
            break;
        }
        // The second entry is dropped and the first line stays as it is; the user is told to
        // change the quantity there.
        case 3: {
            LossOverageScreen w;
            w.show();
            w.AddButtonClick();
            w.headerQuery()->setValue("损溢类型", "报损");
            f.enterLine(w, 1, "2");
            desk.messages().expectInformation("产品报损溢明细表中已有本商品，请更改数量!");
            f.enterLine(w, 1, "3");
            QCOMPARE(w.lineQuery()->recordCount(), 1);
            QCOMPARE(w.E_tm->text(), QString());
            break;
        }
        case 4: {
            LossOverageScreen w;
            w.show();
            const QString no = f.lossOrOverage(desk, w, "报损", {{1, "1"}});
            // The serial is tied to the loss by its number, and this is what blocks both the
            // delete of the sheet and the removal of its line.
            f.db->exec("insert into 商品条码库 (条形码,商品编号,销售单号,完成) values ('SN1',1,:a,1)", {{"a", no}});
            desk.messages().expectInformation("本单已录入序列号条形码");
            w.DeleteButtonClick();
            QCOMPARE(f.count("select count(*) from 产品报损溢主表"), 1);
            QCOMPARE(f.stock(1, 1), Money(99));
            // Nor can its line go while editing.
            w.ModifyButtonClick();
            desk.messages().expectInformation("本商品已录入序列号条形码");
            w.removeLineClick();
            QCOMPARE(w.lineQuery()->recordCount(), 1);
            w.ModifyButtonClick();
            return;
        }
        case 5:
        case 6: {
            ProductSplitScreen w;
            w.show();
            // Each case has a single fault: case 5 has a quantity but no parts, case 6 has a part
            // but the quantity 0. In case 5 the missing parts are reported and the question about
            // the lower worth does not come.
            f.startSplit(w, which == 5 ? "1" : "0", which == 5 ? QList<QPair<int, QString>>{} : QList<QPair<int, QString>>{{1, "2"}},
                         "30");
            desk.messages().expectInformation(which == 5 ? "请录入主商品拆分后的明细商品数据，再提交保存!" : "请输入被拆分商品数量~!");
            w.AddButtonClick();
            QCOMPARE(w.editState(), 1);
            QCOMPARE(f.count("select count(*) from 产品拆分主表"), 0);
            break;
        }
        case 7: {
            LossOverageScreen w;
            w.show();
            w.AddButtonClick();
            DataSet *h = w.headerQuery();
            h->setValue("损溢类型", "报损");
            h->setValue("所属部门", 20);
            h->setValue("经办员工", 5);
            // One more than the 100 in stock, so the message has to name a stock of -1 after
            // saving.
            f.enterLine(w, 1, "101");
            desk.messages()
                .expectQuestion("是否新增报损单", true)
                .expectInformation("商品“螺丝”在默认仓库的库存不足：现有库存100，本单保存后库存将为-1");
            w.AddButtonClick();
            QCOMPARE(w.editState(), 1);
            QCOMPARE(w.lineQuery()->recordCount(), 1);
            QCOMPARE(f.count("select count(*) from 产品报损溢主表"), 0);
            // The refusal comes after the user agreed to save, so neither a header nor an audit
            // row may be left from the attempt.
            QCOMPARE(f.count("select count(*) from 财_审核"), 0);
            break;
        }
        case 8: {
            TransferScreen w;
            w.show();
            w.AddButtonClick();
            DataSet *h = w.headerQuery();
            h->setValue("调出仓", 1);
            h->setValue("调入仓", 2);
            h->setValue("经手人", 5);
            f.enterLine(w, 1, "150");
            desk.messages().expectQuestion("是否新增仓库调拨单", true).expectInformation("库存不足");
            w.AddButtonClick();
            QCOMPARE(w.editState(), 1);
            QVERIFY(stockAsBefore());
            // Where the shop allows negative stock, the same transfer goes through.
            session().gAllowNegativeStock = 1;
            // The refused transfer is still open, so the same input is saved by pressing again.
            // The setting changed in between takes effect at once: warehouse 1 goes to 100 − 150 =
            // -50 and the total stays 100.
            desk.messages().expectQuestion("是否新增仓库调拨单", true).expectInformation("新增仓库调拨单成功!");
            w.AddButtonClick();
            QCOMPARE(f.stock(1, 1), Money(-50));
            QCOMPARE(f.total(1), Money(100));
            return;
        }
        case 9: {
            ProductSplitScreen w;
            w.show();
            // One more than the 10 in stock. The parts are worth 200 × 3 = 600 against 11 × 50 =
            // 550, so the question about the lower worth stays away and the stock is the only
            // fault.
            f.startSplit(w, "11", {{1, "200"}}, "3");
            desk.messages().expectQuestion("是否新增产品拆分单", true).expectInformation("整箱螺丝");
            w.AddButtonClick();
            QCOMPARE(w.editState(), 1);
            QCOMPARE(f.count("select count(*) from 产品拆分主表"), 0);
            break;
        }
        case 10: {
            LossOverageScreen w;
            w.show();
            const QString overage = f.lossOrOverage(desk, w, "报溢", {{2, "5"}});
            // Takes out the 5 that the overage brought in, so the stock is 0. Taking back the
            // overage as well would make it -5.
            f.lossOrOverage(desk, w, "报损", {{2, "5"}});
            // The loss saved last is the current sheet, so the overage has to be selected before
            // the delete.
            QVERIFY(w.headerQuery()->locate("单号", overage));
            desk.messages().expectQuestion("数据被删除后将不能恢复", true).expectInformation("系统不允许负数库存");
            w.DeleteButtonClick();
            QCOMPARE(f.count("select count(*) from 产品报损溢主表"), 2);
            QCOMPARE(f.stock(2, 1), Money(0));
            QCOMPARE(f.movementRows(overage), 1);
            return;
        }
        case 11: {
            WarehousingReceiptScreen w;
            w.show();
            w.AddButtonClick();
            DataSet *h = w.headerQuery();
            h->setValue("进仓部门", 20);
            h->setValue("送料员", 5);
            // The same employee as the 送料员 in the line before. The clash is reported on saving,
            // without the save question coming first.
            h->setValue("仓管员", 5);
            f.enterPackages(w, 2, "1", "件", "2", "1");
            desk.messages().expectInformation("送料员工和仓管人员不能是同一个人,请重新输入!");
            w.AddButtonClick();
            QCOMPARE(f.count("select count(*) from 仓库进仓主表"), 0);
            QCOMPARE(w.editState(), 1);
            break;
        }
        case 12: {
            // A quantity below zero would turn a loss into an overage.
            LossOverageScreen w;
            w.show();
            w.AddButtonClick();
            DataSet *h = w.headerQuery();
            h->setValue("损溢类型", "报损");
            h->setValue("所属部门", 20);
            h->setValue("经办员工", 5);
            f.enterLine(w, 1, "2");
            w.lineQuery()->edit();
            // Set in the line itself and so past the check that enterLine goes through. The save
            // has to catch it, and its message counts lines from 1.
            w.lineQuery()->setValue("数量", -2);
            w.lineQuery()->post();
            desk.messages().expectInformation("第1行商品数量必须大于0");
            w.AddButtonClick();
            QCOMPARE(f.count("select count(*) from 产品报损溢主表"), 0);
            break;
        }
        }
        QVERIFY(stockAsBefore());
        // The opening rows are left out, so any other row would have come from the refused
        // document.
        QCOMPARE(f.count("select count(*) from 商品流通表 where 单号<>'OPEN'"), 0);
    }

    // The menu entries and the document numbers open these screens.
    void openedFromMenuAndByNumber()
    {
        test::TestDesktop desk;
        StockDocumentsFixture f;
        QString no;
        {
            // Made on a screen of its own that is gone at the end of the block, before the main
            // window and the registered screens come into play.
            TransferScreen w;
            w.show();
            no = f.transfer(desk, w, 1, 2, {{1, "1"}});
        }
        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        // Undoes the registration as well as the window pointer, so neither stays behind for a
        // later test, also when a check fails halfway.
        auto noMain = qScopeGuard([] {
            setMainfrm(nullptr);
            screenRegistry().clearFactories();
        });
        // The menu clicks below depend on the factories registered here.
        registerStockScreens();
        mainfrm.show();
        const QList<QPair<const char *, const char *>> menus = {
            {"MenuItem46", "TWarebmlyfrm"}, {"MenuItem59", "TPurTrunfrm"}, {"MenuItem58", "TInWarefrm"},
            {"kck_8", "TSellPF_frm"}};
        for (const auto &m : menus) {
            mainfrm.menuClick(QString::fromLatin1(m.first));
            QWidget *open = screenRegistry().findOpen(QString::fromLatin1(m.second));
            // The cast also fails for a screen of another kind; the name in the message tells
            // which of the four entries is wrong.
            QVERIFY2(open && qobject_cast<StockDocumentScreen *>(open), m.second);
        }
        // Only the number is passed on. The transfer screen is still open from the menu loop, so
        // this also covers a document opened while its screen is already there.
        QVERIFY(DocumentOpener::OpenDocument(no));
        auto *t = qobject_cast<TransferScreen *>(screenRegistry().findOpen("TPurTrunfrm"));
        QVERIFY(t);
        QCOMPARE(t->headerQuery()->recordCount(), 1);
        QCOMPARE(t->currentNumber(), no);
        // Closes the screens while the main window and the database still exist; one that is no
        // longer open is passed over.
        for (const auto &m : menus)
            if (QWidget *open = screenRegistry().findOpen(QString::fromLatin1(m.second)))
                open->close();
    }
};

TAVK_DB_TEST_CLASS(StockDocumentsTest)
#include "stock_documents_test.moc"
