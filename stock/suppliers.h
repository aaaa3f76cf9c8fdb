// "供货商档案管理" (TProVfrm): the supplier master 供货商资料 with one
// picture per supplier, the searches, the prints and a web search for the
// supplier's name. A child window of the main window.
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

class TProVfrm : public QWidget {
    Q_OBJECT
public:
    explicit TProVfrm(QWidget *parent = nullptr);
    ~TProVfrm() override;

    void FormShow();
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void searchClick();
    void regionButtonClick();
    void regionListDblClick();
    void pictureDblClick();
    void deletePictureClick();
    void webSearchClick();
    void historyClick();  // 查询最近1000条取货历史
    void exportClick();
    void printAllClick();
    void printRepairClick();
    void printOneClick();

    // 0 browsing, 1 adding, 2 modifying.
    int editState() const { return m_state; }

    DataSet *q1 = nullptr;  // the list, 供货商资料
    DataSet *q2 = nullptr;  // the purchase history
    DataGrid *g1 = nullptr;
    DataGrid *g2 = nullptr;

    QToolButton *b1 = nullptr;
    QToolButton *b2 = nullptr;
    QToolButton *b3 = nullptr;
    QToolButton *b4 = nullptr;  // 打印 with its menu
    QToolButton *b5 = nullptr;  // 退出
    QToolButton *b6 = nullptr;  // 网上查询
    QToolButton *b7 = nullptr;  // 删除图片
    QToolButton *b8 = nullptr;  // 查询最近1000条取货历史 (hidden)
    QMenu *printMenu = nullptr;

    QLineEdit *E1 = nullptr;  // search text
    QToolButton *searchButton = nullptr;
    QRadioButton *r1 = nullptr;  // 供应商名称或联系人
    QRadioButton *r2 = nullptr;  // 地区或地址
    QRadioButton *r3 = nullptr;  // 备注
    QCheckBox *c1 = nullptr;     // 包括停用

    QLineEdit *e_no = nullptr;
    QLineEdit *e_name = nullptr;
    QLineEdit *e_contact = nullptr;
    QComboBox *e_sex = nullptr;
    QLineEdit *e_dept = nullptr;
    QLineEdit *e_position = nullptr;
    QLineEdit *e_phone = nullptr;
    QLineEdit *e_fax = nullptr;
    QLineEdit *e_region = nullptr;
    QToolButton *regionButton = nullptr;
    QListWidget *regionList = nullptr;
    QLineEdit *e_address = nullptr;
    QPlainTextEdit *m_account = nullptr;
    QLineEdit *e_email = nullptr;
    QPlainTextEdit *m_intro = nullptr;
    QCheckBox *c_disabled = nullptr;
    PictureBox *picture = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildUi();
    void openList();
    void setEditing(bool editing);
    void currentChanged();
    void nameChanged(const QString &name);
    void regionChanged(const QString &region);
    bool validate();
    void refreshProviders();
    void printList(const QString &templateName);

    DataSource *m_source = nullptr;
    OwnerPicture *m_picture = nullptr;
    int m_state = 0;
    int m_shownId = -1;
    bool m_shown = false;
    QString m_copiedRegion;
};

}  // namespace tavk
