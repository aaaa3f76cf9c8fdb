/*
 * Runs a dialog that shows stored settlements and enters new ones, receipts on one sheet and
 * payments on the other, with one of the two sheets visible. The grid switches between two line
 * sets: q2 reads the lines of the stored document under the cursor of q1, and q3 holds a local
 * copy of a partner's bills while amounts are entered. An edit state kept in the session says
 * which of them counts. build() has to run before the dialog is shown. An entry goes from AddClick
 * through loadBills to confirmEntry, which hands it to postEntry and then discards the local copy.
 */
#include "core/screens/settlement_screen.h"

#include "core/services/data_module.h"
#include "core/shell/document_opener.h"
#include "core/shell/login_dialog.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/main_window.h"
#include "core/services/numbering.h"
#include "core/screens/document_parts.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/number_format.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// For the two total labels under the grid: plain two decimals without thousands separators, so
// 1234.5 reads 1234.50, while the grid's mask gives 1,234.50.
QString settlementMoney(const Money &m) { return formatNumber(m, QStringLiteral("0.00")); }

// The entry copy: the columns of a settlement line plus the looked-up date
// and remark of its bill, and what is still open on it.
void declareSettlementLineFields(DataSet *q)
{
    // The names have to equal the column names of the select in headerChanged, because the same
    // grid columns are laid over q2 and q3 in turn.
    q->addField(QStringLiteral("单号"), FieldType::String);
    q->addField(QStringLiteral("单据号"), FieldType::String);
    q->addField(QStringLiteral("业务日期"), FieldType::Date);
    q->addField(QStringLiteral("备注"), FieldType::String);
    q->addField(QStringLiteral("总金额"), FieldType::Money);
    q->addField(QStringLiteral("结算金额"), FieldType::Money);
    q->addField(QStringLiteral("未收金额"), FieldType::Money);
    q->addField(QStringLiteral("本次款项"), FieldType::Money);
}

// Both sheets use the same fields in the same order; what differs is the wording of three
// captions. The result is set on the grid again at each switch between showing and entering.
QVector<GridColumn> settlementLineColumns(bool receipt)
{
    // Money columns start out read-only, so a column the operator may type in has to be opened
    // explicitly afterwards.
    auto money = [](const char *field, const QString &caption, FooterKind footer) {
        GridColumn c = GridColumn::text(QString::fromUtf8(field), caption, 110);
        // The part after the semicolon formats negative amounts, with the same separators and two
        // decimals as the first part.
        c.mask = QStringLiteral(",0.00;-,0.00");
        c.footer = footer;
        c.readOnly = true;
        return c;
    };
    GridColumn no = GridColumn::text(QStringLiteral("单据号"), QStringLiteral("单据号"), 140);
    no.readOnly = true;
    // The first column has nothing to add up, so its footer cell carries the label for the sums in
    // the money columns.
    no.footer = FooterKind::Text;
    no.footerText = QStringLiteral("合计");
    // Wide enough for a date with its time, as a stored settlement reads it.
    GridColumn date = GridColumn::text(QStringLiteral("业务日期"), QStringLiteral("业务日期"), 140);
    date.readOnly = true;
    GridColumn note = GridColumn::text(QStringLiteral("备注"), QStringLiteral("备注"), 120);
    note.readOnly = true;
    GridColumn now = money("本次款项", receipt ? QStringLiteral("本次收款") : QStringLiteral("本次付款"), FooterKind::Sum);
    // The one cell of a line that takes input. It stays locked for a stored document all the same,
    // because setEntering makes the whole grid read-only then.
    now.readOnly = false;
    return {no,
            date,
            note,
            money("总金额", QStringLiteral("总金额"), FooterKind::Sum),
            money("结算金额", receipt ? QStringLiteral("已收款金额") : QStringLiteral("已结算金额"), FooterKind::Sum),
            money("未收金额", receipt ? QStringLiteral("未收金额") : QStringLiteral("未付金额"), FooterKind::Sum),
            now};
}

QToolButton *settlementButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    return b;
}

void paintSettlementButton(QToolButton *b, const QString &text, bool red)
{
    // Red marks the buttons while they mean 确定 and 取消. An empty style sheet takes the colour away
    // again and returns the button to its inherited look.
    b->setText(text);
    b->setStyleSheet(red ? QStringLiteral("color: red;") : QString());
}

}  // namespace

// Stores the texts and nothing else. The data sets and widgets come from build(), so methods that
// touch them must not be called before it.
SettlementScreen::SettlementScreen(const SettlementTexts &texts, QWidget *parent) : QDialog(parent), m_texts(texts)
{
}

// Creates the data sets, then both sheets, and connects the data set signals last, when the labels
// those handlers write to exist. The lists are not read here; that waits for FormShow.
void SettlementScreen::build()
{
    setObjectName(m_texts.objectName);
    setWindowTitle(m_texts.title);
    // Closing destroys the dialog, which is how the destructor comes to clear the edit state.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 640);

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    // The new document's header row is held here while it is entered; the
    // posting writes it, never the dataset.
    q1->setMode(DataSet::Batch);
    q1->setUpdateTable(QStringLiteral("财_结账主表"));
    q1->setKeyFields(QStringLiteral("单号"));
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));
    q3 = new DataSet(this);
    q3->setObjectName(QStringLiteral("q3"));
    // q3 has no query behind it, so its fields are declared by hand. Closing and reopening it is
    // how the other methods empty it.
    q3->setMode(DataSet::Unconnected);
    declareSettlementLineFields(q3);
    ds1 = new DataSource(q1, this);
    ds3 = new DataSource(q3, this);

    m_tabs = named<QTabWidget>(this, "PageControl1");
    buildSheet(m_in, true);
    buildSheet(m_out, false);
    m_tabs->addTab(m_in.page, m_texts.sheet[0].tab);
    m_tabs->addTab(m_out.page, m_texts.sheet[1].tab);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);

    // Moving in the header list and reopening it both lead to the lines being read. The two
    // signals may arrive together; headerChanged recognises a number it already shows and does not
    // read twice.
    connect(q1, &DataSet::afterScroll, this, [this] { headerChanged(); });
    connect(q1, &DataSet::afterOpen, this, [this] { headerChanged(); });
    connect(q3, &DataSet::beforePost, this, [this](bool *abort) { checkEntryRow(abort); });
    // m_filling holds the totals back while fillEntryCopy posts its rows. Without it, summing
    // after each of 200 bills would visit 1+2+...+200 = 20100 rows instead of 200.
    for (DataSet *q : {q2, q3}) {
        for (auto signal : {&DataSet::afterPost, &DataSet::afterOpen, &DataSet::reset})
            connect(q, signal, this, [this] {
                if (!m_filling)
                    updateTotals();
            });
    }
}

// The state lives in the session and would outlast the dialog, so it is put back to 0 here;
// otherwise the form key would still count as entering.
SettlementScreen::~SettlementScreen() { session().setEditState(m_texts.formKey, 0); }

// Called once for each sheet with the same layout. Some handlers below capture s by reference, so
// the Sheet passed in has to live as long as its widgets; m_in and m_out are members for that
// reason.
void SettlementScreen::buildSheet(Sheet &s, bool receipt)
{
    // Index 0 of the texts belongs to receipts and index 1 to payments, the same order as the
    // tabs.
    const SettlementSheetTexts &t = m_texts.sheet[receipt ? 0 : 1];
    // Picks the object name for this sheet, so the twin widgets of the two sheets can be told
    // apart by name.
    auto n = [receipt](const char *a, const char *e) { return receipt ? a : e; };
    s.page = new QWidget(this);
    s.page->setObjectName(QString::fromLatin1(n("TabSheet1", "TabSheet2")));
    QWidget *p = s.page;

    // Tool bar.
    s.addButton = settlementButton(p, n("b1", "d1"), QStringLiteral("新增"));
    s.deleteButton = settlementButton(p, n("b2", "d2"), QStringLiteral("删除"));
    s.printButton = settlementButton(p, n("b3", "d3"), QStringLiteral("打印"));
    s.priorButton = settlementButton(p, n("b4", "d4"), QStringLiteral("前单"));
    s.nextButton = settlementButton(p, n("b5", "d5"), QStringLiteral("后单"));
    s.designBox = named<QCheckBox>(p, n("c_dy1", "c_dy2"), QStringLiteral("打印设计"));
    auto *pageReport = new QAction(QStringLiteral("打印页面报表"), s.printButton);
    s.printButton->addAction(pageReport);
    // The button's arrow opens a menu with the page report, while a click on the button itself
    // still runs PrintClick.
    s.printButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *closeButton = settlementButton(p, n("b6", "d6"), QStringLiteral("退出"));
    s.searchField = named<QComboBox>(p, n("cb1", "cb2"));
    s.searchField->addItems(t.searchFields);
    s.searchBox = named<QLineEdit>(p, t.searchBox);
    s.searchBox->setMaximumWidth(150);
    s.searchLookup = settlementButton(p, n("sb1", "sb2"), QStringLiteral("…"));
    s.searchLookup->setMinimumWidth(24);
    s.searchButton = settlementButton(p, n("b7", "d7"), QStringLiteral("查询"));
    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(s.addButton), static_cast<QWidget *>(s.deleteButton),
                       static_cast<QWidget *>(s.printButton), static_cast<QWidget *>(s.priorButton),
                       static_cast<QWidget *>(s.nextButton), static_cast<QWidget *>(s.designBox),
                       static_cast<QWidget *>(closeButton)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(s.searchField);
    bar->addWidget(s.searchBox);
    bar->addWidget(s.searchLookup);
    bar->addWidget(s.searchButton);

    // Header boxes, bound to the header row.
    s.partner = namedWith<PopupFilterCombo>(p, n("a1", "e1"),
                                            [this, receipt](int showAll) { narrowPartners(receipt, showAll); });
    s.partner->setMinimumWidth(220);
    // Without billFilters the lookup button and the date panel do not exist. Their pointers are
    // therefore tested wherever they are used later.
    if (m_texts.billFilters) {
        s.partnerLookup = settlementButton(p, n("sb3", "sb4"), QStringLiteral("…"));
        s.partnerLookup->setMinimumWidth(24);
    }
    s.handler = named<QComboBox>(p, n("a2", "e2"));
    s.method = named<QComboBox>(p, n("a3", "e3"));
    s.account = named<QComboBox>(p, n("a4", "e4"));
    s.remark = named<QLineEdit>(p, n("a5", "e5"));
    s.number = named<QLineEdit>(p, n("a6", "e6"));
    // The number comes from the numbering service and may still change when the document is
    // stored, so it is not open to typing.
    s.number->setReadOnly(true);
    s.date = namedDate(p, n("a7", "e7"));
    s.auditStamp = named<QToolButton>(p, n("skpic1", "skpic2"));
    s.auditStamp->setIconSize(QSize(64, 40));
    s.auditStamp->setAutoRaise(true);
    auto *head = new QGridLayout;
    layOutForm(head, p,
               {{{receipt ? QStringLiteral("借款单位:") : QStringLiteral("贷款单位:"), s.partner, s.partnerLookup},
                 {receipt ? QStringLiteral("收款单号") : QStringLiteral("付款单号"), s.number}},
                {{receipt ? QStringLiteral("收 款 员:") : QStringLiteral("经手人员:"), s.handler},
                 {receipt ? QStringLiteral("收款日期") : QStringLiteral("付款日期"), s.date}},
                {{receipt ? QStringLiteral("收款方式:") : QStringLiteral("付款方式:"), s.method},
                 {t.accountLabel, s.account}},
                {{QStringLiteral("备 注(M):"), s.remark, nullptr, 2}}});
    head->addWidget(s.auditStamp, 0, 5, 2, 1);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(4, 1);

    // The date range of the loaded bills, shown while a document is entered.
    if (m_texts.billFilters) {
    s.datePanel = named<QWidget>(p, n("p_rq1", "p_rq2"));
    s.dateBox = named<QCheckBox>(s.datePanel, n("ck1", "ck2"), QString());
    s.dateFrom = namedDate(s.datePanel, n("dt1", "dt3"));
    s.dateTo = namedDate(s.datePanel, n("dt2", "dt4"));
    s.dateButton = settlementButton(s.datePanel, n("sx1", "sx2"), receipt ? QStringLiteral("刷选") : QStringLiteral("日期刷选"));
    auto *dates = new QHBoxLayout(s.datePanel);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->addWidget(s.dateBox);
    dates->addWidget(new QLabel(receipt ? QStringLiteral("开始:") : QStringLiteral("开始"), s.datePanel));
    dates->addWidget(s.dateFrom);
    dates->addWidget(new QLabel(receipt ? QStringLiteral("结束:") : QStringLiteral("结束"), s.datePanel));
    dates->addWidget(s.dateTo);
    dates->addWidget(s.dateButton);
    dates->addStretch();
    // Hidden until setEntering(true), since a date range has no use while stored documents are
    // shown.
    s.datePanel->hide();
    }

    s.grid = named<DataGrid>(p, n("G_1", "G_2"));
    s.grid->view()->setSortingEnabled(false);
    s.grid->view()->setAlternatingRowColors(true);
    s.grid->view()->setStyleSheet(QStringLiteral("alternate-background-color: #FFFBF0;"));
    // A key of its own for each sheet keeps the column layout of receipts apart from that of
    // payments.
    s.grid->setLayoutKey(m_texts.formKey + (receipt ? QStringLiteral("/G_1") : QStringLiteral("/G_2")));
    auto *fill = new QAction(QStringLiteral("自动填入金额"), s.grid->view());
    s.grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    s.grid->view()->addAction(fill);

    s.totalAmount = named<QLabel>(p, n("l_sk", "l_fk"));
    s.totalOpen = named<QLabel>(p, n("l_ws", "l_wf"));
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(receipt ? QStringLiteral("收款金额:") : QStringLiteral("付款金额:"), p));
    totals->addWidget(s.totalAmount);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(receipt ? QStringLiteral("合共未收金额:") : QStringLiteral("合共未付金额:"), p));
    totals->addWidget(s.totalOpen);
    totals->addStretch();
    // Runs after the stretch, so whatever a settlement type adds to this row sits at its right
    // end.
    addTotalsExtras(s, receipt, totals);

    auto *v = new QVBoxLayout(p);
    v->addLayout(bar);
    v->addLayout(head);
    if (s.datePanel)
        v->addWidget(s.datePanel);
    v->addWidget(s.grid, 1);
    v->addLayout(totals);

    // This button and the delete button change their meaning with the edit state: while a document
    // is entered they confirm and cancel it. The handlers sort that out, not the connections.
    connect(s.addButton, &QToolButton::clicked, this, [this] { AddClick(); });
    connect(s.deleteButton, &QToolButton::clicked, this, [this] { DeleteClick(); });
    connect(s.printButton, &QToolButton::clicked, this, [this] { PrintClick(); });
    connect(pageReport, &QAction::triggered, this, [this] { LoginDialog::PrintForm(this); });
    connect(s.priorButton, &QToolButton::clicked, this, [this] { MainWindow::PriorRecord(q1); });
    connect(s.nextButton, &QToolButton::clicked, this, [this] { MainWindow::NextRecord(q1); });
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    connect(s.searchButton, &QToolButton::clicked, this, [this] { SearchClick(); });
    connect(s.searchLookup, &QToolButton::clicked, this, [this] { SearchLookupClick(); });
    if (s.partnerLookup)
        connect(s.partnerLookup, &QToolButton::clicked, this, [this] { partnerLookupClicked(); });
    // activated comes from a choice by the user and not from the index being set by code, so
    // moving through stored documents does not start a load of bills.
    connect(s.partner, &QComboBox::activated, this, [this, receipt] { loadBills(receipt); });
    if (s.dateButton)
        connect(s.dateButton, &QToolButton::clicked, this, [this, receipt] { loadBills(receipt); });
    // The audit mark can be toggled on a stored document only: nothing happens while entering or
    // when the list is empty.
    connect(s.auditStamp, &QToolButton::clicked, this, [this, &s] {
        if (editState() == 0 && !currentNumber().isEmpty())
            LoginDialog::ToggleAudit(currentNumber(), s.auditStamp, s.addButton);
    });
    // The right to design is looked up when the box is ticked; clearing it needs no right.
    connect(s.designBox, &QCheckBox::toggled, this, [&s](bool on) {
        if (on)
            MainWindow::CheckDesignRight(s.designBox);
    });
    connect(fill, &QAction::triggered, this, [this] { AutoFill(); });
    // Double click opens the bill on the payment sheet in any case, on the receipt sheet only if
    // the texts ask for it.
    if (!receipt || m_texts.openBillOnFirstSheet)
        connect(s.grid->view(), &QTableView::doubleClicked, this, [this] { OpenBill(); });
    connect(s.grid, &DataGrid::errorOccurred, this, [this](const QString &) {
        // A text that is no amount: the same answer as a wrong amount.
        info(QStringLiteral("输入款项金额有误,请重新输入!"));
    });
}

// 0 means showing; AddClick sets 1 for a receipt and 2 for a payment. The code here tests it
// against 0 and takes the kind from m_receipt.
int SettlementScreen::editState() const { return session().editState(m_texts.formKey); }

void SettlementScreen::info(const QString &text) { MainWindow::ShowInfo(text); }

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Together with m_shown this makes FormShow run once, so the boxes are not bound a
// second time.
void SettlementScreen::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Fixes the kind of document for this dialog, binds the boxes of the visible sheet to q1 and loads
// the header list. The order matters: sheet() and the partner list depend on m_receipt, and the
// lookup sets have to be open before boxes are bound to them.
void SettlementScreen::FormShow()
{
    Session &s = session();
    m_receipt = firstSheetChosen();
    DataModule *dm = DM();
    m_tabs->setTabVisible(0, m_receipt);
    m_tabs->setTabVisible(1, !m_receipt);
    m_tabs->setCurrentIndex(m_receipt ? 0 : 1);
    s.setEditState(m_texts.formKey, 0);
    // A failed read is reported but does not stop the dialog. The search boxes and the button
    // states below are set in either case.
    try {
        for (DataSet *l : {dm->Q_Inctype, dm->Q_user, dm->Q_Bank})
            dm->EnsureOpen(l);
        Sheet &sh = sheet();
        // The link is kept because narrowPartners later restricts the offered partners through it.
        // The hidden sheet gets none.
        sh.partnerLink = dm->BindKeyedCombo(ds1, sh.partner, QStringLiteral("单位"), partnerList(m_receipt));
        bindLookupCombo(ds1, sh.handler, QStringLiteral("经手人"), dm->Q_user, QStringLiteral("编号"), QStringLiteral("操作员"),
                        true);
        bindLookupCombo(ds1, sh.method, QStringLiteral("方式"), dm->Q_Inctype, QStringLiteral("排列编号"),
                        QStringLiteral("类别名字"));
        bindLookupCombo(ds1, sh.account, QStringLiteral("账户"), dm->Q_Bank, QStringLiteral("账户编号"),
                        QStringLiteral("账户名称"));
        bindLineEdit(ds1, sh.remark, QStringLiteral("备注"));
        bindLineEdit(ds1, sh.number, QStringLiteral("单号"), true);
        bindDateEdit(ds1, sh.date, QStringLiteral("日期"));
        sh.grid->setDataSet(q2);
        sh.grid->setColumns(settlementLineColumns(m_receipt));
        sh.grid->setReadOnly(true);
        openHeaderList();
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), m_texts.listFailed + e.message());
    }
    // Falls back to the desktop clock when the session has no valid date. A date of 5 March 2024
    // puts 202403 into both search boxes.
    const QString yyyymm = (s.gToday.isValid() ? s.gToday : desktop().clock().today()).toString(QStringLiteral("yyyyMM"));
    m_in.searchBox->setText(yyyymm);
    m_out.searchBox->setText(yyyymm);
    setEntering(false);
}

// Fills q1 either with the one document the dialog was opened for or with the latest documents of
// this kind, and leaves the cursor where showing should start.
void SettlementScreen::openHeaderList()
{
    const int kind = sheetTexts().kind;
    const QString only = documentToShow();
    q1->close();
    if (!only.isEmpty()) {
        DM()->OpenSQL(q1, QStringLiteral("select * from 财_结账主表 where 单号=:a"), {{QStringLiteral("a"), only}});
    } else {
        // The inner select takes the 100 highest 流水号 of this kind, the outer one turns them into
        // rising order. Of documents 1 to 250 the list holds 151 to 250, and last() lands on 250.
        DM()->OpenSQL(q1,
                      QStringLiteral("select * from 财_结账主表 where 流水号 in (select 流水号 from 财_结账主表 where 收付=:a "
                                     "order by 流水号 desc limit 100) order by 流水号"),
                      {{QStringLiteral("a"), kind}});
        q1->last();
    }
    // Costs no second read if the signals of q1 have loaded the lines by now, because the number
    // is then already the shown one.
    headerChanged();
}

// Empty when the list is closed or has no rows. Trimming keeps padding from making the same number
// look like another one in headerChanged.
QString SettlementScreen::currentNumber() const
{
    if (!q1->isOpen() || q1->isEmpty())
        return QString();
    return q1->value(QStringLiteral("单号")).toString().trimmed();
}

// Brings lines, audit stamp and totals in step with the current header row. It is called by
// signals and directly, so it must stand being called twice for the same row.
void SettlementScreen::headerChanged()
{
    // While entering, signals from the new header row must not replace what is shown with lines
    // from the database.
    if (editState() != 0)
        return;
    const QString no = currentNumber();
    if (no == m_shownNo && q2->isOpen())
        return;
    // Remembered before the read. Since q2 is closed first, a failed read leaves it closed, and
    // the test above lets the next call try again.
    m_shownNo = no;
    try {
        // The bills' date and remark come with the lines: one select, not
        // the whole open-bill table beside them.
        q2->close();
        // The left join keeps a line whose bill is not in 财_借贷表, with date and remark empty. The
        // open amount does not take off this document's own payment: total 1000 and settled 400
        // give 600, whatever 本次款项 says.
        DM()->OpenSQL(q2,
                      QStringLiteral("select m.单号,m.单据号,n.业务日期,n.备注,m.总金额,m.结算金额,"
                                     "round(m.总金额-m.结算金额,4) as 未收金额,m.本次款项 from 财_结算明细 m "
                                     "left join 财_借贷表 n on n.单号=m.单据号 where m.单号=:a order by m.自动编号"),
                      {{QStringLiteral("a"), no}});
        MainWindow::ShowAuditStamp(sheet().auditStamp, no);
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取结算明细失败：") + e.message());
    }
    updateTotals();
}

// Switches buttons, boxes and grid between showing and entering. It does not touch the edit state;
// the caller sets that beforehand, because updateTotals at the end chooses its line set by it.
void SettlementScreen::setEntering(bool on)
{
    Sheet &s = sheet();
    paintSettlementButton(s.addButton, on ? QStringLiteral("确定") : QStringLiteral("新增"), on);
    paintSettlementButton(s.deleteButton, on ? QStringLiteral("取消") : QStringLiteral("删除"), on);
    // Moving or searching would leave or replace the header row held in q1, and printing works on
    // stored lines, so these wait until the entry is confirmed or cancelled.
    for (QWidget *w : {static_cast<QWidget *>(s.priorButton), static_cast<QWidget *>(s.nextButton),
                       static_cast<QWidget *>(s.printButton), static_cast<QWidget *>(s.searchButton)})
        w->setEnabled(!on);
    if (s.partnerLookup)
        s.partnerLookup->setEnabled(on);
    // A saved document is never changed: its boxes only show it.
    for (QWidget *w : {static_cast<QWidget *>(s.partner), static_cast<QWidget *>(s.method),
                       static_cast<QWidget *>(s.account), static_cast<QWidget *>(s.remark),
                       static_cast<QWidget *>(s.date)})
        w->setEnabled(on);
    if (s.datePanel)
        s.datePanel->setVisible(on);
    // Swapping the data set leaves both sets intact, so cancelling an entry needs no more than
    // pointing the grid back at q2.
    s.grid->setDataSet(on ? q3 : q2);
    s.grid->setColumns(settlementLineColumns(m_receipt));
    s.grid->setReadOnly(!on);
    enteringChanged(s, on);
    updateTotals();
}

// Reads the rows by index instead of moving the cursor, so the operator's current line stays where
// it is and no scroll signals are raised. A closed set gives 0.00 in both labels.
void SettlementScreen::updateTotals()
{
    Sheet &s = sheet();
    DataSet *q = editState() != 0 ? q3 : q2;
    Money amount, open;
    if (q->isOpen()) {
        const int ai = q->fieldIndex(QStringLiteral("本次款项")), oi = q->fieldIndex(QStringLiteral("未收金额"));
        for (int r = 0; r < q->recordCount(); ++r) {
            amount += Money::fromVariant(q->valueAt(r, ai));
            open += Money::fromVariant(q->valueAt(r, oi));
        }
    }
    s.totalAmount->setText(settlementMoney(amount));
    s.totalOpen->setText(settlementMoney(open));
    totalsUpdated(s);
}

// Looks in the same list the partner box is bound to, since a number alone does not say whether it
// belongs to a customer or a supplier.
QString SettlementScreen::partnerName(int id) const
{
    return keyedName(partnerList(m_receipt), id).toString();
}

// ---- entering ---------------------------------------------------------------

void SettlementScreen::AddClick()
{
    // The same button reads 确定 now, so the click means store.
    if (editState() != 0) {
        confirmEntry();
        return;
    }
    // The rights run in step on both sheets: 99, 100 and 101 for adding, deleting and printing
    // receipts, 102, 103 and 104 for payments.
    if (!LoginDialog::HasRight(m_receipt ? 99 : 102))
        return;
    Session &s = session();
    try {
        // The prefix S or F keeps the number series of receipts and payments apart. The number is
        // provisional; confirmEntry reports the one the posting really used.
        const QString no = NewDocumentNo(m_receipt ? QStringLiteral("S") : QStringLiteral("F"), QStringLiteral("财_结账主表"),
                                         QStringLiteral("单号"));
        // Has to come before append(): a signal from the new row would otherwise reach
        // headerChanged with state 0 and load lines for it.
        s.setEditState(m_texts.formKey, m_receipt ? 1 : 2);
        q1->append();
        q1->setValue(QStringLiteral("单号"), no);
        q1->setValue(QStringLiteral("收付"), sheetTexts().kind);
        q1->setValue(QStringLiteral("预付"), 0);
        q1->setValue(QStringLiteral("账户"), s.gDefaultAccountId);
        q1->setValue(QStringLiteral("开单人"), s.gOperatorName);
        q1->setValue(QStringLiteral("经手人"), s.gOperatorId);
        q1->setValue(QStringLiteral("日期"), s.gToday);
        q1->setValue(QStringLiteral("输入日期"), s.gToday);
        q1->setValue(QStringLiteral("shopid"), s.gShopId);
    } catch (const std::exception &e) {
        // Back to 0, or the buttons would go on confirming and cancelling an entry that did not
        // start.
        s.setEditState(m_texts.formKey, 0);
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("不能新增单据：") + errorMessage(e));
        return;
    }
    entryReset();
    // Leaves an open but empty copy. Bills arrive when a partner is chosen.
    q3->close();
    q3->open();
    Sheet &sh = sheet();
    entryStarting(sh);
    setEntering(true);
    sh.partner->setFocus();
}

// Reached from the partner box and from the date button, so a new date range reloads the bills of
// the same partner.
void SettlementScreen::loadBills(bool first)
{
    // Ignores the controls of the other sheet, and a partner choice made while no document is
    // being entered.
    if (first != m_receipt || editState() == 0)
        return;
    // The choice is stored before the bills are read (the box's own link
    // may hear of it only after this).
    QComboBox *box = sheet().partner;
    // With nothing selected, the partner already stored in the header row is kept.
    if (box->currentIndex() >= 0)
        q1->setValue(QStringLiteral("单位"), box->currentData());
    loadPartnerBills();
}

// Replaces the entry copy with one line for each bill, so amounts typed before are gone. Receipts
// take the bill's total from 借款, payments from 贷款. A bill of 1000 with 400 settled becomes a line
// with 600 open and 0 to pay now.
void SettlementScreen::fillEntryCopy(const DbRows &bills, const QString &no)
{
    q3->disableControls();
    m_filling = true;
    // Lowers the flag even if a row throws; left raised, it would stop the totals from following
    // later edits.
    auto filled = qScopeGuard([this] { m_filling = false; });
    q3->close();
    q3->open();
    // Every column and field found once, not for every bill.
    const int amountColumn = bills.columnIndex(m_receipt ? QStringLiteral("借款") : QStringLiteral("贷款"));
    const int settledColumn = bills.columnIndex(QStringLiteral("结算金额"));
    const int billColumn = bills.columnIndex(QStringLiteral("单号"));
    const int dateColumn = bills.columnIndex(QStringLiteral("业务日期"));
    const int remarkColumn = bills.columnIndex(QStringLiteral("备注"));
    // A column the query did not return gives an empty value instead of an access at index -1.
    const auto cell = [&bills](int r, int column) { return column < 0 ? QVariant() : bills.rows[r].value(column); };
    const auto field = [this](const char *name) { return q3->fieldByName(QString::fromUtf8(name)); };
    const Field noField = field("单号"), billField = field("单据号"), dateField = field("业务日期"),
                remarkField = field("备注"), totalField = field("总金额"), settledField = field("结算金额"),
                openField = field("未收金额"), amountField = field("本次款项");
    for (int r = 0; r < bills.size(); ++r) {
        const Money total = Money::fromVariant(cell(r, amountColumn));
        const Money settled = Money::fromVariant(cell(r, settledColumn));
        q3->append();
        noField.setValue(no);
        billField.setValue(cell(r, billColumn));
        dateField.setValue(cell(r, dateColumn));
        remarkField.setValue(cell(r, remarkColumn));
        totalField.setValue(total.toVariant());
        settledField.setValue(settled.toVariant());
        // This difference is the upper limit checkEntryRow holds the typed amount to.
        openField.setValue((total - settled).toVariant());
        amountField.setValue(Money().toVariant());
        q3->post();
    }
    q3->first();
    // Lowered here rather than at the end of the scope, so signals raised by enableControls are
    // heard again.
    m_filling = false;
    q3->enableControls();
    updateTotals();
}

// Restricts the partner box to partners with open bills, or lifts the restriction when showAll is
// not 0. An empty offer stands for the full list.
void SettlementScreen::narrowPartners(bool first, int showAll)
{
    // There is no link before FormShow has bound the box.
    KeyedComboLink *link = (first ? m_in : m_out).partnerLink;
    if (!link)
        return;
    if (showAll != 0) {
        link->setOffer(QString());
        return;
    }
    try {
        const QList<int> ids = partnersWithOpenBills(first);
        QStringList values;
        values.reserve(ids.size());
        for (int id : ids)
            values << QString::number(id);
        // Numbers 3 and 7 give 编号 in (3,7). An empty list cannot be written as in (), so a
        // condition on -1 takes its place and nobody is offered.
        link->setOffer(values.isEmpty() ? QStringLiteral("编号=-1")
                                        : QStringLiteral("编号 in (%1)").arg(values.join(QLatin1Char(','))));
    } catch (const std::exception &) {
        // Without the narrowing every partner is offered.
        link->setOffer(QString());
    }
}

// Corrects the line instead of refusing it: abort is left alone, so the post goes on with the
// amount set to zero.
void SettlementScreen::checkEntryRow(bool *abort)
{
    Q_UNUSED(abort);
    const Money amount = q3->fieldByName(QStringLiteral("本次款项")).asMoney();
    const Money open = q3->fieldByName(QStringLiteral("未收金额")).asMoney();
    // Paying a bill in full is allowed. With 600 open, 600 passes, while 600.01 and -1 are
    // reported and become 0.
    if (amount.isNegative() || amount > open) {
        info(QStringLiteral("输入款项金额有误,请重新输入!"));
        q3->setValue(QStringLiteral("本次款项"), Money().toVariant());
    }
}

void SettlementScreen::AutoFill()
{
    // The lines of a stored document are shown in the same grid with the same menu, but must not
    // be filled.
    if (editState() == 0)
        return;
    if (MainWindow::CheckEmpty(q3))
        return;
    q3->disableControls();
    q3->first();
    while (!q3->eof()) {
        // Proposes full payment of each bill. The following post sends the line through
        // checkEntryRow like a typed amount, and a value equal to the open one passes.
        q3->setValue(QStringLiteral("本次款项"), q3->value(QStringLiteral("未收金额")));
        q3->post();
        q3->next();
    }
    q3->first();
    q3->enableControls();
    updateTotals();
}

// Works in both states, because q2 and q3 carry the bill's number under the same field name.
void SettlementScreen::OpenBill()
{
    DataSet *q = editState() != 0 ? q3 : q2;
    if (MainWindow::CheckEmpty(q))
        return;
    const QString no = q->value(QStringLiteral("单据号")).toString();
    session().gViewOnly = 10;
    DocumentOpener::OpenDocument(no);
}

// Returns false in all cases, so a check can tell the operator, move the focus and leave with a
// single return statement.
bool SettlementScreen::refuse(const QString &text, QWidget *focus)
{
    info(text);
    if (focus)
        focus->setFocus();
    return false;
}

// Checks the entry, asks, posts it and returns to showing the stored document. Until postEntry
// returns, a false result leaves header row and amounts as they are, so the operator can correct
// and confirm again.
bool SettlementScreen::confirmEntry()
{
    Sheet &sh = sheet();
    const SettlementSheetTexts &t = sheetTexts();
    const bool r = m_receipt;
    // A line still being edited has not gone through checkEntryRow, so its amount is unchecked and
    // may be missing from the sum.
    if (q3->isEditing())
        return refuse(QStringLiteral("更改数据没有提交,请刷新修改数据!"), sh.grid);
    // What the boxes show is stored before it is read.
    const auto field = [this](const char *name) { return q1->fieldByName(QString::fromUtf8(name)); };
    if (field("单位").asInt() == 0)
        return refuse(t.partnerEmpty, sh.partner);
    if (field("经手人").asInt() == 0)
        return refuse(r ? QStringLiteral("经手人不能为空,请重新输入！") : QStringLiteral("经手人不能为空,请重新输入!"), sh.handler);
    // The box needs a selected item besides the stored value, because the method's name is taken
    // from its text further down.
    if (field("方式").isNull() || sh.method->currentIndex() < 0)
        return refuse(r ? QStringLiteral("收款方式不能为空,请重新输入！") : QStringLiteral("付款方式不能为空,请重新输入!"),
                      sh.method);
    if (field("账户").isNull() || sh.account->currentIndex() < 0)
        return refuse(r ? QStringLiteral("收款去向不能为空,请重新输入！") : QStringLiteral("付款来源不能为空,请重新输入!"),
                      sh.account);
    SettlementEntry entry;
    entry.first = r;
    Money total;
    // Lines left at zero are handed over as well; this loop does not sort them out. The sum is
    // taken afresh from q3 instead of from the label.
    for (int row = 0; row < q3->recordCount(); ++row) {
        SettlementLine l;
        l.billNo = q3->valueAt(row, q3->fieldIndex(QStringLiteral("单据号"))).toString();
        l.total = Money::fromVariant(q3->valueAt(row, q3->fieldIndex(QStringLiteral("总金额"))));
        l.before = Money::fromVariant(q3->valueAt(row, q3->fieldIndex(QStringLiteral("结算金额"))));
        l.amount = Money::fromVariant(q3->valueAt(row, q3->fieldIndex(QStringLiteral("本次款项"))));
        total += l.amount;
        entry.lines.append(l);
    }
    if (total.isZero())
        return refuse(r ? QStringLiteral("收款金额不能为零,请重新输入！") : QStringLiteral("付款金额不能为零,请重新输入!"),
                      sh.grid);
    // The settlement type's own check of the total. No message follows here, so a refusal has to
    // explain itself there.
    if (!entryAllowed(total))
        return false;
    if (q3->isEmpty())
        return refuse(r ? QStringLiteral("请输入要收款的单据！") : QStringLiteral("请输入要付款的单据！"), sh.grid);

    entry.no = field("单号").asString();
    entry.date = field("日期").asDate();
    entry.partnerId = field("单位").asInt();
    entry.partnerName = partnerName(entry.partnerId);
    entry.handlerId = field("经手人").asInt();
    entry.method = field("方式").asInt();
    entry.methodName = sh.method->currentText();
    entry.account = field("账户").asInt();
    entry.remark = field("备注").asString();
    // Asked last, when the partner's name is known and the checks have passed. Declining keeps the
    // entry open.
    if (MainWindow::AskDeclined(QStringLiteral("是否新增 ") + entry.partnerName + t.askSuffix))
        return false;
    QString posted;
    try {
        posted = postEntry(entry);
    } catch (const std::exception &e) {
        // Nothing was written; the entry stays as the operator left it.
        desktop().messages().error(QStringLiteral("温馨提示 "), t.saveFailed + errorMessage(e));
        return false;
    }
    // Comes before q1 is reopened: with state 0 and no remembered number, the signals of the
    // reopened list load lines again.
    dropEntry();
    // The document is stored by now, so a failure to refresh the list is passed over instead of
    // being reported as a failed save.
    try {
        q1->close();
        q1->open();
        q1->locate(QStringLiteral("单号"), posted);
    } catch (const DbError &) {
    }
    setEntering(false);
    headerChanged();
    // The receipt text stands alone, while the payment text is put behind the partner's name.
    QString said = r ? t.added : entry.partnerName + t.added;
    // Another workstation took the number shown meanwhile: say the one the
    // document was stored under.
    if (!posted.isEmpty() && posted != entry.no)
        said += QStringLiteral("单号为：") + posted;
    info(said);
    return true;
}

// The header row held while entering goes, and the entry copy with it.
void SettlementScreen::dropEntry()
{
    // The row is discarded while the state still says entering, so signals from it do not load
    // lines. The state goes to 0 after that.
    q1->cancelUpdates();
    session().setEditState(m_texts.formKey, 0);
    entryReset();
    q3->close();
    q3->open();
    // Forgetting the number makes the next headerChanged read the lines even if the cursor ends on
    // the document shown before.
    m_shownNo.clear();
}

// Cancels while entering, otherwise deletes the current document. The checks for right, branch and
// audit come before the question, so the operator is not asked about a document that may not go.
void SettlementScreen::DeleteClick()
{
    if (editState() != 0) {
        // 取消: the new header row goes, nothing was written.
        q1->cancel();
        dropEntry();
        // The cursor goes to the end of the list, not back to the document that was shown before
        // the entry began.
        q1->last();
        setEntering(false);
        headerChanged();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    const QString no = currentNumber();
    const int right = m_receipt ? 100 : 103;
    // Both checks have to pass in either order; the setting decides which refusal the operator
    // meets first.
    if (m_texts.rightBeforeBranch) {
        if (!LoginDialog::HasRight(right) || DM()->CheckOtherBranch(q1))
            return;
    } else if (DM()->CheckOtherBranch(q1) || !LoginDialog::HasRight(right)) {
        return;
    }
    if (DM()->CheckAudited(no))
        return;
    if (MainWindow::AskDeclined(deleteQuestion(no)))
        return;
    // On failure the method leaves before the list is reopened, so the document stays on view.
    try {
        deleteDocument(no);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("单据没有删除，数据没有改变：") + errorMessage(e));
        return;
    }
    MainWindow::ShowDeleted();
    // Cleared so that the reopened list reads its lines anew.
    m_shownNo.clear();
    q1->close();
    q1->open();
    q1->last();
    headerChanged();
}

// Prints the stored document on view. The header values are taken from the boxes, the lines from
// q2, which is the set in the grid because an entry in progress is turned away first.
void SettlementScreen::PrintClick()
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    if (!Mainfrm())
        return;
    if (!LoginDialog::HasRight(m_receipt ? 101 : 104))
        return;
    if (!printable())
        return;
    Sheet &sh = sheet();
    const Session &s = session();
    const bool r = m_receipt;
    const SettlementSheetTexts &t = sheetTexts();
    const QStringList &label = t.printLabels;
    // The labels are the template's variable names, by position: partner, handler, method,
    // account, number, date. value() gives an empty name instead of failing if the list is
    // shorter.
    const QList<QPair<QString, QString>> vars = {
        {QStringLiteral("单据标题"), s.gCompanyName + t.printTitle},
        {label.value(0), shownText(sh.partner)},
        {label.value(1), sh.handler->currentText()},
        {label.value(2), sh.method->currentText()},
        {label.value(3), sh.account->currentText()},
        {QStringLiteral("备注"), sh.remark->text()},
        {label.value(4), sh.number->text()},
        {label.value(5), sh.date->text()},
    };
    Mainfrm()->printTemplate(t.printTemplate, {{q2, r ? QStringLiteral("收款明细") : QStringLiteral("付款明细")}}, vars,
                             sh.designBox->isChecked());
}

// Replaces the header list with the matches of this sheet's kind. Unlike the first list it is not
// cut at 100 documents.
void SettlementScreen::SearchClick()
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    Sheet &sh = sheet();
    const QString text = sh.searchBox->text().trimmed();
    if (text.isEmpty()) {
        info(QStringLiteral("没有查询数据，操作取消！"));
        sh.searchBox->setFocus();
        return;
    }
    const SettlementSheetTexts &t = sheetTexts();
    QString where;
    // The cases follow the order of searchFields in the texts: 1 searches by settled bill, 2 by
    // partner name, and anything else by document number. Changing that list means changing this
    // switch.
    switch (sh.searchField->currentIndex()) {
    case 1: where = QStringLiteral("单号 in (select 单号 from 财_结算明细 where 单据号 like :b escape '!')"); break;
    case 2:
        where = t.customers ? QStringLiteral("单位 in (select 编号 from Quenda_客户资料 where 名称 like :b escape '!')")
                            : QStringLiteral("单位 in (select 编号 from 供货商资料 where 名称 like :b escape '!')");
        break;
    default: where = QStringLiteral("单号 like :b escape '!'"); break;
    }
    try {
        m_shownNo.clear();
        // Only fixed pieces are joined into the statement; the typed text goes in as the parameter
        // :b. The escape character '!' in the conditions has to agree with the one containsPattern
        // uses.
        DM()->OpenSQL(q1, QStringLiteral("select * from 财_结账主表 where 收付=:a and ") + where + QStringLiteral(" order by 流水号"),
                      {{QStringLiteral("a"), t.kind}, {QStringLiteral("b"), containsPattern(text)}});
        q1->last();
        headerChanged();
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + e.message());
    }
}

void SettlementScreen::SearchLookupClick()
{
    // The lookup serves the search, which is not available during an entry either.
    if (editState() != 0)
        return;
    FormLookupTarget target(this);
    ShowLookup(sheetTexts().searchLookupKind, target);
}

// Customers or suppliers is decided by the texts, not by receipt or payment, so either sheet can
// work with either list. SearchClick reads the same flag for its name search.
KeyedList SettlementScreen::partnerList(bool first) const
{
    DataModule *dm = DM();
    return m_texts.sheet[first ? 0 : 1].customers ? dm->customerList() : dm->supplierList();
}

// Ignoring the event keeps the dialog open, so an entry has to be confirmed or cancelled before
// the window can go.
void SettlementScreen::closeEvent(QCloseEvent *e)
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape reaches a dialog through reject() without a close event coming first, so the check is
// needed here as well.
void SettlementScreen::reject()
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    QDialog::reject();
}

}  // namespace tavk

#include "moc_settlement_screen.cpp"
