#include "bench/floor.h"

#include "core/services/movement_kinds.h"
#include "platform/money.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>

namespace tavk::bench {

double median(QVector<double> ms)
{
    if (ms.isEmpty())
        return 0;
    std::sort(ms.begin(), ms.end());
    const int n = ms.size();
    return n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
}

double medianOf(int runs, const std::function<void()> &op)
{
    op();  // warm-up: caches, prepared statements
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        op();
        ms << t.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

void printTiming(const QString &name, double ms, double floorMs)
{
    if (floorMs > 0)
        std::printf("%s: median %.2f ms, floor %.2f ms, ratio %.1f\n", name.toUtf8().constData(), ms, floorMs, ms / floorMs);
    else
        std::printf("%s: median %.2f ms\n", name.toUtf8().constData(), ms);
    std::fflush(stdout);
}

QSqlQuery &Floor::prepared(const QString &sql)
{
    auto it = m_queries.find(sql);
    if (it != m_queries.end())
        return it->second;
    QSqlQuery q(m_db.handle());
    q.setForwardOnly(true);
    if (m_db.isPostgres())
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(rewritePlaceholders(sql, nullptr)))
        throw DbError(q.lastError().databaseText(), sql);
    return m_queries.emplace(sql, std::move(q)).first->second;
}

void Floor::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, m_db.toDbValue(values[i]));
    if (!q.exec())
        throw DbError(q.lastError().databaseText(), sql);
    q.finish();
}

void Floor::plain(const QString &sql)
{
    QSqlQuery q(m_db.handle());
    if (!q.exec(sql))
        throw DbError(q.lastError().databaseText(), sql);
}

namespace {
const QString kUpsert = QStringLiteral(
    "insert into 仓库库存 (商品编号,仓库编号,数量) values (?,?,?) on conflict (商品编号,仓库编号) do update "
    "set 数量=round(coalesce(仓库库存.数量,0)+excluded.数量,4)");
const QString kMove = QStringLiteral(
    "insert into 商品流通表 (单号,商品编号,日期,进出仓,进数量,出数量,类型,价格) values (?,?,?,?,?,?,?,?)");
const QString kLog = QStringLiteral("insert into 操作流程(操作员,操作流程,操作时间) values (?,?,?)");
const QString kOpenBill = QStringLiteral(
    "insert into 财_借贷表(单号,单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,期限日期) values (?,?,?,?,?,?,?,?,?,?)");
const QString kDate = QStringLiteral("2026-03-01 00:00:00");
}  // namespace

double Floor::salesBill(const QString &no, const QVector<int> &products)
{
    const Money price(12), cost(9), qty(2);
    QElapsedTimer t;
    t.start();
    plain(m_db.isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    run(kLog, {QStringLiteral("测试"), QStringLiteral("新增销售单-") + no, kDate});
    for (int p : products)
        run(QStringLiteral("insert into 销售明细 (单号,商品编号,单位编号,数量,商品价格,进价,客户订单号) values (?,?,?,?,?,?,?)"),
            {no, p, 0, qty.toVariant(), price.toVariant(), cost.toVariant(), QStringLiteral("-")});
    run(QStringLiteral("insert into 销售主表 (销售单号,销售日期,输入日期,客户编号,销售仓库,销售员,开单人员,销售总额,实收金额) "
                       "values (?,?,?,?,?,?,?,?,?)"),
        {no, kDate, kDate, 1, 1, 1, QStringLiteral("测试"), Money(2400).toVariant(), Money(2400).toVariant()});
    for (int p : products)
        run(kMove, {no, p, kDate, 1, Money().toVariant(), qty.toVariant(), movement::salesOut(), price.toVariant()});
    for (int p : products)
        run(kUpsert, {p, 1, (-qty).toVariant()});
    for (int p : products)
        run(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(数量),0),4) from 仓库库存 where 商品编号=?) "
                           "where 商品编号=?"),
            {p, p});
    run(QStringLiteral("insert into 财_审核(单号,业务编号,业务时间,说明,金额,操作员,shopid) values (?,?,?,?,?,?,?)"),
        {no, 90202, kDate, QStringLiteral("商品销售开单"), Money(2400).toVariant(), 1, 1});
    run(kOpenBill, {no, 1, -1, QStringLiteral("销售未收款项"), Money(2400).toVariant(), Money().toVariant(), QStringLiteral("借"),
                    10901, kDate, kDate});
    plain(QStringLiteral("COMMIT"));
    return t.nsecsElapsed() / 1e6;
}

double Floor::receipt(const QString &no, const QVector<int> &products)
{
    const Money price(10), qty(3);
    QElapsedTimer t;
    t.start();
    plain(m_db.isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    run(kLog, {QStringLiteral("测试"), QStringLiteral("新增采购单-") + no, kDate});
    for (int p : products)
        run(QStringLiteral("insert into 进货明细 (单号,商品编号,单位编号,数量,商品价格,订单号) values (?,?,?,?,?,?)"),
            {no, p, 0, qty.toVariant(), price.toVariant(), QStringLiteral("-")});
    run(QStringLiteral("insert into 进货主表 (进货单号,进货日期,输入日期,进货商编号,仓库编号,收货人编号,开单人员,进货金额,应付金额) "
                       "values (?,?,?,?,?,?,?,?,?)"),
        {no, kDate, kDate, 1, 1, 1, QStringLiteral("测试"), Money(3000).toVariant(), Money(3000).toVariant()});
    for (int p : products)
        run(kMove, {no, p, kDate, 1, qty.toVariant(), Money().toVariant(), movement::purchaseIn(), price.toVariant()});
    for (int p : products)
        run(kUpsert, {p, 1, qty.toVariant()});
    for (int p : products)
        run(QStringLiteral("update 商品资料 set 现有库存=(select round(coalesce(sum(数量),0),4) from 仓库库存 where 商品编号=?),"
                           "进价=?,平均价=? where 商品编号=?"),
            {p, price.toVariant(), price.toVariant(), p});
    run(kOpenBill, {no, -1, 1, QStringLiteral("采购未付款项"), Money().toVariant(), Money(3000).toVariant(), QStringLiteral("贷"),
                    20301, kDate, kDate});
    plain(QStringLiteral("COMMIT"));
    return t.nsecsElapsed() / 1e6;
}

double Floor::select(const QString &sql, const DbParamList &params)
{
    QStringList names;
    rewritePlaceholders(sql, &names);
    QElapsedTimer t;
    t.start();
    QSqlQuery &q = prepared(sql);
    for (int i = 0; i < names.size(); ++i)
        for (const auto &p : params)
            if (p.first == names[i])
                q.bindValue(i, m_db.toDbValue(p.second));
    if (!q.exec())
        throw DbError(q.lastError().databaseText(), sql);
    QVector<QVariantList> rows;
    const int nc = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(nc);
        for (int i = 0; i < nc; ++i)
            row << q.value(i);
        rows << row;
    }
    q.finish();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace tavk::bench
