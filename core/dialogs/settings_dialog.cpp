/*
 * Edits the program's default settings and maintains the tree of other income and expense
 * subjects, each on a page of one dialog. FormShow loads the data for both pages and then shows
 * one of them, chosen by gFormMode. On the settings page the bound boxes change two batch rows,
 * one from each database; b4Click writes them out and reloads the session. On the subjects page q1
 * holds either the income or the expense list, the tree is rebuilt from it, and the toolbar acts
 * on q1's current row. An entry there starts with append or edit and must end with post or cancel,
 * which unlocks the tree again.
 */
#include "core/dialogs/settings_dialog.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/services/local_settings.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/desktop.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace tavk {

namespace {

const QString kSettingsInfoTitle = QStringLiteral("温馨提示 ");
const QString kClearHint = QStringLiteral("取消默认设置并清空");

// The subject trees. 科目编号 is a number: it is cast to text before LIKE so
// that both engines compare it alike.
const QString kSubjectsSql = QStringLiteral(
    "select * from 财_会计科目 where cast(科目编号 as varchar(20)) like :a and 对应类别=5 order by 科目编号");
// Matched against the number as text, so 502% takes 502 itself and numbers below it such as 50201
// and 5020101.
const QString kIncomePattern = QStringLiteral("502%");
const QString kExpensePattern = QStringLiteral("508%");
const QString kToExpenses = QStringLiteral("转到其它开支");
const QString kToIncome = QStringLiteral("转到其它收入");

// A drop-down of a shared lookup: while its list is open the lookup shows
// only the rows that may be chosen.
class LookupDropDown : public QComboBox {
public:
    // The filter is called with 0 to narrow the lookup and with 1 to bring all its rows back. An
    // empty function leaves the list as it is.
    LookupDropDown(std::function<void(int)> filter, QWidget *parent) : QComboBox(parent), m_filter(std::move(filter))
    {
        setMinimumWidth(160);
    }

    void showPopup() override
    {
        // Narrowing has to come before the base call, so that the list opens with the rows already
        // filtered. The DM() test also covers the filter functions, which use DM() without a test
        // of their own.
        if (m_filter && DM())
            m_filter(0);
        QComboBox::showPopup();
    }

    void hidePopup() override
    {
        QComboBox::hidePopup();
        // After the choice is stored: the combo reports it only once the
        // list is closed, and switching the filter refills the list.
        QTimer::singleShot(0, this, [this] {
            // DM() is tested again because this runs later, from the event loop. The box is the
            // timer's context object, so Qt drops the call if the box is destroyed first.
            if (m_filter && DM())
                m_filter(1);
        });
    }

private:
    std::function<void(int)> m_filter;
};

// Turns any nonzero number into 1, for example -1, so b4Click writes the check-box columns as 0 or
// 1 only.
int flag(const Field &f) { return f.asInt() != 0 ? 1 : 0; }

// A box shows nothing: no row chosen and no name of a row the list leaves
// out.
bool boxIsEmpty(const QComboBox *box) { return box->currentText().isEmpty() && box->placeholderText().isEmpty(); }

QToolButton *clearButton(const char *name, QWidget *parent)
{
    auto *b = named<QToolButton>(parent, name);
    b->setText(QStringLiteral("×"));
    b->setToolTip(kClearHint);
    return b;
}

}  // namespace

// ---- construction ----------------------------------------------------------

SettingsDialog::SettingsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Gdatafrm"));
    setWindowTitle(QStringLiteral("公共数据设置"));
    setModal(true);

    // The datasets get no connection here; FormShow gives one to q1 and openSettingsRows to these
    // two.
    companyRow = named<DataSet>(this, "companyRow");
    localRow = named<DataSet>(this, "localRow");
    // Held until "确定修改": closing without it discards the changes.
    companyRow->setMode(DataSet::Batch);
    companyRow->setUpdateTable(QStringLiteral("企业体系"));
    companyRow->setKeyFields(QStringLiteral("autoid"));
    localRow->setMode(DataSet::Batch);
    localRow->setUpdateTable(QStringLiteral("一般数据表"));
    localRow->setKeyFields(QStringLiteral("编号"));
    m_companySource = new DataSource(companyRow, this);
    m_localSource = new DataSource(localRow, this);

    // q1 is not switched to batch mode like the two rows above: its post and remove are the only
    // steps that store a subject, and no later save follows them.
    q1 = named<DataSet>(this, "q1");
    q1->setUpdateTable(QStringLiteral("财_会计科目"));
    q1->setKeyFields(QStringLiteral("科目编号"));
    m_subjectSource = new DataSource(q1, this);
    // Typing must not begin an edit by itself. Editing starts in appendSubject or
    // RzToolButton3Click, which also lock the tree and the toolbar.
    m_subjectSource->setAutoEdit(false);

    pages = named<QTabWidget>(this, "pages");
    // Both builders add to pages and bind boxes to the data sources, so these must exist by now.
    buildSettingsPage();
    buildSubjectsPage();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    // Errors that the links report by signal end up in the same message box as the exceptions
    // caught in the handlers.
    for (DataSource *source : {m_companySource, m_localSource, m_subjectSource})
        connect(source, &DataSource::errorOccurred, this, [this](const QString &m) { showError(m); });
    // Both ways out of an entry lead to the same unlocking, whichever code posts or cancels. The
    // button handlers therefore do not call setEntryMode(false) themselves.
    connect(q1, &DataSet::afterPost, this, [this] { q1AfterCancel(); });
    connect(q1, &DataSet::afterCancel, this, [this] { q1AfterCancel(); });
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::buildSettingsPage()
{
    pageSettings = new QWidget;
    pageSettings->setObjectName(QStringLiteral("pageSettings"));
    pages->addTab(pageSettings, QStringLiteral("基本数据设置"));

    auto dayBox = [this](const char *name, const QString &field) {
        auto *e = named<QLineEdit>(pageSettings, name);
        // Whole days from 0 to 99999. The box is the validator's parent and frees it.
        e->setValidator(new QIntValidator(0, 99999, e));
        e->setMaximumWidth(80);
        bindLineEdit(m_companySource, e, field);
        return e;
    };
    auto check = [this](const char *name, const QString &caption, DataSource *source, const QString &field) {
        auto *c = named<QCheckBox>(pageSettings, name, caption);
        // Without a source the box stays unbound. FormShow then has to fill it and b4Click has to
        // save it by hand, as for pieceEntrySales and posRounding.
        if (source)
            bindCheckBox(source, c, field);
        return c;
    };
    // Creates the box without a list; openSettingsRows binds it once the lookups are open.
    auto dropDown = [this](const char *name, std::function<void(int)> filter) {
        auto *c = new LookupDropDown(std::move(filter), pageSettings);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto withDays = [this](QLineEdit *e) {
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(QStringLiteral("天"), pageSettings));
        row->addStretch();
        return row;
    };
    auto withClear = [](QComboBox *box, QToolButton *button) {
        auto *row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        return row;
    };

    receivableDays = dayBox("receivableDays", QStringLiteral("skqx"));
    payableDays = dayBox("payableDays", QStringLiteral("fkqx"));
    repairDays = dayBox("repairDays", QStringLiteral("wxqx"));
    negativeStock = check("negativeStock", QStringLiteral("是否允许负数库存出仓"), m_companySource, QStringLiteral("fssellint"));
    sharedReports = check("sharedReports", QStringLiteral("局域网打印共享主机报表"), m_companySource, QStringLiteral("gxbaostr"));
    autoMnemonic = check("autoMnemonic", QStringLiteral("录入商品自动助记码-推荐"), m_companySource, QStringLiteral("spzjmint"));

    employeeBox = dropDown("employeeBox", [](int all) { DM()->FilterEmployees(all); });
    // Captures this and not the link, because m_customerLink is only set in openSettingsRows. The
    // lambda reads the member when the list is opened, by which time it has its value.
    customerBox = dropDown("customerBox", [this](int all) { DataModule::FilterKeyedList(m_customerLink, all); });
    supplierBox = dropDown("supplierBox", [this](int all) { DataModule::FilterKeyedList(m_supplierLink, all); });
    warehouseBox = dropDown("warehouseBox", [](int all) { DM()->FilterWarehouses(all); });
    accountBox = dropDown("accountBox", [](int all) { DM()->FilterBanks(all); });
    departmentBox = dropDown("departmentBox", [](int all) { DM()->FilterDepartments(all); });
    SB1 = clearButton("SB1", pageSettings);
    SpeedButton1 = clearButton("SpeedButton1", pageSettings);
    SpeedButton2 = clearButton("SpeedButton2", pageSettings);
    SpeedButton3 = clearButton("SpeedButton3", pageSettings);
    SpeedButton4 = clearButton("SpeedButton4", pageSettings);
    SpeedButton5 = clearButton("SpeedButton5", pageSettings);

    auto *company = new QFormLayout;
    company->addRow(QStringLiteral("客户收款限期:"), withDays(receivableDays));
    company->addRow(QStringLiteral("采购付款限期:"), withDays(payableDays));
    company->addRow(QStringLiteral("维修默认限期:"), withDays(repairDays));
    company->addRow(negativeStock);
    company->addRow(sharedReports);
    company->addRow(autoMnemonic);
    company->addRow(QStringLiteral("本机构默认员工设置:"), withClear(employeeBox, SB1));
    company->addRow(QStringLiteral("本机构默认客户设置:"), withClear(customerBox, SpeedButton1));
    company->addRow(QStringLiteral("本机构默认供货商设置:"), withClear(supplierBox, SpeedButton2));
    company->addRow(QStringLiteral("本机构默认仓库设置:"), withClear(warehouseBox, SpeedButton3));
    company->addRow(QStringLiteral("本机构应用账户设置:"), withClear(accountBox, SpeedButton4));
    company->addRow(QStringLiteral("本机构默认部门设置:"), withClear(departmentBox, SpeedButton5));

    // Belongs to neither settings row: it is filled from pieceEntrySalesSetting() and stored after
    // both databases have been committed.
    pieceEntrySales = check("pieceEntrySales", QStringLiteral("按件销售（销售出仓使用企业产品销售出仓单）"), nullptr, QString());
    company->addRow(pieceEntrySales);

    runModeBox = named<QLineEdit>(pageSettings, "runModeBox");
    // The update in b4Click leaves out the type column, so the run mode is shown here but not
    // saved from here.
    bindLineEdit(m_localSource, runModeBox, QStringLiteral("type"), true);
    machineNoBox = named<QLineEdit>(pageSettings, "machineNoBox");
    // Shows the session's machine number, which FormShow fills in; no field is bound to it.
    machineNoBox->setReadOnly(true);

    auto *pos = new QGroupBox(QStringLiteral("POS销售功能选项"), pageSettings);
    pos->setObjectName(QStringLiteral("posGroup"));
    posBarcodeInput = check("posBarcodeInput", QStringLiteral("默认销售是条形码输入"), m_localSource, QStringLiteral("postmid"));
    posAutoPrint = check("posAutoPrint", QStringLiteral("收款完毕后是否自动打印"), m_localSource, QStringLiteral("posdyid"));
    posPrintTwice = check("posPrintTwice", QStringLiteral("小票2次打印、不选只打印1次"), m_localSource, QStringLiteral("posdycs"));
    // Left unbound because the stored value is the opposite of the box: comid is 0 when rounding
    // is on and 1 when it is off.
    posRounding = check("posRounding", QStringLiteral("POS收款以元到整四舍五入"), nullptr, QString());
    posCustomerBox = dropDown("posCustomerBox", [this](int all) { DataModule::FilterKeyedList(m_posCustomerLink, all); });
    // Uses the same filter as warehouseBox, and both boxes are later bound to Q_Warehouse. This is
    // why the full list has to come back once a popup has closed.
    posWarehouseBox = dropDown("posWarehouseBox", [](int all) { DM()->FilterWarehouses(all); });
    posAccountBox = dropDown("posAccountBox", [](int all) { DM()->FilterBanks(all); });
    auto *posLayout = new QFormLayout(pos);
    posLayout->addRow(posBarcodeInput);
    posLayout->addRow(posAutoPrint);
    posLayout->addRow(posPrintTwice);
    posLayout->addRow(posRounding);
    posLayout->addRow(QStringLiteral("本程序POS默认客户设置:"), posCustomerBox);
    posLayout->addRow(QStringLiteral("本程序POS默认仓库设置:"), posWarehouseBox);
    posLayout->addRow(QStringLiteral("本程序POS应用账户设置:"), posAccountBox);

    auto *local = new QFormLayout;
    local->addRow(QStringLiteral("本程序默认网络设置:"), runModeBox);
    local->addRow(QStringLiteral("本程序应用机号设置:"), machineNoBox);

    auto *hint = named<QLabel>(pageSettings, "hintLabel", QStringLiteral("先修改你的资料\n然后按“确定修改”完成系统默认设置"));
    b4 = named<QPushButton>(pageSettings, "b4", QStringLiteral("确定修改"));

    auto *right = new QVBoxLayout;
    right->addLayout(local);
    right->addWidget(pos);
    right->addWidget(hint);
    right->addStretch();
    right->addWidget(b4, 0, Qt::AlignRight);
    auto *page = new QHBoxLayout(pageSettings);
    page->addLayout(company, 1);
    page->addLayout(right, 1);

    connect(b4, &QPushButton::clicked, this, [this] { b4Click(); });
    connect(SB1, &QToolButton::clicked, this, [this] { SB1Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
}

void SettingsDialog::buildSubjectsPage()
{
    pageSubjects = new QWidget;
    pageSubjects->setObjectName(QStringLiteral("pageSubjects"));
    pages->addTab(pageSubjects, QStringLiteral("其它收入和支出"));

    // Parent of all the buttons of this page's bar, so setEntryMode can switch them off together
    // during an entry, 退出 included.
    subjectToolbar = named<QWidget>(pageSubjects, "subjectToolbar");
    auto toolButton = [this](const char *name, const QString &caption) {
        auto *b = named<QToolButton>(subjectToolbar, name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    RzToolButton1 = toolButton("RzToolButton1", QStringLiteral("新增同级科目"));
    RzToolButton2 = toolButton("RzToolButton2", QStringLiteral("新增下级科目"));
    RzToolButton3 = toolButton("RzToolButton3", QStringLiteral("修改"));
    b5 = named<QPushButton>(subjectToolbar, "b5", QStringLiteral("删除"));
    // The caption names the list the button leads to, not the one on show; loadTree swaps it.
    b6 = named<QPushButton>(subjectToolbar, "b6", kToExpenses);
    b1_0 = named<QPushButton>(subjectToolbar, "b1_0", QStringLiteral("退出"));
    auto *bar = new QHBoxLayout(subjectToolbar);
    // The element type is spelled out because the list mixes QToolButton and QPushButton pointers,
    // from which the compiler could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{RzToolButton1, RzToolButton2, RzToolButton3, b5, b6})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(b1_0);

    tree = named<QTreeWidget>(pageSubjects, "tree");
    // The column order must match the texts rebuildTree puts into each item: number, name, note,
    // balance side.
    tree->setColumnCount(4);
    tree->setHeaderLabels({QStringLiteral("科目编号"), QStringLiteral("科目名称"), QStringLiteral("说明"),
                           QStringLiteral("余额方向")});
    tree->header()->setStretchLastSection(true);

    entryPanel = named<QWidget>(pageSubjects, "entryPanel");
    subjectName = named<QLineEdit>(entryPanel, "subjectName");
    subjectName->setMaxLength(40);
    subjectNote = named<QLineEdit>(entryPanel, "subjectNote");
    subjectNote->setMaxLength(50);
    bindLineEdit(m_subjectSource, subjectName, QStringLiteral("科目名称"));
    bindLineEdit(m_subjectSource, subjectNote, QStringLiteral("说明"));
    XPButton1 = named<QPushButton>(entryPanel, "XPButton1", QStringLiteral("确定输入"));
    XPButton2 = named<QPushButton>(entryPanel, "XPButton2", QStringLiteral("取消输入"));
    auto *entry = new QGridLayout(entryPanel);
    entry->addWidget(new QLabel(QStringLiteral("科目名称："), entryPanel), 0, 0);
    entry->addWidget(subjectName, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("科目说明："), entryPanel), 1, 0);
    entry->addWidget(subjectNote, 1, 1);
    auto *entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(XPButton1);
    entryButtons->addWidget(XPButton2);
    entry->addLayout(entryButtons, 2, 0, 1, 2);
    // Starts locked; setEntryMode opens it when a subject is added or changed.
    entryPanel->setEnabled(false);

    auto *page = new QVBoxLayout(pageSubjects);
    page->addWidget(subjectToolbar);
    page->addWidget(tree, 1);
    page->addWidget(entryPanel);

    connect(RzToolButton1, &QToolButton::clicked, this, [this] { RzToolButton1Click(); });
    connect(RzToolButton2, &QToolButton::clicked, this, [this] { RzToolButton2Click(); });
    connect(RzToolButton3, &QToolButton::clicked, this, [this] { RzToolButton3Click(); });
    connect(b5, &QPushButton::clicked, this, [this] { b5Click(); });
    connect(b6, &QPushButton::clicked, this, [this] { b6Click(); });
    connect(b1_0, &QPushButton::clicked, this, [this] { b1_0Click(); });
    connect(XPButton1, &QPushButton::clicked, this, [this] { XPButton1Click(); });
    connect(XPButton2, &QPushButton::clicked, this, [this] { XPButton2Click(); });
    // Keeps q1's current row in step with the selected item. The toolbar handlers look only at q1,
    // so without this link they would act on the wrong subject.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { treeCurrentChanged(); });
}

void SettingsDialog::showError(const QString &text) { desktop().messages().error(kSettingsInfoTitle, text); }

// ---- showing ---------------------------------------------------------------

void SettingsDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Qt sends a show event again when a window is hidden and shown once more. Without the flag
    // FormShow would then reopen the rows and drop what the user has typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void SettingsDialog::FormShow()
{
    const Session &s = session();
    // The mode is copied because gFormMode is shared by the whole session and may be set again for
    // another screen.
    m_mode = s.gFormMode;
    LoginDialog::LoadTexture(pageSettings);
    LoginDialog::LoadTexture(pageSubjects);
    MainWindow::StyleToolbar(subjectToolbar);

    try {
        DM()->main();
        q1->setDb(DM()->Connection1);
        // Income is loaded first in every mode, which leaves m_expenses false. Mode 3 relies on
        // this below, when b6Click switches to the other list.
        loadTree(false);
        tree->expandAll();
    } catch (const DbError &e) {
        showError(e.message());
    }

    machineNoBox->setText(QString::number(s.gMachineNo));
    openSettingsRows();
    // Inverted: gPosNoRounding 0 means that rounding is on, so the box is ticked.
    posRounding->setChecked(s.gPosNoRounding == 0);
    pieceEntrySales->setChecked(pieceEntrySalesSetting());

    // Mode 1 shows the settings and every other mode the subjects. Mode 3 starts with expenses,
    // the rest with income.
    const bool settings = m_mode == 1;
    pages->setTabVisible(pages->indexOf(pageSettings), settings);
    pages->setTabVisible(pages->indexOf(pageSubjects), !settings);
    pages->setCurrentWidget(settings ? pageSettings : pageSubjects);
    if (settings) {
        // Both rows stay in editing until the screen closes.
        try {
            // b4Click takes its values and the key of the local row from these two rows, so both
            // must be open and have a record.
            if (companyRow->isOpen() && !companyRow->isEmpty() && localRow->isOpen() && !localRow->isEmpty()) {
                companyRow->edit();
                localRow->edit();
            } else {
                // Without both rows there is nothing to save into, so the save button is switched
                // off for as long as this dialog lives.
                b4->setEnabled(false);
                MainWindow::ShowInfo(QStringLiteral("没有找到系统基本设置的资料，请检查数据文件！"));
            }
        } catch (const DataSetError &e) {
            showError(e.message());
        }
    } else if (m_mode == 3) {
        b6Click();
    }
}

void SettingsDialog::openSettingsRows()
{
    try {
        DataModule *dm = DM();
        dm->main();
        dm->local();
        companyRow->close();
        companyRow->setDb(dm->Connection1);
        // The company settings live in the row with autoid 1; b4Click and readSettingsAfterSave
        // use the same condition.
        companyRow->setSql(QStringLiteral("select * from 企业体系 where autoid=1"));
        companyRow->open();
        localRow->close();
        localRow->setDb(dm->Connection2);
        // The table may hold several rows. The order makes the one with the lowest 编号 current,
        // which is also the row readSettingsAfterSave picks with limit 1.
        localRow->setSql(QStringLiteral("select * from 一般数据表 order by 编号"));
        localRow->open();

        // The lists of the default boxes, bound to the shared lookups.
        for (DataSet *lookup : {dm->Q_Warehouse, dm->Q_Bank, dm->Q_Employee, dm->Q_Department})
            dm->EnsureOpen(lookup);
    } catch (const DbError &e) {
        showError(e.message());
        // Leaves before the boxes are bound, as binding needs open rows and lookups. m_bound keeps
        // its value, so a later call could still bind them.
        return;
    }

    // Bound once the rows and lookups are open, so the lists start filled.
    if (m_bound)
        return;
    // Set before the links are made, so that a second call cannot bind the same boxes twice.
    m_bound = true;
    DataModule *dm = DM();
    auto bindCompany = [&](QComboBox *box, const char *field, DataSet *lookup, const char *key, const char *name) {
        // The settings column stores the key, such as empid with the employee's 编号, while the box
        // shows the name column.
        bindLookupCombo(m_companySource, box, QString::fromUtf8(field), lookup, QString::fromUtf8(key), QString::fromUtf8(name));
    };
    auto bindLocal = [&](QComboBox *box, const char *field, DataSet *lookup, const char *key, const char *name) {
        bindLookupCombo(m_localSource, box, QString::fromUtf8(field), lookup, QString::fromUtf8(key), QString::fromUtf8(name));
    };
    bindCompany(employeeBox, "empid", dm->Q_Employee, "编号", "名字");
    // The links of the keyed boxes are kept in members because the popup filters created in
    // buildSettingsPage need them.
    m_customerLink = dm->BindKeyedCombo(m_companySource, customerBox, QStringLiteral("cusid"), dm->customerList());
    m_supplierLink = dm->BindKeyedCombo(m_companySource, supplierBox, QStringLiteral("provid"), dm->supplierList());
    bindCompany(warehouseBox, "wareid", dm->Q_Warehouse, "仓库编号", "仓库名字");
    bindCompany(accountBox, "bankid", dm->Q_Bank, "账户编号", "账户名称");
    bindCompany(departmentBox, "deparid", dm->Q_Department, "编号", "部门名称");
    // The company row and the local row both have cusid, wareid and bankid. The data source
    // decides which is meant: m_localSource for the POS defaults, m_companySource for the
    // company's.
    m_posCustomerLink = dm->BindKeyedCombo(m_localSource, posCustomerBox, QStringLiteral("cusid"), dm->customerList());
    bindLocal(posWarehouseBox, "wareid", dm->Q_Warehouse, "仓库编号", "仓库名字");
    bindLocal(posAccountBox, "bankid", dm->Q_Bank, "账户编号", "账户名称");
}

// ---- settings --------------------------------------------------------------

void SettingsDialog::clearCompanyField(const char *field)
{
    if (!companyRow->isOpen() || companyRow->isEmpty())
        return;
    try {
        // 0 stands for no default. It goes into the held row only, so it is stored when b4Click
        // saves and lost if the dialog is closed before that.
        companyRow->fieldByName(QString::fromUtf8(field)).setValue(0);
    } catch (const DataSetError &e) {
        showError(e.message());
    }
}

void SettingsDialog::SB1Click() { clearCompanyField("empid"); }
void SettingsDialog::SpeedButton1Click() { clearCompanyField("cusid"); }
void SettingsDialog::SpeedButton2Click() { clearCompanyField("provid"); }
void SettingsDialog::SpeedButton3Click() { clearCompanyField("wareid"); }
void SettingsDialog::SpeedButton4Click() { clearCompanyField("bankid"); }
void SettingsDialog::SpeedButton5Click() { clearCompanyField("deparid"); }

// Saves the settings page: checks the required boxes, asks, posts the boxes into the two rows,
// writes both databases, reloads the session and puts the rows back into editing. Any failure
// before the commits returns early, leaving the session and the piece-entry setting untouched.
void SettingsDialog::b4Click()
{
    if (!companyRow->isOpen() || companyRow->isEmpty() || !localRow->isOpen() || localRow->isEmpty())
        return;
    // Only the POS customer and warehouse are required; the other defaults may be empty and are
    // then written as they stand. The test comes before the question, so the user is not asked to
    // confirm a save that cannot go ahead.
    if (boxIsEmpty(posCustomerBox) || boxIsEmpty(posWarehouseBox)) {
        MainWindow::ShowInfo(QStringLiteral("默认POS仓库和POS客户不能为空，请重新选择~！"));
        posCustomerBox->setFocus();
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否修改本机程序的基本资料？")))
        return;

    // Stored the other way round from the box: ticked gives 0, not ticked gives 1.
    const int posNoRounding = posRounding->isChecked() ? 0 : 1;
    DataModule *dm = DM();
    try {
        // The bound boxes hand over what they still hold; the rows keep the
        // values until they are written below, so a failure loses nothing.
        localRow->post();
        companyRow->post();

        Db &main = dm->main();
        Db &local = dm->local();
        // Both files change together or not at all (as far as two databases
        // allow: the local file commits last).
        Transaction localTx(local);
        Transaction mainTx(main);
        MainWindow::LogOperation(QStringLiteral("修改系统基本设置"));

        auto num = [](DataSet *row, const char *field) { return row->fieldByName(QString::fromUtf8(field)).asInt(); };
        auto yesNo = [](DataSet *row, const char *field) { return flag(row->fieldByName(QString::fromUtf8(field))); };
        // Changes just the row the dialog shows, found by its own 编号. The comid column is left to
        // the separate statement further down, which has no condition.
        local.exec(QStringLiteral("update 一般数据表 set postmid=:a,posdyid=:b,posdycs=:c,cusid=:d,wareid=:e,bankid=:f "
                                  "where 编号=:k"),
                   {{QStringLiteral("a"), yesNo(localRow, "postmid")},
                    {QStringLiteral("b"), yesNo(localRow, "posdyid")},
                    {QStringLiteral("c"), yesNo(localRow, "posdycs")},
                    {QStringLiteral("d"), num(localRow, "cusid")},
                    {QStringLiteral("e"), num(localRow, "wareid")},
                    {QStringLiteral("f"), num(localRow, "bankid")},
                    {QStringLiteral("k"), num(localRow, "编号")}});
        // The statement names each column it saves, so a new box on the page needs an entry here
        // as well as its binding. A default that was cleared arrives as 0.
        main.exec(QStringLiteral("update 企业体系 set skqx=:a,fkqx=:b,wxqx=:c,fssellint=:d,gxbaostr=:e,spzjmint=:f,"
                                 "wareid=:g,bankid=:h,empid=:i,cusid=:j,provid=:k,deparid=:l where autoid=1"),
                  {{QStringLiteral("a"), num(companyRow, "skqx")},
                   {QStringLiteral("b"), num(companyRow, "fkqx")},
                   {QStringLiteral("c"), num(companyRow, "wxqx")},
                   {QStringLiteral("d"), yesNo(companyRow, "fssellint")},
                   {QStringLiteral("e"), yesNo(companyRow, "gxbaostr")},
                   {QStringLiteral("f"), yesNo(companyRow, "spzjmint")},
                   {QStringLiteral("g"), num(companyRow, "wareid")},
                   {QStringLiteral("h"), num(companyRow, "bankid")},
                   {QStringLiteral("i"), num(companyRow, "empid")},
                   {QStringLiteral("j"), num(companyRow, "cusid")},
                   {QStringLiteral("k"), num(companyRow, "provid")},
                   {QStringLiteral("l"), num(companyRow, "deparid")}});
        // Every row of the local settings, as the POS screen reads any.
        local.exec(QStringLiteral("update 一般数据表 set comid=:a"), {{QStringLiteral("a"), posNoRounding}});
        // If this commit throws, the local one is not reached, so neither database keeps the
        // change. Only a failure of the local commit after it can leave the two apart.
        mainTx.commit();
        localTx.commit();
    } catch (const DataSetAbort &) {
        // A DataSetAbort ends the save without a message, unlike the two errors below.
        return;
    } catch (const DataSetError &e) {
        showError(e.message());
        // Back into editing, so the user can correct the value and press the button again.
        companyRow->edit();
        localRow->edit();
        return;
    } catch (const DbError &e) {
        showError(QStringLiteral("系统基本设置没有保存：") + e.message());
        // The rows still hold what the user entered.
        companyRow->edit();
        localRow->edit();
        return;
    }

    // The new values count from now on, without a new login.
    try {
        // Read from the tables and not from the boxes, so the session gets what was really stored.
        readSettingsAfterSave(dm->main(), dm->local(), session());
        // Posting ended the editing state. The rows are loaded afresh and opened for editing
        // again, so that a second save works without reopening the dialog.
        companyRow->refresh();
        localRow->refresh();
        companyRow->edit();
        localRow->edit();
    } catch (const DbError &e) {
        showError(e.message());
    } catch (const DataSetError &e) {
        showError(e.message());
    }
    posRounding->setChecked(session().gPosNoRounding == 0);
    // Not part of the two transactions. It comes after them because every failed save has already
    // returned, so the setting changes only together with the rest.
    savePieceEntrySalesSetting(pieceEntrySales->isChecked());
    setPieceEntrySales(pieceEntrySales->isChecked());
    MainWindow::ShowInfo(QStringLiteral("更新系统基本设置完成~!"));
}

// Copies the two settings rows into the session, each on its own: if a table has no row, the
// session values that come from it stay as they were. The columns wxqx, gxbaostr, provid and
// deparid are saved by b4Click but not copied here.
void readSettingsAfterSave(Db &main, Db &local, Session &s)
{
    const DbRows c = main.select(QStringLiteral("select * from 企业体系 where autoid=1"));
    if (!c.isEmpty()) {
        // A value that is not a number comes out of toInt as 0, the same value the clear buttons
        // write.
        auto num = [&](const char *f) { return Db::fromDb(c.value(0, QLatin1String(f))).toInt(); };
        s.gDefaultWarehouseId = num("wareid");
        s.gDefaultAccountId = num("bankid");
        s.gDefaultEmployeeId = num("empid");
        s.gDefaultCustomerId = num("cusid");
        s.gReceivableDays = num("skqx");
        s.gPayableDays = num("fkqx");
        s.gAllowNegativeStock = num("fssellint") != 0 ? 1 : 0;
        s.gAutoMnemonic = num("spzjmint") != 0 ? 1 : 0;
    }
    // Same order as in openSettingsRows, so this is the row the dialog edits, even when the table
    // has more.
    const DbRows l = local.select(QStringLiteral("select * from 一般数据表 order by 编号 limit 1"));
    if (!l.isEmpty()) {
        auto num = [&](const char *f) { return Db::fromDb(l.value(0, QLatin1String(f))).toInt(); };
        s.gRunMode = l.value(0, QStringLiteral("type")).toString().trimmed();
        s.gPosBarcodeInput = num("postmid");
        s.gPosAutoPrint = num("posdyid");
        s.gPosPrintTwice = num("posdycs");
        s.gPosWarehouseId = num("wareid");
        s.gPosCustomerId = num("cusid");
        s.gPosAccountId = num("bankid");
        // Holds the inverted rounding choice: 1 means that POS amounts are not rounded.
        s.gPosNoRounding = num("comid");
    }
}

// ---- subjects --------------------------------------------------------------

void SettingsDialog::loadTree(bool expenses)
{
    // Must agree with the rows in q1, because appendSubject takes the balance side of a new
    // subject from it and b6Click switches to the opposite list.
    m_expenses = expenses;
    DM()->OpenSQL(q1, kSubjectsSql, {{QStringLiteral("a"), expenses ? kExpensePattern : kIncomePattern}});
    // rebuildTree selects the item of q1's current row, so this makes the first subject the
    // selected one.
    q1->first();
    b6->setText(expenses ? kToIncome : kToExpenses);
    rebuildTree();
    tree->expandAll();
}

// Builds the tree in two passes. The first makes an item for each row of q1 and files it by
// number; the second hangs it under its parent, so a child may come before its parent in the rows.
// For example 50201 with 所属科目 502 goes below 502 if that is in the list, and to the top level if
// it is not.
void SettingsDialog::rebuildTree()
{
    // clear() and setCurrentItem() make the tree report a new current item. The flag stops
    // treeCurrentChanged from moving q1 while the items are being replaced.
    m_rebuilding = true;
    tree->clear();
    QHash<qlonglong, QTreeWidgetItem *> items;
    QList<QPair<qlonglong, QTreeWidgetItem *>> withParent;
    QTreeWidgetItem *current = nullptr;
    // Remembered so that the same subject is selected again afterwards; -1 means there is none.
    const qlonglong currentNo =
        q1->isOpen() && !q1->isEmpty() ? q1->fieldByName(QStringLiteral("科目编号")).asLongLong() : -1;
    if (q1->isOpen()) {
        // The columns are looked up once and the rows read by position, so the loop does not have
        // to step q1 from record to record.
        const int fNo = q1->fieldIndex(QStringLiteral("科目编号")), fParent = q1->fieldIndex(QStringLiteral("所属科目"));
        const int fName = q1->fieldIndex(QStringLiteral("科目名称")), fNote = q1->fieldIndex(QStringLiteral("说明"));
        const int fSide = q1->fieldIndex(QStringLiteral("余额方向"));
        const int n = q1->recordCount();
        for (int r = 0; r < n; ++r) {
            const qlonglong no = q1->valueAt(r, fNo).toLongLong();
            auto *item = new QTreeWidgetItem(
                QStringList{QString::number(no), values::toText(q1->valueAt(r, fName)), values::toText(q1->valueAt(r, fNote)),
                            values::toText(q1->valueAt(r, fSide))});
            // The number is kept as a value beside the text, for treeCurrentChanged to find the
            // row in q1.
            item->setData(0, Qt::UserRole, no);
            items.insert(no, item);
            withParent.append({q1->valueAt(r, fParent).toLongLong(), item});
            if (no == currentNo)
                current = item;
        }
    }
    // A subject whose parent is not in the tree (the root 502 or 508) is a
    // top-level row.
    for (const auto &[parent, item] : withParent) {
        // A subject that names itself as its parent goes to the top level, since an item cannot be
        // its own child.
        QTreeWidgetItem *p = items.value(parent, nullptr);
        if (p && p != item)
            p->addChild(item);
        else
            tree->addTopLevelItem(item);
    }
    tree->expandAll();
    // The flag is still set, so this does not lead to a locate; q1 already stands on that row.
    if (current)
        tree->setCurrentItem(current);
    m_rebuilding = false;
}

void SettingsDialog::treeCurrentChanged()
{
    // During an entry q1 must stay on the row being entered, so a change of selection is ignored
    // then.
    if (m_rebuilding || q1->isEditing())
        return;
    QTreeWidgetItem *item = tree->currentItem();
    if (!item || !q1->isOpen())
        return;
    q1->locate(QStringLiteral("科目编号"), item->data(0, Qt::UserRole).toLongLong());
}

// Opens one side and locks the other. While a subject is being entered the tree and toolbar are
// off, so q1 cannot be moved, switched or deleted from under the entry; otherwise the entry boxes
// are off.
void SettingsDialog::setEntryMode(bool entering)
{
    tree->setEnabled(!entering);
    subjectToolbar->setEnabled(!entering);
    entryPanel->setEnabled(entering);
}

// Starts a new subject with the number and parent the caller has worked out, and fills the columns
// that have no box. The user then types name and note, and nothing is stored until XPButton1Click
// posts the row.
void SettingsDialog::appendSubject(qint64 number, int parent)
{
    try {
        q1->append();
        q1->fieldByName(QStringLiteral("科目编号")).setValue(number);
        q1->fieldByName(QStringLiteral("删除")).setValue(1);
        // kSubjectsSql selects on this value; without it the new subject would be missing the next
        // time the list is loaded.
        q1->fieldByName(QStringLiteral("对应类别")).setValue(5);
        q1->fieldByName(QStringLiteral("所属科目")).setValue(parent);
        // Expenses are debit subjects (借), income subjects are credit (贷).
        q1->fieldByName(QStringLiteral("余额方向")).setValue(m_expenses ? QStringLiteral("借") : QStringLiteral("贷"));
        q1->fieldByName(QStringLiteral("对应业务")).setValue(m_expenses ? 90307 : 90306);
    } catch (const DataSetError &e) {
        // The append may already have begun when a field fails. Cancelling removes the half-filled
        // row and, through afterCancel, leaves the entry panel locked.
        if (q1->isEditing())
            q1->cancel();
        showError(e.message());
        return;
    }
    // Comes last, so the panel opens only when all the fixed columns have been accepted.
    setEntryMode(true);
    subjectName->setFocus();
}

// Adds a subject beside the current one, under the same parent, with the highest sibling number
// plus one: next to 50201 and 50202 it gets 50203.
void SettingsDialog::RzToolButton1Click()
{
    if (MainWindow::CheckEmpty(q1) || !q1->isOpen())
        return;
    const int parent = q1->fieldByName(QStringLiteral("所属科目")).asInt();
    // A parent of -1 marks a root, which can have subjects below it but none beside it.
    if (parent == -1) {
        MainWindow::ShowInfo(QStringLiteral("本项只能增加下级科目，操作取消！"));
        return;
    }
    try {
        const QVariant max = Db::fromDb(DM()->main().scalar(
            QStringLiteral("select max(科目编号) as ss from 财_会计科目 where 所属科目=:a and 对应类别=5"),
            {{QStringLiteral("a"), parent}}));
        // The current subject has this parent and class itself, so the query finds at least that
        // number as long as the row is still stored.
        appendSubject(max.toLongLong() + 1, parent);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Adds a subject below the current one. The new number carries the parent's digits in front, which
// keeps it within the 502 or 508 pattern of its list.
void SettingsDialog::RzToolButton2Click()
{
    if (MainWindow::CheckEmpty(q1) || !q1->isOpen())
        return;
    // The size of the parent's number shows the depth. 5020101 has parent 50201 and may get the
    // child 502010101; that child has parent 5020101, which is over the limit, and is refused.
    // This makes three levels below the root.
    if (q1->fieldByName(QStringLiteral("所属科目")).asLongLong() >= 100001) {
        MainWindow::ShowInfo(QStringLiteral("最多只可以开三级科目，只可以增加同级科目！"));
        return;
    }
    const qlonglong parent = q1->fieldByName(QStringLiteral("科目编号")).asLongLong();
    try {
        // max() over no rows is null, which tells a first child from a later one. Below 50201 the
        // first child becomes 5020101; once that exists, the next is 5020102.
        const QVariant max = Db::fromDb(DM()->main().scalar(
            QStringLiteral("select max(科目编号) as ss from 财_会计科目 where 所属科目=:a"), {{QStringLiteral("a"), parent}}));
        // The first child is the parent's number followed by "01".
        const qint64 number = values::isNull(max) ? (QString::number(parent) + QStringLiteral("01")).toLongLong()
                                                  : max.toLongLong() + 1;
        appendSubject(number, int(parent));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Edits the current row of q1. Only name and note have boxes, so number, parent and balance side
// stay as they are and the subject keeps its place in the tree.
void SettingsDialog::RzToolButton3Click()
{
    if (MainWindow::CheckEmpty(q1) || !q1->isOpen())
        return;
    try {
        q1->edit();
    } catch (const DataSetError &e) {
        showError(e.message());
        return;
    }
    setEntryMode(true);
    subjectName->setFocus();
}

// Ends an entry by storing it, for a new subject as well as a changed one. On a refusal, a missing
// text or an error it returns with the row still in editing and the panel open.
void SettingsDialog::XPButton1Click()
{
    if (!q1->isEditing())
        return;
    // Trimmed for the test, so a name of spaces only counts as missing.
    if (subjectName->text().trimmed().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入科目名称！"));
        subjectName->setFocus();
        return;
    }
    if (subjectNote->text().trimmed().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入科目说明！"));
        subjectNote->setFocus();
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否确定?")))
        return;
    try {
        // A successful post fires afterPost, which unlocks the tree and toolbar before the lines
        // below run.
        q1->post();
    } catch (const DataSetAbort &) {
        return;
    } catch (const DataSetError &e) {
        showError(e.message());
        return;
    } catch (const DbError &e) {
        // The row stays in editing; the user may correct it or cancel.
        showError(e.message());
        return;
    }
    // Works from the rows q1 already holds, with no new query, and selects the subject just stored
    // because it is q1's current row.
    rebuildTree();
    // The income, expense and subject lookups are datasets of their own and would go on showing
    // the old list.
    reopenSubjectLookups();
}

// Drops the entry. The cancel unlocks the tree through afterCancel; the rebuild then selects the
// row q1 stands on after the cancel.
void SettingsDialog::XPButton2Click()
{
    if (q1->isEditing())
        q1->cancel();
    rebuildTree();
}

// Runs after a post as well as after a cancel, since the constructor connects both signals to it.
void SettingsDialog::q1AfterCancel() { setEntryMode(false); }

// Deletes the current subject if nothing depends on it: it must not be a root, have cash-flow rows
// in 财_收支明细 or have subjects below it. The checks read the database, so they also see rows that q1
// does not hold.
void SettingsDialog::b5Click()
{
    if (MainWindow::CheckEmpty(q1) || !q1->isOpen())
        return;
    const qlonglong no = q1->fieldByName(QStringLiteral("科目编号")).asLongLong();
    // The two roots carry the income and expense trees, so they are refused before any query is
    // made.
    if (no == 502 || no == 508) {
        MainWindow::ShowSystemData();
        return;
    }
    try {
        Db &main = DM()->main();
        const DbParamList byNo{{QStringLiteral("a"), no}};
        // One row is enough to prove the subject is in use, hence the limit.
        if (!main.select(QStringLiteral("select 编号 from 财_收支明细 where 类别=:a limit 1"), byNo).isEmpty()) {
            MainWindow::ShowInfo(QStringLiteral("本会计科目已产生交易数据,不能删除!"));
            return;
        }
        // Deleting a parent would leave its children pointing at a number that no longer exists,
        // and rebuildTree would then show them at the top level.
        if (!main.select(QStringLiteral("select 科目编号 from 财_会计科目 where 所属科目=:a limit 1"), byNo).isEmpty()) {
            MainWindow::ShowInfo(QStringLiteral("本会计科目下有子目录,不能删除!"));
            return;
        }
        // Asked last, so the user confirms only a deletion that the checks have let through.
        if (!MainWindow::ConfirmDelete())
            return;
        q1->remove();
    } catch (const DbError &e) {
        showError(e.message());
        return;
    } catch (const DataSetError &e) {
        showError(e.message());
        return;
    }
    // Reached only after the row is gone. The tree and the lookups are refreshed just as after a
    // stored entry.
    rebuildTree();
    reopenSubjectLookups();
}

// Switches between income and expenses by loading the list that is not on show. FormShow also
// calls it, to open mode 3 on the expenses.
void SettingsDialog::b6Click()
{
    // Loading the other list would throw away the row being entered. The locked toolbar already
    // prevents this for the button; the test covers calls from code.
    if (q1->isEditing())
        return;
    try {
        loadTree(!m_expenses);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void SettingsDialog::b1_0Click() { close(); }

// Reloads the lookups that list subjects, so that other users of the data module see a new,
// renamed or deleted one.
void SettingsDialog::reopenSubjectLookups()
{
    DataModule *dm = DM();
    try {
        for (DataSet *lookup : {dm->Q_Incom, dm->Q_Expenses, dm->Q_Subject}) {
            // Closed first, so that EnsureOpen has to open the lookup again and does not find it
            // open with the old rows.
            lookup->close();
            dm->EnsureOpen(lookup);
        }
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void SettingsDialog::closeEvent(QCloseEvent *e)
{
    // A subject being entered is dropped, as are unsaved settings.
    if (q1->isEditing())
        q1->cancel();
    // The two settings rows need no cancel: what they hold reaches the tables only through
    // b4Click.
    QDialog::closeEvent(e);
}

// ---- opening ---------------------------------------------------------------

void openSettingsScreen(int mode)
{
    ScreenOpening opening;
    // FormShow reads gFormMode when the dialog appears, so the mode has to be set before that. It
    // is captured by value and stays valid whenever the opening runs this.
    opening.setBefore = [mode] { session().gFormMode = mode; };
    opening.how = ScreenHow::Modal;
    openScreen(formName<SettingsDialog>(), opening);
}

// Tells the screen registry how to make the dialog, so that openSettingsScreen can open it by its
// form name. It has to run before the first opening.
void registerSettingsScreens()
{
    // Since each opening gets a new object, m_shown starts afresh and FormShow loads the data
    // every time.
    registerScreen<SettingsDialog>(screenRegistry(), [](QWidget *parent) -> QWidget * {
        auto *screen = new SettingsDialog(parent);
        // A new dialog for every opening, freed when it closes.
        screen->setAttribute(Qt::WA_DeleteOnClose);
        return screen;
    });
}

}  // namespace tavk

#include "moc_settings_dialog.cpp"
