// Seed rows for the shop data a test starts from, written with designated
// initialisers so a test names only the columns it cares about: a column
// left out (an unset optional, a null text) keeps the database's default.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavk::test {

// A row of 商品价格: one unit of a product and its sale price.
struct UnitRow {
    std::optional<int> id{};         // 编号
    QString unit{};                  // 单位
    std::optional<Money> price{};    // 销售价
    Money ratio = Money(1);          // 比例 to the main unit
    bool main = true;                // 默认单位
};

// A row of 商品资料 with its rows in 商品价格.
struct ProductRow {
    std::optional<int> id{};         // 商品编号 (else the next number)
    QString name{};                  // 品名
    QString mnemonic{};              // 条码助记
    QString category{};              // 类别
    QString spec{};                  // 规格
    QString origin{};                // 产地
    QString unit{};                  // 单位
    QString barcode{};               // 条形码
    QString warranty{};              // 保修备注
    std::optional<Money> price{};    // 报价
    std::optional<Money> vipPrice{}; // 贵宾价
    std::optional<Money> wholesale{}; // 一级价
    std::optional<Money> cost{};     // 进价
    std::optional<Money> average{};  // 平均价
    std::optional<Money> stock{};    // 现有库存
    std::optional<int> stopped{};    // 停用
    std::optional<int> serialStock{}; // 条码库存
    std::optional<int> discounted{}; // 打折
    QList<UnitRow> units{};          // its rows in 商品价格
};

// A row of 供货商资料.
struct SupplierRow {
    std::optional<int> id{};         // 编号
    QString name{};                  // 名称
    QString mnemonic{};              // 拼音助记
    QString contact{};               // 联系人
    QString phone{};                 // 电话
    QString region{};                // 地区
    QString address{};               // 地址
    QString note{};                  // 简介
    std::optional<int> stopped{};    // 停用
    std::optional<int> deleted{};    // 删除
    std::optional<int> shop{};       // shopid
};

// A row of Quenda_客户资料.
struct CustomerRow {
    std::optional<int> id{};         // 编号
    QString name{};                  // 名称
    QString mnemonic{};              // 拼音助记
    QString contact{};               // 联系人
    QString phone{};                 // 电话
    QString fax{};                   // 传真
    QString region{};                // 地区
    QString address{};               // 地址
    QString kind{};                  // 类别
    std::optional<int> card{};       // 卡号
    std::optional<Money> prepaid{};  // 预付款
    std::optional<int> stopped{};    // 停用
    std::optional<int> shop{};       // shopid
};

// A row of 仓库资料.
struct WarehouseRow {
    int id{};                        // 仓库编号
    QString name{};                  // 仓库名字
    QString keeper{};                // 仓管员
    std::optional<int> deleted{};    // 删除
    std::optional<int> shop{};       // shopid
};

// A row of 仓库库存: how much of a product a warehouse holds.
struct StockRow {
    int product{};                   // 商品编号
    int warehouse{};                 // 仓库编号
    Money quantity{};                // 数量
};

void insertRow(Db &db, const ProductRow &row);
void insertRow(Db &db, const SupplierRow &row);
void insertRow(Db &db, const CustomerRow &row);
void insertRow(Db &db, const WarehouseRow &row);
void insertRow(Db &db, const StockRow &row);

// Each of the rows in order.
template <class Row>
void insertRows(Db &db, const QList<Row> &rows)
{
    for (const Row &r : rows)
        insertRow(db, r);
}

}  // namespace tavk::test
