// A program folder of its own for a test class: PritFiles/ holds the stamp
// pictures of the source tree, and TAVK_HOME points at it between enter()
// and leave().
#pragma once

#include "tests/common/testdb.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace tavk::test {

class ProgramHome {
public:
    explicit ProgramHome(QString name = QStringLiteral("home")) : m_name(std::move(name)) {}

    void enter()
    {
        m_saved = qgetenv("TAVK_HOME");
        m_home = tempDir() + QLatin1Char('/') + m_name;
        QDir().mkpath(m_home + QStringLiteral("/PritFiles"));
        const QString src = qEnvironmentVariable("TAVK_SOURCE_DIR") + QStringLiteral("/templates/");
        for (const char *f : {"ysk.bmp", "wsk.bmp", "yjs.bmp", "wjs.bmp"})
            QFile::copy(src + QLatin1String(f), m_home + QStringLiteral("/PritFiles/") + QLatin1String(f));
        qputenv("TAVK_HOME", m_home.toLocal8Bit());
    }
    void leave()
    {
        if (m_saved.isEmpty())
            qunsetenv("TAVK_HOME");
        else
            qputenv("TAVK_HOME", m_saved);
    }
    QString path() const { return m_home; }

private:
    QString m_name;
    QByteArray m_saved;
    QString m_home;
};

}  // namespace tavk::test
