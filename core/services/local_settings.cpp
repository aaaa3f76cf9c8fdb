#include "core/services/local_settings.h"

#include "core/services/session.h"

namespace tavk {

namespace {
QString trimRight(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}
}  // namespace

void readLocalSettings(Db &local, Session &s)
{
    DbRows r = local.select(QStringLiteral("select * from 一般数据表 order by 编号 limit 1"));
    if (r.isEmpty())
        return;
    auto text = [&](const char *f) { return r.value(0, QLatin1String(f)).toString(); };
    auto num = [&](const char *f) { return r.value(0, QLatin1String(f)).toInt(); };
    s.gPosBarcodeInput = num("postmid");
    s.gPosAutoPrint = num("posdyid");
    s.gPosPrintTwice = num("posdycs");
    s.gPosAccountId = num("bankid");
    s.gPosWarehouseId = num("wareid");
    s.gPosCustomerId = num("cusid");
    s.gSqlServer = text("web1").trimmed();
    s.gSqlUser = text("web2").trimmed();
    s.gSqlPassword = text("web3");
    s.gSqlCatalog = text("web4").trimmed();
    s.gTitleName = text("web5").trimmed();
    s.gHelpBaseUrl = trimRight(text("web7"));
    s.gPosNoRounding = num("comid");
    s.gRunMode = text("type").trimmed();
}

}  // namespace tavk
