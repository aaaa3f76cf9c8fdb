// "往来客商资料管理" (CustomerScreen): the customer master Quenda_客户资料 with one
// picture per customer, customer types, VIP cards, the prepaid balance and
// points (shown only; other screens move them), searches, prints and a web
// search for the customer's name. A child window of the main window.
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

class CustomerScreen : public MasterRecordScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TCusfrm")
public:
    explicit CustomerScreen(QWidget *parent = nullptr);

    void FormShow() override;
    void pictureDblClick();
    void detailToggleClick();   // 关闭详细栏 / 打开详细栏
    void customerTypesClick();  // 更改客户类型
    void printClick();          // 打印客户明细记录
    void exportClick();         // 导出EXCEL表格

    // q1 is the list, Quenda_客户资料.
    QToolButton *b0 = nullptr;  // 退出
    QToolButton *b5 = nullptr;  // 删除图片
    QToolButton *b6 = nullptr;  // 关闭详细栏
    QToolButton *b7 = nullptr;  // 在线查询-<名称>
    QToolButton *b8 = nullptr;  // 更改客户类型

    QToolButton *searchButton = nullptr;
    QRadioButton *r1 = nullptr;  // 名称、联系人、会员号
    QRadioButton *r2 = nullptr;  // 地区、地址或电话
    QCheckBox *c1 = nullptr;     // 包括停用

    QWidget *detailPanel = nullptr;
    QLineEdit *e_phone = nullptr;
    QLineEdit *e_fax = nullptr;
    QLineEdit *e_zip = nullptr;
    QLineEdit *e_email = nullptr;
    QLineEdit *e_qq = nullptr;
    QLineEdit *e_idcard = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QCheckBox *c_disabled = nullptr;
    QCheckBox *c_company = nullptr;
    QLineEdit *e_card = nullptr;
    QComboBox *cb_cardKind = nullptr;
    QComboBox *cb_type = nullptr;
    QComboBox *cb_pay = nullptr;
    QComboBox *cb_staff = nullptr;
    QLineEdit *e_prepaid = nullptr;
    QLineEdit *e_points = nullptr;
    QComboBox *cb_shop = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString listSql() const override;
    QString searchSql() const override;
    void setBoxesEditable(bool editing) override;
    void currentChanged() override;
    bool validate() override;
    bool editingNow() const override;
    void startEditing(bool adding) override;
    void newRecordDefaults() override;
    void writeExtra() override;
    void saved() override;
    DataSet *sharedList() override;

private:
    void buildUi();

    int m_cardNo = 0;  // the card number validate() read
};

}  // namespace tavk
