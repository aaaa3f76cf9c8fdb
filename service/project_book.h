// Projects without widgets: the project jobs with their follow-up contacts
// (Quenda_商务安排, Quenda_商务跟进) and the software and website projects
// (互联项目), with the date rules that say what is overdue or due.
//
// Each save and delete is ONE transaction (joining the caller's). A new
// job's or project's number is drawn inside it; a change or delete locks
// the row first, and the delete's refusal of a completed or cancelled row
// is decided on what the locked row holds. A refusal is thrown as
// ProjectRefused (the operator's text) and nothing stays written.
#pragma once

#include "platform/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <optional>

namespace tavk {

class ProjectRefused : public DbError {
public:
    explicit ProjectRefused(const QString &message) : DbError(message) {}
};

struct ProjectProblem {
    QString message;
    QString box;
};

// "本单已完成或已销单,不能删除!"
QString closedProjectText();

// ---- project jobs

struct ProjectJob {
    QString no;          // 单号; the proposed one while adding
    QDate entered;       // 输入日期
    QDate taken;         // 接单时间
    int taker = 0;       // 接单人员
    QString customer;    // 客户
    QString contact;     // 联系人
    QString reach;       // 联系 (telephone or address)
    QString project;     // 项目
    QString need;        // 需求
    QDate deadline;      // 规定时间
    int department = 0;  // 移交部门
    int handedTo = 0;    // 移交人员
    QDate handedOn;      // 移交时间
    QString progress;    // 进度
    bool done = false;   // 完成
    bool cancelled = false;  // 取消
    QDate closedOn;      // 完成时间
    int closer = 0;      // 销单人员
    bool visited = false;    // 跟进 (return visit made)
    QDate visitedOn;     // 跟进时间
    int visitor = 0;     // 跟进人员
    QString visitNote;   // 跟进意见
    int shopId = 1;
};

std::optional<ProjectProblem> checkProjectJob(const ProjectJob &j);

struct FollowUp {
    int id = 0;          // 编号; 0 for a new one
    QString jobNo;       // 商务号
    int employee = 0;    // 跟进人员
    QDate date;          // 跟进日期
    QDate next;          // 下次日期
    QString content;     // 跟进
};

std::optional<ProjectProblem> checkFollowUp(const FollowUp &f);

// A job is overdue when its deadline is on or before today.
bool jobOverdue(const QDate &deadline, const QDate &today);

// What the reminder knows of an open job.
struct OpenJob {
    QString customer;
    QString project;
    QDate deadline;
    QDate latestNext;  // the latest 下次日期 of its follow-ups (null: none)
};

// The reminder's messages: first every overdue job, then per job its
// appointment (due, or never made), in the jobs' order.
QStringList reminderMessages(const QVector<OpenJob> &jobs, const QDate &today);

class ProjectBook {
public:
    explicit ProjectBook(Db &db) : m_db(db) {}

    // Adds (number drawn inside, written back) or changes the job, with its
    // log line.
    void save(ProjectJob &j, bool adding, const QDate &day, int machineNo);
    // Refused for a completed or cancelled job; takes its follow-ups along.
    void remove(const QString &no);

    // Adds (id written back) or changes a follow-up of a job that still
    // exists.
    void saveFollowUp(FollowUp &f);
    void removeFollowUp(int id);

    // The open, not cancelled jobs of the branch condition (`shopid=:shop`
    // unless allBranches) with their latest next contact date.
    QVector<OpenJob> openJobs(bool allBranches, int shopId);

private:
    Db &m_db;
};

// ---- software and website projects

struct WebProject {
    QString no;           // 单号
    QDate entered;        // 输入日期
    QString company;      // 公司
    QString contact;      // 联系人
    QString phone;        // 电话
    QString address;      // 地址
    QString qq;           // QQ
    QString email;        // 邮箱
    QString postcode;     // 邮编
    QString kind;         // 项目
    QString member;       // 会员
    QDate start;          // 开始日期
    QDate expiry;         // 到期日期
    QDate remind;         // 提醒日期 (null: none)
    QString platform;     // 平台
    QString domain;       // 域名
    QString filing;       // 备案
    QString domainPassword;    // 域密
    QString hostAddress;       // 空IP
    QString ftpName;           // FTP
    QString hostPassword;      // 空密
    QString databaseAddress;   // 数IP
    QString databaseName;      // 数名
    QString databasePassword;  // 数密
    QString price;        // 价格
    QString progress;     // 进度
    bool done = false;
    bool cancelled = false;
    QString remark;       // 备注
    int shopId = 1;
};

// The seven entries of the project-type drop-down.
QStringList webProjectKinds();

// The address of the management platform to open: only http and https
// (empty: nothing to open).
std::optional<QUrl> platformAddress(const QString &text);
// The domain's site: "http://" + the domain (a domain typed with http://
// or https:// keeps it). Empty or not a host name: nothing.
std::optional<QUrl> domainAddress(const QString &domain);

std::optional<ProjectProblem> checkWebProject(const WebProject &p);

// The fixed lists: projects due for a reminder and expired ones (never a
// cancelled one), and every unfinished one.
enum class WebProjectList { ReminderDue, Expired, Unfinished };

class WebProjectBook {
public:
    explicit WebProjectBook(Db &db) : m_db(db) {}

    void save(WebProject &p, bool adding, const QDate &day, int machineNo);
    // Refused for a completed or cancelled project.
    void remove(const QString &no);

    // The SQL and parameters of a due list for today.
    static QPair<QString, DbParamList> listQuery(WebProjectList list, const QDate &today);

private:
    Db &m_db;
};

}  // namespace tavk
