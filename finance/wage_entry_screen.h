// "计件数据录入": the wage records of the day. On the left the employee
// chooser (search by number, department or name over 员工资料视图); on the
// right a tab per kind of record (day/hour/overtime work, piece work,
// bonuses, penalties), each with its entry panel, its list of records with
// a total, a search, delete and print. Entries and deletes go through
// WageBook; the screen only reads the boxes and shows the answers. A
// window of its own, freed on close.
#pragma once

#include "finance/wage_book.h"
#include "platform/form_kit.h"
#include "platform/money.h"

#include <QString>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class WageEntryScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TJjsjfrm")
public:
    explicit WageEntryScreen(QWidget *parent = nullptr);
    ~WageEntryScreen() override;

    // The record tabs in the page control's order.
    enum Tab { WorkTab = 0, PieceTab = 1, BonusTab = 2, PenaltyTab = 3 };

    // One tab's list and its search panel.
    struct RecordList {
        DataSet *q = nullptr;
        DataGrid *g = nullptr;
        QLabel *total = nullptr;      // 本次查询工资总额
        QLineEdit *entryNo = nullptr;  // 录入单号
        QLineEdit *search = nullptr;
        QRadioButton *byName = nullptr, *byNumber = nullptr, *byDepartment = nullptr, *byEntry = nullptr;
        QRadioButton *byRecordDate = nullptr, *byEntryDate = nullptr;
        QDateEdit *from = nullptr, *to = nullptr;
        QToolButton *enter = nullptr, *remove = nullptr, *print = nullptr, *close = nullptr, *query = nullptr;
        QString lastSql;
        DbParamList lastParams;
    };

    void FormShow() override;
    void searchEmployees();  // a change of the search text
    void employeeChosen();   // the employee list's row changed
    void enterClick(Tab tab);
    void queryClick(Tab tab);
    void deleteClick(Tab tab);
    void printClick(Tab tab);
    void workKindChanged();
    void penaltyCategoryChosen(bool bonus);
    void penaltyItemChosen(bool bonus);
    void processListLoad();
    Money listTotal(Tab tab) const;

    QTabWidget *PageControl1 = nullptr;
    // Employee chooser.
    QLabel *L_no = nullptr, *L_name = nullptr, *L_sex = nullptr, *L_dept = nullptr, *L_home = nullptr, *pic = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;  // 工号 部门 姓名
    QLineEdit *E_search = nullptr;
    DataGrid *g1 = nullptr;
    DataSet *qe = nullptr;
    // 计天/计时/加班
    QRadioButton *w_k1 = nullptr, *w_k2 = nullptr, *w_k3 = nullptr;
    QLineEdit *w_name = nullptr, *w_qty = nullptr, *w_rate = nullptr;
    QDateEdit *w_date = nullptr;
    QLabel *w_unit = nullptr, *w_rateUnit = nullptr, *w_pay = nullptr;
    QCheckBox *w_batch = nullptr;
    // 计件
    QLineEdit *p_name = nullptr, *p_dept = nullptr, *p_quick = nullptr, *p_price = nullptr, *p_packs = nullptr,
              *p_perPack = nullptr;
    QComboBox *p_process = nullptr;
    QDateEdit *p_date = nullptr;
    QLabel *p_pieces = nullptr, *p_pay = nullptr;
    QCheckBox *p_copy = nullptr;
    // 奖励 (b_) and 考勤扣罚 (f_): index 0 penalty, 1 bonus.
    struct ItemPanel {
        QLineEdit *name = nullptr, *dept = nullptr, *note = nullptr, *qty = nullptr, *amount = nullptr;
        QComboBox *category = nullptr, *item = nullptr;
        QDateEdit *date = nullptr;
        QLabel *unit = nullptr, *pay = nullptr;
        QCheckBox *copy = nullptr;
    };
    ItemPanel f, b;
    std::array<RecordList, 4> lists;

private:
    QWidget *buildWorkTab();
    QWidget *buildPieceTab();
    QWidget *buildItemTab(bool bonus);
    QWidget *buildListPart(Tab tab, QWidget *entry);
    void reopen(Tab tab);
    void openList(Tab tab, const QString &sql, const DbParamList &params);
    void updateTotal(Tab tab);
    void copyEmployee();
    void clearEmployee();
    void showPay();
    ItemPanel &panel(bool bonus) { return bonus ? b : f; }

    struct Chosen {
        int id = 0;
        QString name;
        int department = 0;
        QString departmentName;
        Money basicWage, dayRate, hourRate, overtimeRate;
    };
    Chosen m_employee;
};

}  // namespace tavk
