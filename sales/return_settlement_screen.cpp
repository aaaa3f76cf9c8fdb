#include "sales/return_settlement_screen.h"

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
#include "platform/number_format.h"
#include "sales/return_settlement_writer.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {


QString returnSettleMoney(const Money &m) { return formatNumber(m, QStringLiteral("0.00")); }

// The entry copy: the columns of a settlement line plus the looked-up date
// and remark of its bill, and what is still open on it.
void declareReturnSettleFields(DataSet *q)
{
    q->addField(QStringLiteral("单号"), FieldType::String);
    q->addField(QStringLiteral("单据号"), FieldType::String);
    q->addField(QStringLiteral("业务日期"), FieldType::Date);
    q->addField(QStringLiteral("备注"), FieldType::String);
    q->addField(QStringLiteral("总金额"), FieldType::Money);
    q->addField(QStringLiteral("结算金额"), FieldType::Money);
    q->addField(QStringLiteral("未收金额"), FieldType::Money);
    q->addField(QStringLiteral("本次款项"), FieldType::Money);
}

QVector<GridColumn> returnSettleColumns(bool receipt)
{
    auto money = [](const char *field, const QString &caption, FooterKind footer) {
        GridColumn c = GridColumn::text(QString::fromUtf8(field), caption, 110);
        c.mask = QStringLiteral(",0.00;-,0.00");
        c.footer = footer;
        c.readOnly = true;
        return c;
    };
    GridColumn no = GridColumn::text(QStringLiteral("单据号"), QStringLiteral("单据号"), 140);
    no.readOnly = true;
    no.footer = FooterKind::Text;
    no.footerText = QStringLiteral("合计");
    GridColumn date = GridColumn::text(QStringLiteral("业务日期"), QStringLiteral("业务日期"), 100);
    date.readOnly = true;
    GridColumn note = GridColumn::text(QStringLiteral("备注"), QStringLiteral("备注"), 120);
    note.readOnly = true;
    GridColumn now = money("本次款项", receipt ? QStringLiteral("本次收款") : QStringLiteral("本次付款"), FooterKind::Sum);
    now.readOnly = false;
    return {no,
            date,
            note,
            money("总金额", QStringLiteral("总金额"), FooterKind::Sum),
            money("结算金额", receipt ? QStringLiteral("已收款金额") : QStringLiteral("已结算金额"), FooterKind::Sum),
            money("未收金额", receipt ? QStringLiteral("未收金额") : QStringLiteral("未付金额"), FooterKind::Sum),
            now};
}

QToolButton *returnSettleButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    return b;
}

void paintReturnSettleButton(QToolButton *b, const QString &text, bool red)
{
    b->setText(text);
    b->setStyleSheet(red ? QStringLiteral("color: red;") : QString());
}

}  // namespace

ReturnSettlementScreen::ReturnSettlementScreen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Thsfkfrm"));
    setWindowTitle(QStringLiteral("退货收付款结算"));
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
    q3->setMode(DataSet::Unconnected);
    declareReturnSettleFields(q3);
    ds1 = new DataSource(q1, this);
    ds3 = new DataSource(q3, this);

    m_tabs = named<QTabWidget>(this, "PageControl1");
    buildSheet(m_in, true);
    buildSheet(m_out, false);
    m_tabs->addTab(m_in.page, QStringLiteral("采购退货收款业务"));
    m_tabs->addTab(m_out.page, QStringLiteral("销售退货付款业务"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);

    connect(q1, &DataSet::afterScroll, this, [this] { headerChanged(); });
    connect(q1, &DataSet::afterOpen, this, [this] { headerChanged(); });
    connect(q3, &DataSet::beforePost, this, [this](bool *abort) { checkEntryRow(abort); });
    for (DataSet *q : {q2, q3}) {
        connect(q, &DataSet::afterPost, this, [this] { updateTotals(); });
        connect(q, &DataSet::afterOpen, this, [this] { updateTotals(); });
        connect(q, &DataSet::reset, this, [this] { updateTotals(); });
    }
}

ReturnSettlementScreen::~ReturnSettlementScreen() { session().setEditState(QStringLiteral("TThsfkfrm"), 0); }

void ReturnSettlementScreen::buildSheet(Sheet &s, bool receipt)
{
    auto n = [receipt](const char *a, const char *e) { return receipt ? a : e; };
    s.page = new QWidget(this);
    s.page->setObjectName(QString::fromLatin1(n("TabSheet1", "TabSheet2")));
    QWidget *p = s.page;

    // Tool bar.
    s.addButton = returnSettleButton(p, n("b1", "d1"), QStringLiteral("新增"));
    s.deleteButton = returnSettleButton(p, n("b2", "d2"), QStringLiteral("删除"));
    s.printButton = returnSettleButton(p, n("b3", "d3"), QStringLiteral("打印"));
    s.priorButton = returnSettleButton(p, n("b4", "d4"), QStringLiteral("前单"));
    s.nextButton = returnSettleButton(p, n("b5", "d5"), QStringLiteral("后单"));
    s.designBox = named<QCheckBox>(p, n("c_dy1", "c_dy2"), QStringLiteral("打印设计"));
    auto *pageReport = new QAction(QStringLiteral("打印页面报表"), s.printButton);
    s.printButton->addAction(pageReport);
    s.printButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *closeButton = returnSettleButton(p, n("b6", "d6"), QStringLiteral("退出"));
    s.searchField = named<QComboBox>(p, n("cb1", "cb2"));
    s.searchField->addItems(receipt ? QStringList{QStringLiteral("收款单号"), QStringLiteral("明细单号"), QStringLiteral("供应商名称")}
                                    : QStringList{QStringLiteral("付款单号"), QStringLiteral("明细单号"), QStringLiteral("客户名称")});
    s.searchBox = named<QLineEdit>(p, n("f2", "f1"));
    s.searchBox->setMaximumWidth(150);
    s.searchLookup = returnSettleButton(p, n("sb1", "sb2"), QStringLiteral("…"));
    s.searchLookup->setMinimumWidth(24);
    s.searchButton = returnSettleButton(p, n("b7", "d7"), QStringLiteral("查询"));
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
    s.handler = named<QComboBox>(p, n("a2", "e2"));
    s.method = named<QComboBox>(p, n("a3", "e3"));
    s.account = named<QComboBox>(p, n("a4", "e4"));
    s.remark = named<QLineEdit>(p, n("a5", "e5"));
    s.number = named<QLineEdit>(p, n("a6", "e6"));
    s.number->setReadOnly(true);
    s.date = namedDate(p, n("a7", "e7"));
    s.auditStamp = named<QToolButton>(p, n("skpic1", "skpic2"));
    s.auditStamp->setIconSize(QSize(64, 40));
    s.auditStamp->setAutoRaise(true);
    auto *head = new QGridLayout;
    layOutForm(head, p,
               {{{receipt ? QStringLiteral("借款单位:") : QStringLiteral("贷款单位:"), s.partner},
                 {receipt ? QStringLiteral("收款单号") : QStringLiteral("付款单号"), s.number}},
                {{receipt ? QStringLiteral("收 款 员:") : QStringLiteral("经手人员:"), s.handler},
                 {receipt ? QStringLiteral("收款日期") : QStringLiteral("付款日期"), s.date}},
                {{receipt ? QStringLiteral("收款方式:") : QStringLiteral("付款方式:"), s.method},
                 {receipt ? QStringLiteral("收款去向:") : QStringLiteral("付款来源:"), s.account}},
                {{QStringLiteral("备 注(M):"), s.remark, nullptr, 2}}});
    head->addWidget(s.auditStamp, 0, 5, 2, 1);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(4, 1);

    s.grid = named<DataGrid>(p, n("G_1", "G_2"));
    s.grid->view()->setSortingEnabled(false);
    s.grid->view()->setAlternatingRowColors(true);
    s.grid->view()->setStyleSheet(QStringLiteral("alternate-background-color: #FFFBF0;"));
    s.grid->setLayoutKey(receipt ? QStringLiteral("TThsfkfrm/G_1") : QStringLiteral("TThsfkfrm/G_2"));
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
    auto *v = new QVBoxLayout(p);
    v->addLayout(bar);
    v->addLayout(head);
    v->addWidget(s.grid, 1);
    v->addLayout(totals);

    connect(s.addButton, &QToolButton::clicked, this, [this] { AddClick(); });
    connect(s.deleteButton, &QToolButton::clicked, this, [this] { DeleteClick(); });
    connect(s.printButton, &QToolButton::clicked, this, [this] { PrintClick(); });
    connect(pageReport, &QAction::triggered, this, [this] { LoginDialog::PrintForm(this); });
    connect(s.priorButton, &QToolButton::clicked, this, [this] { MainWindow::PriorRecord(q1); });
    connect(s.nextButton, &QToolButton::clicked, this, [this] { MainWindow::NextRecord(q1); });
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    connect(s.searchButton, &QToolButton::clicked, this, [this] { SearchClick(); });
    connect(s.searchLookup, &QToolButton::clicked, this, [this] { SearchLookupClick(); });
    connect(s.partner, &QComboBox::activated, this, [this, receipt] { loadBills(receipt); });
    connect(s.auditStamp, &QToolButton::clicked, this, [this, &s] {
        if (editState() == 0 && !currentNumber().isEmpty())
            LoginDialog::ToggleAudit(currentNumber(), s.auditStamp, s.addButton);
    });
    connect(s.designBox, &QCheckBox::toggled, this, [&s](bool on) {
        if (on)
            MainWindow::CheckDesignRight(s.designBox);
    });
    connect(fill, &QAction::triggered, this, [this] { AutoFill(); });
    if (!receipt)
        connect(s.grid->view(), &QTableView::doubleClicked, this, [this] { OpenBill(); });
    connect(s.grid, &DataGrid::errorOccurred, this, [this](const QString &) {
        // A text that is no amount: the same answer as a wrong amount.
        info(QStringLiteral("输入款项金额有误,请重新输入!"));
    });
}

int ReturnSettlementScreen::editState() const { return session().editState(QStringLiteral("TThsfkfrm")); }

void ReturnSettlementScreen::info(const QString &text) { MainWindow::ShowInfo(text); }

void ReturnSettlementScreen::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

void ReturnSettlementScreen::FormShow()
{
    Session &s = session();
    m_receipt = s.gReturnSettleKind != 3;
    DataModule *dm = DM();
    m_tabs->setTabVisible(0, m_receipt);
    m_tabs->setTabVisible(1, !m_receipt);
    m_tabs->setCurrentIndex(m_receipt ? 0 : 1);
    s.setEditState(QStringLiteral("TThsfkfrm"), 0);
    try {
        for (DataSet *l : {dm->Q_Inctype, dm->Q_user, dm->Q_Bank, m_receipt ? dm->Q_Provider : dm->Q_Customer})
            dm->EnsureOpen(l);
        Sheet &sh = sheet();
        bindLookupCombo(ds1, sh.partner, QStringLiteral("单位"), m_receipt ? dm->Q_Provider : dm->Q_Customer,
                        QStringLiteral("编号"), QStringLiteral("名称"));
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
        sh.grid->setColumns(returnSettleColumns(m_receipt));
        sh.grid->setReadOnly(true);
        openHeaderList();
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取退货收付款单据失败：") + e.message());
    }
    const QString yyyymm = (s.gToday.isValid() ? s.gToday : desktop().clock().today()).toString(QStringLiteral("yyyyMM"));
    m_in.searchBox->setText(yyyymm);
    m_out.searchBox->setText(yyyymm);
    setEntering(false);
}

void ReturnSettlementScreen::openHeaderList()
{
    const int kind = m_receipt ? 2 : 3;
    q1->close();
    DM()->OpenSQL(q1,
                  QStringLiteral("select * from 财_结账主表 where 流水号 in (select 流水号 from 财_结账主表 where 收付=:a "
                                 "order by 流水号 desc limit 100) order by 流水号"),
                  {{QStringLiteral("a"), kind}});
    q1->last();
    headerChanged();
}

QString ReturnSettlementScreen::currentNumber() const
{
    if (!q1->isOpen() || q1->isEmpty())
        return QString();
    return q1->value(QStringLiteral("单号")).toString().trimmed();
}

void ReturnSettlementScreen::headerChanged()
{
    if (editState() != 0)
        return;
    const QString no = currentNumber();
    if (no == m_shownNo && q2->isOpen())
        return;
    m_shownNo = no;
    try {
        // The bills' date and remark come with the lines: one select, not
        // the whole open-bill table beside them.
        q2->close();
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

void ReturnSettlementScreen::setEntering(bool on)
{
    Sheet &s = sheet();
    paintReturnSettleButton(s.addButton, on ? QStringLiteral("确定") : QStringLiteral("新增"), on);
    paintReturnSettleButton(s.deleteButton, on ? QStringLiteral("取消") : QStringLiteral("删除"), on);
    for (QWidget *w : {static_cast<QWidget *>(s.priorButton), static_cast<QWidget *>(s.nextButton),
                       static_cast<QWidget *>(s.printButton), static_cast<QWidget *>(s.searchButton)})
        w->setEnabled(!on);
    // A saved document is never changed: its boxes only show it.
    for (QWidget *w : {static_cast<QWidget *>(s.partner), static_cast<QWidget *>(s.method),
                       static_cast<QWidget *>(s.account), static_cast<QWidget *>(s.remark),
                       static_cast<QWidget *>(s.date)})
        w->setEnabled(on);
    s.grid->setDataSet(on ? q3 : q2);
    s.grid->setColumns(returnSettleColumns(m_receipt));
    s.grid->setReadOnly(!on);
    updateTotals();
}

void ReturnSettlementScreen::updateTotals()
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
    s.totalAmount->setText(returnSettleMoney(amount));
    s.totalOpen->setText(returnSettleMoney(open));
}

QString ReturnSettlementScreen::partnerName(int id) const
{
    DataSet *l = m_receipt ? DM()->Q_Provider : DM()->Q_Customer;
    return l->lookupValue(QStringLiteral("编号"), id, QStringLiteral("名称")).toString();
}

// ---- entering ---------------------------------------------------------------

void ReturnSettlementScreen::AddClick()
{
    if (editState() != 0) {
        confirmEntry();
        return;
    }
    if (!LoginDialog::HasRight(m_receipt ? 99 : 102))
        return;
    Session &s = session();
    try {
        const QString no = NewDocumentNo(m_receipt ? QStringLiteral("S") : QStringLiteral("F"), QStringLiteral("财_结账主表"),
                                         QStringLiteral("单号"));
        s.setEditState(QStringLiteral("TThsfkfrm"), m_receipt ? 1 : 2);
        q1->append();
        q1->setValue(QStringLiteral("单号"), no);
        q1->setValue(QStringLiteral("收付"), m_receipt ? 2 : 3);
        q1->setValue(QStringLiteral("预付"), 0);
        q1->setValue(QStringLiteral("账户"), s.gDefaultAccountId);
        q1->setValue(QStringLiteral("开单人"), s.gOperatorName);
        q1->setValue(QStringLiteral("经手人"), s.gOperatorId);
        q1->setValue(QStringLiteral("日期"), s.gToday);
        q1->setValue(QStringLiteral("输入日期"), s.gToday);
        q1->setValue(QStringLiteral("shopid"), s.gShopId);
    } catch (const std::exception &e) {
        s.setEditState(QStringLiteral("TThsfkfrm"), 0);
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("不能新增单据：") + errorMessage(e));
        return;
    }
    q3->close();
    q3->open();
    setEntering(true);
    sheet().handler->setEnabled(false);
    sheet().partner->setFocus();
}

void ReturnSettlementScreen::loadBills(bool purchase)
{
    if (purchase != m_receipt || editState() == 0)
        return;
    // The choice is stored before the bills are read (the box's own link
    // may hear of it only after this).
    QComboBox *box = sheet().partner;
    if (box->currentIndex() >= 0)
        q1->setValue(QStringLiteral("单位"), box->currentData());
    LoadBills();
}

void ReturnSettlementScreen::fillEntryCopy(const DbRows &bills, const QString &no)
{
    q3->disableControls();
    q3->close();
    q3->open();
    const QString amountColumn = m_receipt ? QStringLiteral("借款") : QStringLiteral("贷款");
    for (int r = 0; r < bills.size(); ++r) {
        const Money total = Money::fromVariant(bills.value(r, amountColumn));
        const Money settled = Money::fromVariant(bills.value(r, QStringLiteral("结算金额")));
        q3->append();
        q3->setValue(QStringLiteral("单号"), no);
        q3->setValue(QStringLiteral("单据号"), bills.value(r, QStringLiteral("单号")));
        q3->setValue(QStringLiteral("业务日期"), bills.value(r, QStringLiteral("业务日期")));
        q3->setValue(QStringLiteral("备注"), bills.value(r, QStringLiteral("备注")));
        q3->setValue(QStringLiteral("总金额"), total.toVariant());
        q3->setValue(QStringLiteral("结算金额"), settled.toVariant());
        q3->setValue(QStringLiteral("未收金额"), (total - settled).toVariant());
        q3->setValue(QStringLiteral("本次款项"), Money().toVariant());
        q3->post();
    }
    q3->first();
    q3->enableControls();
    updateTotals();
}

void ReturnSettlementScreen::LoadBills()
{
    if (editState() != (m_receipt ? 1 : 2))
        return;
    const int partner = q1->fieldByName(QStringLiteral("单位")).asInt();
    if (partner == 0)
        return;
    try {
        const DbRows bills = openReturnBills(DM()->main(), m_receipt, partner);
        if (bills.isEmpty()) {
            const QString shop = session().gShopName;
            info(m_receipt ? QStringLiteral("本供货商在机构 [") + shop + QStringLiteral("] 没有退货欠款！")
                           : QStringLiteral("本客户在本机购 [") + shop + QStringLiteral("] 没有退货款项！"));
            return;
        }
        fillEntryCopy(bills, q1->value(QStringLiteral("单号")).toString());
        q1->setValue(QStringLiteral("备注"),
                     partnerName(partner) + (m_receipt ? QStringLiteral("-退货收款结算") : QStringLiteral("-退货付款结算")));
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取退货欠款单据失败：") + errorMessage(e));
    }
    updateTotals();
}

void ReturnSettlementScreen::narrowPartners(bool purchase, int showAll)
{
    DataModule *dm = DM();
    DataSet *list = purchase ? dm->Q_Provider : dm->Q_Customer;
    if (!list)
        return;
    if (showAll != 0) {
        list->setFiltered(false);
        return;
    }
    try {
        const DbRows rows = dm->main().select(
            purchase ? QStringLiteral("select distinct 单位编号1 as 编号 from 财_借贷表 where 结算=0 and 类别='借'")
                     : QStringLiteral("select distinct 单位编号 as 编号 from 财_借贷表 where 结算=0 and 类别='贷'"));
        QStringList values;
        for (int i = 0; i < rows.size(); ++i)
            values << QString::number(rows.value(i, QStringLiteral("编号")).toInt());
        list->setFilter(values.isEmpty() ? QStringLiteral("编号=-1")
                                         : QStringLiteral("编号 in (%1)").arg(values.join(QLatin1Char(','))));
        list->setFiltered(true);
    } catch (const std::exception &) {
        // Without the narrowing the whole list still serves.
        list->setFiltered(false);
    }
}

void ReturnSettlementScreen::checkEntryRow(bool *abort)
{
    Q_UNUSED(abort);
    const Money amount = q3->fieldByName(QStringLiteral("本次款项")).asMoney();
    const Money open = q3->fieldByName(QStringLiteral("未收金额")).asMoney();
    if (amount.isNegative() || amount > open) {
        info(QStringLiteral("输入款项金额有误,请重新输入!"));
        q3->setValue(QStringLiteral("本次款项"), Money().toVariant());
    }
}

void ReturnSettlementScreen::AutoFill()
{
    if (editState() == 0)
        return;
    if (MainWindow::CheckEmpty(q3))
        return;
    q3->disableControls();
    q3->first();
    while (!q3->eof()) {
        q3->setValue(QStringLiteral("本次款项"), q3->value(QStringLiteral("未收金额")));
        q3->post();
        q3->next();
    }
    q3->first();
    q3->enableControls();
    updateTotals();
}

void ReturnSettlementScreen::OpenBill()
{
    DataSet *q = editState() != 0 ? q3 : q2;
    if (MainWindow::CheckEmpty(q))
        return;
    const QString no = q->value(QStringLiteral("单据号")).toString();
    session().gViewOnly = 10;
    DocumentOpener::OpenDocument(no);
}

bool ReturnSettlementScreen::refuse(const QString &text, QWidget *focus)
{
    info(text);
    if (focus)
        focus->setFocus();
    return false;
}

bool ReturnSettlementScreen::confirmEntry()
{
    Sheet &sh = sheet();
    const bool r = m_receipt;
    if (q3->isEditing())
        return refuse(QStringLiteral("更改数据没有提交,请刷新修改数据!"), sh.grid);
    const auto field = [this](const char *name) { return q1->fieldByName(QString::fromUtf8(name)); };
    if (field("单位").asInt() == 0)
        return refuse(r ? QStringLiteral("借款单位不能为空,请重新输入！") : QStringLiteral("客户单位不能为空,请重新输入!"),
                      sh.partner);
    if (field("经手人").asInt() == 0)
        return refuse(r ? QStringLiteral("经手人不能为空,请重新输入！") : QStringLiteral("经手人不能为空,请重新输入!"), sh.handler);
    if (field("方式").isNull() || sh.method->currentIndex() < 0)
        return refuse(r ? QStringLiteral("收款方式不能为空,请重新输入！") : QStringLiteral("付款方式不能为空,请重新输入!"),
                      sh.method);
    if (field("账户").isNull() || sh.account->currentIndex() < 0)
        return refuse(r ? QStringLiteral("收款去向不能为空,请重新输入！") : QStringLiteral("付款来源不能为空,请重新输入!"),
                      sh.account);
    ReturnSettlement doc;
    doc.purchase = r;
    for (int row = 0; row < q3->recordCount(); ++row) {
        SettlementLine l;
        l.billNo = q3->valueAt(row, q3->fieldIndex(QStringLiteral("单据号"))).toString();
        l.total = Money::fromVariant(q3->valueAt(row, q3->fieldIndex(QStringLiteral("总金额"))));
        l.before = Money::fromVariant(q3->valueAt(row, q3->fieldIndex(QStringLiteral("结算金额"))));
        l.amount = Money::fromVariant(q3->valueAt(row, q3->fieldIndex(QStringLiteral("本次款项"))));
        doc.lines.append(l);
    }
    if (returnSettlementTotal(doc).isZero())
        return refuse(r ? QStringLiteral("收款金额不能为零,请重新输入！") : QStringLiteral("付款金额不能为零,请重新输入!"),
                      sh.grid);
    if (q3->isEmpty())
        return refuse(r ? QStringLiteral("请输入要收款的单据！") : QStringLiteral("请输入要付款的单据！"), sh.grid);

    doc.no = field("单号").asString();
    doc.date = field("日期").asDate();
    doc.partnerId = field("单位").asInt();
    doc.partnerName = partnerName(doc.partnerId);
    doc.handlerId = field("经手人").asInt();
    doc.method = field("方式").asInt();
    doc.account = field("账户").asInt();
    doc.remark = field("备注").asString();
    if (MainWindow::AskDeclined(QStringLiteral("是否新增 ") + doc.partnerName +
                                (r ? QStringLiteral(" 退货收款单据?") : QStringLiteral(" 销售退货付款单据?"))))
        return false;
    QString posted;
    try {
        posted = postReturnSettlement(DM()->main(), doc);
    } catch (const std::exception &e) {
        // Nothing was written; the entry stays as the operator left it.
        desktop().messages().error(QStringLiteral("温馨提示 "),
                                   QStringLiteral("单据没有保存，数据没有改变：") + errorMessage(e));
        return false;
    }
    q1->cancelUpdates();
    session().setEditState(QStringLiteral("TThsfkfrm"), 0);
    q3->close();
    q3->open();
    m_shownNo.clear();
    try {
        q1->close();
        q1->open();
        q1->locate(QStringLiteral("单号"), posted);
    } catch (const DbError &) {
    }
    setEntering(false);
    headerChanged();
    info(r ? QStringLiteral("退货收款单据新增成功！") : doc.partnerName + QStringLiteral("销售退货付款单据新增成功！"));
    return true;
}

void ReturnSettlementScreen::DeleteClick()
{
    if (editState() != 0) {
        // 取消: the new header row goes, nothing was written.
        q1->cancel();
        q1->cancelUpdates();
        session().setEditState(QStringLiteral("TThsfkfrm"), 0);
        q3->close();
        q3->open();
        m_shownNo.clear();
        q1->last();
        setEntering(false);
        headerChanged();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    const QString no = currentNumber();
    if (!LoginDialog::HasRight(m_receipt ? 100 : 103))
        return;
    if (DM()->CheckOtherBranch(q1))
        return;
    if (DM()->CheckAudited(no))
        return;
    const QString question = m_receipt ? QStringLiteral("是否删除退货收款单据!")
                                       : QStringLiteral("是否删除付 ") + no + QStringLiteral(" 销售退货付款单据!");
    if (MainWindow::AskDeclined(question))
        return;
    try {
        deleteReturnSettlement(DM()->main(), no, m_receipt);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("单据没有删除，数据没有改变：") + errorMessage(e));
        return;
    }
    MainWindow::ShowDeleted();
    m_shownNo.clear();
    q1->close();
    q1->open();
    q1->last();
    headerChanged();
}

void ReturnSettlementScreen::PrintClick()
{
    if (editState() != 0 || !Mainfrm())
        return;
    if (!LoginDialog::HasRight(m_receipt ? 101 : 104))
        return;
    if (!q2->isOpen() || q2->isEmpty()) {
        info(QStringLiteral("没有数据可以打印，操作取消!"));
        return;
    }
    Sheet &sh = sheet();
    const Session &s = session();
    const bool r = m_receipt;
    const QList<QPair<QString, QString>> vars = {
        {QStringLiteral("单据标题"), s.gCompanyName + (r ? QStringLiteral("供货商退货收款凭证") : QStringLiteral("客户退货付款凭证"))},
        {r ? QStringLiteral("借款单位") : QStringLiteral("退款单位"), sh.partner->currentText()},
        {r ? QStringLiteral("收款员") : QStringLiteral("退款员"), sh.handler->currentText()},
        {r ? QStringLiteral("收款方式") : QStringLiteral("退款方式"), sh.method->currentText()},
        {r ? QStringLiteral("收款去向") : QStringLiteral("退款去向"), sh.account->currentText()},
        {QStringLiteral("备注"), sh.remark->text()},
        {r ? QStringLiteral("收款单号") : QStringLiteral("退款单号"), sh.number->text()},
        {r ? QStringLiteral("收款日期") : QStringLiteral("退款日期"), sh.date->text()},
    };
    Mainfrm()->printTemplate(r ? QStringLiteral("供货商退货收款表") : QStringLiteral("客户退货付款表"),
                             {{q2, r ? QStringLiteral("收款明细") : QStringLiteral("付款明细")}}, vars,
                             sh.designBox->isChecked());
}

void ReturnSettlementScreen::SearchClick()
{
    Sheet &sh = sheet();
    const QString text = sh.searchBox->text().trimmed();
    if (text.isEmpty()) {
        info(QStringLiteral("没有查询数据，操作取消！"));
        sh.searchBox->setFocus();
        return;
    }
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    const int kind = m_receipt ? 2 : 3;
    QString where;
    switch (sh.searchField->currentIndex()) {
    case 1: where = QStringLiteral("单号 in (select 单号 from 财_结算明细 where 单据号 like :b escape '!')"); break;
    case 2:
        where = m_receipt ? QStringLiteral("单位 in (select 编号 from 供货商资料 where 名称 like :b escape '!')")
                          : QStringLiteral("单位 in (select 编号 from Quenda_客户资料 where 名称 like :b escape '!')");
        break;
    default: where = QStringLiteral("单号 like :b escape '!'"); break;
    }
    try {
        m_shownNo.clear();
        DM()->OpenSQL(q1, QStringLiteral("select * from 财_结账主表 where 收付=:a and ") + where + QStringLiteral(" order by 流水号"),
                      {{QStringLiteral("a"), kind}, {QStringLiteral("b"), containsPattern(text)}});
        q1->last();
        headerChanged();
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + e.message());
    }
}

void ReturnSettlementScreen::SearchLookupClick()
{
    if (editState() != 0)
        return;
    FormLookupTarget target(this);
    ShowLookup(m_receipt ? 54 : 53, target);
}

void ReturnSettlementScreen::closeEvent(QCloseEvent *e)
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void ReturnSettlementScreen::reject()
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    QDialog::reject();
}

}  // namespace tavk
