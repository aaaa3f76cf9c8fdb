#include "core/services/stock_value.h"

namespace tavk {

namespace {

const char *const kSums = "sum(行数) as 行数,sum(库存量) as 库存量,sum(库存金额) as 库存金额,"
                          "sum(仓库异常) as 仓库异常,sum(异常金额) as 异常金额,sum(在用行数) as 在用行数,"
                          "sum(在用品种) as 在用品种,sum(在用金额) as 在用金额,sum(在用数量万分) as 在用数量万分,"
                          "sum(在用行金额万分) as 在用行金额万分";

}  // namespace

bool keepsStockValue(Db &db)
{
    // A file made before the rows in use (or their quantity and rounded
    // values) were kept has the table without them (and triggers that do
    // not write them) until it is rebuilt.
    return db.columnsOf(QStringLiteral("仓库库存合计")).contains(QStringLiteral("在用行金额万分"));
}

QString stockInUseByWarehouse()
{
    return QStringLiteral("select 仓库编号,sum(在用行数) as 在用行数,sum(在用品种) as 在用品种,sum(在用金额) as 在用金额,"
                          "sum(在用数量万分) as 在用数量万分,sum(在用行金额万分) as 在用行金额万分 "
                          "from 仓库库存合计 group by 仓库编号 having sum(在用行数)<>0");
}

QString stockValueByWarehouse()
{
    return QStringLiteral("select 仓库编号,%1 from 仓库库存合计 group by 仓库编号 having sum(行数)<>0")
        .arg(QString::fromUtf8(kSums));
}

void foldStockValue(Db &db, int limit)
{
    const qint64 rows = db.scalar(QStringLiteral("select count(*) from (select 1 from 仓库库存合计 limit :n) t"),
                                  {{QStringLiteral("n"), limit + 1}})
                            .toLongLong();
    if (rows <= limit)
        return;
    const QString columns =
        QStringLiteral("仓库编号,行数,库存量,库存金额,仓库异常,异常金额,在用行数,在用品种,在用金额,在用数量万分,在用行金额万分");
    Transaction tx(db);
    if (db.isPostgres()) {
        // The rows this statement sees, deleted and summed at once: a
        // writer's rows committed meanwhile are neither, and stay.
        db.exec(QStringLiteral("with gone as (delete from 仓库库存合计 returning %1) "
                               "insert into 仓库库存合计(%1) select 仓库编号,%2 from gone group by 仓库编号 "
                               "having sum(行数)<>0")
                    .arg(columns, QString::fromUtf8(kSums)));
    } else {
        // SQLite has one writer at a time: the rows up to the last one now.
        const QVariant last = db.scalar(QStringLiteral("select max(编号) from 仓库库存合计"));
        db.exec(QStringLiteral("insert into 仓库库存合计(%1) select 仓库编号,%2 from 仓库库存合计 where 编号<=:m "
                               "group by 仓库编号 having sum(行数)<>0")
                    .arg(columns, QString::fromUtf8(kSums)),
                {{QStringLiteral("m"), last}});
        db.exec(QStringLiteral("delete from 仓库库存合计 where 编号<=:m"), {{QStringLiteral("m"), last}});
    }
    tx.commit();
}

bool stockValueReadyToRead(Db &db)
{
    if (!keepsStockValue(db))
        return false;
    try {
        foldStockValue(db);
    } catch (const DbError &) {
        // Another workstation holds the write: read unfolded.
    }
    return true;
}

}  // namespace tavk
