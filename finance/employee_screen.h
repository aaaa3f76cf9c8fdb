// "雇员资料管理/固定工资录入" (TEmpfrm): the employee register with the
// employee's photo and fixed wage parts. A child window of the main window.
// The boxes are filled from the list's current row and read back into an
// EmployeeInput on "确定"; EmployeeRegister checks and writes it.
#pragma once

#include "finance/employee_register.h"

#include <QHash>
#include <QPair>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
class OwnerPicture;
class PictureBox;

class EmployeeScreen : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("formName", "TEmpfrm")
public:
    explicit EmployeeScreen(QWidget *parent = nullptr);
    ~EmployeeScreen() override;

    void FormShow();
    void b1Click();   // 新增 / 确定
    void b2Click();   // 修改 / 取消
    void b3Click();   // 删除
    void b10Click();  // 显示固定工资
    void searchClick();
    void pictureDblClick();
    void exportClick();
    void printClick();

    // 0 browsing, 1 adding, 2 modifying.
    int editState() const { return m_state; }

    DataSet *q1 = nullptr;  // the list of 雇员资料 with department and position names
    DataGrid *g1 = nullptr;
    QToolButton *b0 = nullptr;  // 退出
    QToolButton *b1 = nullptr;
    QToolButton *b2 = nullptr;
    QToolButton *b3 = nullptr;
    QToolButton *b4 = nullptr;  // 打印
    QToolButton *b10 = nullptr;
    QMenu *printMenu = nullptr;
    QLabel *countLabel = nullptr;

    QLineEdit *E1 = nullptr;  // search text
    QToolButton *searchButton = nullptr;
    QRadioButton *r1 = nullptr;  // 名字查询
    QRadioButton *r2 = nullptr;  // 按入职部门查询
    QRadioButton *r3 = nullptr;  // 户口所在地址查询
    QRadioButton *r4 = nullptr;  // 按工作职务查询
    QCheckBox *c1 = nullptr;     // 全部资料（包括离职）

    QLineEdit *e_no = nullptr;
    QLineEdit *e_name = nullptr;
    QComboBox *cb_sex = nullptr;
    QComboBox *cb_marriage = nullptr;
    QComboBox *cb_education = nullptr;
    QDateEdit *d_birth = nullptr;
    QDateEdit *d_work = nullptr;
    QDateEdit *d_entry = nullptr;
    QLineEdit *e_idcard = nullptr;
    QLineEdit *e_birthplace = nullptr;
    QLineEdit *e_phone = nullptr;
    QLineEdit *e_address = nullptr;
    QLineEdit *e_bank = nullptr;
    QLineEdit *e_holder = nullptr;
    QComboBox *cb_dept = nullptr;
    QComboBox *cb_position = nullptr;
    QComboBox *cb_shop = nullptr;
    QCheckBox *c_migrant = nullptr;
    QCheckBox *c_left = nullptr;
    QDateEdit *d_leave = nullptr;
    QLineEdit *e_reason = nullptr;
    PictureBox *picture = nullptr;

    QWidget *wagePanel = nullptr;
    QLineEdit *e_basic = nullptr, *e_post = nullptr, *e_pension = nullptr, *e_transport = nullptr,
              *e_medical = nullptr, *e_other = nullptr;
    QLineEdit *e_day = nullptr, *e_hour = nullptr, *e_overtime = nullptr;
    QLineEdit *e_rest = nullptr, *e_hours = nullptr;
    QLineEdit *e_total = nullptr;  // 工资总额, not stored

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildUi();
    void openList(int locateNo = 0);
    void applyLeftFilter();
    void updateCount();
    void showCurrent();
    void setEditing(bool editing);
    void fillDepartments(int shopId, int selectedId);
    void fillPositions(int departmentId, int selectedId);
    void fillShops(int selectedId);
    void departmentChosen();
    void shopChosen();
    void leftToggled(bool on);
    void recomputeTotal();
    // The box's text, or the stored four-decimal amount while the box still
    // shows what showCurrent() put there.
    QString amountText(const QLineEdit *box) const;
    EmployeeInput readInput() const;
    QWidget *boxOfColumn(const QString &column) const;
    bool save();

    int m_state = 0;
    bool m_shown = false;
    bool m_listed = true;  // 标志 of the employee being edited
    OwnerPicture *m_picture = nullptr;
    // Per wage box: the text shown and the stored amount with four decimals.
    QHash<const QLineEdit *, QPair<QString, QString>> m_storedAmounts;
};

}  // namespace tavk
