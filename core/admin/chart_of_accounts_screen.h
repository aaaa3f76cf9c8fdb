// "会计科目管理": the subjects as one tree per class on tab pages; adding a
// sibling or a child and modifying go through the subject editor, which
// proposes the number and checks the entry.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace tavk {

// The subject editor: gFormMode 1..6 adds a sibling, 11..16 a child,
// 21..26 modifies (the class being the last digit).
class SubjectEditor : public QDialog {
    Q_OBJECT
public:
    explicit SubjectEditor(int mode, int current, QWidget *parent = nullptr);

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

class ChartOfAccountsScreen : public QDialog {
    Q_OBJECT
public:
    explicit ChartOfAccountsScreen(QWidget *parent = nullptr);

    void FormShow();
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
    static void setEditorHook(std::function<void(SubjectEditor &)> hook);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reload();
    void runEditor(int mode);
    bool m_shown = false;
};

}  // namespace tavk
