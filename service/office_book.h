// The office records without widgets: the contact book (联系记录 with its
// photo in 图片库), the daily notes (日常记录), the announcements
// (Quenda_公告表) and the suggestion box (Quenda_建议表).
//
// Every write is ONE transaction on the given connection; a check that
// decides it runs again inside, after the row it reads is locked. A
// refusal is thrown as OfficeRefused (the operator's text), after which
// nothing is written.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace tavk {

class OfficeRefused : public DbError {
public:
    explicit OfficeRefused(const QString &message) : DbError(message) {}
};

// A required box left empty: the message and the object name of the box.
struct OfficeProblem {
    QString message;
    QString field;
};


// ---- contacts

struct Contact {
    int id = 0;             // 编号; the proposed one while adding
    QString category;       // 类别
    QString company;        // 公司
    QString name;           // 名字
    QString region;         // 地区
    QString address;        // 地址
    QString department;     // 部门
    QString position;       // 职位
    QString sex = QStringLiteral("男");
    QString married = QStringLiteral("未婚");
    QString phone;          // 电话
    QString homePhone;      // 家庭电话
    QString fax;            // 传真
    QString email;          // 电子联系
    QString postcode;       // 邮政编码
    QString idCard;         // 身份证号码
    QString education;      // 学历
    QString school;         // 毕业学院
    QString description;    // 简介
    bool organisation = false;  // 公私
    bool disabled = false;      // 停用
    int shopId = 1;
};

class ContactBook {
public:
    explicit ContactBook(Db &db) : m_db(db) {}

    // The first required box left empty, in the screen's order.
    static std::optional<OfficeProblem> check(const Contact &c);

    std::optional<Contact> find(int id);
    // Adds (c.id is the proposed number; the one taken is written back) or
    // changes the contact, with its log line. Refuses an empty required
    // box and a change of system data (删除 = 0).
    void save(Contact &c, bool adding);
    // Deletes the contact and its photo. Refused while an external loan
    // names it.
    void remove(int id);

    static QString inLoanText();
    static QString systemDataText();

private:
    Db &m_db;
};

// ---- daily notes

struct DailyNote {
    qint64 id = 0;         // 自动编号; 0 for a new note
    QDate date;            // 日期
    QString category;      // 类别
    QString subject;       // 标题 (需求客户)
    QString contact;       // 联系
    QString matter;        // 事务
    QString remark;        // 备注
    bool done = false;     // 完成
    QDate doneDate;        // 完成日期 (null: none)
    int operatorId = 0;    // 经手人
    int shopId = 1;
};

class NoteBook {
public:
    explicit NoteBook(Db &db) : m_db(db) {}
    static std::optional<OfficeProblem> check(const DailyNote &n);
    // Adds (the new key is written back) or changes the note; a subject of
    // exactly "日常" saves it as done.
    void save(DailyNote &n);
    void remove(qint64 id);

private:
    Db &m_db;
};

// ---- announcements and suggestions

struct Announcement {
    int id = 0;  // 0 for a new one
    QDate date;
    QString text;       // 公告
    bool isPublic = false;  // 公开
    int shopId = 1;
};

class AnnouncementBook {
public:
    explicit AnnouncementBook(Db &db) : m_db(db) {}
    // Adds or changes; a row of another branch is refused.
    void save(Announcement &a, int shopId);
    void remove(int id, int shopId);

    // A suggestion; an empty text is refused with emptySuggestionText().
    void suggest(const QString &writer, const QString &text, const QDate &day, int shopId);
    static QString emptySuggestionText();

    struct SalesTotal {
        QString name;
        Money total;
    };
    // The first 14 salespersons of the days' sales bills with their totals.
    QVector<SalesTotal> salesBetween(const QDate &from, const QDate &to);

private:
    Db &m_db;
};

}  // namespace tavk
