// The company's file library (filedepot) without widgets: files stored
// whole in the database, their category, note and name, the lock that
// keeps a file from change and deletion, and the copies written back to
// disk byte for byte.
//
// Every write is ONE transaction; the lock and the owner are read again
// inside it after the row is locked. A refusal is thrown as
// FileLibraryRefused (the operator's text); nothing is written then.
#pragma once

#include "platform/db.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tavk {

class FileLibraryRefused : public DbError {
public:
    explicit FileLibraryRefused(const QString &message) : DbError(message) {}
};

// The largest file stored, in whole KB.
inline constexpr qint64 kLibraryMaxKb = 1024;

// Whole KB of a length as the library counts it: bytes / 1024 cut to a
// whole number (1,049,599 bytes are 1024KB, 1,049,600 bytes 1025KB).
qint64 libraryKb(qint64 bytes);
// The type shown for a name, from its extension compared exactly:
// "WORD文档" (.doc), "Excel表格" (.xls), "图像文件" (.jpg, .bmp), else
// "其它文件".
QString libraryFileType(const QString &fileName);
// Why a file name (without folder) can't be stored or written to disk:
// empty, a folder part, a character a file system refuses, "." or "..",
// longer than the column. Empty when it is fine.
QString libraryNameProblem(const QString &fileName);
// The name made safe for a file of our own: refused characters become "_".
QString sanitisedFileName(const QString &fileName);

QString libraryTooBigText();
QString libraryLockedText();
QString libraryNotOwnerText();
QString libraryEmptyNameText();

// A file read from disk for storing.
struct LibraryUpload {
    QString name;      // without folder
    QString type;      // libraryFileType(name)
    qint64 kb = 0;
    QByteArray bytes;
};

// Reads the file at path whole. Refuses (FileLibraryRefused) a file over
// the limit, one that can't be read and a name libraryNameProblem refuses.
LibraryUpload readLibraryUpload(const QString &path);

struct LibraryEntry {
    int id = 0;
    QString name;
    QString type;
    QString category;
    QString note;
    QString size;
    int userId = 0;
    bool locked = false;
    bool shared = false;
    int shopId = 1;
};

class FileLibrary {
public:
    explicit FileLibrary(Db &db) : m_db(db) {}

    std::optional<LibraryEntry> find(int id);
    // Stores a new file; returns its number.
    int store(const LibraryUpload &file, int operatorId, int shopId, const QDateTime &when);
    // Replaces the file of a row; the replacing operator becomes its owner.
    // A locked file is refused.
    void replace(int id, const LibraryUpload &file, int operatorId, const QDateTime &when);
    // Category, note and name. A locked file, a bad name and (for an
    // operator other than 1) another operator's file are refused.
    void describe(int id, const QString &category, const QString &name, const QString &note, int operatorId,
                  const QDateTime &when);
    // Locks or unlocks the file, with its log line.
    void setLocked(int id, bool locked);
    // Deletes the unlocked files among ids; locked ones stay. The number
    // deleted.
    int removeUnlocked(const QList<int> &ids);
    // The stored bytes, exactly.
    QByteArray contents(int id);

private:
    LibraryEntry lockedRow(int id);
    Db &m_db;
};

// The name a stored file is written back under, from the name chosen in
// the save dialog and the stored type: a Word file gets ".doc" and an Excel
// file ".xls" when chosen otherwise; a picture or other file chosen without
// an extension is refused (FileLibraryRefused).
QString libraryExportName(const QString &chosen, const QString &storedType);
// Writes bytes to the file whole; throws FileLibraryRefused when it can't.
void writeLibraryFile(const QString &path, const QByteArray &bytes);
// Writes the stored file into the folder under its sanitised name (a
// folder of our own, such as a QTemporaryDir's) and returns the path.
QString writeLibraryCopy(const QString &folder, const QString &storedName, const QByteArray &bytes);
// Files the desktop would run rather than open with a program.
bool isRunnableFileName(const QString &fileName);

}  // namespace tavk
