// "往来客商资料管理" (TCusfrm): the customer master Quenda_客户资料 with one
// picture per customer, customer types, VIP cards, the prepaid balance and
// points (shown only; other screens move them), searches, prints and a web
// search for the customer's name. A child window of the main window.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;
class OwnerPicture;
class PictureBox;

class TCusfrm : public QWidget {
    Q_OBJECT
public:
    explicit TCusfrm(QWidget *parent = nullptr);
    ~TCusfrm() override;

    void FormShow();
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void searchClick();
    void regionButtonClick();
    void regionListDblClick();
    void pictureDblClick();
    void deletePictureClick();  // 删除图片
    void webSearchClick();
    void detailToggleClick();   // 关闭详细栏 / 打开详细栏
    void customerTypesClick();  // 更改客户类型
    void printClick();          // 打印客户明细记录
    void exportClick();         // 导出EXCEL表格

    // 0 browsing, 1 adding, 2 modifying.
    int editState() const { return m_state; }

    DataSet *q1 = nullptr;  // the list, Quenda_客户资料
    DataGrid *g1 = nullptr;

    QToolButton *b0 = nullptr;  // 退出
    QToolButton *b1 = nullptr;
    QToolButton *b2 = nullptr;
    QToolButton *b3 = nullptr;
    QToolButton *b4 = nullptr;  // 打印 with its menu
    QToolButton *b5 = nullptr;  // 删除图片
    QToolButton *b6 = nullptr;  // 关闭详细栏
    QToolButton *b7 = nullptr;  // 在线查询-<名称>
    QToolButton *b8 = nullptr;  // 更改客户类型
    QMenu *printMenu = nullptr;

    QLineEdit *E1 = nullptr;
    QToolButton *searchButton = nullptr;
    QRadioButton *r1 = nullptr;  // 名称、联系人、会员号
    QRadioButton *r2 = nullptr;  // 地区、地址或电话
    QCheckBox *c1 = nullptr;     // 包括停用

    QWidget *detailPanel = nullptr;
    QLineEdit *e_no = nullptr;
    QLineEdit *e_name = nullptr;
    QLineEdit *e_contact = nullptr;
    QLineEdit *e_phone = nullptr;
    QLineEdit *e_fax = nullptr;
    QLineEdit *e_address = nullptr;
    QLineEdit *e_region = nullptr;
    QToolButton *regionButton = nullptr;
    QListWidget *regionList = nullptr;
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
    PictureBox *picture = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void openList();
    void setEditing(bool editing);
    void currentChanged();
    void nameChanged(const QString &name);
    void regionChanged(const QString &region);
    bool validate(int *cardNo);
    void refreshCustomers();
    bool editingNow() const;

    DataSource *m_source = nullptr;
    OwnerPicture *m_picture = nullptr;
    int m_state = 0;
    int m_shownId = -1;
    bool m_shown = false;
    QString m_copiedRegion;
};

}  // namespace tavk
