/*
 * Keeps files whole in the table filedepot and writes copies of them back to disk. A file comes in
 * through readLibraryUpload, which checks its name and size, and goes on to store or replace,
 * which check both again and write the bytes in the same statement as name, type and size text.
 * The writing methods each work in a transaction; replace, describe and setLocked first take the
 * row through lockedRow, so what they test can't change before they commit. On the way out
 * contents gives the bytes, and the free functions settle the name and write the file.
 */
#include "service/file_library.h"

#include "core/services/document_guards.h"
#include "core/services/operation_log.h"
#include "service/office_book.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavk {

namespace {

// Characters Windows refuses in a file name (the files go back to Windows
// desktops as well), besides the control characters.
const QString kLibraryRefusedChars = QStringLiteral("\\/:*?\"<>|");

// Shared by libraryNameProblem, which refuses such a character, and sanitisedFileName, which
// replaces it, so the two agree on what a name may hold.
bool libraryRefusedChar(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || kLibraryRefusedChars.contains(c);
}

// The size column holds this text, not a number: 1,536 bytes are stored as "1KB" and 500 bytes as
// "0KB".
QString librarySizeText(qint64 kb)
{
    return QString::number(kb) + QStringLiteral("KB");
}

}  // namespace

qint64 libraryKb(qint64 bytes)
{
    // Rounding bytes/1024 to four decimals never reaches the next whole
    // number (the largest fraction is 1023/1024), so the cut is a plain
    // whole division.
    return bytes / 1024;
}

QString libraryFileType(const QString &fileName)
{
    // The last dot counts and stays in ext: "plan.v2.doc" gives ".doc". The match is exact, so
    // "plan.docx" and "PLAN.DOC" both end as the last type below. The texts returned are stored in
    // filetype and compared again by libraryExportName and by the screen's type filter, so a
    // changed text must change there too.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot);
    if (ext == QStringLiteral(".doc"))
        return QStringLiteral("WORD文档");
    if (ext == QStringLiteral(".xls"))
        return QStringLiteral("Excel表格");
    if (ext == QStringLiteral(".jpg") || ext == QStringLiteral(".bmp"))
        return QStringLiteral("图像文件");
    return QStringLiteral("其它文件");
}

QString libraryNameProblem(const QString &fileName)
{
    // The checks run in order and the first that fails gives the text. A name of blanks counts as
    // empty.
    if (fileName.trimmed().isEmpty())
        return libraryEmptyNameText();
    // Tested before the single characters, so a name with a slash gets the text about folders
    // rather than the one about refused characters.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName == QStringLiteral(".") || fileName == QStringLiteral(".."))
        return QStringLiteral("文件名不能含有文件夹路径,请重新输入!");
    for (const QChar c : fileName)
        if (libraryRefusedChar(c))
            return QStringLiteral("文件名不能含有字符 \\ / : * ? \" < > | 或控制字符,请重新输入!");
    // Windows drops dots and spaces at the end of a name, so the file would come back under
    // another name than the one stored.
    if (fileName.endsWith(QLatin1Char('.')) || fileName.endsWith(QLatin1Char(' ')))
        return QStringLiteral("文件名不能以点或空格结尾,请重新输入!");
    if (fileName.size() > 100)
        return QStringLiteral("文件名不能超过100个字符,请重新输入!");
    return {};
}

// Changes a name where libraryNameProblem would refuse it, so a row can be written to disk
// whatever its name holds: "a:b?.doc " becomes "a_b_.doc".
QString sanitisedFileName(const QString &fileName)
{
    QString out;
    for (const QChar c : fileName)
        out.append(libraryRefusedChar(c) ? QLatin1Char('_') : c);
    // Runs after the replacing and cuts one character at a time, so a mixed tail such as ". ."
    // goes completely. A name of dots and spaces alone ends empty and gets the fixed name below.
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    if (out.isEmpty() || out == QStringLiteral(".."))
        out = QStringLiteral("文件");
    return out;
}

QString libraryTooBigText()
{
    return QStringLiteral("上传文件不能大于 1024字节(1M),操作取消！");
}

QString libraryLockedText()
{
    return QStringLiteral("档案已固定档案，不能修改，如要修改请再次执行固档操作进行取消固定档案!");
}

QString libraryNotOwnerText()
{
    return QStringLiteral("您没有查看所有的权限和更改别人的上传资料~！");
}

QString libraryEmptyNameText()
{
    return QStringLiteral("请输入文件档案名称，请保留文档后缀名！");
}

LibraryUpload readLibraryUpload(const QString &path)
{
    // The name is judged before the file is opened, and without its folder, so the path itself may
    // hold separators.
    const QFileInfo info(path);
    LibraryUpload up;
    up.name = info.fileName();
    if (const QString problem = libraryNameProblem(up.name); !problem.isEmpty())
        throw FileLibraryRefused(problem);
    QFile f(path);
    // A folder can exist at the path too; isFile keeps it out, as well as a path with nothing
    // there.
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        throw FileLibraryRefused(QStringLiteral("文件-") + up.name + QStringLiteral(" 不能读取,操作取消！"));
    // The size is checked before the bytes are read: a huge file is never
    // loaded into memory.
    if (libraryKb(f.size()) > kLibraryMaxKb)
        throw FileLibraryRefused(libraryTooBigText());
    up.bytes = f.readAll();
    // readAll returns what it got before an error and doesn't report the error itself. Without
    // this test a half-read file would be stored as if it were whole.
    if (f.error() != QFileDevice::NoError)
        throw FileLibraryRefused(QStringLiteral("文件-") + up.name + QStringLiteral(" 不能读取,操作取消！"));
    // Counted again from the bytes in hand, because the file may have grown between the first size
    // check and the read.
    up.kb = libraryKb(up.bytes.size());
    if (up.kb > kLibraryMaxKb)
        throw FileLibraryRefused(libraryTooBigText());
    up.type = libraryFileType(up.name);
    return up;
}

std::optional<LibraryEntry> FileLibrary::find(int id)
{
    // Takes no lock and leaves filecontents out, so looking up a row doesn't load the file. No row
    // gives nullopt.
    const DbRows r = m_db.select(QStringLiteral("select autoid,filetype,filename,filesize,userid,censor,note,type,showall,"
                                                "shopid from filedepot where autoid=:a"),
                                 {{QStringLiteral("a"), id}});
    if (r.isEmpty())
        return std::nullopt;
    LibraryEntry e;
    e.id = id;
    e.type = r.value(0, QStringLiteral("filetype")).toString();
    e.name = r.value(0, QStringLiteral("filename")).toString();
    e.size = r.value(0, QStringLiteral("filesize")).toString();
    e.userId = r.value(0, QStringLiteral("userid")).toInt();
    e.locked = r.value(0, QStringLiteral("censor")).toInt() != 0;
    e.note = r.value(0, QStringLiteral("note")).toString();
    e.category = r.value(0, QStringLiteral("type")).toString();
    e.shared = r.value(0, QStringLiteral("showall")).toInt() != 0;
    e.shopId = r.value(0, QStringLiteral("shopid")).toInt();
    return e;
}

// The lock meant here is the database's row lock, not the censor flag, which comes back as the
// entry's locked field. Call it inside a Transaction: the row lock lasts until that ends, and
// until then no one else can change or delete the row. That is also why find's result can be used
// without a test.
LibraryEntry FileLibrary::lockedRow(int id)
{
    if (selectForUpdate(m_db, QStringLiteral("select autoid from filedepot where autoid=:a"), {{QStringLiteral("a"), id}})
            .isEmpty())
        throw FileLibraryRefused(QStringLiteral("此文档已被删除~！"));
    return *find(id);
}

int FileLibrary::store(const LibraryUpload &file, int operatorId, int shopId, const QDateTime &when)
{
    // Checked here as well as in readLibraryUpload, since a LibraryUpload is a plain struct a
    // caller can fill by hand. For the same reason its type and kb fields aren't used: both values
    // are worked out from the name and bytes being stored.
    if (const QString problem = libraryNameProblem(file.name); !problem.isEmpty())
        throw FileLibraryRefused(problem);
    if (libraryKb(file.bytes.size()) > kLibraryMaxKb)
        throw FileLibraryRefused(libraryTooBigText());
    Transaction t(m_db);
    // The bytes go in with the row as one bound value: no row without its
    // contents is ever committed.
    m_db.exec(QStringLiteral("insert into filedepot(filetype,filename,filesize,savetime,userid,censor,showall,shopid,"
                             "filecontents) values (:a,:b,:c,:d,:e,0,0,:f,:g)"),
              {{QStringLiteral("a"), libraryFileType(file.name)},
               {QStringLiteral("b"), file.name},
               {QStringLiteral("c"), librarySizeText(libraryKb(file.bytes.size()))},
               {QStringLiteral("d"), when},
               {QStringLiteral("e"), operatorId},
               {QStringLiteral("f"), shopId},
               {QStringLiteral("g"), file.bytes}});
    // Read straight after the insert, before the log line is written: another insert on this
    // connection could put a different number in its place.
    const int id = int(m_db.lastInsertId());
    writeOperationLog(m_db, QStringLiteral("文件入库新增-文件No:") + QString::number(id));
    t.commit();
    return id;
}

void FileLibrary::replace(int id, const LibraryUpload &file, int operatorId, const QDateTime &when)
{
    if (const QString problem = libraryNameProblem(file.name); !problem.isEmpty())
        throw FileLibraryRefused(problem);
    if (libraryKb(file.bytes.size()) > kLibraryMaxKb)
        throw FileLibraryRefused(libraryTooBigText());
    Transaction t(m_db);
    // The flag is read after the row is locked, so a file locked since the operator's list was
    // loaded is still refused.
    if (lockedRow(id).locked)
        throw FileLibraryRefused(libraryLockedText());
    // Category, note, showall and shopid aren't in the list and keep their values; userid moves to
    // the replacing operator.
    m_db.exec(QStringLiteral("update filedepot set filetype=:a,filename=:b,filesize=:c,savetime=:d,userid=:e,"
                             "filecontents=:g where autoid=:id"),
              {{QStringLiteral("a"), libraryFileType(file.name)},
               {QStringLiteral("b"), file.name},
               {QStringLiteral("c"), librarySizeText(libraryKb(file.bytes.size()))},
               {QStringLiteral("d"), when},
               {QStringLiteral("e"), operatorId},
               {QStringLiteral("g"), file.bytes},
               {QStringLiteral("id"), id}});
    writeOperationLog(m_db, QStringLiteral("文件入库修改-文件No:") + QString::number(id));
    t.commit();
}

void FileLibrary::describe(int id, const QString &category, const QString &name, const QString &note, int operatorId,
                           const QDateTime &when)
{
    if (const QString problem = libraryNameProblem(name); !problem.isEmpty())
        throw FileLibraryRefused(problem);
    Transaction t(m_db);
    const LibraryEntry e = lockedRow(id);
    // Operator 1 may describe any file. The owner is tested before the lock, so another operator's
    // locked file is refused with the owner text.
    if (operatorId != 1 && operatorId != e.userId)
        throw FileLibraryRefused(libraryNotOwnerText());
    if (e.locked)
        throw FileLibraryRefused(libraryLockedText());
    // A category over 20 or a note over 50 characters is cut without a message, while a name over
    // 100 has already been refused above.
    m_db.exec(QStringLiteral("update filedepot set type=:a,filename=:b,note=:c,savetime=:d where autoid=:id"),
              {{QStringLiteral("a"), category.left(20)},
               {QStringLiteral("b"), name},
               {QStringLiteral("c"), note.left(50)},
               {QStringLiteral("d"), when},
               {QStringLiteral("id"), id}});
    t.commit();
}

void FileLibrary::setLocked(int id, bool locked)
{
    Transaction t(m_db);
    // Called for its refusal when the row is gone and for the row lock; the entry it returns isn't
    // needed. Without it the update would match no row and the log line would still be written.
    lockedRow(id);
    m_db.exec(QStringLiteral("update filedepot set censor=:a where autoid=:id"),
              {{QStringLiteral("a"), locked ? 1 : 0}, {QStringLiteral("id"), id}});
    writeOperationLog(m_db, (locked ? QStringLiteral("固档") : QStringLiteral("取消固档")) + QStringLiteral("文件No:") +
                            QString::number(id));
    t.commit();
}

int FileLibrary::removeUnlocked(const QList<int> &ids)
{
    // One transaction for the whole list: an error on one id undoes the deletes before it. Locked,
    // missing and repeated ids add nothing to the count, so 4, 5, 6 with 5 locked gives 2.
    Transaction t(m_db);
    int n = 0;
    // The lock is part of the delete itself: a file locked meanwhile stays.
    for (int id : ids)
        n += m_db.exec(QStringLiteral("delete from filedepot where autoid=:a and censor=0"), {{QStringLiteral("a"), id}});
    t.commit();
    return n;
}

QByteArray FileLibrary::contents(int id)
{
    return m_db.scalar(QStringLiteral("select filecontents from filedepot where autoid=:a"), {{QStringLiteral("a"), id}})
        .toByteArray();
}

QString libraryExportName(const QString &chosen, const QString &storedType)
{
    const QFileInfo info(chosen);
    const QString ext = info.suffix();
    // The extension chosen gives way to the stored type's.
    auto withExt = [&](const QString &wanted) {
        // The comparison is exact. For a Word file "report.doc" stays, "report" becomes
        // "report.doc", and "report.txt" loses its suffix and the dot (10 - 3 - 1 = 6 characters
        // kept) before ".doc" is added.
        if (ext == wanted)
            return chosen;
        const QString stem = ext.isEmpty() ? chosen : chosen.left(chosen.size() - ext.size() - 1);
        return stem + QLatin1Char('.') + wanted;
    };
    if (storedType == QStringLiteral("WORD文档"))
        return withExt(QStringLiteral("doc"));
    if (storedType == QStringLiteral("Excel表格"))
        return withExt(QStringLiteral("xls"));
    // The other types cover several formats, so there is no single extension to add and the user
    // has to give one.
    if (ext.isEmpty())
        throw FileLibraryRefused(QStringLiteral("请加上文档的后缀名以确定文件格式再下载~！"));
    return chosen;
}

void writeLibraryFile(const QString &path, const QByteArray &bytes)
{
    // Written beside the target and renamed over it: a failed write leaves
    // an existing file as it was.
    QSaveFile f(path);
    // The order matters: commit runs only after a complete write, and a QSaveFile destroyed
    // without commit drops what it wrote. A short write counts as a failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw FileLibraryRefused(QStringLiteral("文件-") + QFileInfo(path).fileName() +
                                 QStringLiteral(" 不能写入,操作取消！"));
}

QString writeLibraryCopy(const QString &folder, const QString &storedName, const QByteArray &bytes)
{
    // Sanitising turns separators into "_", so "a/b.doc" lands in the folder as "a_b.doc". Two
    // files with the same stored name share one path, and the later copy replaces the earlier.
    const QString path = QDir(folder).filePath(sanitisedFileName(storedName));
    writeLibraryFile(path, bytes);
    return path;
}

bool isRunnableFileName(const QString &fileName)
{
    // The part after the last dot decides, in lower case: "Setup.EXE" is runnable, "setup.exe.txt"
    // is not.
    static const QStringList runnable = {QStringLiteral("exe"), QStringLiteral("bat"), QStringLiteral("cmd"),
                                         QStringLiteral("com"), QStringLiteral("scr"), QStringLiteral("msi"),
                                         QStringLiteral("vbs"), QStringLiteral("js"),  QStringLiteral("ps1"),
                                         QStringLiteral("sh"),  QStringLiteral("desktop")};
    return runnable.contains(QFileInfo(fileName).suffix().toLower());
}

}  // namespace tavk
