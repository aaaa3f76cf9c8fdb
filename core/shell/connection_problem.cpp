#include "core/shell/connection_problem.h"

#include "core/services/paths.h"
#include "platform/desktop.h"

#include <QDir>

namespace tavk {

QString connectFailureText(const DbParams &p, ConnectProblem problem, const QString &localFile)
{
    if (p.engine == DbEngine::Sqlite)
        return QStringLiteral("无法打开数据文件：") + QDir::toNativeSeparators(p.file);
    QString what;
    switch (problem) {
    case ConnectProblem::Unreachable:
        what = QStringLiteral("无法连接数据库服务器：服务器没有响应。请确认服务器已开机、PostgreSQL 服务已启动，"
                              "并且本机可以访问它（服务器的 listen_addresses、防火墙）。");
        break;
    case ConnectProblem::Login:
        what = QStringLiteral("数据库服务器拒绝登录：用户名或密码不正确，或者服务器的 pg_hba.conf 不允许本机连接。");
        break;
    case ConnectProblem::CatalogMissing:
        what = QStringLiteral("数据库服务器上没有数据库“%1”：请先用 tavk-initdb --pg 建立，或者改正数据库名。").arg(p.database);
        break;
    case ConnectProblem::Other:
        what = QStringLiteral("无法连接数据库服务器。");
        break;
    }
    return what + QStringLiteral("\n\n当前设置：服务器 %1，端口 %2，用户 %3，数据库 %4\n\n"
                                 "修改设置：在程序文件夹中运行\n"
                                 "  tavk-initdb --set-local %5 --host 服务器 --port 端口 --user 用户 "
                                 "--password-file 密码文件 --catalog 数据库\n"
                                 "（只写要改的项），然后重新连接。")
                      .arg(p.host, QString::number(p.port), p.user, p.database, QDir::toNativeSeparators(localFile));
}

void showConnectFailure(const DbParams &params, const DbError &error)
{
    const QString details = error.details().isEmpty() ? error.message() : error.details();
    const ConnectProblem problem = error.kind() == DbError::Kind::CannotConnect
                                       ? diagnoseConnectProblem(params, details)
                                       : ConnectProblem::Other;
    desktop().messages().showDetailed(MessageKind::Error, QStringLiteral("数据库没有连接"),
                                      connectFailureText(params, problem, localDataFile()), details);
}

}  // namespace tavk
