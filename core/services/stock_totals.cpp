#include "core/services/stock_totals.h"

namespace tavk {

void recomputeProductStock(Db &db, int productId)
{
    db.exec(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(数量),0),4) as qty from 仓库库存 "
                           "where 商品编号=:a) where 商品编号=:a"),
            {{QStringLiteral("a"), productId}});
}

void recomputeAllProductStock(Db &db)
{
    db.exec(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(k.数量),0),4) as qty from 仓库库存 k "
                           "where k.商品编号=商品资料.商品编号)"));
}

}  // namespace tavk
