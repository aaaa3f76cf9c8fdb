// The subject editor of the chart of accounts: proposes the number of a new
// subject, checks the entry and writes it.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavk {

class AccountSubjectDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGSubchangefrm")
public:
    explicit AccountSubjectDialog(QWidget *parent = nullptr);

    // Loads the editor for one use: mode 1..6 adds a sibling of `current`,
    // 11..16 a child, 21..26 modifies it (the class being the last digit).
    void start(int mode, int current);
    void okClick();

    QLineEdit *eNumber = nullptr, *eName = nullptr, *eNote = nullptr;
    QComboBox *eParent = nullptr;
    QRadioButton *rDebit = nullptr, *rCredit = nullptr;
    QPushButton *bOk = nullptr, *bCancel = nullptr;

private:
    int m_mode = 1;
    int m_class = 1;
    int m_current = 0;
};

}  // namespace tavk
