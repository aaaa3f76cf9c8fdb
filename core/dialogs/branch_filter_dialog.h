// The branch and warehouse filter of the report screens and the sales-bill
// query ("机构和仓库选择"). Opened through MainWindow::ShowBranchFilter, which
// creates it for each use; it leaves its choice in the session
// (gReportShopId, gReportShopCaption, gParamText, gFilterText, gCaptionText)
// for the caller's next query.
#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tavk {

class BranchFilterDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TSGsellfrm")
public:
    // captionLine: the sales-bill query's caption label, which mode 1 fills
    // when the choice is confirmed (may be null).
    explicit BranchFilterDialog(QWidget *parent = nullptr, QLabel *captionLine = nullptr);

    // The report branch back to its start: all branches when the operator
    // sees them all, else the operator's own branch.
    static void ResetSelection();

    // Events.
    void FormShow();
    void cb1Change();
    void cb2Change();
    void BtnOKClick();
    void BtnCancelClick();

    QWidget *back1 = nullptr;
    QWidget *back2 = nullptr;
    QLabel *label1 = nullptr;
    QComboBox *cb1 = nullptr;  // branches
    QComboBox *cb2 = nullptr;  // warehouses
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QLabel *notePanel = nullptr;
    QToolButton *picture = nullptr;

    // The caption line mode 1 built at the last confirmation.
    QString captionText() const { return m_captionText; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    QPointer<QLabel> m_captionLine;
    QString m_captionText;
    int m_mode = 0;
};

}  // namespace tavk
