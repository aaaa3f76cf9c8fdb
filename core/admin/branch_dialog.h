// "分支机构设置": the company's branches (企业体系). Row 1 is the head
// office. Saving a branch keeps its row in the department tree ("(机构)" +
// name, under the root) and its 企业状况 row in step, in one transaction.
#pragma once

#include "platform/form_kit.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;

class BranchDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tqyjgfrm")
public:
    explicit BranchDialog(QWidget *parent = nullptr);

    void FormShow() override;
    void bAddClick();     // 新增 / 确定
    void bModifyClick();  // 修改 / 取消
    void bDeleteClick();

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QLineEdit *e0 = nullptr;  // autoid
    QLineEdit *e1 = nullptr, *e2 = nullptr, *e3 = nullptr, *e4 = nullptr;  // shop, address, phone, name
    QCheckBox *c1 = nullptr, *c2 = nullptr, *c3 = nullptr;  // products, customers, suppliers shared
    QPushButton *bAdd = nullptr, *bModify = nullptr, *bDelete = nullptr, *bExit = nullptr;
    QWidget *toolbar = nullptr;

    void done(int result) override;

private:
    void setButtons(int formMode);
    bool validate();

    DataSource *m_source = nullptr;
};

}  // namespace tavk
