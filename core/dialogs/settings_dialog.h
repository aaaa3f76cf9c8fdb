// "公共数据设置" (SettingsDialog): the system settings of mode 1 (the company row
// of 企业体系 and the local settings row of 一般数据表) and the other income
// and expense subjects of modes 2 and 3 (the 502 and 508 trees of
// 财_会计科目). The caller sets gFormMode and opens it modally through
// openSettingsScreen(); each opening makes a new dialog, freed when it
// closes.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace tavk {

class Db;
class DataSet;
class DataSource;
class KeyedComboLink;
struct Session;

class SettingsDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGdatafrm")
public:
    explicit SettingsDialog(QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // Events.
    void FormShow();
    // "确定修改": saves both settings rows and puts their values into the
    // session at once.
    void b4Click();
    // The clearing buttons, top to bottom: employee, customer, supplier,
    // warehouse, account, department of the company row := 0.
    void SB1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void RzToolButton1Click();  // 新增同级科目
    void RzToolButton2Click();  // 新增下级科目
    void RzToolButton3Click();  // 修改
    void b5Click();             // 删除
    void b6Click();             // 转到其它开支 / 转到其它收入
    void XPButton1Click();      // 确定输入
    void XPButton2Click();      // 取消输入
    void q1AfterCancel();       // after a post or a cancel of q1
    void b1_0Click();           // 退出

    // True while the expense tree (508) is shown.
    bool showingExpenses() const { return m_expenses; }

    QTabWidget *pages = nullptr;
    QWidget *pageSettings = nullptr;  // "基本数据设置"
    QWidget *pageSubjects = nullptr;  // "其它收入和支出"

    // ---- 基本数据设置
    DataSet *companyRow = nullptr;  // 企业体系 autoid = 1, main database
    DataSet *localRow = nullptr;    // 一般数据表, local file
    QLineEdit *receivableDays = nullptr;  // skqx
    QLineEdit *payableDays = nullptr;     // fkqx
    QLineEdit *repairDays = nullptr;      // wxqx
    QCheckBox *negativeStock = nullptr;   // fssellint
    QCheckBox *sharedReports = nullptr;   // gxbaostr
    QCheckBox *autoMnemonic = nullptr;    // spzjmint
    QCheckBox *pieceEntrySales = nullptr; // the program's setting, not a row's
    QComboBox *employeeBox = nullptr;     // empid
    QComboBox *customerBox = nullptr;     // cusid
    QComboBox *supplierBox = nullptr;     // provid
    QComboBox *warehouseBox = nullptr;    // wareid
    QComboBox *accountBox = nullptr;      // bankid
    QComboBox *departmentBox = nullptr;   // deparid
    QToolButton *SB1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QLineEdit *runModeBox = nullptr;    // type, read-only
    QLineEdit *machineNoBox = nullptr;  // gMachineNo, read-only
    QCheckBox *posBarcodeInput = nullptr;  // postmid
    QCheckBox *posAutoPrint = nullptr;     // posdyid
    QCheckBox *posPrintTwice = nullptr;    // posdycs
    QCheckBox *posRounding = nullptr;      // not bound: checked when comid is 0
    QComboBox *posCustomerBox = nullptr;   // cusid of the local row
    QComboBox *posWarehouseBox = nullptr;  // wareid of the local row
    QComboBox *posAccountBox = nullptr;    // bankid of the local row
    QPushButton *b4 = nullptr;

    // ---- 其它收入和支出
    DataSet *q1 = nullptr;  // the subjects of the tree shown, main database
    QTreeWidget *tree = nullptr;
    QWidget *subjectToolbar = nullptr;
    QToolButton *RzToolButton1 = nullptr;
    QToolButton *RzToolButton2 = nullptr;
    QToolButton *RzToolButton3 = nullptr;
    QPushButton *b5 = nullptr;
    QPushButton *b6 = nullptr;
    QPushButton *b1_0 = nullptr;
    QWidget *entryPanel = nullptr;
    QLineEdit *subjectName = nullptr;  // 科目名称
    QLineEdit *subjectNote = nullptr;  // 说明
    QPushButton *XPButton1 = nullptr;
    QPushButton *XPButton2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildSettingsPage();
    void buildSubjectsPage();
    void openSettingsRows();
    void clearCompanyField(const char *field);
    void loadTree(bool expenses);
    void rebuildTree();
    void treeCurrentChanged();
    void setEntryMode(bool entering);
    void appendSubject(qint64 number, int parent);
    void reopenSubjectLookups();
    void showError(const QString &text);

    DataSource *m_companySource = nullptr;
    DataSource *m_localSource = nullptr;
    DataSource *m_subjectSource = nullptr;
    int m_mode = 0;
    bool m_expenses = false;
    bool m_shown = false;
    bool m_bound = false;
    // The customer and supplier boxes read their lists by key and window;
    // an open list offers only the active rows.
    KeyedComboLink *m_customerLink = nullptr;
    KeyedComboLink *m_supplierLink = nullptr;
    KeyedComboLink *m_posCustomerLink = nullptr;
    bool m_rebuilding = false;
};

// The session values a settings save changes, read back from the saved
// rows: the company defaults, the day counts and the two switches of
// 企业体系 autoid = 1, the run mode and the POS values of the first row of
// 一般数据表. Names, address and the server fields are login and start-up
// values and stay as they are.
void readSettingsAfterSave(Db &main, Db &local, Session &s);

// gFormMode := mode (1 settings, 2 income subjects, 3 expense subjects),
// then the screen, modally.
void openSettingsScreen(int mode);

// SettingsDialog into the screen registry (start-up).
void registerSettingsScreens();

}  // namespace tavk
