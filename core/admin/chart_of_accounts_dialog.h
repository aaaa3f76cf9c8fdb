// "会计科目管理": the subjects as one tree per class on tab pages; adding a
// sibling or a child and modifying go through the subject editor, which
// proposes the number and checks the entry.
#pragma once

#include "platform/form_kit.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace tavk {

class AccountSubjectDialog;

class ChartOfAccountsDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMSubjectfrm")
public:
    explicit ChartOfAccountsDialog(QWidget *parent = nullptr);

    void FormShow() override;
    void addSiblingClick();
    void addChildClick();
    void modifyClick();
    void deleteClick();

    // The class of the page shown (9 for 业务项目).
    int currentClass() const;
    // The subject chosen on the page shown; 0 when none.
    int currentSubject() const;
    bool selectSubject(int number);
    QTreeWidget *page(int subjectClass) const;

    QTabWidget *tabs = nullptr;
    QPushButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr;
    QWidget *toolbar = nullptr;

    // Tests answer the editor here instead of a modal run.
    static void setEditorHook(std::function<void(AccountSubjectDialog &)> hook);

private:
    void reload();
    void runEditor(int mode);
};

}  // namespace tavk
