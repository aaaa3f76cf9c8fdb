// Runs the built tavk-initdb as an installer would and keeps what it said.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tavk::test {

inline QString buildDir() { return QString::fromLocal8Bit(qgetenv("TAVK_BUILD_DIR")); }
inline QString initdbPath() { return buildDir() + QStringLiteral("/tavk-initdb"); }

struct Run {
    int code = -1;
    QString output;  // stdout and stderr
};

inline Run runInitdb(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(initdbPath(), args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

}  // namespace tavk::test
