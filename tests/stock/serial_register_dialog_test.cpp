#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "stock/serial_register_dialog.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/stock/caller_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tavk;

namespace {

struct SerialRegisterDialogFixture : test::DocumentDb {
    SerialRegisterDialogFixture()
    {
        test::insertRows<test::ProductRow>(
            *db, {{.id = 12, .name = "笔记本电脑", .category = "电脑", .unit = "台", .stopped = 0, .serialStock = 1},
                  {.id = 15, .name = "液晶显示器", .category = "配件", .unit = "台", .stopped = 0, .serialStock = 1}});
        test::insertRow(*db, test::SupplierRow{.id = 31, .name = "宏达电子"});
        db->exec("insert into 进货主表 (进货单号,进货日期,进货商编号) values ('J1','2026-02-10 00:00:00',31)");
    }

    // 商品条码库 as "serial|product|in|out|完成" lines, in serial order.
    QStringList serials()
    {
        QStringList out;
        const DbRows r = db->select("select 条形码,商品编号,采购单号,销售单号,完成 from 商品条码库 order by 条形码,autoid");
        for (const QVariantList &row : r.rows)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString(), row[4].toString());
        return out;
    }
};

// A document screen with its number and its current saved line.
struct Document {
    test::CallerFixture form;
    DataSet *q2;

    Document(const QString &formClass, const QString &numberControl, const QString &no, const QString &nameField)
        : form(formClass)
    {
        form.edit(numberControl, no);
        q2 = form.lines("q2", {{nameField, FieldType::String}, {"数量", FieldType::Money}, {"商品编号", FieldType::Integer}});
    }
    void line(const QString &nameField, const QString &name, int product, int qty)
    {
        q2->append();
        q2->setValue(nameField, name);
        q2->setValue("数量", Money(qty).toVariant());
        q2->setValue("商品编号", product);
        q2->post();
    }
};

std::unique_ptr<SerialRegisterDialog> openRegister(int mode)
{
    session().gFormMode = mode;
    return test::shown<SerialRegisterDialog>();
}

void enter(SerialRegisterDialog &dlg, const QString &serial)
{
    dlg.e3->setText(serial);
    QTest::keyClick(dlg.e3, Qt::Key_Return);
}

void takeOut(SerialRegisterDialog &dlg, const QString &serial)
{
    dlg.a3->setText(serial);
    QTest::keyClick(dlg.a3, Qt::Key_Return);
}

}  // namespace

class SerialRegisterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A receipt line of 3 takes three serials and refuses a fourth; a serial
    // in stock is refused for the same product, accepted for another.
    void entryCountsAndDuplicates()
    {
        SerialRegisterDialogFixture f;
        test::TestDesktop desk;
        Document receipt("TIn_profrm", "e_id", "J1", "商品名称");
        receipt.line("商品名称", "笔记本电脑", 12, 3);

        auto dlg = openRegister(1);
        QCOMPARE(dlg->e1->text(), QString("J1"));
        QCOMPARE(dlg->e2->text(), QString("笔记本电脑"));
        QCOMPARE(dlg->e4->text(), QString("3"));
        QCOMPARE(dlg->e5->text(), QString("0"));
        enter(*dlg, "SN-1");
        desk.messages().expectInformation("商品条码库已存在条形码,为免重复录入");
        enter(*dlg, "SN-1");
        QCOMPARE(dlg->e3->selectedText(), QString("SN-1"));
        desk.messages().expectInformation("请输入商品序列号条码~!");
        enter(*dlg, "  ");
        enter(*dlg, "SN-2");
        enter(*dlg, "SN-3");
        QCOMPARE(dlg->e5->text(), QString("3"));
        QCOMPARE(dlg->q1->value("商品名称").toString(), QString("笔记本电脑"));
        desk.messages().expectInformation("已经达到录入数量,录入操作取消~!");
        enter(*dlg, "SN-4");
        QCOMPARE(f.serials(), QStringList({"SN-1|12|J1||0", "SN-2|12|J1||0", "SN-3|12|J1||0"}));

        // The same serial on another product of the receipt.
        receipt.line("商品名称", "液晶显示器", 15, 1);
        auto other = openRegister(1);
        QCOMPARE(other->e5->text(), QString("0"));
        enter(*other, "SN-1");
        QCOMPARE(f.serials().size(), 4);
        QVERIFY(f.serials().contains("SN-1|15|J1||0"));
    }

    // A product name longer than its box shows from its first characters on
    // both sheets (the box would otherwise show only its end).
    void longNameShownFromItsStart()
    {
        SerialRegisterDialogFixture f;
        test::TestDesktop desk;
        const QString name = QStringLiteral("联想ThinkPad X1 Carbon 第十一代笔记本电脑 14英寸 32G内存 1T固态硬盘");
        {
            Document receipt("TIn_profrm", "e_id", "J1", "商品名称");
            receipt.line("商品名称", name, 12, 1);
            auto dlg = openRegister(1);
            QCOMPARE(dlg->e2->text(), name);
            QCOMPARE(dlg->e2->cursorPosition(), 0);
        }
        Document bill("TSell_frm", "a8", "X1", "品名");
        bill.line("品名", name, 12, 1);
        auto dlg = openRegister(2);
        QCOMPARE(dlg->a2->text(), name);
        QCOMPARE(dlg->a2->cursorPosition(), 0);
        // The serial column shows beside the form, not off to the right.
        dlg->show();
        dlg->layout()->activate();
        dlg->exitSheet->layout()->activate();
        QTableView *v = dlg->gExit->view();
        const int serial = v->model()->columnCount() - 1;
        QVERIFY2(v->columnViewportPosition(serial) + v->columnWidth(serial) <= v->viewport()->width(),
                 qPrintable(QString("%1 + %2 > %3").arg(v->columnViewportPosition(serial)).arg(v->columnWidth(serial))
                                .arg(v->viewport()->width())));
    }

    // In with a receipt, out with a sales bill, and back: the row keeps its
    // incoming number; a serial never received goes out after Yes; deleting
    // out rows returns or removes them.
    void inOutRoundTrip()
    {
        SerialRegisterDialogFixture f;
        test::TestDesktop desk;
        {
            Document receipt("TIn_profrm", "e_id", "J1", "商品名称");
            receipt.line("商品名称", "笔记本电脑", 12, 2);
            auto in = openRegister(1);
            enter(*in, "SN-A");
            enter(*in, "SN-B");
        }
        Document bill("TSell_frm", "a8", "X1", "品名");
        bill.line("品名", "笔记本电脑", 12, 2);
        auto out = openRegister(2);
        QCOMPARE(out->a1->text(), QString("X1"));
        QCOMPARE(out->a5->text(), QString("0"));

        // The in-stock list offers both serials; a double-click takes one.
        out->bInStock->click();
        QVERIFY(out->L1->isVisible());
        QCOMPARE(out->L1->count(), 2);
        out->L1->setCurrentRow(0);
        out->L1DblClick();
        QCOMPARE(out->a3->text(), QString("SN-A"));
        QTest::keyClick(out->a3, Qt::Key_Return);
        QCOMPARE(f.serials(), QStringList({"SN-A|12|J1|X1|1", "SN-B|12|J1||0"}));
        QCOMPARE(out->a5->text(), QString("1"));

        desk.messages().expectInformation("本销售单商品序列号条码已录入,为免重复录入");
        takeOut(*out, "SN-A");
        QCOMPARE(out->a3->selectedText(), QString("SN-A"));

        // Never received: No writes nothing, Yes records it going out only.
        desk.messages().expectQuestion("笔记本电脑没有进仓序列号录入记录,是否继续录入?", false);
        takeOut(*out, "SN-Z");
        QCOMPARE(f.serials().size(), 2);
        desk.messages().expectQuestion("没有进仓序列号录入记录", true);
        takeOut(*out, "SN-Z");
        QVERIFY(f.serials().contains("SN-Z|12|-|X1|1"));
        desk.messages().expectInformation("已经达到录入数量,录入操作取消~!");
        takeOut(*out, "SN-B");

        // Taken out: the entry sheet refuses to delete it.
        {
            Document receipt("TIn_profrm", "e_id", "J1", "商品名称");
            receipt.line("商品名称", "笔记本电脑", 12, 2);
            auto in = openRegister(1);
            QVERIFY(in->q1->locate("条形码", "SN-A"));
            desk.messages().expectInformation("本商品已出仓,操作取消~!");
            in->bEnterDelete->click();
            QCOMPARE(f.serials().size(), 3);
        }

        // Deleting the out rows: SN-A returns to stock, SN-Z goes.
        QVERIFY(out->q1->locate("条形码", "SN-A"));
        desk.messages().expectQuestion("笔记本电脑删除出仓序列号条码记录,是否继续?", true);
        out->bOutDelete->click();
        QVERIFY(out->q1->locate("条形码", "SN-Z"));
        desk.messages().expectQuestion("数据被删除后将不能恢复", true);
        out->bOutDelete->click();
        QCOMPARE(f.serials(), QStringList({"SN-A|12|J1|-|0", "SN-B|12|J1||0"}));
        QCOMPARE(out->a5->text(), QString("0"));

        // Back in stock, it can go out again.
        takeOut(*out, "SN-A");
        QCOMPARE(f.serials().first(), QString("SN-A|12|J1|X1|1"));
    }

    // The exit sheets of the other outgoing documents list the serials under
    // their own number; the entry-sheet delete removes a serial in stock.
    void otherModesUseTheirNumber()
    {
        SerialRegisterDialogFixture f;
        test::TestDesktop desk;
        f.db->exec("insert into 商品条码库 (条形码,商品编号,采购单号,销售单号,完成) values ('S1',12,'J1','B1',1)");
        f.db->exec("insert into 商品条码库 (条形码,商品编号,采购单号,销售单号,完成) values ('S2',12,'J1','X9',1)");
        for (const auto &c : {std::pair{4, "TWarebmlyfrm"}, std::pair{6, "Tinprobackfrm"}, std::pair{9, "TYsellpffrm"}}) {
            Document doc(c.second, "a6", "B1", c.first == 4 ? "商品名称" : "品名");
            doc.line(c.first == 4 ? "商品名称" : "品名", "笔记本电脑", 12, 5);
            auto dlg = openRegister(c.first);
            QVERIFY(dlg->exitSheet->isVisible());
            QCOMPARE(dlg->q1->recordCount(), 1);
            QCOMPARE(dlg->q1->value("条形码").toString(), QString("S1"));
        }
        Document overage("TWarebmlyfrm", "a6", "B2", "商品名称");
        overage.line("商品名称", "笔记本电脑", 12, 1);
        auto in = openRegister(5);
        QVERIFY(in->entrySheet->isVisible());
        enter(*in, "S3");
        desk.messages().expectQuestion("数据被删除后将不能恢复", true);
        in->bEnterDelete->click();
        QCOMPARE(f.serials().size(), 2);
    }

    // Without the calling document the dialog says so, writes nothing and
    // closes.
    void missingCallerClosesTheDialog()
    {
        SerialRegisterDialogFixture f;
        test::TestDesktop desk;
        desk.messages().expectInformation("没有打开调用的单据窗口");
        auto dlg = openRegister(2);
        QTRY_VERIFY(!dlg->isVisible());
        takeOut(*dlg, "SN-1");
        QCOMPARE(f.serials().size(), 0);
    }

    // The query sheet: in stock at first; by kind and status; the current
    // row's documents.
    void querySheet()
    {
        SerialRegisterDialogFixture f;
        test::TestDesktop desk;
        f.db->exec("insert into 商品条码库 (条形码,商品编号,采购单号,销售单号,完成) values ('S1',12,'J1','X1',1)");
        f.db->exec("insert into 商品条码库 (条形码,商品编号,采购单号,完成) values ('S2',12,'J1',0)");
        f.db->exec("insert into 商品条码库 (条形码,商品编号,采购单号,完成) values ('S3',15,'J1',0)");
        auto dlg = openRegister(3);
        QVERIFY(dlg->querySheet->isVisible());
        QCOMPARE(dlg->q2->recordCount(), 2);

        dlg->f1->setCurrentText("按商品名称查询");
        dlg->f3->setCurrentText("已完成");
        dlg->f2->setText("笔记本");
        QCOMPARE(dlg->q2->recordCount(), 1);
        QCOMPARE(dlg->q2->value("条形码").toString(), QString("S1"));
        QCOMPARE(dlg->inNo->text(), QString("J1"));
        QCOMPARE(dlg->inDate->text(), QString("2026-02-10"));
        QCOMPARE(dlg->supplier->text(), QString("宏达电子"));
        QCOMPARE(dlg->outNo->text(), QString("X1"));
        QCOMPARE(dlg->outDate->text(), QString());

        dlg->f3->setCurrentText("未完成");
        dlg->bQuery->click();
        QCOMPARE(dlg->q2->recordCount(), 1);
        QCOMPARE(dlg->q2->value("条形码").toString(), QString("S2"));

        // The serial kind searches on request only, and exactly.
        dlg->f1->setCurrentText("按条码序号查询");
        dlg->f3->setCurrentText("全部");
        dlg->f2->setText("S");
        QCOMPARE(dlg->q2->recordCount(), 1);
        QTest::keyClick(dlg->f2, Qt::Key_Return);
        QCOMPARE(dlg->q2->recordCount(), 0);
        dlg->f2->setText("S3");
        dlg->bQuery->click();
        QCOMPARE(dlg->q2->value("品名").toString(), QString("液晶显示器"));

        dlg->f1->setCurrentText("按单据编号查询");
        dlg->f2->setText("X");
        QCOMPARE(dlg->q2->recordCount(), 1);
    }
};

TAVK_DB_TEST_CLASS(SerialRegisterTest)

#include "serial_register_dialog_test.moc"
