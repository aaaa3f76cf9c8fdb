#include "core/services/requests.h"

#include "core/services/management_figures.h"
#include "core/services/member_points.h"
#include "core/services/navigation_counters.h"

#include <QHash>

namespace tavk {

namespace {

// ---- Stubs until the screens that read these figures come. ----

// prorunning (proid, shopid, bedate, enddate, dateid; the dates count only
// when dateid is 1): rebuild 商品流动临时表 with the movements of the
// product: document number, date, description, quantity in and out,
// warehouse.
void fillMovementTrace(Db &, const DbParamList &) {}


}  // namespace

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
