// "开支业务管理" / "收入业务管理": other expenses and other income. One
// screen for both kinds; it opens on the page gFormMode names (1 expense,
// 2 income) and hides the other page's tab. While a document is added or
// changed its lines live in the local scratch copy of 财_收支明细; 确定
// hands header and lines to IncomeExpenseBook, which writes them in one
// transaction. Modal, freed on close.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class IncomeExpenseScreen : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TM_inoutfrm")
public:
    explicit IncomeExpenseScreen(QWidget *parent = nullptr);
    ~IncomeExpenseScreen() override;

    // One page: the expense page or the income page.
    struct Page {
        bool income = false;
        QWidget *sheet = nullptr;
        QToolButton *bPrior = nullptr, *bNext = nullptr, *bAdd = nullptr, *bModify = nullptr, *bDelete = nullptr,
                    *bPrint = nullptr, *bExit = nullptr, *bSearch = nullptr, *stamp = nullptr;
        QLineEdit *searchBox = nullptr;
        QCheckBox *design = nullptr;
        QLineEdit *no = nullptr, *serial = nullptr, *ticket = nullptr, *total = nullptr, *maker = nullptr;
        QDateEdit *date = nullptr;
        QComboBox *account = nullptr, *handler = nullptr, *method = nullptr;
        QWidget *entry = nullptr;  // the line-entry panel
        QComboBox *category = nullptr, *department = nullptr;
        QLineEdit *note = nullptr, *amount = nullptr;
        QToolButton *bSubmit = nullptr, *bSubjects = nullptr;
        DataGrid *grid = nullptr;
        DataSet *list = nullptr;   // the documents
        DataSet *lines = nullptr;  // saved lines, or the scratch copy while editing
    };

    void FormShow() override;
    // The page showing (expense unless the screen opened for income).
    Page &page() { return m_income ? m_in : m_out; }
    QTabWidget *tabs = nullptr;
    int editState() const { return m_editState; }

    void addClick();     // 新增 / 确定
    void modifyClick();  // 修改 / 取消
    void deleteClick();
    void printClick();
    void searchClick();
    void submitClick();  // 提交: one line into the scratch copy
    void deleteLineClick();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void buildPage(Page &p, bool income);
    void fillChoices(Page &p);
    void openList(Page &p, const QString &sql, const DbParamList &params);
    void showCurrent(Page &p);
    void bindLines(Page &p, bool scratch, const QString &no);
    void updateTotal(Page &p);
    void setEditing(Page &p, bool on);
    void save(Page &p);
    void cancelEdit(Page &p);
    void refuse(Page &p, const QString &text, QWidget *focus);
    bool refuseClosing();

    Page m_out, m_in;
    bool m_income = false;
    int m_editState = 0;
};

}  // namespace tavk
