// The quotation and project screens: business quotations ("企业客户业务
// 报价系统"), PC configurations ("电脑组装DIY"), project jobs with their
// follow-ups ("工程进度管理/工程跟进回访") and software and website
// projects ("软件网站业务管理"). Child windows, one of each, freed when
// closed. They gather input and call the writers of quotation_book.h and
// project_book.h; every save and delete is one transaction there.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"

#include <QPointer>
#include <QWidget>
#include <array>

// Forward declarations are enough because the classes below hold only pointers to these widgets.
// Code that calls into one of them has to include its Qt header itself.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;
// These two appear below only as references, so quotation_book.h is not pulled in here. Its
// constants are therefore not visible in this header either.
struct Quotation;
struct PcConfiguration;

// Runs a write of these screens: a refusal of the rules is said in the
// "温馨提示 " box, any other error behind lead. False when it failed.
bool runQuotationWrite(const QString &lead, const std::function<void()> &write);

// Edits a header together with a list of lines, hence two data sets. While editing, the lines come
// from a scratch copy, so the saved ones stay untouched until the quotation is written. The result
// is gathered into one Quotation, which is the form QuotationBook::save takes.
class BusinessQuotationScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZhcbjfrm")
public:
    explicit BusinessQuotationScreen(QWidget *parent = nullptr);
    ~BusinessQuotationScreen() override;
    void FormShow() override;

    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void copyClick();  // 复制新增
    void print(bool withTotals);
    void searchClick();
    void filterClick();
    void customerLookup();
    void productTyped();
    void productEnter();
    void takeHit();
    void addLine();      // Enter in the remark box
    void deleteLine();   // 删行-删除本商品
    int editState() const { return m_state; }
    QString currentNo() const;

    // The data set, grid and widget pointers start as nullptr, so code reaching them from outside
    // must not run before they have been assigned.
    DataSet *q1 = nullptr;  // the quotations (the header being edited)
    DataSet *q2 = nullptr;  // the lines: saved ones, or the scratch copy while editing
    DataGrid *g1 = nullptr, *g2 = nullptr, *g3 = nullptr;
    QToolButton *bExit = nullptr, *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr,
                *bSearch = nullptr, *bCustomer = nullptr;
    QCheckBox *C_design = nullptr;
    QLineEdit *E_search = nullptr;
    // checkQuotation names the box at fault as text, such as e_project, e_contact or e_charge.
    // Renaming a box here means keeping its object name in step with those strings.
    QLineEdit *e_no = nullptr, *e_project = nullptr, *e_contact = nullptr, *e_phone = nullptr, *e_address = nullptr,
              *e_remark = nullptr, *e_charge = nullptr, *e_chargeRemark = nullptr;
    QDateEdit *e_date = nullptr;
    QComboBox *e_customer = nullptr, *e_status = nullptr, *e_employee = nullptr;
    QWidget *entryPanel = nullptr;
    // checkQuotationLine takes the texts of such boxes and answers with the names E_tm, e_name,
    // e_quantity, e_unit or e_price, so the same care applies to these.
    QLineEdit *E_tm = nullptr, *e_name = nullptr, *e_kind = nullptr, *e_quantity = nullptr, *e_unit = nullptr,
              *e_price = nullptr, *e_lineRemark = nullptr;
    QLineEdit *t_materials = nullptr, *t_other = nullptr, *t_total = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr, *r4 = nullptr;
    QSpinBox *e_limit = nullptr;
    QLabel *stamp = nullptr;

protected:
    // Qt calls this before the window closes, and an ignored event keeps the window open. It is
    // the last point at which an unfinished edit can still hold the screen.
    void closeEvent(QCloseEvent *e) override;

private:
    // Values travel in params, apart from the SQL text. keepNo is optional, and a quotation is
    // identified by its number as text, not by a numeric key.
    void openList(const QString &sql, const DbParamList &params, const QString &keepNo = {});
    void bindLines(bool scratch);
    void copyIntoScratch(const QString &fromNo, const QString &toNo);
    void startNew();
    void setEditing(int state);
    void updateTotals();
    void clearEntry();
    bool gather(Quotation &q);
    void showStamp();

    DataSource *m_source = nullptr;
    // Starts at 0 and is readable from outside through editState(). It is a number and not a flag,
    // matching the int that setEditing takes.
    int m_state = 0;
    QString m_editNo;
};

// A configuration is a single record, so there is no second data set for lines; the other data set
// lists products to pick from. Values pass between the boxes and a PcConfiguration through gather
// and putValues.
class PcConfigurationScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZComputerfrm")
public:
    explicit PcConfigurationScreen(QWidget *parent = nullptr);
    ~PcConfigurationScreen() override;
    void FormShow() override;

    void b1Click();
    void b2Click();
    void b3Click();
    void copyClick();  // 复制配置新增
    void costClick();  // 显示成本 / 取消成本
    void print(bool supplierInquiry);
    void searchClick();
    void filterClick();
    void customerLookup();
    // The argument is a screen position, not the n of 价格n: 4 means 硬盘, whose n is 6.
    void pickPart(int component);  // index into pcComponents()
    void searchParts();
    void takePart();
    int editState() const { return m_state; }

    DataSet *Q1 = nullptr;     // the configurations
    DataSet *qParts = nullptr; // the product list
    DataGrid *g1 = nullptr, *gParts = nullptr;
    QToolButton *bExit = nullptr, *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr,
                *bCost = nullptr, *bSearch = nullptr, *bCustomer = nullptr, *bPartSearch = nullptr;
    QCheckBox *C_design = nullptr;
    QLineEdit *E_search = nullptr;
    QLineEdit *e_no = nullptr, *e_model = nullptr, *e_contact = nullptr, *e_quantity = nullptr, *e_price = nullptr,
              *t_total = nullptr, *t_cost = nullptr, *t_profit = nullptr;
    QDateEdit *e_date = nullptr;
    QComboBox *e_status = nullptr, *e_quoter = nullptr, *e_assembler = nullptr;
    QPlainTextEdit *e_feature = nullptr;
    QLabel *l_model = nullptr, *l_contact = nullptr, *stamp = nullptr;
    // The four arrays share one index, the position in pcComponents(), while PcConfiguration is
    // indexed by column number. Moving a value between them needs pcComponents()[i].column - 1:
    // screen index 6 is 耳机 with column 5, so slot 4. The literal 19 must stay equal to
    // kPcComponentCount, and the empty braces set each pointer to null.
    std::array<QLineEdit *, 19> partName{};   // screen order
    std::array<QLineEdit *, 19> partPrice{};
    std::array<QLineEdit *, 19> partCost{};
    std::array<QToolButton *, 19> partButton{};
    QWidget *costPanel = nullptr, *partsPanel = nullptr;
    QLineEdit *E_part = nullptr;
    QComboBox *CB_category = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr, *r4 = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    // The key here is the numeric 自动编号. Its default of 0 cannot be mistaken for a stored record as
    // long as 0 stands for a new one, as it does in PcConfiguration.
    void openList(const QString &sql, const DbParamList &params, qint64 keepId = 0);
    void setEditing(bool on);
    void showRow();
    void showFigures();
    // priceEmpty is handed back beside the configuration because c.price would be zero both for an
    // empty box and for a typed 0; checkConfiguration expects the same flag.
    bool gather(PcConfiguration &c, bool *priceEmpty);
    void putValues(const PcConfiguration &c);

    DataSource *m_source = nullptr;
    int m_state = 0;
    // The initial -1 lies outside the valid positions 0 to 18, so it must not be used as an index
    // before a component has been picked.
    int m_pickRow = -1;
    bool m_showCost = false;
    bool m_loading = false;
};

// Two levels are edited here, jobs and the follow-ups of the current job, and each has its own
// state. The follow-up list depends on which job is current.
class ProjectScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZswapfrm")
public:
    explicit ProjectScreen(QWidget *parent = nullptr);
    ~ProjectScreen() override;
    void FormShow() override;

    void b1Click();
    void b2Click();
    void b3Click();
    void print();
    void searchClick();
    void fixedQuery(int which);  // 0 超时未完成工程, 1 超时未完成约会, 2 已完成未回访, 3 全部未完成
    void followAddClick();
    void followModifyClick();
    void followDeleteClick();
    // The reminder that runs once, 3 seconds after the screen is made.
    void remind();
    int editState() const { return m_state; }
    // Separate from editState(), which reports the job alone. Code that wants to know whether
    // anything is being edited has to ask both.
    bool followEditing() const { return m_followState != 0; }

    DataSet *q1 = nullptr;  // jobs
    DataSet *q2 = nullptr;  // follow-ups of the current job
    DataGrid *g1 = nullptr, *g2 = nullptr;
    QToolButton *bExit = nullptr, *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *bSearch = nullptr,
                *bq1 = nullptr, *bq2 = nullptr, *bq3 = nullptr, *bq4 = nullptr;
    QCheckBox *C_design = nullptr;
    QComboBox *CB_status = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr;
    QLineEdit *E_search = nullptr;
    QLineEdit *e_no = nullptr, *e_customer = nullptr, *e_contact = nullptr, *e_reach = nullptr, *e_project = nullptr,
              *e_progress = nullptr;
    QPlainTextEdit *e_need = nullptr, *e_visitNote = nullptr;
    QDateEdit *e_taken = nullptr, *e_deadline = nullptr, *e_handedOn = nullptr, *e_closedOn = nullptr,
              *e_visitedOn = nullptr;
    QComboBox *e_taker = nullptr, *e_department = nullptr, *e_handedTo = nullptr, *e_closer = nullptr,
              *e_visitor = nullptr;
    QCheckBox *e_done = nullptr, *e_cancelled = nullptr, *e_visited = nullptr;
    QToolButton *bClearHanded = nullptr, *bClearVisitor = nullptr, *bClearCloser = nullptr;
    QWidget *followPanel = nullptr;
    QDateEdit *f_date = nullptr, *f_next = nullptr;
    QComboBox *f_employee = nullptr;
    QLineEdit *f_content = nullptr;
    QPushButton *fb1 = nullptr, *fb2 = nullptr, *fb3 = nullptr;
    // May return null once the timer is gone, so callers should test the result before using it.
    QTimer *reminderTimer() const { return m_timer; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void openList(const QString &sql, const DbParamList &params, const QString &keepNo = {});
    void openFollowUps();
    void showCurrent();
    void setEditing(int state);
    void setFollowEditing(int state);
    void clearBoxes();

    // A QPointer turns null by itself when the timer object is destroyed. A plain pointer would be
    // left dangling after a one-time timer had been deleted.
    QPointer<QTimer> m_timer;
    int m_state = 0;
    int m_followState = 0;
    // Holds a numeric follow-up id, whereas the job is identified by text, as keepNo in openList
    // shows.
    int m_followId = 0;
};

// Keeps one record per project with a customer list beside it, so a single state is enough. Unlike
// the other three screens it declares no closeEvent of its own and uses the inherited one.
class WebProjectScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tzkjhlfrm")
public:
    explicit WebProjectScreen(QWidget *parent = nullptr);
    ~WebProjectScreen() override;
    void FormShow() override;

    void b1Click();
    void b2Click();
    void b3Click();
    void print();
    void searchClick();
    // The list is chosen by a bare number, so callers and the implementation must agree on this
    // order; a new list belongs at the end.
    void dueList(int which);  // 0 到期提醒, 1 过期, 2 全部未完成
    void openPlatform();
    void openDomain();
    void customerTyped(const QString &text);
    void customerChosen();
    int editState() const { return m_state; }

    DataSet *q1 = nullptr;
    DataSet *qCustomers = nullptr;
    DataGrid *g1 = nullptr, *gCustomers = nullptr;
    QToolButton *bExit = nullptr, *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *bSearch = nullptr,
                *bq1 = nullptr, *bq2 = nullptr, *bq3 = nullptr, *bPlatform = nullptr, *bDomain = nullptr;
    QLineEdit *E_search = nullptr;
    QRadioButton *s1 = nullptr, *s2 = nullptr, *s3 = nullptr, *s4 = nullptr, *t1 = nullptr, *t2 = nullptr;
    QLineEdit *e_no = nullptr, *e_company = nullptr, *e_contact = nullptr, *e_phone = nullptr, *e_address = nullptr,
              *e_qq = nullptr, *e_email = nullptr, *e_postcode = nullptr, *e_member = nullptr, *e_platform = nullptr,
              *e_domain = nullptr, *e_filing = nullptr, *e_domainPassword = nullptr, *e_hostAddress = nullptr,
              *e_ftpName = nullptr, *e_hostPassword = nullptr, *e_databaseAddress = nullptr,
              *e_databaseName = nullptr, *e_databasePassword = nullptr, *e_price = nullptr, *e_progress = nullptr;
    QComboBox *e_kind = nullptr;
    // A QDateEdit holds a date even when none is meant, so the date box alone cannot say that no
    // reminder is wanted; the separate e_remindSet box can.
    QDateEdit *e_start = nullptr, *e_expiry = nullptr, *e_remind = nullptr;
    QCheckBox *e_remindSet = nullptr, *e_done = nullptr, *e_cancelled = nullptr;
    QPlainTextEdit *e_remark = nullptr;

private:
    void openList(const QString &sql, const DbParamList &params, const QString &keepNo = {});
    void showCurrent();
    void setEditing(int state);

    int m_state = 0;
};

}  // namespace tavk
