// The main window: a multiple-document frame with the status bar and the
// business clock. Menus, tool bar and the shared helpers hang on it too.
#pragma once

#include "core/shell/screen_opening.h"

#include <QDateTime>
#include <QMainWindow>
#include <functional>

class QLabel;
class QMdiArea;
class QTimer;

namespace tavk {

class MainWindow : public QMainWindow {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMainfrm")
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up's show step: local settings, environment, clock. Runs
    // once, before the data module exists.
    void FormShow();
    // The clock tick.
    void Timer1Timer();
    // "退出系统": ends the program without asking the child windows.
    void exitProgram();

    QMdiArea *mdiArea() const { return m_mdi; }
    QLabel *s1() const { return m_s1; }
    QLabel *s2() const { return m_s2; }
    QLabel *s3() const { return m_s3; }
    QLabel *s4() const { return m_s4; }
    QTimer *Timer1() const { return m_timer; }

    // The initial caption: "Velmora管理软件 - " and the vendor's address.
    static QString initialCaption();

    // ---- Menus, tool bar and screen openers (main_window_menus.cpp) ----
    // Builds the menu bar, the tool bar and the window menu. Each entry's
    // action is named after its component ("k3_4"); the menus that are not
    // on the bar exist all the same, for the navigation screens.
    void createMenus();
    // Runs the handler of a menu entry or tool-bar button by its component
    // name ("k3_9", "b3"), as the navigation screens do: whether or not the
    // entry is shown or enabled. False for a name that is no entry.
    bool menuClick(const QString &item);
    // The action of a menu entry or tool-bar button; null before
    // createMenus() and for unknown names.
    QAction *menuAction(const QString &item) const;
    // A menu by its object name ("mTrade", "mReportsSales"...).
    QMenu *mainMenu(const QString &name) const;
    QMenu *windowMenu() const { return m_windowMenu; }
    QToolBar *toolBar1() const { return m_toolBar1; }
    // Handlers other screens call directly.
    void k4_1Click();  // 销售收款业务
    void k2_3Click();  // 商品资料
    void k3_4Click();  // 销售出仓
    void b3Click();    // tool bar 商品查询
    void b6Click();    // tool bar 经营决策
    // The setup guide TQTJGFRM as a child window (no entry calls it).
    void openSetupGuide();
    // "更换操作员" shows the login dialog, which the start-up owns.
    void setChangeOperatorHandler(std::function<void()> handler) { m_changeOperator = std::move(handler); }
    // The background picture, stretched over the work area; a null picture
    // leaves the cream background.
    void setBackgroundPicture(const QImage &picture);
    // The window menu's commands. closeAllChildren asks every child window;
    // each may refuse.
    void cascadeChildren();
    void tileChildrenHorizontally();
    void tileChildrenVertically();
    void minimizeAllChildren();
    void closeAllChildren();
    // ---- end of menus ----

    // ---- Shared screen helpers (main_window_helpers.cpp) ----
    // The helpers every screen calls. Those that need no window are static,
    // so a screen (or its test) can call them without a main window.
    // Buttons are passed as QWidget: add and modify buttons, stamps and the
    // design box must be QAbstractButtons, combos QComboBoxes, search boxes
    // QLineEdits or QComboBoxes; other widgets are left alone.

    // Boxes. ShowInfo: "温馨提示 ", OK. AskDeclined: Yes/No titled
    // "操作提示", true when the answer is No. ConfirmDelete: the delete
    // warning, true when the answer is Yes.
    static void ShowInfo(const QString &text);
    static bool AskDeclined(const QString &text);
    static bool ConfirmDelete();
    // True (after saying so) when the dataset is open and has no rows.
    static bool CheckEmpty(class DataSet *query);
    static void ShowSaveFirst();
    static void ShowRecordInUse();
    static void ShowAuditedLocked();
    static void ShowSettledLocked();
    static void ShowSystemData();
    static void ShowDeleted();
    static void ShowUnsaved();

    // Numbers and ids on the main database (see core/numbering.h).
    static QString NewDocumentNo(const QString &prefix, const QString &table, const QString &column);
    static QString NewSequenceNo(const QString &prefix, const QString &table, const QString &column);
    static QString MakeBarcode(const QString &number);
    static int NextId(const QString &table, const QString &column);

    // One row of 操作流程 on the main database, so that it joins a
    // transaction the caller has open there. The text is cut to the
    // column's 40 GBK bytes without splitting a character.
    static void LogOperation(const QString &text);

    // Audit and settlement stamps: ysk.bmp / wsk.bmp, yjs.bmp / wjs.bmp
    // from the print folder on the button. gSqlText is left holding the
    // folder.
    static void ShowAuditStamp(QWidget *stampButton, const QString &no);
    static void ShowSettledStamp(QWidget *stampButton, const QString &no);

    // Two decimals, halves away from zero.
    static class Money RoundMoney(const Money &value);
    // Empties the combo and adds the field of every row of the select, in
    // order.
    static void FillComboBox(QWidget *combo, const QString &sql, const QString &field,
                             const QList<QPair<QString, QVariant>> &params = {});
    // The document search of the document screens: refused while editing or
    // with an empty search box; else opens the select (with the given
    // parameters) on the query, moves to its last row and says how many.
    static void SearchDocuments(QWidget *addButton, QWidget *searchBox, class DataSet *query, const QString &sql,
                                const QList<QPair<QString, QVariant>> &params = {});
    void ClearStatusPanes();
    // The button bar by gFormMode: 0 editing ("确定"/"取消" in red, the
    // others disabled), 1 browsing ("新增"/"修改" in black, the others
    // enabled); any other value leaves the bar as it is.
    static void SetEditButtons1(QWidget *addButton, QWidget *modifyButton, QWidget *other);
    static void SetEditButtons2(QWidget *addButton, QWidget *modifyButton, QWidget *other1, QWidget *other2);
    static void SetEditButtons4(QWidget *addButton, QWidget *modifyButton, QWidget *other1, QWidget *other2,
                                QWidget *other3, QWidget *other4);
    static void NextRecord(class DataSet *query);
    static void PriorRecord(class DataSet *query);
    // Brings the open window of this form name (an MDI child or a top-level
    // window) to the front; a name given with a namespace counts without it.
    // False when none is open.
    bool ActivateOpenForm(const QString &className);
    template <class Form> bool ActivateOpenForm()
    {
        return ActivateOpenForm(formNameOf(&Form::staticMetaObject));
    }
    // While the document is edited and right 47 is granted: gNewProductCaller
    // := callerCode and the quick new-product dialog "TproPFfrm", shown
    // modally through the screen registry (the products area registers it).
    static void ShowQuickNewProduct(QWidget *addButton, int callerCode);
    // gHelpBaseUrl + page in the web page window Twebshow (the system's
    // browser when the program has no web engine); anything but an http or
    // https address is refused with a message.
    static void ShowWebPage(const QString &page);
    // Fills rect with copies of the picture (custom grid backgrounds; runs
    // on every repaint, so it only draws).
    static void TileGraphic(QPainter &painter, const QRect &rect, const QPixmap &graphic);
    // Offset of the first FF D8 pair (a JPEG's start), -1 when none.
    static int FindJpegStart(const QByteArray &bytes);
    // A picture file chosen by the user into the record's second field,
    // then posted. Any failure: "图片没有正确保存，请重新操作。"
    static void LoadPictureField(class DataSet *dataSet);
    // The button bar's background (Images/dxbt.bmp) and font.
    static void StyleToolbar(QWidget *toolbar);
    // Images/<fileName> on a button (or a label).
    static void LoadButtonImage(QWidget *button, const QString &fileName);
    // Appends the pinyin initials of text to result: ASCII is copied,
    // GB2312 level-1 characters give their initial, other characters add
    // nothing.
    static void GetPinyinInitials(const QString &text, QString &result);

    // Printing through templates. Report1 is the program's one engine; its
    // warnings are message boxes and it prints on the Qt printer unless a
    // device was set (tests).
    class ReportEngine &Report1();
    void setPrintDevice(std::shared_ptr<class PrintDevice> device);
    // Clears the engine's variables and sets the common ones: 机器号,
    // 操作员, 公司名称, 单据电话, 单据地址, 打印日期.
    void SetReportVariables();
    // Unticks the print-design box when right 42 is refused.
    static void CheckDesignRight(QWidget *designBox);
    // One dataset of a template print, under the name the template uses.
    struct PrintDataset {
        class DataSet *dataSet = nullptr;
        QString name;
    };
    // The template print of every printing screen: clear; load
    // gPrintDir + name + ".apt" (the default layout while it does not
    // exist); the datasets; the common variables, then the screen's own;
    // then the designer when the design box is ticked, else the preview or
    // the print dialog. A broken template is reported in a box. Returns
    // false when nothing was printed (no printer, dialog cancelled, broken
    // template) or, designing, when no changed template was saved.
    bool printTemplate(const QString &name, const QList<PrintDataset> &datasets,
                       const QList<QPair<QString, QString>> &variables, bool design, bool preview = false);
    // Menu 报表设计: the designer on the template the engine holds.
    void designReport();
    // ---- end of shared screen helpers ----

    // ---- Shared dialogs' openers (branch_filter_dialog.cpp, ...) ----
    // The branch and warehouse filter (BranchFilterDialog): gFormMode := mode (1 the
    // sales-bill query, 100 the report screens), a new dialog shown modally
    // and freed when it closes. Mode 1 writes its caption line into
    // captionLine when the choice is confirmed. Returns QDialog::Accepted
    // after "确定筛选条件", QDialog::Rejected otherwise.
    static int ShowBranchFilter(int mode, QLabel *captionLine = nullptr);
    // ---- end of shared dialogs' openers ----

protected:
    // ---- Menu members (main_window_menus.cpp) ----
    void runMenuEntry(const struct MenuEntry &entry);
    void changeBackgroundPicture();
    void clearDatabase();
    void openCustomerLabelFile();
    void openContactAddress();
    void openVendorPage(const QString &page, const QString &encodedQuery);
    void updateWindowMenu();
    QHash<QString, QAction *> m_menuActions;
    QHash<QString, QMenu *> m_menus;
    QMenu *m_windowMenu = nullptr;
    QAction *m_closeAllAction = nullptr;
    QList<QAction *> m_windowListActions;
    QToolBar *m_toolBar1 = nullptr;
    std::function<void()> m_changeOperator;
    // ---- end of menu members ----
    // ---- Helper members (main_window_helpers.cpp) ----
    std::shared_ptr<class ReportEngine> m_report1;
    std::shared_ptr<class PrintDevice> m_printDevice;
    // ---- end of helper members ----
    void closeEvent(QCloseEvent *e) override;

private:
    QMdiArea *m_mdi;
    QLabel *m_s1, *m_s2, *m_s3, *m_s4;
    QTimer *m_timer;
    bool m_shown = false;
};

MainWindow *Mainfrm();
void setMainfrm(MainWindow *w);

}  // namespace tavk
