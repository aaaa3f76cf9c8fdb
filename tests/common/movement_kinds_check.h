// What the stock movement ledger can find of a saved document: the kinds
// its movement rows carry must be among the kinds the ledger filters by.
// The ledger's list is written out here as the ledger shows it, apart
// from the program's constants, so a writer with a kind of its own fails.
#pragma once

#include "platform/db.h"

#include <QStringList>
#include <QTest>

namespace tavk::test {

inline const QStringList &ledgerMovementKinds()
{
    static const QStringList kinds = {"pos销售",  "销售出仓", "销售退货", "采购进仓", "采购退货", "商品拆零", "仓库盘点",
                                      "仓库调出", "仓库调入", "仓库领料", "仓库退料", "产品报损", "产品报溢", "产品进仓",
                                      "拆分进仓", "拆分出仓", "组合进仓", "组合出仓", "积分换领", "维修用料"};
    return kinds;
}

// The distinct kinds of the document's movement rows, sorted.
inline QStringList movementKindsOf(Db &db, const QString &no)
{
    const DbRows rows =
        db.select("select distinct 类型 from 商品流通表 where 单号=:a", {{QStringLiteral("a"), no}});
    QStringList out;
    for (const QVariantList &r : rows.rows)
        out << r[0].toString();
    out.sort();
    return out;
}

// One row of the table documents → kinds written: the document's rows carry
// exactly these kinds, each one the ledger lists.
#define TAVK_VERIFY_MOVEMENT_KINDS(db, no, ...)                                                                    \
    do {                                                                                                           \
        QStringList expected_ = QStringList __VA_ARGS__;                                                           \
        expected_.sort();                                                                                          \
        QCOMPARE(::tavk::test::movementKindsOf((db), (no)), expected_);                                            \
        for (const QString &k_ : expected_)                                                                        \
            QVERIFY2(::tavk::test::ledgerMovementKinds().contains(k_), qPrintable(k_ + " is not a ledger kind")); \
    } while (false)

}  // namespace tavk::test
