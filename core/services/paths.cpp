/*
 * Builds the paths afresh on each call from the program folder, which TAVK_HOME replaces when set
 * and not empty.
 */
#include "core/services/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace tavk {

QString programDir()
{
    const QByteArray home = qgetenv("TAVK_HOME");
    // cleanPath drops a trailing slash, as the callers append "/data" and the like.
    if (!home.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(home));
    return QCoreApplication::applicationDirPath();
}

QString mainDataFile() { return programDir() + QStringLiteral("/data/tavk.db"); }
QString localDataFile() { return programDir() + QStringLiteral("/data/local.db"); }
QString printDir() { return programDir() + QStringLiteral("/PritFiles/"); }
QString imageDir() { return programDir() + QStringLiteral("/Images/"); }

QString initdbCommand()
{
    // Uses the executable's own folder, which TAVK_HOME doesn't move.
    const QString path = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/tavk-initdb"));
    return path.contains(QLatin1Char(' ')) ? QLatin1Char('"') + path + QLatin1Char('"') : path;
}

}  // namespace tavk
