/*
 * Reports a failed database connection and waits for a server without freezing the program for the
 * whole timeout. An error is first sorted into a kind of problem, the kind picks the text, and the
 * text goes into a box along with the raw details. The wait runs the check on a second thread,
 * which shares only an atomic result with the caller; a dialog closes either when that thread
 * finishes or when the user gives up.
 */
#include "core/shell/connection_problem.h"

#include "core/services/paths.h"
#include "platform/desktop.h"
#include "platform/form_kit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

namespace tavk {

QString connectFailureText(const DbParams &p, ConnectProblem problem, const QString &localFile)
{
    // A data file has no server settings to show, so problem and localFile play no part here.
    if (p.engine == DbEngine::Sqlite)
        return QStringLiteral("无法打开数据文件：") + QDir::toNativeSeparators(p.file);
    const QString initdb = initdbCommand();
    QString what;
    // There is no default case: a new ConnectProblem value needs its own text here, or the message
    // opens with an empty first part.
    switch (problem) {
    case ConnectProblem::Unreachable:
        what = QStringLiteral("无法连接数据库服务器：服务器没有响应（最多等待 %1 秒）。请确认服务器已开机、PostgreSQL 服务已启动，"
                              "并且本机可以访问它（服务器的 listen_addresses、防火墙）。")
                   .arg(p.connectTimeoutSeconds);
        break;
    case ConnectProblem::Login:
        what = QStringLiteral("数据库服务器拒绝登录：用户名或密码不正确，或者服务器的 pg_hba.conf 不允许本机连接。");
        break;
    case ConnectProblem::CatalogMissing:
        what = QStringLiteral("数据库服务器上没有数据库“%1”：请先用 %2 --pg 建立，或者改正数据库名。").arg(p.database, initdb);
        break;
    case ConnectProblem::Other:
        what = QStringLiteral("无法连接数据库服务器。");
        break;
    }
    // The arg call belongs to the second literal alone, so percent signs already in what are left
    // as they are. Markers are filled by number, not by position: %6, the command, stands before
    // %5, the settings file.
    return what + QStringLiteral("\n\n当前设置：服务器 %1，端口 %2，用户 %3，数据库 %4\n\n"
                                 "修改设置：运行\n"
                                 "  %6 --set-local %5 --host 服务器 --port 端口 --user 用户 "
                                 "--password-file 密码文件 --catalog 数据库\n"
                                 "（只写要改的项），然后按“重新连接”。")
                      .arg(p.host, QString::number(p.port), p.user, p.database, QDir::toNativeSeparators(localFile), initdb);
}

void showConnectFailure(const DbParams &params, ConnectProblem problem, const QString &details)
{
    desktop().messages().showDetailed(MessageKind::Error, QStringLiteral("数据库没有连接"),
                                      connectFailureText(params, problem, localDataFile()), details);
}

void showConnectFailure(const DbParams &params, const DbError &error)
{
    // The same text serves the diagnosis and the box's details; the short message steps in when
    // the error has no details.
    const QString details = error.details().isEmpty() ? error.message() : error.details();
    // Only a failure to connect is worth diagnosing; other kinds of error go straight to Other.
    const ConnectProblem problem = error.kind() == DbError::Kind::CannotConnect
                                       ? diagnoseConnectProblem(params, details)
                                       : ConnectProblem::Other;
    showConnectFailure(params, problem, details);
}

// The dialog never accepts itself: its button rejects, and waitForServer connects the accept.
ConnectingDialog::ConnectingDialog(const DbParams &params, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectingDialog"));
    setWindowTitle(QStringLiteral("连接数据库"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    textLabel = named<QLabel>(this, "textLabel",
                              QStringLiteral("正在连接数据库服务器 %1（端口 %2，数据库 %3）……\n最多等待 %4 秒。")
                                  .arg(params.host)
                                  .arg(params.port)
                                  .arg(params.database)
                                  .arg(params.connectTimeoutSeconds));
    layout->addWidget(textLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    giveUpButton = named<QPushButton>(this, "giveUpButton", QStringLiteral("放弃"));
    buttons->addWidget(giveUpButton);
    layout->addLayout(buttons);
    connect(giveUpButton, &QPushButton::clicked, this, &QDialog::reject);
}

ServerWait waitForServer(const DbParams &params, QWidget *parent)
{
    // Without a server there is nothing to wait for, so a data file counts as answered.
    if (params.engine != DbEngine::Postgres)
        return ServerWait::Answered;
    // The thread owns what it reads; a wait the user gave up on ends on its
    // own within the timeout and deletes its thread.
    auto answer = std::make_shared<std::atomic<int>>(-1);
    // params and the shared pointer are captured by value, so the thread can outlive this call
    // after the user gives up.
    QThread *probe = QThread::create([params, answer] { answer->store(serverAnswers(params) ? 1 : 0); });
    // Once box.exec() has run its event loop the probe may already be deleted, so nothing below it
    // may use the pointer; the result is read from answer instead.
    QObject::connect(probe, &QThread::finished, probe, &QObject::deleteLater);
    ConnectingDialog box(params, parent);
    // Connected before the start so the end cannot be missed. The signal comes from the other
    // thread and is queued: a probe that ends just after the 400 ms wait still closes the box once
    // exec runs.
    QObject::connect(probe, &QThread::finished, &box, &QDialog::accept);
    probe->start();
    // A server on the shop's network answers at once: no box flashes up.
    if (!probe->wait(QDeadlineTimer(400)) && box.exec() != QDialog::Accepted)
        return ServerWait::GaveUp;
    // Reached only after the probe has finished, so answer holds 1 or 0 by now.
    return answer->load() == 1 ? ServerWait::Answered : ServerWait::NoAnswer;
}

}  // namespace tavk

#include "moc_connection_problem.cpp"
