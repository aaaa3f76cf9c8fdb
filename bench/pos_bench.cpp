// POS front desk timings: a scanned barcode becoming a cart line, a
// 20-line sale completed (bill, lines, stock out of the POS warehouse,
// cash flow, points, log line in one transaction) and the receipt reaching
// the print engine.
#include "bench/pos_bench.h"

#include "bench/floor.h"

#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "platform/print_device_fake.h"
#include "sales/pos_sale_screen.h"
#include "sales/pos_sale_writer.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

namespace tavk::bench {

void runPosTimings(Db &db, int products, Floor &floor)
{
    Session &s = session();
    s.gPosWarehouseId = 1;
    s.gPosAccountId = 1;
    s.gPosCustomerId = 1;
    s.gAllowNegativeStock = 1;  // the generated shop has no stock
    s.gNowTime = QTime(10, 0, 0);
    s.gNowTimeText = QStringLiteral("10:00:00");
    if (db.scalar(QStringLiteral("select count(*) from Quenda_客户资料 where 编号=1")).toInt() == 0)
        db.exec(QStringLiteral("insert into Quenda_客户资料 (编号,名称) values (1,'零售客户')"));

    // Barcodes of active products spread over the catalogue.
    QStringList codes;
    QVector<int> ids;
    const DbRows rows = db.select(QStringLiteral("select 条形码,商品编号 from 商品资料 where 停用=0 order by 商品编号"));
    for (int i = 0; i < 40; ++i) {
        const int at = int((qint64(i) * 7919) % rows.size());
        codes << rows.rows[at].value(0).toString();
        ids << rows.rows[at].value(1).toInt();
    }

    FakeDesktop desk;
    MainWindow mainfrm;
    auto printer = std::make_shared<FakePrintDevice>();
    setMainfrm(&mainfrm);
    mainfrm.setPrintDevice(printer);
    {
        PosSaleScreen w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.rb_barcode->setChecked(true);
        w.c_free->setChecked(false);  // a scan goes into the cart at once
        w.rb_print1->setChecked(true);

        // Scan: the barcode arrives in the entry box and Enter adds the line.
        QVector<double> scan;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer t;
            t.start();
            w.a1->setFocus();
            w.a1->setText(codes[i]);
            w.barcodeEnter();
            scan << t.nsecsElapsed() / 1e6;
        }
        const bool scanned = w.cart->recordCount() > 0;
        const double bareScan = medianOf(21, [&] {
            floor.select(QStringLiteral("select 商品编号,品名,平均价,贵宾价 from 商品资料 where 条形码=:a limit 1"),
                         {{QStringLiteral("a"), codes[0]}});
        });
        printTiming(QStringLiteral("POS: barcode and Enter to cart line at %1 products%2")
                        .arg(products)
                        .arg(scanned ? QString() : QStringLiteral(" (NO LINES)")),
                    median(scan), bareScan);

        // The receipt of the cart as it stands, straight to the printer.
        QVector<double> receipt;
        for (int run = 0; run < 11; ++run) {
            const qsizetype before = printer->jobs.size();
            QElapsedTimer t;
            t.start();
            w.printReceipt(QStringLiteral("P-BENCH"), Money(100), Money(1));
            receipt << t.nsecsElapsed() / 1e6;
            if (printer->jobs.size() != before + 1) {
                printTiming(QStringLiteral("POS: receipt to the print engine (NOT PRINTED)"), median(receipt), 0);
                receipt.clear();
                break;
            }
        }
        if (!receipt.isEmpty())
            printTiming(QStringLiteral("POS: receipt of %1 lines to the print engine").arg(w.cart->recordCount()),
                        median(receipt), 0);
        w.hide();
    }
    setMainfrm(nullptr);

    // Completing a 20-line cash sale; only the writer's save is timed.
    QVector<double> save;
    bool saved = true;
    for (int run = 0; run < 11; ++run) {
        PosSale sale;
        sale.no = QStringLiteral("PB%1").arg(run, 4, 10, QLatin1Char('0'));
        sale.customerId = 1;
        sale.customerName = QStringLiteral("零售客户");
        sale.warehouseId = 1;
        sale.accountId = 1;
        sale.saleTime = QDateTime(s.gToday, s.gNowTime);
        for (int i = 0; i < 20; ++i)
            sale.lines.append({ids[(run + i) % ids.size()], 0, Money(2), Money(12), Money(9)});
        sale.received = posAmountDue(sale.lines, false);
        QElapsedTimer t;
        t.start();
        const QString no = PosSaleWriter(db).save(sale);
        save << t.nsecsElapsed() / 1e6;
        saved = saved && db.scalar(QStringLiteral("select count(*) from 销售POS明细 where 单号=:a"),
                                   {{QStringLiteral("a"), no}})
                                 .toInt() == 20;
    }
    // The floor writes a sales bill's rows for 20 lines of the same spread.
    QVector<double> bare;
    for (int run = 0; run < 11; ++run)
        bare << floor.salesBill(QStringLiteral("FLOORPOS%1").arg(run), ids.mid(run, 20));
    printTiming(QStringLiteral("POS: complete a 20-line sale%1").arg(saved ? QString() : QStringLiteral(" (NOT SAVED)")),
                median(save), median(bare));
}

}  // namespace tavk::bench
