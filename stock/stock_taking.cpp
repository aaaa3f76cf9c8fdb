#include "stock/stock_taking.h"

#include "core/services/operation_log.h"

#include "core/services/data_module.h"
#include "core/services/ledger_service.h"
#include "core/services/numbering.h"
#include "core/services/stock_posting.h"
#include "platform/gbk.h"

#include <cmath>
#include <QStringDecoder>

namespace tavk {

namespace {

const QString kSheetHeaderTable = QStringLiteral("仓库盘点主表");

void logStockTaking(Db &main, const StockTakingActor &actor, const QString &text)
{
    writeOperationLog(main, actor.operatorName, text, actor.now);
}

QString todayText(const StockTakingActor &actor) { return actor.today.toString(QStringLiteral("yyyy-MM-dd")); }

// The header of a new sheet (branch: the counted warehouse's, or the
// operator's) and its
// unaudited audit row; returns the number, drawn inside the transaction.
QString insertSheetHeader(Db &main, int warehouseId, const StockTakingActor &actor, bool operatorsBranch)
{
    const QString no = nextDocumentNo(main, QStringLiteral("G"), kSheetHeaderTable, QStringLiteral("盘点单号"),
                                      actor.today, actor.machineNo);
    const QVariant shop = main.scalar(QStringLiteral("select shopid from 仓库资料 where 仓库编号=:a"),
                                      {{QStringLiteral("a"), warehouseId}});
    main.exec(QStringLiteral("insert into 仓库盘点主表 (盘点单号,输入日期,盘点日期,盘点仓库,盈亏金额,开单人员,更新,shopid)"
                             "values(:a,:b,:b,:d,0,:e,0,:f)"),
              {{QStringLiteral("a"), no},
               {QStringLiteral("b"), todayText(actor)},
               {QStringLiteral("d"), warehouseId},
               {QStringLiteral("e"), actor.operatorName},
               {QStringLiteral("f"), operatorsBranch || !shop.isValid() || shop.isNull() ? actor.shopId : shop.toInt()}});
    LedgerService(main).saveAudit(no, QStringLiteral("仓库盘点单"), todayText(actor), kStockTakingAuditCode,
                                  actor.operatorId, Money());
    return no;
}

// 现存数量 of the lines given (自动编号, the stock the count replaced), a
// few dozen lines per statement.
void setLinesBookedStock(Db &main, const QVector<QPair<QVariant, Money>> &lines)
{
    qsizetype done = 0;
    while (done < lines.size()) {
        qsizetype chunk = 64;
        while (chunk > lines.size() - done)
            chunk /= 2;
        QString cases, keys;
        DbParamList params;
        params.reserve(2 * chunk);
        for (qsizetype i = 0; i < chunk; ++i) {
            const QString k = QStringLiteral("k%1").arg(i), v = QStringLiteral("v%1").arg(i);
            cases += QStringLiteral(" when :") + k + QStringLiteral(" then cast(:") + v + QStringLiteral(" as decimal(18,4))");
            keys += (i ? QStringLiteral(",:") : QStringLiteral(":")) + k;
            params.append({k, lines[done + i].first});
            params.append({v, lines[done + i].second.toVariant()});
        }
        main.exec(QStringLiteral("update 仓库盘点明细 set 现存数量=case 自动编号") + cases + QStringLiteral(" end where 自动编号 in (") +
                      keys + QLatin1Char(')'),
                  params);
        done += chunk;
    }
}

// Σ数量 of a sheet's lines (those of `no` in the table, or every row of
// a table of one sheet's lines when `no` is empty), added up by the
// database in whole units of Money's last place: SQLite keeps a fraction
// as a float, and each line is rounded back to its four places first, as
// Money reads it.
Money sheetQuantity(Db &main, const QString &table, const QString &no)
{
    const QString sum = QStringLiteral("select coalesce(sum(cast(round(数量*%1) as bigint)),0) as n from ").arg(Money::Scale) + table;
    const QVariant raw = no.isEmpty() ? main.scalar(sum)
                                      : main.scalar(sum + QStringLiteral(" where 单号=:n"), {{QStringLiteral("n"), no}});
    return Money::fromRaw(raw.toLongLong());
}

}  // namespace

QString generateStockTakingSheet(Db &main, const SheetRequest &request, const StockTakingActor &actor,
                                 SheetTotals *written)
{
    Transaction tx(main);
    const QString no = insertSheetHeader(main, request.warehouseId, actor, false);
    const bool pg = main.isPostgres();
    // How the lines are read on PostgreSQL. The warehouse's stock rows may
    // be new to the planner's statistics (a warehouse stocked since they
    // were last counted looks nearly empty); it would then look up each
    // row's product and unit one by one in one process. A warehouse
    // holding a twentieth of the catalogue or more (its index counted up
    // to that many rows) is read one of two ways. Where the catalogue is
    // more than four times the warehouse, its stock rows are shared out to
    // parallel workers (a parallel scan of the table, never of its index,
    // whatever the statistics say; up to four workers, or the server's own
    // figure where it is higher: its default is two), each looking up its
    // rows' products and units by key; workers serve only a select, never
    // the select of an insert, so that select makes a work table of the
    // lines in their order, which is then copied into the sheet. A
    // warehouse holding more of the catalogue is read by the insert itself,
    // the products and units read whole and joined, each sort in memory
    // (the copy would cost what the workers save).
    bool large = false, workTable = false;
    if (pg) {
        const double catalogue =
            main.scalar(QStringLiteral("select reltuples as n from pg_class where oid=cast('商品资料' as regclass)"))
                .toDouble();
        const qint64 twentieth = qMax<qint64>(1, qint64(catalogue / 20));
        const qint64 quarter = qMax<qint64>(twentieth, qint64(catalogue / 4));
        const qint64 held = main.scalar(QStringLiteral("select count(*) as n from (select 1 from 仓库库存 "
                                                       "where 仓库编号=:w limit :k) s"),
                                        {{QStringLiteral("w"), request.warehouseId}, {QStringLiteral("k"), quarter}})
                                .toLongLong();
        large = held >= twentieth;
        workTable = large && held < quarter;
    }
    // Both ways set all three join kinds: an earlier sheet of the same
    // transaction may have set them otherwise.
    if (workTable)
        main.exec(QStringLiteral("select set_config('enable_nestloop','on',true) as a,"
                                 "set_config('enable_hashjoin','off',true) as b,"
                                 "set_config('enable_mergejoin','off',true) as c,"
                                 "set_config('work_mem','32MB',true) as d,"
                                 "set_config('parallel_setup_cost','0',true) as e,"
                                 "set_config('parallel_tuple_cost','0',true) as f,"
                                 "set_config('min_parallel_table_scan_size','0',true) as g,"
                                 "set_config('max_parallel_workers_per_gather',cast(greatest(4,cast(current_setting("
                                 "'max_parallel_workers_per_gather') as integer)) as text),true) as h,"
                                 "set_config('jit','off',true) as i"));
    else if (large)
        main.exec(QStringLiteral("select set_config('enable_nestloop','off',true) as a,"
                                 "set_config('enable_hashjoin','on',true) as b,"
                                 "set_config('enable_mergejoin','on',true) as c,"
                                 "set_config('work_mem','32MB',true) as d"));
    // The work table's select is a utility statement that takes no bound
    // values: the warehouse and the category reach it as settings of this
    // transaction, bound where they are set.
    const QString category = request.category.trimmed();
    const QString pattern = category.isEmpty() ? QString() : containsPattern(category);
    QString filters;
    if (!category.isEmpty())
        filters += QStringLiteral(" and p.类别 like ") +
                   (workTable ? QStringLiteral("current_setting('tavk.sheet_category')") : QStringLiteral(":c")) +
                   QStringLiteral(" escape '!'");
    switch (request.filter) {
    case StockFilter::Positive: filters += QStringLiteral(" and m.数量>0"); break;
    case StockFilter::Zero: filters += QStringLiteral(" and m.数量=0"); break;
    case StockFilter::Negative: filters += QStringLiteral(" and m.数量<0"); break;
    case StockFilter::All: break;
    }
    int lines = 0;
    Money quantity;
    if (workTable) {
        main.exec(QStringLiteral("select set_config('tavk.sheet_warehouse',cast(:w as text),true) as w,"
                                 "set_config('tavk.sheet_category',:c,true) as c"),
                  {{QStringLiteral("w"), request.warehouseId}, {QStringLiteral("c"), pattern}});
        // The product's first default unit is the default unit row with no
        // lower 编号 beside it: one row per stock row (a product stands
        // once in a warehouse), so nothing is grouped, and the sheet's
        // order is 类别, 品名, 商品编号. Each line carries its place in
        // that order (行), which the copy keeps: the work table's own order
        // is no order. "+0" keeps the warehouse's rows from being read
        // through its index, which would not be shared out.
        main.execScript(QStringLiteral(
            "create temp table 盘点表行 as select m.商品编号,u.编号 as 单位编号,m.数量,p.平均价,"
            "row_number() over (order by p.类别,p.品名,m.商品编号) as 行 "
            "from 仓库库存 m "
            "join 商品资料 p on p.商品编号=m.商品编号 "
            "join 商品价格 u on u.商品编号=m.商品编号 and u.默认单位<>0 "
            "where m.仓库编号+0=cast(current_setting('tavk.sheet_warehouse') as integer) and p.停用=0 "
            "and not exists (select 1 from 商品价格 v where v.商品编号=m.商品编号 and v.默认单位<>0 and v.编号<u.编号)") +
                        filters);
        lines = main.exec(QStringLiteral("insert into 仓库盘点明细 (单号,商品编号,单位编号,数量,现存数量,平均价) "
                                         "select :n,商品编号,单位编号,数量,数量,平均价 from 盘点表行 order by 行"),
                          {{QStringLiteral("n"), no}});
        // The work table holds the lines' quantities without the sheet's
        // index to walk.
        if (written)
            quantity = sheetQuantity(main, QStringLiteral("盘点表行"), QString());
        main.execScript(QStringLiteral("drop table 盘点表行"));
    } else {
        // The product's first default unit is the least 编号 of its default
        // unit rows joined here (a stock row is one product of the
        // warehouse, so each group is one line): the unit rows are looked
        // at once, not again for every row to rule out an earlier one.
        // Grouped in the order the lines take, so one sort serves both: the
        // order names the grouping's own columns, in its order (a product
        // stands once in a warehouse, so the last two never decide the
        // order; SQLite sorts a second time for an order that is only a
        // prefix).
        const QString order = QStringLiteral("p.类别,p.品名,m.商品编号,m.数量,p.平均价");
        DbParamList params{{QStringLiteral("w"), request.warehouseId}, {QStringLiteral("n"), no}};
        if (!category.isEmpty())
            params.append({QStringLiteral("c"), pattern});
        lines = main.exec(QStringLiteral("insert into 仓库盘点明细 (单号,商品编号,单位编号,数量,现存数量,平均价) "
                                         "select :n,m.商品编号,min(u.编号),m.数量,m.数量,p.平均价 "
                                         "from 仓库库存 m "
                                         "join 商品资料 p on p.商品编号=m.商品编号 "
                                         "join 商品价格 u on u.商品编号=m.商品编号 and u.默认单位<>0 "
                                         "where m.仓库编号=:w and p.停用=0") +
                              filters + QStringLiteral(" group by ") + order + QStringLiteral(" order by ") + order,
                          params);
        if (written)
            quantity = sheetQuantity(main, QStringLiteral("仓库盘点明细"), no);
    }
    if (written)
        *written = {lines, quantity, Money()};
    logStockTaking(main, actor, QStringLiteral("生成盘点单-") + no);
    tx.commit();
    return no;
}

SheetUpdate updateStockFromSheet(Db &main, const QString &no, const QVariant &moveDate, const StockTakingActor &actor)
{
    Transaction tx(main);
    // Claiming the flag first holds the header row: a second workstation
    // waits here and then finds the sheet updated.
    const int claimed = main.exec(
        QStringLiteral("update 仓库盘点主表 set 盘点日期=:d,更新=1,开单人员=:o where 盘点单号=:n and 更新=0"),
        {{QStringLiteral("d"), todayText(actor)}, {QStringLiteral("o"), actor.operatorName}, {QStringLiteral("n"), no}});
    if (claimed == 0) {
        const bool exists = main.scalar(QStringLiteral("select count(*) as c from 仓库盘点主表 where 盘点单号=:n"),
                                        {{QStringLiteral("n"), no}})
                                .toInt() > 0;
        return exists ? SheetUpdate::AlreadyUpdated : SheetUpdate::NotFound;
    }
    const int warehouse = main.scalar(QStringLiteral("select 盘点仓库 from 仓库盘点主表 where 盘点单号=:n"),
                                      {{QStringLiteral("n"), no}})
                              .toInt();
    const DbRows lines = main.select(
        QStringLiteral("select 商品编号,数量,平均价,现存数量,自动编号 from 仓库盘点明细 where 单号=:n order by 自动编号"),
        {{QStringLiteral("n"), no}});
    if (lines.isEmpty())
        return SheetUpdate::NoLines;  // rolled back: the flag stays 0
    QVector<CountedStock> counted;
    counted.reserve(lines.size());
    for (const QVariantList &r : lines.rows)
        counted.append({r[0].toInt(), Money::fromVariant(r[1]), Money::fromVariant(r[2])});
    logStockTaking(main, actor, QStringLiteral("更新仓库盘点单-") + no);
    const QVector<Money> booked = postCountedStockLines(main, no, warehouse, counted, moveDate);
    // Sales since the sheet was made: the sheet keeps the stock it really
    // replaced, so its gain or loss is the movement rows' one.
    QVector<QPair<QVariant, Money>> replaced;
    Money total;
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantList &r = lines.rows[i];
        if (booked[i] != Money::fromVariant(r[3]))
            replaced.append({r[4], booked[i]});
        total += (counted[i].counted - booked[i]) * counted[i].price;
    }
    setLinesBookedStock(main, replaced);
    if (!replaced.isEmpty())
        main.exec(QStringLiteral("update 仓库盘点主表 set 盈亏金额=:a where 盘点单号=:n"),
                  {{QStringLiteral("a"), total.toVariant()}, {QStringLiteral("n"), no}});
    tx.commit();
    return SheetUpdate::Updated;
}

// ---- The collector's file

CollectorParse parseCollectorFile(const QByteArray &bytes)
{
    CollectorParse out;
    const QString notText = QStringLiteral("所选文件不是盘点机生成的文本文件,请重新选择!");
    if (bytes.contains('\0') || !isWellFormedGbk(bytes)) {
        out.error = notText;
        return out;
    }
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        decoder = QStringDecoder("GB18030");
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        out.error = notText;
        return out;
    }
    QHash<QString, int> at;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('~'));
        const QString barcode = fields[0].trimmed();
        if (fields.size() > 1 && !fields[1].trimmed().isEmpty()) {
            bool ok = false;
            const double n = fields[1].trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(n) || n < 0) {
                out.scans.clear();
                out.error = QStringLiteral("盘点文件第%1行的数量“%2”不是有效数字,请检查文件后重新导入!")
                                .arg(i + 1)
                                .arg(fields[1].trimmed().left(20));
                return out;
            }
        }
        auto it = at.find(barcode);
        if (it == at.end()) {
            at.insert(barcode, out.scans.size());
            out.scans.append({barcode, 1});
        } else {
            ++out.scans[*it].count;
        }
    }
    return out;
}

QVector<CollectorLine> prepareCollectorLines(Db &main, const QVector<CollectorScan> &scans, int warehouseId)
{
    QVector<CollectorLine> out;
    out.reserve(scans.size());
    Transaction tx(main);
    for (const CollectorScan &s : scans) {
        CollectorLine l;
        l.barcode = s.barcode;
        l.count = s.count;
        if (!s.barcode.isEmpty()) {
            const DbRows p = main.select(
                QStringLiteral("select 商品编号,品名,平均价 from 商品资料 where 条形码=:a order by 停用,商品编号 limit 1"),
                {{QStringLiteral("a"), s.barcode}});
            if (!p.isEmpty()) {
                l.productId = p.rows[0][0].toInt();
                l.name = p.rows[0][1].toString();
                l.cost = Money::fromVariant(p.rows[0][2]);
                const DbRows u = main.select(QStringLiteral("select 编号,单位 from 商品价格 where 商品编号=:a and 默认单位<>0 "
                                                            "order by 编号 limit 1"),
                                             {{QStringLiteral("a"), l.productId}});
                if (!u.isEmpty()) {
                    l.unitId = u.rows[0][0].toInt();
                    l.unit = u.rows[0][1].toString();
                }
            }
        }
        if (l.productId != 0) {
            const DbRows st = main.select(QStringLiteral("select 数量 from 仓库库存 where 商品编号=:a and 仓库编号=:b"),
                                          {{QStringLiteral("a"), l.productId}, {QStringLiteral("b"), warehouseId}});
            if (st.isEmpty())
                main.exec(QStringLiteral("insert into 仓库库存(商品编号,仓库编号,数量) values(:a,:b,0) "
                                         "on conflict (商品编号,仓库编号) do nothing"),
                          {{QStringLiteral("a"), l.productId}, {QStringLiteral("b"), warehouseId}});
            else
                l.stock = Money::fromVariant(st.rows[0][0]);
        }
        out.append(l);
    }
    tx.commit();
    // Lines without a product last, as the list shows them.
    std::stable_sort(out.begin(), out.end(),
                     [](const CollectorLine &a, const CollectorLine &b) { return a.productId > b.productId; });
    return out;
}

QString generateCollectorSheet(Db &main, const QVector<CollectorLine> &lines, int warehouseId,
                               const StockTakingActor &actor)
{
    Transaction tx(main);
    const QString no = insertSheetHeader(main, warehouseId, actor, true);
    QVector<QVariantList> rows;
    for (const CollectorLine &l : lines)
        if (l.valid())
            rows.append({no, l.productId, l.unitId, Money(l.count).toVariant(), l.stock.toVariant(), l.cost.toVariant()});
    main.insertRows(QStringLiteral("仓库盘点明细"),
                    {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("单位编号"), QStringLiteral("数量"),
                     QStringLiteral("现存数量"), QStringLiteral("平均价")},
                    rows);
    tx.commit();
    return no;
}

}  // namespace tavk
