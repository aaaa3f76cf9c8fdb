// "操作员管理" password dialog: mode 1 (gFormMode) changes the logged-in
// operator's own password, mode 2 adds an operator. Only the page of the
// mode is shown.
#pragma once

#include "platform/form_kit.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tavk {

class PasswordDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TLoginChangeFrm")
public:
    explicit PasswordDialog(QWidget *parent = nullptr);

    void FormShow() override;
    void b1Click();  // 确定: the page of the mode

    int mode() const { return m_mode; }

    QStackedWidget *pages = nullptr;
    QLabel *operatorLabel = nullptr;
    QLineEdit *e2 = nullptr, *e3 = nullptr, *e4 = nullptr;  // old, new, confirmation
    QComboBox *a0 = nullptr;                                 // branch
    QLineEdit *a1 = nullptr, *a2 = nullptr, *a3 = nullptr;   // name, password, confirmation
    QPushButton *b1 = nullptr, *b2 = nullptr;

private:
    void changePassword();
    void addOperator();

    int m_mode = 1;
};

}  // namespace tavk
