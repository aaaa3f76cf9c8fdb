/*
 * Fills the session from the workstation's own SQLite file and reads the few settings kept outside
 * any database. At start-up control enters at readLocalSettingsFile, which opens a short-lived
 * connection and hands it to readLocalSettings to copy one row field by field. The connect timeout
 * comes from an ini file in the program's directory, the piece-entry flag from the desktop's
 * settings store.
 */
#include "core/services/local_settings.h"

#include "core/services/paths.h"
#include "core/services/session.h"
#include "platform/desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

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
    // With several rows the lowest 编号 wins, so the choice doesn't depend on storage order.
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
    // Copied untrimmed, unlike its neighbours: a blank at either end would be part of the
    // password.
    s.gSqlPassword = text("web3");
    s.gSqlCatalog = text("web4").trimmed();
    s.gTitleName = text("web5").trimmed();
    s.gHelpBaseUrl = trimRight(text("web7"));
    s.gPosNoRounding = num("comid");
    s.gRunMode = text("type").trimmed();
}

void readLocalSettingsFile(const QString &path, Session &s)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Opening a missing file would make an empty one under its name.
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("找不到本地数据文件 %1：请用 %2 --local 建立。").arg(shown, initdbCommand()));
    DbParams p = DbParams::sqlite(path);
    // The connection runs one select and closes, so it has no commits to make durable.
    p.durableCommits = false;
    p.optimizeOnClose = false;
    auto local = Db::open(QStringLiteral("LocalSettingsReader"), p);
    try {
        readLocalSettings(*local, s);
    } catch (const DbError &e) {
        // Thrown again so that the operator's message names the file; the engine's details travel
        // along. An error from Db::open passes unchanged, being outside the try.
        throw DbError(QStringLiteral("无法读取本地数据文件 %1 的设置：%2").arg(shown, e.message()), QString(),
                      DbError::Kind::Statement, e.details());
    }
}

int defaultConnectTimeout() { return 5; }

int connectTimeoutSetting()
{
    QSettings ini(programDir() + QStringLiteral("/tavk.ini"), QSettings::IniFormat);
    bool ok = false;
    const int seconds = ini.value(QStringLiteral("server/connectTimeout")).toInt(&ok);
    // A setting of 90 gives 60; a missing one, 0, -3 or a word gives the default.
    return ok && seconds > 0 ? qMin(seconds, 60) : defaultConnectTimeout();
}

namespace {
const QString kPieceEntryKey = QStringLiteral("sales/pieceEntry");
}

bool pieceEntrySalesSetting() { return desktop().settings().value(kPieceEntryKey, 0).toInt() != 0; }

void savePieceEntrySalesSetting(bool on) { desktop().settings().setValue(kPieceEntryKey, on ? 1 : 0); }

}  // namespace tavk
