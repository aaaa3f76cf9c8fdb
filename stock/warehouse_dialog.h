// "仓库资料" (WarehouseDialog): the warehouse list 仓库资料 that every document
// offers through the shared warehouse lookup. A modal dialog.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;

class WarehouseDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TWarefrm")
public:
    explicit WarehouseDialog(QWidget *parent = nullptr);

    void FormShow();
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除

    // True while adding or modifying.
    bool isEditing() const { return m_editing; }

    DataSet *q1 = nullptr;  // 仓库资料
    DataGrid *g1 = nullptr;
    QToolButton *b1 = nullptr;
    QToolButton *b2 = nullptr;
    QToolButton *b3 = nullptr;
    QToolButton *b4 = nullptr;  // 退出
    QLineEdit *e_no = nullptr;
    QLineEdit *e_name = nullptr;
    QLineEdit *e_phone = nullptr;
    QLineEdit *e_keeper = nullptr;
    QLineEdit *e_address = nullptr;
    QComboBox *e_shop = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void openList();
    void setEditing(bool editing);
    bool validate();
    void refreshWarehouses();

    DataSource *m_source = nullptr;
    bool m_editing = false;
};

}  // namespace tavk
