#include "core/services/stock_totals.h"

#include <algorithm>

namespace tavk {

void recomputeProductStock(Db &db, int productId)
{
    db.exec(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(数量),0),4) as qty from 仓库库存 "
                           "where 商品编号=:a) where 商品编号=:a"),
            {{QStringLiteral("a"), productId}});
}

void recomputeProductsStock(Db &db, const QList<int> &products)
{
    QList<int> sorted = products;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Chunks of 256, 128, ... 1 products: a few statement texts, each kept;
    // rows are taken in key order, as one product at a time took them.
    qsizetype done = 0;
    while (done < sorted.size()) {
        qsizetype chunk = 256;
        while (chunk > sorted.size() - done)
            chunk /= 2;
        if (chunk == 1) {
            recomputeProductStock(db, sorted[done++]);
            continue;
        }
        QString list;
        DbParamList params;
        params.reserve(chunk);
        for (qsizetype i = 0; i < chunk; ++i) {
            const QString name = QStringLiteral("p%1").arg(i);
            list += (i ? QStringLiteral(",:") : QStringLiteral(":")) + name;
            params.append({name, sorted[done + i]});
        }
        // One statement takes its rows in the order of its plan: on the
        // server they are locked in key order first, as one product at a
        // time took them, so two writers meeting on the same products wait
        // for each other instead of deadlocking.
        if (db.isPostgres())
            db.select(QStringLiteral("select 商品编号 from 商品资料 where 商品编号 in (") + list +
                          QStringLiteral(") order by 商品编号 for update"),
                      params);
        db.exec(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(k.数量),0),4) as qty from 仓库库存 k "
                               "where k.商品编号=商品资料.商品编号) where 商品编号 in (") +
                    list + QLatin1Char(')'),
                params);
        done += chunk;
    }
}

void recomputeAllProductStock(Db &db)
{
    db.exec(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(k.数量),0),4) as qty from 仓库库存 k "
                           "where k.商品编号=商品资料.商品编号)"));
}

}  // namespace tavk
