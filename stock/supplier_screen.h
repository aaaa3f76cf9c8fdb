// "供货商档案管理" (SupplierScreen): the supplier master 供货商资料 with one
// picture per supplier, the searches, the prints and a web search for the
// supplier's name. A child window of the main window.
#pragma once

#include "core/screens/master_record_screen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace tavk {

class SupplierScreen : public MasterRecordScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TProVfrm")
public:
    explicit SupplierScreen(QWidget *parent = nullptr);

    void FormShow() override;
    void pictureDblClick();
    void historyClick();  // 查询最近1000条取货历史
    void exportClick();
    void printAllClick();
    void printRepairClick();
    void printOneClick();

    // q1 is the list, 供货商资料.
    DataSet *q2 = nullptr;  // the purchase history
    DataGrid *g2 = nullptr;

    QToolButton *b5 = nullptr;  // 退出
    QToolButton *b6 = nullptr;  // 网上查询
    QToolButton *b7 = nullptr;  // 删除图片
    QToolButton *b8 = nullptr;  // 查询最近1000条取货历史 (hidden)

    QToolButton *searchButton = nullptr;
    QRadioButton *r1 = nullptr;  // 供应商名称或联系人
    QRadioButton *r2 = nullptr;  // 地区或地址
    QRadioButton *r3 = nullptr;  // 备注
    QCheckBox *c1 = nullptr;     // 包括停用

    QComboBox *e_sex = nullptr;
    QLineEdit *e_dept = nullptr;
    QLineEdit *e_position = nullptr;
    QLineEdit *e_phone = nullptr;
    QLineEdit *e_fax = nullptr;
    QPlainTextEdit *m_account = nullptr;
    QLineEdit *e_email = nullptr;
    QPlainTextEdit *m_intro = nullptr;
    QCheckBox *c_disabled = nullptr;

protected:
    QString listSql() const override;
    QString searchSql() const override;
    void setBoxesEditable(bool editing) override;
    void currentChanged() override;
    bool validate() override;
    bool mayChange() override;
    void startEditing(bool adding) override;
    void newRecordDefaults() override;
    DataSet *sharedList() override;

private:
    void buildUi();
    void printList(const QString &templateName);
};

}  // namespace tavk
