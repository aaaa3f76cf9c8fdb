// "品牌商品资料库/品牌电脑客户资料库" (BrandPcRegisterDialog): the register of
// branded computers sold (Quenda_新机记录), source of the warranty card
// and the customer registration prints; the repair dialog finds a customer
// here by the receipt number. A modal dialog. The shared lookup dialog
// writes the chosen sale, customer or product into the row being edited
// (Q1, lookup kinds 40, 70, 69).
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;

class BrandPcRegisterDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZNewComfrm")
public:
    explicit BrandPcRegisterDialog(QWidget *parent = nullptr);
    ~BrandPcRegisterDialog() override;

    void FormShow();
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void searchClick();
    void print(int kind);  // 0 保修卡, 1 登记卡, 2 明细
    void lookup(int kind);

    // 0 browsing, 1 adding, 2 changing.
    int editState() const { return m_editState; }

    DataSet *Q1 = nullptr;
    DataGrid *g1 = nullptr;
    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr, *b6 = nullptr;
    QCheckBox *C_design = nullptr, *C_company = nullptr;
    QComboBox *CB_field = nullptr, *CB_customer = nullptr, *CB_warranty = nullptr, *CB_seller = nullptr,
              *CB_tech = nullptr;
    QLineEdit *E_search = nullptr, *E_saleNo = nullptr, *E_product = nullptr, *E_price = nullptr,
              *E_contact = nullptr, *E_phone = nullptr, *E_address = nullptr, *E_receipt = nullptr,
              *E_serial1 = nullptr, *E_serial2 = nullptr, *E_note = nullptr;
    QDateEdit *D_date = nullptr;
    QPushButton *B_sale = nullptr, *B_customer = nullptr, *B_product = nullptr;
    QLabel *L_picture = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void openList(const QString &where, const QVariantList &params, int limit);
    void setEditing(int state);
    bool validate();
    void rowChanged();
    void showPicture();
    bool refuseClose();

    DataSource *m_source = nullptr;
    int m_editState = 0;
    int m_pictureOf = -1;
    bool m_shown = false;
};

}  // namespace tavk
