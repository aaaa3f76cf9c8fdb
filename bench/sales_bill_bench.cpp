// Sales-out bill timings: a scanned barcode becoming a line of the bill, and
// saving a bill of 100 lines (lines, header, audit row, receivable and stock
// in one transaction, then the screen showing the saved bill).
#include "bench/sales_bill_bench.h"

#include "bench/floor.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "sales/sales_bill_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

namespace tavk::bench {

namespace {

void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}


}  // namespace

void runSalesBillTimings(Db &db, int products, Floor &floor)
{
    Session &s = session();
    s.gOperatorName = QStringLiteral("测试");
    s.gOperatorId = 1;
    s.gMachineNo = 1;
    s.setSingleBranch();
    s.gToday = QDate::currentDate();
    s.gTodayText = s.gToday.toString(QStringLiteral("yyyy-MM-dd"));
    s.gDefaultWarehouseId = 1;
    s.gDefaultCustomerId = 1;
    s.gReceivableDays = 30;
    s.gAllowNegativeStock = 1;  // the generated shop has no stock
    s.gRunMode = QStringLiteral("单机");
    if (db.scalar(QStringLiteral("select count(*) from Quenda_客户资料 where 编号=1")).toInt() == 0)
        db.exec(QStringLiteral("insert into Quenda_客户资料 (编号,名称) values (1,'零售客户')"));
    // A bill is saved only with its salesperson.
    if (db.scalar(QStringLiteral("select count(*) from 雇员资料 where 编号=1")).toInt() == 0)
        db.exec(QStringLiteral("insert into 雇员资料 (编号,名字) values (1,'店员')"));

    // Barcodes of active products spread over the catalogue (a few
    // generated products are discontinued and can't be sold).
    QStringList codes;
    const DbRows rows = db.select(QStringLiteral("select 条形码 from 商品资料 where 停用=0 order by 商品编号"));
    for (int i = 0; i < 42; ++i)
        codes << rows.rows[(qint64(i) * 7919) % rows.size()].value(0).toString();

    FakeDesktop desk;
    SalesBillScreen w;
    w.show();

    // Scan: the barcode arrives in the entry box and Enter searches, a
    // second Enter picks the hit, "提交" adds the line.
    w.AddButton->click();
    QVector<double> scan;
    for (int i = 0; i < 21; ++i) {
        const QString code = codes[i];
        QElapsedTimer t;
        t.start();
        w.E_tm->setFocus();
        w.E_tm->setText(code);
        pressEnter(w.E_tm);
        pressEnter(w.E_tm);
        w.Bpos->click();
        scan << t.nsecsElapsed() / 1e6;
    }
    // The same, with the scanner's keys arriving one by one as key events.
    QVector<double> keyed;
    for (int i = 0; i < 21; ++i) {
        const QString code = codes[21 + i];
        QElapsedTimer t;
        t.start();
        w.E_tm->setFocus();
        w.E_tm->clear();
        for (const QChar ch : code) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w.E_tm, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w.E_tm, &release);
        }
        QCoreApplication::processEvents();
        pressEnter(w.E_tm);
        w.Bpos->click();
        keyed << t.nsecsElapsed() / 1e6;
    }
    const bool scanned = w.lineQuery()->recordCount() == 42;
    const QString missing = scanned ? QString() : QStringLiteral(" (LINES MISSING)");
    // The floor of a scan: the selects the screen's path runs, bare and in
    // the same order: the product by its barcode, its stock in the bill's
    // warehouse, and the customer's last prices of it.
    const QString lookup = DM()->Q_foundpro->sql();
    const DbParamList lookupParams = DM()->Q_foundpro->params();
    const QString stock = QStringLiteral("select 数量 from 仓库库存 where 商品编号=:a and 仓库编号=:b");
    const DbParamList stockParams = {{QStringLiteral("a"), DM()->Q_foundpro->fieldByName(QStringLiteral("商品编号")).asInt()},
                                     {QStringLiteral("b"), w.headerQuery()->fieldByName(QStringLiteral("销售仓库")).asInt()}};
    const QString history = QStringLiteral(
        "select m.单位编号,m.数量,m.商品价格,n.销售日期,p.单位 as 单位 from 销售明细 m "
        "cross join 销售主表 n left join 商品价格 p on p.编号=m.单位编号 "
        "where m.商品编号=:a and n.销售单号=m.单号 and n.客户编号=:b order by n.销售日期 desc limit 20");
    const DbParamList historyParams = {stockParams[0],
                                       {QStringLiteral("b"), w.headerQuery()->fieldByName(QStringLiteral("客户编号")).asInt()}};
    const double bareScan = medianOf(21, [&] {
        floor.select(lookup, lookupParams);
        floor.select(stock, stockParams);
        floor.select(history, historyParams);
    });
    printTiming(QStringLiteral("sales bill: barcode and Enter to line at %1 products%2").arg(products).arg(missing),
                median(scan), bareScan);
    printTiming(QStringLiteral("sales bill: barcode keyed in key by key, Enter, to line at %1 products%2").arg(products).arg(missing),
                median(keyed), bareScan);
    w.ModifyButton->click();  // cancel

    // Save a 100-line bill; only the save is timed.
    QVector<double> save;
    bool saved = true;
    for (int run = 0; run < 11; ++run) {
        w.AddButton->click();
        w.headerQuery()->setValue(QStringLiteral("销售员"), 1);
        const QString no = w.headerQuery()->value(QStringLiteral("销售单号")).toString();
        DataSet *q2 = w.lineQuery();
        q2->disableControls();
        for (int i = 0; i < 100; ++i) {
            q2->append();
            q2->setValue(QStringLiteral("单号"), no);
            q2->setValue(QStringLiteral("商品编号"), 1 + (run * 100 + i) * 37 % products);
            q2->setValue(QStringLiteral("单位编号"), 0);
            q2->setValue(QStringLiteral("数量"), 2);
            q2->setValue(QStringLiteral("商品价格"), Money(12).toVariant());
            q2->setValue(QStringLiteral("进价"), Money(9).toVariant());
            q2->setValue(QStringLiteral("客户订单号"), QStringLiteral("-"));
            q2->post();
        }
        q2->enableControls();
        desk.messages().expectQuestion(QStringLiteral("是否新增销售单-") + no, true);
        desk.messages().expectInformation(QStringLiteral("销售单据新增成功!"));
        QElapsedTimer t;
        t.start();
        w.AddButton->click();
        save << t.nsecsElapsed() / 1e6;
        saved = saved && w.editState() == 0 &&
                db.scalar(QStringLiteral("select count(*) from 销售明细 where 单号=:a"), {{QStringLiteral("a"), no}}).toInt() == 100;
    }
    // The floor writes the same rows for products of the same spread.
    QVector<double> bare;
    for (int run = 0; run < 11; ++run) {
        QVector<int> ids;
        for (int i = 0; i < 100; ++i)
            ids << 1 + ((11 + run) * 100 + i) * 37 % products;
        bare << floor.salesBill(QStringLiteral("FLOOROUT%1").arg(run), ids);
    }
    printTiming(QStringLiteral("sales bill: save 100 lines%1").arg(saved ? QString() : QStringLiteral(" (NOT SAVED)")),
                median(save), median(bare));
    w.hide();
}

}  // namespace tavk::bench
