// A shop user's day on the sales-out bill: the drop-down lists and stamps
// as the user sees and clicks them.
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/paths.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "sales/sales_bill_screen.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavk;

namespace {

// Seeds one customer, two salespeople and one product before the lookups open. The posting of 50
// pieces is the stock that the quantity tests measure against.
struct QaSalesFixture : test::DocumentDb {
    QaSalesFixture()
    {
        Session &s = session();
        s.gDefaultWarehouseId = 1;
        s.gDefaultCustomerId = 101;
        s.gReceivableDays = 30;
        Db &d = *db;
        test::insertRow(d, test::CustomerRow{.id = 101, .name = "老王商店", .card = 0});
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',-1,0)");
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (6,'王五',-1,0)");
        test::insertRow(d, test::ProductRow{.id = 1,
                                            .name = "矿泉水",
                                            .mnemonic = "KQS",
                                            .category = "饮料",
                                            .unit = "瓶",
                                            .barcode = "6900000000035",
                                            .price = test::M("2"),
                                            .average = test::M("1"),
                                            .units = {{.unit = "瓶", .price = test::M("2")}}});
        postStockMovements(d, {{"期初", 1, 1, s.gToday, Money(50), Money(), "期初", Money()}});
        dm.OpenAllLookups();
    }
};

using test::clickInList;

// Picks the product with Enter before the quantity goes in, then submits the line. QVERIFY2
// returns from this helper alone, so after a failed pick the calling test still runs on, already
// marked as failed.
void enterSaleLine(SalesBillScreen &w, const QString &search, const QString &qty)
{
    w.E_tm->setFocus();
    w.E_tm->clear();
    QTest::keyClicks(w.E_tm, search);
    QTest::keyClick(w.E_tm, Qt::Key_Return);
    QVERIFY2(!w.e_proname->text().isEmpty(), qPrintable("no product picked for " + search));
    w.e_quantity->setText(qty);
    w.Bpos->click();
}

using test::stampImage;
// Both pictures are brought to one pixel format, because images in different formats can differ as
// QImages while looking the same.
QImage picture(const char *file)
{
    return QImage(printDir() + QLatin1String(file)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class QaSalesTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("qasaleshome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }

    // The salesperson clicked in the (filtered) drop-down is the one saved;
    // a new bill after a settled one doesn't show the settled stamp.
    void salespersonClickedIsSavedAndNewBillStampsAreItsOwn()
    {
        // Declared before the fixture and the screen, so it is destroyed after them and the
        // scripted messages outlive both.
        test::TestDesktop desk;
        QaSalesFixture f;
        QString no;
        {
            // This screen lives in its own block, so the second one below opens fresh and has to
            // read the saved bill from the database.
            SalesBillScreen w;
            w.show();
            w.AddButton->click();
            // Read before the save, because the confirmation question contains the number.
            no = w.headerQuery()->value("销售单号").toString();
            enterSaleLine(w, "KQS", "3");
            clickInList(w.a6, "王五");
            QCOMPARE(w.a6->currentText(), QString("王五"));
            QCOMPARE(w.headerQuery()->value("销售员").toInt(), 6);
            // The boxes open inside the click below, so their answers must be queued first.
            desk.messages().expectQuestion("是否新增销售单-" + no, true).expectInformation("销售单据新增成功!");
            w.AddButton->click();
            QCOMPARE(w.editState(), 0);
        }
        QCOMPARE(f.db->scalar("select 销售员 from 销售主表 where 销售单号=:a", {{"a", no}}).toInt(), 6);

        // The bill is paid in full.
        f.db->exec("update 财_借贷表 set 结算金额=借款,结算=-1 where 单号=:a", {{"a", no}});
        SalesBillScreen w;
        w.show();
        QCOMPARE(w.headerQuery()->value("销售单号").toString(), no);
        // Guards the stamp checks: two null pictures would compare equal, and so would two
        // identical stamps, and the comparisons below would then prove nothing.
        QVERIFY(!picture("yjs.bmp").isNull() && picture("yjs.bmp") != picture("wjs.bmp"));
        QCOMPARE(stampImage(*w.SettledStamp), picture("yjs.bmp"));
        // The whole stamp fits its button.
        QVERIFY(w.SettledStamp->iconSize().width() < w.SettledStamp->width());
        QVERIFY(w.SettledStamp->iconSize().height() < w.SettledStamp->height());
        w.AddButton->click();
        QVERIFY(w.headerQuery()->value("销售单号").toString() != no);
        QCOMPARE(stampImage(*w.SettledStamp), picture("wjs.bmp"));
        // Cancelling drops the new bill and goes back to the paid one, so its stamp has to change
        // back as well.
        w.ModifyButton->click();  // cancel
        QCOMPARE(stampImage(*w.SettledStamp), picture("yjs.bmp"));
    }

    // The profit view lists its columns in the order the screen declares.
    void profitViewColumns()
    {
        test::TestDesktop desk;
        QaSalesFixture f;
        SalesBillScreen w;
        w.show();
        w.AddButton->click();
        const QString no = w.headerQuery()->value("销售单号").toString();
        clickInList(w.a6, "李四");
        enterSaleLine(w, "KQS", "3");
        desk.messages().expectQuestion("是否新增销售单-" + no, true).expectInformation("销售单据新增成功!");
        w.AddButton->click();
        // The click is made twice, and the columns must come out the same both times.
        for (int i = 0; i < 2; ++i) {
            w.ProfitClick();
            QHeaderView *h = w.profitGrid->view()->horizontalHeader();
            QStringList shown;
            // Walks the positions as seen on screen; logicalIndex turns each into the model's
            // column, so moved columns show up in the order and hidden ones are left out.
            for (int v = 0; v < h->count(); ++v)
                if (!h->isSectionHidden(h->logicalIndex(v)))
                    shown << h->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
            QCOMPARE(shown,
                     QStringList({"销售日期", "商品编号", "品名", "数量", "单位", "商品价格", "进价", "利润"}));
        }
    }

    // Sent back to the quantity after a refusal, the user types the right
    // figure: it replaces the refused one.
    void correctedQuantityReplacesTheRefusedOne()
    {
        test::TestDesktop desk;
        QaSalesFixture f;
        SalesBillScreen w;
        w.show();
        w.AddButton->click();
        // The script holds only part of the message. 60 is asked against the 50 in stock, so the
        // line is refused.
        desk.messages().expectInformation("本仓库存不足");
        enterSaleLine(w, "KQS", "60");
        QCOMPARE(w.lineQuery()->recordCount(), 0);
        // The field is deliberately not cleared here. If the key were added to the refused 60, the
        // result would be 603 or 360, again above the 50 in stock, and no line would be written.
        QTest::keyClicks(w.e_quantity, "3");
        w.Bpos->click();
        QCOMPARE(w.lineQuery()->recordCount(), 1);
        QCOMPARE(Money::fromVariant(w.lineQuery()->value("数量")), Money(3));
        w.ModifyButton->click();  // cancel
    }
};

TAVK_DB_TEST_CLASS(QaSalesTest)
#include "qa_sales_test.moc"
