#include "core/services/requests.h"

#include "core/services/management_figures.h"
#include "core/services/member_points.h"
#include "core/services/movement_kinds.h"
#include "core/services/navigation_counters.h"

#include <QDate>
#include <QHash>

namespace tavk {

// prorunning (proid, shopid, bedate, enddate, dateid; the dates count only
// when dateid is 1; shopid 0 = every branch): rebuild 商品流动临时表 with
// the product's movements in the branch's warehouses, oldest first: the
// document number, date, kind, quantity in and out, warehouse. The table
// holds the answer to the latest request only, so two traces at once are
// taken one after the other. A stock-taking row is booked as counted in and
// booked out; the trace shows its net, the gain in or the loss out.
static void fillMovementTrace(Db &db, const DbParamList &row)
{
    if (db.isPostgres())
        db.exec(QStringLiteral("lock table 商品流动临时表 in share row exclusive mode"));
    db.exec(QStringLiteral("delete from 商品流动临时表"));
    QString sql = QStringLiteral(
        "insert into 商品流动临时表 (单号,日期,说明,进仓,出仓,仓库) "
        "select m.单号,m.日期,case when m.类型=:k then :kt else m.类型 end,"
        "case when m.类型=:k then (case when m.进数量>m.出数量 then round(m.进数量-m.出数量,2) else 0 end) "
        "else round(m.进数量,2) end,"
        "case when m.类型=:k then (case when m.出数量>m.进数量 then round(m.出数量-m.进数量,2) else 0 end) "
        "else round(m.出数量,2) end,"
        "m.进出仓 from 商品流通表 m where m.商品编号=:p");
    DbParamList params{{QStringLiteral("k"), movement::stockTaking()},
                       {QStringLiteral("kt"), QStringLiteral("仓库产品盘点")},
                       {QStringLiteral("p"), requestValue(row, QStringLiteral("proid")).toInt()}};
    const int shop = requestValue(row, QStringLiteral("shopid")).toInt();
    if (shop != 0) {
        sql += QStringLiteral(" and m.进出仓 in (select 仓库编号 from 仓库资料 where shopid=:s)");
        params.append({QStringLiteral("s"), shop});
    }
    if (requestValue(row, QStringLiteral("dateid")).toInt() == 1) {
        auto dayOf = [&row](const char *column) {
            const QVariant v = requestValue(row, QString::fromLatin1(column));
            return v.metaType().id() == QMetaType::QDate
                       ? v.toDate()
                       : QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        };
        const QDate from = dayOf("bedate"), to = dayOf("enddate");
        if (!from.isValid() || !to.isValid())
            throw DbError(QStringLiteral("追踪的日期不正确"));
        // The end day counts whole.
        sql += QStringLiteral(" and m.日期>=:b and m.日期<:e");
        params.append({QStringLiteral("b"), from.toString(QStringLiteral("yyyy-MM-dd"))});
        params.append({QStringLiteral("e"), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))});
    }
    sql += QStringLiteral(" order by m.日期,m.编号");
    db.exec(sql, params);
}

// Quenda_会员积分表 (a points ledger row of a card): sets
// Quenda_会员积分累计表.积分 and Quenda_客户资料.积分 of the card 贵宾号 to
// the sum of the card's ledger 金额.
static void fillMemberPoints(Db &db, const DbParamList &row)
{
    const int card = requestValue(row, QStringLiteral("贵宾号")).toInt();
    lockMemberCard(db, card);
    recomputeMemberPoints(db, card);
}

namespace {

QHash<QString, RequestHandler> &handlers()
{
    static QHash<QString, RequestHandler> map = [] {
        QHash<QString, RequestHandler> m;
        m.insert(QStringLiteral("showrunning"), fillNavigationCounters);
        m.insert(QStringLiteral("jytjb"), fillManagementRequest);
        m.insert(QStringLiteral("prorunning"), fillMovementTrace);
        m.insert(QStringLiteral("quenda_会员积分表"), fillMemberPoints);
        return m;
    }();
    return map;
}

}  // namespace

RequestHandler registerRequestHandler(const QString &table, RequestHandler handler)
{
    auto &map = handlers();
    const QString key = table.toLower();
    RequestHandler previous = map.value(key);
    if (handler)
        map.insert(key, std::move(handler));
    else
        map.remove(key);
    return previous;
}

void runRequestHandler(Db &db, const QString &table, const DbParamList &requestRow)
{
    const auto &map = handlers();
    auto it = map.constFind(table.toLower());
    if (it != map.constEnd() && *it)
        (*it)(db, requestRow);
}

QVariant requestValue(const DbParamList &requestRow, const QString &column)
{
    for (const auto &p : requestRow)
        if (p.first.compare(column, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

}  // namespace tavk
