// The alert counters of the navigation pages: how much work is waiting in
// each business area (open orders, unpaid bills, unaudited stock
// documents, open repair jobs ...). A page asks by inserting a showrunning
// row (showid = the page, shopid = the branch, 0 for all branches); the
// handler here counts and leaves the page's one row in jdlsb (l1..l8),
// which the page reads straight afterwards.
#pragma once

#include "platform/db.h"

#include <array>

namespace tavk {

// The pages that have counters (jdlsb.showid).
namespace navpage {
inline constexpr int Purchasing = 1;
inline constexpr int Sales = 2;
inline constexpr int Warehouse = 3;
inline constexpr int Finance = 4;
inline constexpr int ComputerShop = 5;
}  // namespace navpage

using NavigationCounts = std::array<int, 8>;

// The counters l1..l8 of a page for one branch (0: every branch); a page
// without counters gets zeros. One statement per page.
NavigationCounts countNavigationAlerts(Db &db, int showId, int shopId);

// The showrunning handler: counts the request's page and branch and
// replaces the page's jdlsb row with them. A branch that is no number is
// refused (DbError), so the request is not kept.
void fillNavigationCounters(Db &db, const DbParamList &requestRow);

}  // namespace tavk
