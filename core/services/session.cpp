#include "core/services/session.h"

namespace tavk {

namespace {
std::unique_ptr<Session> g_session;
}

Session &session()
{
    if (!g_session)
        g_session = std::make_unique<Session>();
    return *g_session;
}

void resetSession() { g_session = std::make_unique<Session>(); }

void Session::setSingleBranch()
{
    gShopId = 1;
    gAllBranches = 1;
    // A blank appended to a condition changes no statement.
    gShopAndFilter = QStringLiteral(" ");
    gShopWhereFilter = QStringLiteral(" ");
    gShopIdText.clear();
    gCustomerShopFilter.clear();
    gProductShopFilter.clear();
    gSupplierShopFilter.clear();
}

// Dates travel and show in ISO form, which is also what the numbering and
// the date columns compare against.
QString shortDateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
QString timeText(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }

}  // namespace tavk
