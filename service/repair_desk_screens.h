// The repair desk's other two lists: the customer follow-ups
// ("客户部业务跟进/回访", FollowUpScreen), whose visit is recorded through
// the receive/pay dialog's follow-up mode, and the faulty goods sent on to
// the supplier for repair ("企业坏件商品返修业务管理", RepairReturnScreen),
// whose writing is RepairReturnBook's.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"
#include "service/repair_return_book.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class FollowUpScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZVisitfrm")
public:
    explicit FollowUpScreen(QWidget *parent = nullptr);
    ~FollowUpScreen() override;

    void FormShow() override;
    void searchClick();  // 查询
    void radioClick();   // a radio button: the list without the text condition
    void visitClick();   // 回访 (and a double-click)
    void printClick();   // 打印

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
    QComboBox *com1 = nullptr;
    QLineEdit *E1 = nullptr;

private:
    QString doneCondition() const;
    void openList(const QString &sql, const DbParamList &params = {});
};

class RepairReturnScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZGobackfrm")
public:
    explicit RepairReturnScreen(QWidget *parent = nullptr);
    ~RepairReturnScreen() override;

    void FormShow() override;
    void addClick();     // 新增 / 确定
    void changeClick();  // 修改 / 取消
    void deleteClick();  // 删除
    void searchClick();  // 查询
    void printClick();   // 客户回执单
    void customerLookup();
    void productLookup();
    int editState() const { return m_state; }  // 0 browsing, 1 adding, 2 changing

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr, *bSearch = nullptr;
    QCheckBox *c_design = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
    QComboBox *com1 = nullptr;
    QLineEdit *E1 = nullptr;
    // The boxes, by the object names the shared lookups write into (a4-a8).
    QLineEdit *a0 = nullptr;                                   // 单号
    QDateEdit *a1 = nullptr;                                   // 返修日期
    QComboBox *a2 = nullptr;                                   // 接修人员
    QLineEdit *a4 = nullptr, *a5 = nullptr, *a6 = nullptr, *a7 = nullptr, *a8 = nullptr;
    QSpinBox *a9 = nullptr;                                    // 数量
    QLineEdit *a10 = nullptr;                                  // 保修原因
    QDateEdit *a11 = nullptr, *a12 = nullptr, *a17 = nullptr, *a19 = nullptr;  // sold, sent, returned, collected
    QCheckBox *k11 = nullptr, *k12 = nullptr, *k17 = nullptr, *k19 = nullptr;  // whether each date is given
    QComboBox *a13 = nullptr;                                  // 送修员工
    QComboBox *a14 = nullptr;                                  // 返修单位
    QComboBox *a15 = nullptr;                                  // 物流
    QLineEdit *a16 = nullptr;                                  // 物流单号
    QLineEdit *a18 = nullptr;                                  // 检测原因
    QLineEdit *a21 = nullptr;                                  // 送修收费
    QComboBox *a20 = nullptr;                                  // 经手人
    QCheckBox *a22 = nullptr;                                  // 完成 (read-only)

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void showCurrent();
    void setEditing(int state);
    void fillDropDowns();
    bool readBoxes(RepairReturn &r);
    void openList(const QString &sql, const DbParamList &params = {});
    QString currentNo() const;

    int m_state = 0;
};

}  // namespace tavk
