// "部门管理": the department tree (部门资料 by 所属部门) and, per department,
// its positions (工作职务). The root and the branch rows under it belong to
// the company setup; departments hang below a branch row.
#pragma once

#include "platform/form_kit.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavk {

class DataGrid;
class DataSet;

class DepartmentScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TDeparfrm")
public:
    explicit DepartmentScreen(QWidget *parent = nullptr);

    void FormShow() override;
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void p1Click();  // position 新增 / 确定
    void p2Click();  // position 修改 / 取消
    void p3Click();  // position 删除

    // Selects the department in the tree; false when it is not there.
    bool selectDepartment(int id);
    int currentDepartment() const;

    QTreeWidget *tree = nullptr;
    QComboBox *e1 = nullptr;  // 所属部门
    QLineEdit *e2 = nullptr;  // 部门名称
    QLineEdit *e3 = nullptr;  // 负责人
    QLineEdit *e4 = nullptr;  // 联系电话
    QComboBox *e5 = nullptr;  // 所属机构
    QLabel *idLabel = nullptr;
    QPushButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr;
    DataSet *q2 = nullptr;  // positions of the current department
    DataGrid *g2 = nullptr;
    QWidget *positionPanel = nullptr;
    QLineEdit *pName = nullptr;
    QLineEdit *pDepartment = nullptr;
    QPushButton *p1 = nullptr, *p2 = nullptr, *p3 = nullptr;
    QLabel *countLabel = nullptr;
    DataGrid *g3 = nullptr;  // employees of the department
    DataSet *q3 = nullptr;

    bool departmentEditing() const { return m_deptMode != 0; }
    bool positionEditing() const { return m_posMode != 0; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    struct Row {
        int id = 0;
        int parent = 0;
        QString name, head, phone;
        int shopId = 1;
    };
    void loadTree();
    void currentChanged();
    void showRow(const Row &r);
    void setDeptButtons(bool editing);
    void setPosButtons(bool editing);
    bool saveDepartment();
    void fillParentBox(int exceptId);
    bool isBranchRow(const Row &r) const;

    QHash<int, Row> m_rows;
    int m_rootId = 1;
    int m_deptMode = 0;  // 0 browsing, 1 adding, 2 modifying
    int m_posMode = 0;   // 0 browsing, 1 adding, 2 modifying
    QString m_oldName;
    int m_editId = 0;
};

}  // namespace tavk
