// A purchasing database for the receipt and order tests: supplier 7, buyer
// 5, warehouses 1 and 2, products 1 and 2 with their main-unit rows (11,
// 12), product 3 without one, and an earlier receipt of 7 of product 1 at
// 9.00 into warehouse 1.
#pragma once

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dataset.h"
#include "stock/purchase_receipt_screen.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/test_values.h"

#include <QLineEdit>

namespace tavk::test {

struct ReceiptLine {
    int product;
    const char *qty;
    const char *price;
};

struct PurchaseFixture : DocumentDb {
    PurchaseFixture()
    {
        Session &s = session();
        s.gPayableDays = 30;
        s.gDefaultWarehouseId = 1;
        s.gDefaultAccountId = 1;
        s.gCompanyName = "宏图电脑";
        Db &d = *db;
        insertRow(d, WarehouseRow{.id = 2, .name = "二号库"});
        insertRow(d, SupplierRow{.id = 7, .name = "宏达文具厂"});
        d.exec("insert into 雇员资料 (编号,名字,标志,离职) values (5,'李四',-1,0)");
        insertRows<ProductRow>(d, {{.id = 1,
                                    .name = "螺丝",
                                    .category = "五金",
                                    .unit = "个",
                                    .barcode = "0",
                                    .price = M("2.5"),
                                    .vipPrice = M("2.2"),
                                    .cost = M("9"),
                                    .units = {{.id = 11, .unit = "个", .price = M("2.5")}}},
                                   {.id = 2,
                                    .name = "螺母",
                                    .category = "五金",
                                    .unit = "个",
                                    .barcode = "6901",
                                    .price = M("1.2"),
                                    .vipPrice = M("1"),
                                    .cost = M("4"),
                                    .units = {{.id = 12, .unit = "个", .price = M("1.2")}}},
                                   {.id = 3, .name = "垫片", .category = "五金", .unit = "个", .barcode = "0"}});
        // An earlier receipt: the last purchase price of product 1 is 9.
        d.exec("insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号,收货人编号,进货票据,订单编号) "
               "values ('J01202612010001','2026-12-01',7,1,5,1,'-')");
        d.exec("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格,订单号) "
               "values ('J01202612010001',1,11,7,9,'-')");
        postStockMovements(d, {{"J01202612010001", 1, 1, QDate(2026, 12, 1), Money(7), Money(), "采购进仓", Money(9)}});
        dm.OpenAllLookups();
    }


    // Supplier, warehouse and buyer of the bill being edited.
    void fillHeader(PurchaseReceiptScreen &w, int warehouse)
    {
        DataSet *h = w.headerQuery();
        h->setValue("进货商编号", 7);
        h->setValue("仓库编号", warehouse);
        h->setValue("收货人编号", 5);
    }

    // The entry line of the receipt or the order as the product picker or
    // the match grid fill it, then the submit button.
    template <class Screen>
    void enterLine(Screen &w, int product, const char *qty, const char *price)
    {
        w.e_proname->clear();
        w.E_tm->setText(QString::number(product));
        w.e_proname->setText(db->scalar("select 品名 from 商品资料 where 商品编号=:a", {{"a", product}}).toString());
        w.e_quantity->setText(QString::fromUtf8(qty));
        w.e_price->setText(QString::fromUtf8(price));
        w.BposClick();
    }

    // A new bill of the lines into the warehouse, saved; its number.
    QString receive(TestDesktop &desk, PurchaseReceiptScreen &w, int warehouse, const QList<ReceiptLine> &lines)
    {
        w.AddButtonClick();
        const QString no = w.currentNumber();
        fillHeader(w, warehouse);
        for (const ReceiptLine &l : lines) {
            // A rising price asks first.
            const Money last = Money::fromVariant(db->scalar(
                "select m.商品价格 from 进货明细 m,进货主表 n where m.商品编号=:a and m.单号=n.进货单号 "
                "order by n.进货日期 desc,n.流水号 desc limit 1",
                {{"a", l.product}}));
            if (!last.isZero() && last < *Money::parse(QString::fromUtf8(l.price)))
                desk.messages().expectQuestion("进货价比上次进价高", true);
            enterLine(w, l.product, l.qty, l.price);
        }
        desk.messages().expectQuestion("是否新增进货单-" + no, true).expectInformation("采购单据新增成功!");
        w.AddButtonClick();
        return no;
    }
};

}  // namespace tavk::test
