#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace tavk {

QString SingleInstance::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    return folder;
}

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : m_path(QDir(folder).filePath(name + QStringLiteral(".lock"))),
      m_socketPath(QDir(folder).filePath(name + QStringLiteral(".sock"))),
      m_lock(std::make_unique<QLockFile>(m_path))
{
    // A running copy keeps its lock however long it runs: only a lock whose
    // process is gone counts as stale, never one that is merely old.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

bool SingleInstance::listenForShowRequests(std::function<void()> onRequest)
{
    if (!m_held)
        return false;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, no live copy uses the socket: one left behind by a
    // copy that died is only in the way.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        m_server.reset();
        return false;
    }
    QLocalServer *server = m_server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, onRequest] {
        // The connection itself is the request; nothing is read from it.
        while (QLocalSocket *s = server->nextPendingConnection()) {
            s->disconnectFromServer();
            s->deleteLater();
            if (onRequest)
                onRequest();
        }
    });
    return true;
}

bool SingleInstance::askRunningCopyToShow(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

}  // namespace tavk
