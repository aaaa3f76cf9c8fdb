#include "platform/single_instance.h"

#include <QDir>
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
    : m_path(QDir(folder).filePath(name + QStringLiteral(".lock"))), m_lock(std::make_unique<QLockFile>(m_path))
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

}  // namespace tavk
