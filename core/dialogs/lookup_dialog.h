// The shared lookup dialog ("查询"): the caller sets gFindKind and shows it
// with itself as the target; the operator searches, picks a row, and the
// kind's writes land in the caller (core/lookup_kinds.h lists them). One
// instance lives for the whole run (GFoundfrm()).
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace tavk {

class DataGrid;
class DataSet;
class LookupTarget;
struct LookupKind;

class LookupDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGFoundfrm")
public:
    explicit LookupDialog(QWidget *parent = nullptr);
    ~LookupDialog() override;

    // The entry of every caller: gFindKind must be set. Returns when the
    // dialog has closed; the effects are the writes into caller.
    void ShowModal(LookupTarget &caller);

    // Who receives the chosen row. ShowModal sets it; a test may set it and
    // show the dialog without blocking.
    void setCaller(LookupTarget *caller) { m_caller = caller; }
    LookupTarget *caller() const { return m_caller; }
    // The kind being shown (null for a kind no screen uses).
    const LookupKind *currentKind() const { return m_kind; }

    // Events.
    void FormShow();
    void FormClose();
    void BtnOKClick();
    void BtnPostClick();
    void b1Click();
    void e_foundChange();
    // Keys of the search box and the grid; true when the key was used.
    bool e_foundKeyDown(int key);
    bool G_foundKeyPress(int key);
    void G_foundDblClick();
    void C_allClick();
    void di2Click();
    // Runs the kind's select for the current search text.
    void runQuery();

    DataSet *query1 = nullptr;
    DataGrid *G_found = nullptr;
    QLineEdit *E_found = nullptr;
    QToolButton *di2 = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnPost = nullptr;
    QPushButton *b1 = nullptr;
    QCheckBox *C_all = nullptr;
    QWidget *toolbar = nullptr;
    QWidget *panel = nullptr;
    QLabel *statusLabel = nullptr;
    QLabel *hintLabel = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The kind's writes; false (after saying why) when they could not be
    // made, and then nothing was written.
    bool writeChoice();
    bool isLiveSearch() const;

    LookupTarget *m_caller = nullptr;
    const LookupKind *m_kind = nullptr;
    QString m_filterText;
    bool m_filterOn = true;
    bool m_closing = false;
};

// The instance of the run (the first one created); null before start-up.
LookupDialog *GFoundfrm();

// Shorthand for callers: gFindKind := kind, then GFoundfrm()->ShowModal.
void ShowLookup(int kind, LookupTarget &caller);

}  // namespace tavk
