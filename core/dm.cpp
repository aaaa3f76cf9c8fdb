/*
 * Holds the program's single data module and works out where its two databases are.
 * DataModuleCreate turns the session's run mode into connection parameters and has to run first;
 * main() and local() then connect on first use and hand out the same connection afterwards.
 */
#include "core/dm.h"

#include "core/paths.h"
#include "core/session.h"

namespace tavk {

namespace {
TDM *g_dm = nullptr;
}

TDM *DM() { return g_dm; }
void setDM(TDM *dm) { g_dm = dm; }

void parseServerAddress(const QString &text, QString *host, int *port)
{
    QString t = text.trimmed();
    *port = 5432;
    // A comma wins over a colon: "server1,5433" gives host server1 and port 5433. A colon counts
    // only when it is the sole one, so an IPv6 address stays whole.
    int sep = t.lastIndexOf(QLatin1Char(','));
    if (sep < 0 && t.count(QLatin1Char(':')) == 1)
        sep = t.indexOf(QLatin1Char(':'));
    if (sep > 0) {
        bool ok = false;
        int p = t.mid(sep + 1).trimmed().toInt(&ok);
        // A port that isn't a number from 1 to 65535 is not split off: the whole text stays the
        // host, with port 5432.
        if (ok && p > 0 && p < 65536) {
            *port = p;
            t = t.left(sep).trimmed();
        }
    }
    *host = t;
}

TDM::TDM(QObject *parent) : QObject(parent) {}

TDM::~TDM()
{
    // Only the registered module clears the pointer, so DM() gives null and not a dangling
    // pointer.
    if (g_dm == this)
        g_dm = nullptr;
}

void TDM::DataModuleCreate()
{
    Session &s = session();
    m_localParams = DbParams::sqlite(s.gLocalConnStr.isEmpty() ? localDataFile() : s.gLocalConnStr);
    if (s.gRunMode == QStringLiteral("单机")) {
        s.gSqlServer = s.gComputerName;
        s.gMachineNo = 1;
        m_mainParams = DbParams::sqlite(mainDataFile());
        // The local connection sees the main tables too; its own scratch
        // tables of the same names come first.
        m_localParams.attach = {{QStringLiteral("maindb"), mainDataFile()}};
        return;
    }
    // 局域网, 互联网 and any other value: the server of the local settings.
    m_mainParams = DbParams();
    m_mainParams.engine = DbEngine::Postgres;
    parseServerAddress(s.gSqlServer, &m_mainParams.host, &m_mainParams.port);
    m_mainParams.user = s.gSqlUser;
    m_mainParams.password = s.gSqlPassword;
    m_mainParams.database = s.gSqlCatalog;
    m_mainParams.connectTimeoutSeconds = 60;
}

void TDM::connectMain()
{
    if (!Connection1)
        Connection1 = Db::open(QStringLiteral("Connection1"), m_mainParams);
}

void TDM::connectLocal()
{
    if (!Connection2)
        Connection2 = Db::open(QStringLiteral("Connection2"), m_localParams);
}

Db &TDM::main()
{
    connectMain();
    return *Connection1;
}

Db &TDM::local()
{
    connectLocal();
    return *Connection2;
}

}  // namespace tavk
