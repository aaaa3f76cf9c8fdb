// One copy of the program per user: a lock file in the runtime folder named
// after the program's single-instance name. The lock goes with the process,
// so a copy that died leaves nothing that blocks the next start.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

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

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

}  // namespace tavk
