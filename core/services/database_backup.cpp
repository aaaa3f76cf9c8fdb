/*
 * Writes a backup of the main database to a file, with SQLite's own copy command or with pg_dump,
 * as backupDatabase picks by the engine. Both ways first write a sibling file and hand it to
 * replaceWith, so an existing backup is not touched until the new copy is complete. Failures leave
 * as DbError, after the unfinished file, if one was begun, has been removed.
 */
#include "core/services/database_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tavk {

namespace {

// A file beside the target: written first, renamed over the target only
// when complete.
QString unfinishedFile(const QString &file)
{
    // The suffix goes after the whole name (books.db gives books.db.tmp), so both files share a
    // folder and the final rename needs no copy across file systems.
    return file + QStringLiteral(".tmp");
}

void replaceWith(const QString &unfinished, const QString &file)
{
    // QFile::rename doesn't overwrite, so the old backup has to go first. If it can't be removed
    // it stays, and the new copy is dropped.
    if (QFile::exists(file) && !QFile::remove(file)) {
        QFile::remove(unfinished);
        throw DbError(QStringLiteral("不能覆盖备份文件：") + file);
    }
    if (!QFile::rename(unfinished, file)) {
        QFile::remove(unfinished);
        throw DbError(QStringLiteral("不能写入备份文件：") + file);
    }
}

void backupSqlite(Db &main, const QString &file)
{
    // SQLite refuses VACUUM inside a transaction; asking first gives the user a readable message.
    if (main.inTransaction())
        throw DbError(QStringLiteral("备份不能在未完成的业务中进行"));
    const QString unfinished = unfinishedFile(file);
    // VACUUM INTO fails on a file that already has content, such as one left by an interrupted
    // run.
    QFile::remove(unfinished);
    // VACUUM INTO takes the file name as an expression, so it is bound.
    try {
        main.exec(QStringLiteral("vacuum into :a"), {{QStringLiteral("a"), unfinished}});
    } catch (const DbError &) {
        QFile::remove(unfinished);
        throw;
    }
    replaceWith(unfinished, file);
}

// One field of a password-file line: ':' and '\' are escaped.
QString pgpassField(const QString &v)
{
    QString out = v;
    // Backslashes go first; otherwise the one added before a colon would itself be doubled. Thus
    // a:b\c becomes a\:b\\c.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return out;
}

void backupPostgres(const DbParams &p, const QString &file)
{
    const QString program = pgDumpProgram();
    if (program.isEmpty())
        throw DbError(QStringLiteral("没有找到 PostgreSQL 备份程序 pg_dump，请安装 PostgreSQL 客户端"));

    // The object must outlive the pg_dump run: its destructor deletes the file, on a throw too.
    QTemporaryFile pass(QDir::tempPath() + QStringLiteral("/tavk-pgpass-XXXXXX"));
    if (!pass.open())
        throw DbError(QStringLiteral("不能建立临时文件"));
    // On Unix, libpq ignores a password file that group or others can access.
    pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    pass.write((QStringLiteral("*:*:*:") + pgpassField(p.user) + QLatin1Char(':') + pgpassField(p.password) + QLatin1Char('\n'))
                   .toUtf8());
    // pg_dump is another process and sees only what has left Qt's write buffer.
    pass.flush();

    const QString unfinished = unfinishedFile(file);
    QFile::remove(unfinished);
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // libpq prefers PGPASSWORD to the password file, so an inherited value would win over the one
    // written above.
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("PGPASSFILE"), pass.fileName());
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(p.connectTimeoutSeconds));
    dump.setProcessEnvironment(env);
    // Arguments go straight to the program: no shell reads them.
    const QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                           QStringLiteral("--host"), p.host, QStringLiteral("--port"), QString::number(p.port),
                           QStringLiteral("--username"), p.user, QStringLiteral("--file"), unfinished,
                           QStringLiteral("--dbname"), p.database};
    dump.start(program, args);
    if (!dump.waitForStarted(30000)) {
        QFile::remove(unfinished);
        throw DbError(QStringLiteral("不能启动 pg_dump：") + dump.errorString());
    }
    // A large catalog takes its time; the program waits as it would for
    // any long statement.
    dump.waitForFinished(-1);
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        QFile::remove(unfinished);
        const QString err = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        throw DbError(QStringLiteral("数据库备份失败：") + err);
    }
    replaceWith(unfinished, file);
}

}  // namespace

QString pgDumpProgram()
{
    // The server's own version of pg_dump first: an older client refuses a
    // newer server.
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares as numbers, newest first: as text, "9" would come before "16". A name that isn't a
    // number counts as 0 and sorts last.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString candidate = lib.filePath(v + QStringLiteral("/bin/pg_dump"));
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

void backupDatabase(Db &main, const QString &file)
{
    if (file.trimmed().isEmpty())
        throw DbError(QStringLiteral("请选择备份文件"));
    if (main.isSqlite())
        backupSqlite(main, file);
    else
        backupPostgres(main.params(), file);
}

}  // namespace tavk
