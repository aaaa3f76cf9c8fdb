// "报障维护管理" (RepairJobListScreen): the repair desk. Lists the repair
// jobs, filters and searches them, warns once about the overdue ones, opens
// the repair dialog to take in, copy, change or complete a job, deletes open
// jobs, takes the customer's money through the receive/pay dialog (or books
// a job of no charge as free service), records the job's profit for the
// commissions, and prints the job forms. The writing is RepairJobBook's.
#pragma once

#include "core/shell/document_opener.h"
#include "platform/db.h"
#include "platform/form_kit.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTimer;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class RepairJobListScreen : public FirstShow<QWidget>, public OpenableByNumber {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZServicefrm")
public:
    explicit RepairJobListScreen(QWidget *parent = nullptr);
    ~RepairJobListScreen() override;

    void FormShow() override;
    void openByNumber(const QString &no) override;

    // The filters (the radio buttons) and the search.
    enum class Filter { Open, Unpaid, All, Overdue };
    void setFilter(Filter f);
    Filter filter() const;
    void searchClick();

    void addClick();       // 新增
    void copyClick();      // 复制新增
    void changeClick();    // 修改 (and a double-click)
    void completeClick();  // 维护完成
    void deleteClick();    // 删除
    void payClick();       // 收款
    void profitClick();    // 显示利润
    void profitEntryClick();  // 利润审核
    void printJob(int item);  // the print menu's items, in menu order
    // The overdue reminder: one box per overdue open job.
    void remindOverdue();
    // The single-shot timer that runs the reminder after opening (null once
    // it ran).
    QTimer *reminderTimer() const { return m_reminder; }

    // The current job (empty when the list is empty).
    QString currentReportNo() const;
    // Reopens the list with its last query, the current job kept when it is
    // still listed.
    void reload();
    // Runs a query into the list; the band caption becomes caption + the
    // suffix.
    void openList(const QString &sql, const DbParamList &params, const QString &caption);
    QString bandCaption() const;

    DataSet *q1 = nullptr;  // the jobs
    DataSet *q2 = nullptr;  // the current job's parts lines
    DataGrid *g1 = nullptr;
    QLabel *band = nullptr;
    QToolButton *b0 = nullptr, *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr,
                *b6 = nullptr, *b7 = nullptr, *b8 = nullptr, *b9 = nullptr, *bSearch = nullptr;
    QLineEdit *e_profit = nullptr;
    QCheckBox *c_design = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr, *r4 = nullptr;
    QComboBox *com1 = nullptr;
    QLineEdit *E1 = nullptr;
    QMenu *printMenu = nullptr;

private:
    void loadLines();
    void showProfit();
    void openDialog(int mode, int newKind);
    int paidLockOf() const;
    bool currentFlag(const char *field) const;

    QString m_sql;
    DbParamList m_params;
    QString m_lastLinesNo;
    QPointer<QTimer> m_reminder;
};

}  // namespace tavk
