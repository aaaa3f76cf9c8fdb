// One copy of the program per user: a lock file in the runtime folder named
// after the program's single-instance name. The lock goes with the process,
// so a copy that died leaves nothing that blocks the next start. The copy
// that runs listens on a local socket beside the lock; a second copy asks
// it through that socket to come to the front, then ends without a window.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

namespace tavk {

class SingleInstance {
public:
    static QString defaultName() { return QStringLiteral("Velmora-pelo"); }
    // The user's runtime folder, or the temporary folder when the system
    // has none.
    static QString defaultFolder();

    explicit SingleInstance(const QString &name = defaultName(), const QString &folder = defaultFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock (or already did): no other
    // live copy runs. A lock left by a process that no longer runs is taken
    // over. Never waits.
    bool tryAcquire();
    bool isHeld() const { return m_held; }
    QString lockFilePath() const { return m_path; }
    // The socket the running copy listens on (only this user may connect).
    QString socketPath() const { return m_socketPath; }

    // The copy holding the lock: onRequest runs (in the event loop) each
    // time a second copy asks. A socket a dead copy left is replaced.
    bool listenForShowRequests(std::function<void()> onRequest);
    // The second copy: asks the running one to show itself; false when no
    // copy answers within the time.
    bool askRunningCopyToShow(int timeoutMs = 2000) const;

private:
    QString m_path;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_held = false;
};

}  // namespace tavk
