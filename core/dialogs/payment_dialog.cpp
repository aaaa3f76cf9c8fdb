/*
 * Settles a bill, a repair job or a loan in full or in part; in mode 2 it records a customer
 * follow-up instead. FormShow takes the mode from the session and the document from the caller, so
 * both must be ready before the dialog opens. p1Click checks account and amount, then draws a
 * number and lets the mode's Post method write its rows in one transaction. The Post methods
 * settle the source document first and leave in m_settled whether it is now fully paid. After the
 * commit updateCaller uses that to bring the caller's screen up to date.
 */
#include "core/dialogs/payment_dialog.h"

#include "core/services/data_module.h"
#include "core/services/ledger_service.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"
#include "platform/dialog_parent.h"
#include "platform/dataset.h"
#include "platform/field_links.h"
#include "platform/desktop.h"
#include "platform/number_format.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Held by the first dialog constructed, until its destructor runs.
PaymentDialog *g_paymentDialog = nullptr;

const QString kPaymentInfoTitle = QStringLiteral("操作提示!");
const QString kDefaultCaption = QStringLiteral("收付款");
const QString kPayStatus = QStringLiteral("请注意假币和正确选择结算账户");

// What each mode posts: the number it draws, the settlement kind of
// 财_结账主表 (-1: not written), the audit code, the cash-flow category and
// kind, the side of the money and the log text.
struct ModeRules {
    int mode;
    const char *prefix;
    int receiptKind;
    int auditCode;
    int category;
    const char *kind;
    bool income;
    const char *logPrefix;
};

// Mode 2 has no row, so rulesOf gives null for it and p1Click refuses to post. As an example, mode
// 6 draws a number with F, writes settlement kind 3 and books the amount as expense, because its
// income flag is false.
constexpr ModeRules kModes[] = {
    {1, "S", -1, 90502, 10902, "维护收费", true, "维护收款-"},
    {3, "S", 0, 90502, 10901, "销售收款", true, "销售收款-"},
    {7, "S", 2, 90502, 10903, "采购退货收款", true, "进货商品退货收款-"},
    {4, "F", 1, 90503, 20301, "进货付款", false, "进货付款-"},
    {6, "F", 3, 90503, 20302, "销售退货付款", false, "销售商品退货付款-"},
    {8, "V", -1, 90303, 10904, "借贷借出收款", true, "借贷业务收款-"},
    {9, "V", -1, 90304, 20303, "借贷借入付款", false, "借贷业务付款-"},
};

const ModeRules *rulesOf(int mode)
{
    for (const ModeRules &r : kModes) {
        if (r.mode == mode)
            return &r;
    }
    return nullptr;
}

bool isLoanMode(int mode) { return mode == 8 || mode == 9; }
// These are the modes whose row in kModes has income false. showPayMode picks the captions by this
// test and the posting goes by the flag, so a new mode must be entered in both.
bool isPaymentMode(int mode) { return mode == 4 || mode == 6 || mode == 9; }

// kModes is constexpr and holds plain char pointers; its texts are read as UTF-8 here.
QString u(const char *text) { return QString::fromUtf8(text); }

void paymentInfo(const QString &text) { desktop().messages().information(kPaymentInfoTitle, text); }

QString moneyText(const Money &m) { return formatNumber(m, QStringLiteral("0.00")); }

// The business day: the main window's clock, or the desktop's before the
// first tick.
QDate today()
{
    const QDate d = session().gToday;
    return d.isValid() ? d : desktop().clock().today();
}

// The settlement number's table and column.
QString numberTable(int mode) { return isLoanMode(mode) ? QStringLiteral("财_借贷结算表") : QStringLiteral("财_结账主表"); }
// Chosen by the same test as numberTable, so table and column always belong together.
QString numberColumn(int mode) { return isLoanMode(mode) ? QStringLiteral("结算单号") : QStringLiteral("单号"); }

QLabel *caption(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *moneyBox(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = named<QLineEdit>(parent, name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setReadOnly(readOnly);
    return e;
}

// A small titled box holding one label.
QWidget *smallBox(QLabel *title, QLabel *value, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(title);
    layout->addWidget(value);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}

}  // namespace

PaymentDialog *Payfrm() { return g_paymentDialog; }

void ShowPayment(int mode, PayCaller &caller)
{
    // FormShow reads the mode from the session, so it has to be there before the dialog opens.
    session().gFormMode = mode;
    if (PaymentDialog *dlg = Payfrm()) {
        dlg->ShowModal(caller);
        return;
    }
    // Serves this one call when no instance is registered; ShowModal returns only after it has
    // closed.
    PaymentDialog dlg(Mainfrm());
    dlg.ShowModal(caller);
}

PaymentDialog::PaymentDialog(QWidget *parent) : QDialog(parent)
{
    if (!g_paymentDialog)
        g_paymentDialog = this;
    setObjectName(QStringLiteral("Payfrm"));
    setWindowTitle(kDefaultCaption);
    resize(560, 400);

    // ---- Pay panel.
    payPanel = named<QWidget>(this, "payPanel");
    l4 = caption(QString(), payPanel, "l4");
    QFont titleFont = l4->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    l4->setFont(titleFont);
    l1 = caption(QString(), payPanel, "l1");
    p1 = named<QToolButton>(payPanel, "p1", QStringLiteral("结算"));
    p1->setToolTip(QStringLiteral("按收款图标可执行收款"));
    p1->setMinimumSize(96, 96);
    p1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    r1 = caption(QString(), payPanel, "r1");
    r2 = caption(QString(), payPanel, "r2");
    r4 = caption(QString(), payPanel, "r4");
    r5 = caption(QString(), payPanel, "r5");
    r6 = caption(QString(), payPanel, "r6");
    // Total, paid and due are filled by setAmounts and can't be typed into; e4 is the only amount
    // the operator edits.
    e1 = moneyBox(payPanel, "e1", true);
    e2 = moneyBox(payPanel, "e2", true);
    e3 = moneyBox(payPanel, "e3", true);
    e4 = moneyBox(payPanel, "e4", false);
    e0 = named<QComboBox>(payPanel, "e0");
    e0->setEditable(false);

    auto *amounts = new QGridLayout;
    amounts->addWidget(r1, 0, 0);
    amounts->addWidget(e1, 0, 1);
    amounts->addWidget(r2, 1, 0);
    amounts->addWidget(e2, 1, 1);
    amounts->addWidget(r4, 2, 0);
    amounts->addWidget(e3, 2, 1);
    amounts->addWidget(r5, 3, 0);
    amounts->addWidget(e0, 3, 1);
    amounts->addWidget(r6, 4, 0);
    amounts->addWidget(e4, 4, 1);
    amounts->addWidget(p1, 0, 2, 5, 1);

    l0 = caption(QString(), payPanel, "l0");
    l2 = caption(QString(), payPanel, "l2");
    l3 = caption(QString(), payPanel, "l3");
    r7 = caption(QString(), payPanel, "r7");
    r8 = caption(QString(), payPanel, "r8");
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(smallBox(caption(QStringLiteral("结算单号"), payPanel), l0, payPanel));
    boxes->addWidget(smallBox(r8, l2, payPanel));
    boxes->addWidget(smallBox(r7, l3, payPanel));

    auto *payLayout = new QVBoxLayout(payPanel);
    payLayout->addWidget(l4);
    payLayout->addWidget(l1);
    payLayout->addLayout(amounts);
    payLayout->addLayout(boxes);
    payLayout->addStretch();

    a1 = caption(kPayStatus, this, "a1");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(payPanel, 1);
    layout->addWidget(a1);

    // ---- Follow-up panel: laid over the pay panel in mode 2.
    p_2 = named<QWidget>(this, "p_2");
    // The panel lies over the pay panel instead of sitting in the layout. Without its own
    // background the widgets beneath would show through, and its geometry has to be set by hand.
    p_2->setAutoFillBackground(true);
    p_2->hide();
    q1 = named<DataSet>(this, "q1");
    q1->setUpdateTable(QStringLiteral("Quenda_业务跟进"));
    q1->setCounterField(QStringLiteral("自动编号"));
    ds1 = new DataSource(q1, this);

    auto *form = new QFormLayout;
    const QList<QPair<QString, QString>> shown = {
        {QStringLiteral("跟进原因"), QStringLiteral("业务类别:")}, {QStringLiteral("业务员"), QStringLiteral("业 务 员:")},
        {QStringLiteral("客户名称"), QStringLiteral("客户名称:")}, {QStringLiteral("联系人"), QStringLiteral("联 系 人:")},
        {QStringLiteral("电话"), QStringLiteral("联系电话:")},     {QStringLiteral("地址"), QStringLiteral("联系地址:")},
        {QStringLiteral("业务单号"), QStringLiteral("业务单号:")}, {QStringLiteral("业务日期"), QStringLiteral("业务日期:")},
    };
    for (const auto &[field, text] : shown) {
        auto *box = new QLineEdit(p_2);
        box->setObjectName(field);
        bindLineEdit(ds1, box, field, true);
        followUpBoxes.insert(field, box);
        form->addRow(text, box);
    }
    noteMemo = named<QPlainTextEdit>(p_2, "跟进说明");
    noteMemo->setMaximumHeight(60);
    bindMemo(ds1, noteMemo, QStringLiteral("跟进说明"), true);
    form->addRow(QStringLiteral("业务内容:"), noteMemo);
    e11 = named<QComboBox>(p_2, "e11");
    e11->setEditable(false);
    e11->addItems({QStringLiteral("非常满意"), QStringLiteral("满意"), QStringLiteral("一般"), QStringLiteral("差"),
                   QStringLiteral("不能联系"), QStringLiteral("其它原因")});
    // Starts with no choice, so that RzShapeButton1Click can tell whether the operator has picked
    // an attitude.
    e11->setCurrentIndex(-1);
    form->addRow(QStringLiteral("回访顾客态度："), e11);
    opinionMemo = named<QPlainTextEdit>(p_2, "顾客意见");
    opinionMemo->setMaximumHeight(60);
    bindMemo(ds1, opinionMemo, QStringLiteral("顾客意见"), false);
    form->addRow(QStringLiteral("顾客意见："), opinionMemo);

    p3 = named<QWidget>(p_2, "p3");
    m1 = moneyBox(p3, "m1", false);
    m2 = moneyBox(p3, "m2", false);
    m3 = moneyBox(p3, "m3", false);
    m4 = moneyBox(p3, "m4", false);
    // Read-only because m2Change computes it from the three fees.
    m5 = moneyBox(p3, "m5", true);
    m6 = moneyBox(p3, "m6", false);
    auto *figures = new QFormLayout(p3);
    figures->addRow(QStringLiteral("核对利润："), m1);
    figures->addRow(QStringLiteral("已收款："), m6);
    figures->addRow(QStringLiteral("共收款："), m5);
    figures->addRow(QStringLiteral("上门费："), m4);
    figures->addRow(QStringLiteral("维护费："), m2);
    figures->addRow(QStringLiteral("配件费："), m3);

    RzShapeButton1 = named<QPushButton>(p_2, "RzShapeButton1", QStringLiteral("确认回访"));
    // Keeps Enter in an edit box from pressing this button, which auto-default buttons of a
    // QDialog would allow.
    RzShapeButton1->setAutoDefault(false);

    auto *followLayout = new QHBoxLayout(p_2);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(RzShapeButton1, 0, Qt::AlignRight);
    followLayout->addLayout(left, 2);
    followLayout->addWidget(p3, 1, Qt::AlignTop);

    connect(p1, &QToolButton::clicked, this, [this] { p1Click(); });
    connect(e4, &QLineEdit::returnPressed, this, [this] { e4KeyPress(Qt::Key_Return); });
    // activated is raised by the user's choice only, so preselecting the default account in
    // FormShow doesn't move the focus to e4.
    connect(e0, &QComboBox::activated, this, [this] { e0CloseUp(); });
    connect(e3, &QLineEdit::textChanged, this, [this] { e3Change(); });
    connect(RzShapeButton1, &QPushButton::clicked, this, [this] { RzShapeButton1Click(); });
    connect(e11, &QComboBox::activated, this, [this] { e11CloseUp(); });
    for (QLineEdit *m : {m2, m3, m4, m6})
        connect(m, &QLineEdit::textChanged, this, [this] { m2Change(); });

    // The receipt captions are the resting state. FormClose restores them, and showPayMode changes
    // only what its mode words differently.
    setReceiptCaptions();
}

PaymentDialog::~PaymentDialog()
{
    if (g_paymentDialog == this)
        g_paymentDialog = nullptr;
}

void PaymentDialog::ShowModal(PayCaller &caller)
{
    // Needed inside exec, both by FormShow for the document and by updateCaller after posting;
    // cleared afterwards because this dialog may outlive the caller.
    m_caller = &caller;
    // In front of the bill that asked, not of the main window behind it.
    const DialogParentScope front(this);
    exec();
    m_caller = nullptr;
}

void PaymentDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Running FormShow for them would throw away the amount already typed.
    if (!e->spontaneous())
        FormShow();
}

void PaymentDialog::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // The follow-up panel covers everything above the status line.
    p_2->setGeometry(0, 0, width(), a1->geometry().top());
}

void PaymentDialog::done(int result)
{
    // Each way of closing passes through here. The flag stops a second FormClose if something in
    // it closes the dialog again, and is reset for the next show.
    if (!m_closing) {
        m_closing = true;
        FormClose();
        m_closing = false;
    }
    QDialog::done(result);
}

void PaymentDialog::setReceiptCaptions()
{
    l4->setText(QStringLiteral("收款-按下图标收款"));
    r6->setText(QStringLiteral("收款金额:"));
    r5->setText(QStringLiteral("收款账户:"));
    r4->setText(QStringLiteral("应收金额:"));
    r1->setText(QStringLiteral("收款金额:"));
    r2->setText(QStringLiteral("已收金额:"));
    r7->setText(QStringLiteral("收款人员"));
    r8->setText(QStringLiteral("收款单号"));
}

void PaymentDialog::setAmounts(const Money &total, const Money &paid)
{
    m_total = total;
    m_paid = paid;
    // With a total of 100.00 and 30.00 paid, the due amount is 70.00, and e4 proposes just that.
    m_due = total - paid;
    e1->setText(moneyText(m_total));
    e2->setText(moneyText(m_paid));
    e3->setText(moneyText(m_due));
    // The amount box starts with the due amount even when e3 shows the same
    // text as last time.
    e3Change();
}

void PaymentDialog::FormShow()
{
    const Session &s = session();
    m_mode = s.gFormMode;
    m_settled = 0;
    m_postedNo.clear();
    // Without a caller the document is empty; l0 then stays empty too and p1Click refuses to
    // settle.
    m_doc = m_caller ? m_caller->payDocument() : PayDocument();

    LoginDialog::LoadTexture1(payPanel);
    LoginDialog::LoadTexture1(p_2);
    LoginDialog::LoadTexture1(p3);
    l3->setText(s.gOperatorName);
    l0->clear();
    l1->clear();
    l2->clear();
    // Zeroed before the database is read. If reading fails the due amount stays zero, and
    // readAmount accepts nothing against it.
    setAmounts(Money(), Money());

    try {
        // The list must be filled before the default account is looked for in it below; FormClose
        // empties it again.
        MainWindow::FillComboBox(e0, QStringLiteral("select 账户名称 from 财_账户 where shopid=1 order by 账户编号"),
                               QStringLiteral("账户名称"));
        if (m_mode == 2)
            showFollowUp();
        else
            showPayMode(m_mode);

        // The default account, as a choice of the list (none when its name
        // is not listed; the operator then picks one).
        const QString name = DM()->LookupText(QStringLiteral("账户名称"), QStringLiteral("财_账户"),
                                              QStringLiteral("账户编号"), s.gDefaultAccountId);
        e0->setCurrentIndex(e0->findText(name));
    } catch (const DbError &e) {
        desktop().messages().error(kPaymentInfoTitle, QStringLiteral("读取结算资料失败：") + e.message());
    }
    if (m_mode != 2)
        e0->setFocus();
}

void PaymentDialog::showPayMode(int mode)
{
    const Session &s = session();
    const QString no = m_doc.no;
    const ModeRules *rules = rulesOf(mode);
    if (!rules)
        return;
    // Receipt modes keep the captions already in place; only money going out needs these.
    if (isPaymentMode(mode)) {
        l4->setText(QStringLiteral("付款-按下图标付款"));
        r1->setText(QStringLiteral("付款总额:"));
        r2->setText(QStringLiteral("已付金额:"));
        r6->setText(QStringLiteral("付款金额:"));
        r5->setText(QStringLiteral("付款账户:"));
        r4->setText(QStringLiteral("应付金额:"));
        r7->setText(QStringLiteral("付款人员"));
        r8->setText(QStringLiteral("付款单号"));
    }
    // l0 is more than display: p1Click and the Post methods read the number of the document being
    // settled back from it.
    l0->setText(no);
    // Only a preview. p1Click draws the number again inside its transaction, and l2 then shows the
    // one really used, which may differ.
    l2->setText(MainWindow::NewDocumentNo(u(rules->prefix), numberTable(mode), numberColumn(mode)));
    switch (mode) {
    case 1:
        setWindowTitle(QStringLiteral("维护收款"));
        r1->setText(QStringLiteral("维护收费:"));
        l1->setText(m_doc.partnerName + no + QStringLiteral("收款"));
        // A repair job brings its amounts in the caller's document and so returns before the
        // session amounts below are used.
        setAmounts(m_doc.total, m_doc.paid);
        return;
    case 3: l1->setText(m_doc.partnerName + QStringLiteral(" 销售收款")); break;
    case 7: l1->setText(no + QStringLiteral(" 采购退货收款")); break;
    case 4:
        r1->setText(QStringLiteral("进货金额:"));
        l1->setText(no + QStringLiteral(" 进货付款"));
        break;
    case 6:
        r1->setText(QStringLiteral("退货金额:"));
        l1->setText(no + QStringLiteral(" 销售退货付款"));
        break;
    case 8: l1->setText(no + QStringLiteral(" 借贷借出收款")); break;
    case 9: l1->setText(no + QStringLiteral(" 借贷借入还款")); break;
    }
    // The other pay modes take their amounts from the session, so the caller must set gPayAmount
    // and gPaidAmount before ShowPayment.
    setAmounts(s.gPayAmount, s.gPaidAmount);
}

void PaymentDialog::showFollowUp()
{
    // Set here as well as in resizeEvent, since a dialog shown again at the same size may get no
    // resize event.
    p_2->setGeometry(0, 0, width(), a1->geometry().top());
    p_2->raise();
    p_2->show();
    a1->setText(QStringLiteral("请跟进顾客,注意和顾客沟通。"));

    Db &db = DM()->main();
    q1->close();
    q1->setDb(DM()->Connection1);
    // May find no row; the panel then shows empty boxes and RzShapeButton1Click stops at its empty
    // check.
    DM()->OpenSQL(q1, QStringLiteral("select * from Quenda_业务跟进 where 业务单号=:a"),
                  {{QStringLiteral("a"), m_doc.no}});
    {
        const QSignalBlocker block(e11);
        // A stored attitude that isn't among the items leaves the box without a choice, so the
        // operator has to pick one again.
        e11->setCurrentIndex(q1->isEmpty() ? -1 : e11->findText(q1->value(QStringLiteral("顾客态度")).toString()));
    }

    // Cleared first, so that a number without a row in Quenda_维护资料 doesn't keep the figures of the
    // job shown before.
    for (QLineEdit *m : {m1, m2, m3, m4, m5, m6})
        m->clear();
    const DbRows job = db.select(QStringLiteral("select 利润,人工收费,配件收费,上门服务费,收款金额 from Quenda_维护资料 "
                                                "where 维护单号=:a"),
                                 {{QStringLiteral("a"), m_doc.no}});
    if (!job.isEmpty()) {
        auto figure = [&job](const char *column) { return moneyText(Money::fromVariant(job.value(0, u(column)))); };
        m1->setText(figure("利润"));
        m2->setText(figure("人工收费"));
        m3->setText(figure("配件收费"));
        m4->setText(figure("上门服务费"));
        m6->setText(figure("收款金额"));
        m2Change();
    }
    // The money figures belong to repair jobs; for other follow-up reasons they are hidden.
    p3->setVisible(!q1->isEmpty() && q1->value(QStringLiteral("跟进原因")).toString() == QStringLiteral("维护业务"));
}

void PaymentDialog::FormClose()
{
    p_2->hide();
    if (q1->isOpen()) {
        // Closing the window writes nothing.
        if (q1->isEditing())
            q1->cancel();
        q1->close();
    }
    setReceiptCaptions();
    // With the captions above, this undoes what showPayMode and showFollowUp changed, because the
    // same instance is shown again for other modes.
    setWindowTitle(kDefaultCaption);
    a1->setText(kPayStatus);
    e0->clear();
}

void PaymentDialog::e0CloseUp()
{
    // The id is looked up again from the name at confirmation; here the
    // operator only moves on to the amount.
    e4->setFocus();
    e4->selectAll();
}

// Overwrites whatever was typed in e4: a new due amount makes the old entry meaningless.
void PaymentDialog::e3Change() { e4->setText(e3->text()); }

void PaymentDialog::e11CloseUp()
{
    // Changes the open row only. RzShapeButton1Click posts it, and FormClose cancels an edit that
    // is still open.
    if (q1->isOpen() && !q1->isEmpty())
        q1->fieldByName(QStringLiteral("顾客态度")).setValue(e11->currentText());
    opinionMemo->setFocus();
}

void PaymentDialog::m2Change()
{
    // Text that is no amount counts as zero. Fees of 50, 30 and 20 give 100.00; m6, the money
    // already received, isn't part of the sum.
    auto amount = [](QLineEdit *e) { return parseAmount(e->text()).value_or(Money()); };
    const QSignalBlocker block(m5);
    m5->setText(moneyText(amount(m2) + amount(m3) + amount(m4)));
}

bool PaymentDialog::readAmount(Money *amount)
{
    // Returns false in each case, so a check can leave readAmount with the message, the focus and
    // the result in one statement.
    auto refuse = [this](const QString &text) {
        paymentInfo(text);
        e4->setFocus();
        e4->selectAll();
        return false;
    };
    const QString text = e4->text().trimmed();
    // An empty box counts as zero and gets the message about nothing to settle, not the one about
    // a wrong number.
    std::optional<Money> parsed = text.isEmpty() ? std::optional<Money>(Money()) : parseAmount(text);
    if (!parsed)
        return refuse(QStringLiteral("结算金额必须是数字,请重新输入!"));
    // A due amount of 10.006 is shown as 10.01. Entered unchanged, it would be refused as more
    // than what is due; one of 10.004, shown as 10.00, would leave 0.004 open. Taking the exact
    // due amount avoids both.
    Money a = *parsed;
    // The box shows two decimals: the due amount as shown stands for the
    // whole due amount.
    if (a == m_due.rounded(2))
        a = m_due;
    if (a.isZero())
        return refuse(QStringLiteral("没有金额可以结算,不能执行!"));
    if (a.isNegative())
        return refuse(QStringLiteral("结算金额不能为负数!"));
    if (a > m_due)
        return refuse(QStringLiteral("结算金额不能比应结算金额大!"));
    *amount = a;
    // The caller's variable is written only once all checks have passed.
    return true;
}

void PaymentDialog::p1Click()
{
    const int mode = m_mode;
    const ModeRules *rules = rulesOf(mode);
    // Stops mode 2, which has no rules, and a dialog without a document. Past this point the Post
    // methods can rely on rules for m_mode.
    if (!rules || l0->text().isEmpty()) {
        paymentInfo(QStringLiteral("没有可以结算的单据!"));
        return;
    }
    // The account, looked up by the name the box shows.
    const QString accountName = e0->currentText();
    if (accountName.isEmpty()) {
        paymentInfo(QStringLiteral("请选择结算账户!"));
        e0->setFocus();
        return;
    }
    int accountId = 0;
    try {
        // If two accounts share a name, the order and the limit settle on the lowest number.
        const QVariant id =
            DM()->main().scalar(QStringLiteral("select 账户编号 from 财_账户 where 账户名称=:a order by 账户编号 limit 1"),
                                {{QStringLiteral("a"), accountName}});
        // The name was listed when the dialog opened but may have been renamed or removed since.
        if (!id.isValid() || id.isNull()) {
            paymentInfo(QStringLiteral("请选择结算账户!"));
            e0->setFocus();
            return;
        }
        accountId = id.toInt();
    } catch (const DbError &e) {
        desktop().messages().error(kPaymentInfoTitle, QStringLiteral("读取结算账户失败：") + e.message());
        return;
    }
    Money amount;
    if (!readAmount(&amount))
        return;
    // Asked after the checks, so the operator confirms only a payment that can be tried; up to
    // here nothing has been written.
    if (!desktop().messages().question(QStringLiteral("提示!"), QStringLiteral("确认-结算!")))
        return;

    // The number, the postings and the log line in one transaction: every
    // row of the payment, or none.
    const int settled = amount == m_due ? -1 : 0;
    QString no;
    try {
        Db &db = DM()->main();
        Transaction tx(db);
        // Drawn anew, because the number shown since the dialog opened may have been used by
        // another workstation, and inside the transaction that also writes the rows carrying it.
        no = MainWindow::NewDocumentNo(u(rules->prefix), numberTable(mode), numberColumn(mode));
        m_settled = settled;
        switch (mode) {
        case 1: PostServiceFee(no, amount, accountId); break;
        case 3:
        case 7: PostReceipt(no, amount, accountId); break;
        case 4: PostPurchasePayment(no, amount, accountId); break;
        case 6: PostReturnRefund(no, amount, accountId); break;
        case 8: PostLoanCollection(no, amount, accountId); break;
        case 9: PostLoanRepayment(no, amount, accountId); break;
        }
        // Part of the transaction, so no log line remains for a payment that failed.
        MainWindow::LogOperation(u(rules->logPrefix) + l0->text());
        tx.commit();
    } catch (const DbError &e) {
        // A Post method may already have marked the document as settled before a later write
        // failed. The dialog stays open for another try.
        m_settled = 0;
        desktop().messages().error(kPaymentInfoTitle, QStringLiteral("结算没有完成,本次没有保存任何数据：") + e.message());
        return;
    }
    // Set after the commit only, so it never names a number whose rows weren't saved.
    m_postedNo = no;
    l2->setText(no);
    // Comes after the commit on purpose: trouble in refreshing the caller can no longer undo the
    // payment.
    updateCaller(mode);
    paymentInfo(QStringLiteral("已成功结算！"));
    close();
}

namespace {

// The audit row and the cash-flow row every payment writes.
void postAuditAndCashFlow(const ModeRules &rules, const QString &no, const QString &billNo, const QVariant &bizDate,
                          const QString &partnerName, const Money &amount, int accountId)
{
    const Session &s = session();
    const QString kind = u(rules.kind);
    LedgerService ledger(DM()->main());
    // The audit text joins the document number and the kind: bill B1 in mode 4 gives B1-进货付款.
    ledger.addAudit(no, billNo + QStringLiteral("-") + kind, bizDate, rules.auditCode, s.gOperatorId, amount, s.gShopId);
    CashFlow cash;
    cash.no = no;
    cash.kind = kind;
    // 款项说明 holds 30 characters; partner names may be longer.
    cash.note = partnerName.left(30);
    cash.bizDate = bizDate;
    cash.operatorName = s.gOperatorName;
    cash.category = rules.category;
    cash.machineNo = s.gMachineNo;
    cash.operatorId = s.gOperatorId;
    cash.account = accountId;
    (rules.income ? cash.income : cash.expense) = amount;
    // One side alone was filled above, chosen by the mode's income flag; the other keeps the
    // initial value of CashFlow.
    ledger.saveCashFlow(cash);
}

// The settlement document and its line (modes 1, 3, 4, 6, 7).
void postSettlement(const ModeRules &rules, const QString &no, const QString &billNo, const QString &remark,
                    int partnerId, const Money &total, const Money &paidBefore, const Money &amount, int accountId)
{
    const Session &s = session();
    LedgerService ledger(DM()->main());
    SettlementHeader h;
    h.no = no;
    h.date = today();
    h.partnerId = partnerId;
    h.amount = amount;
    h.method = 5001;
    h.account = accountId;
    h.remark = remark;
    h.handlerId = s.gOperatorId;
    h.enteredBy = s.gOperatorName;
    // 0 is a real kind, that of mode 3, hence the test for not negative. Mode 1 has -1 and leaves
    // the header's own default.
    if (rules.receiptKind >= 0)
        h.kind = rules.receiptKind;
    h.shopId = s.gShopId;
    ledger.addSettlement(h);
    // One payment covers one document, so there is a single line: with a total of 100, 30 paid
    // before and 70 now, it reads 100, 30, 70.
    ledger.addSettlementLines(no, {{billNo, total, paidBefore, amount}});
}

}  // namespace

bool PaymentDialog::e4KeyPress(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter in the amount box does the same as the pay button, including its checks and the
    // confirmation.
    p1Click();
    return true;
}

// This entry and the next two share postBill, which takes the mode from m_mode; the method called
// doesn't decide what is posted.
void PaymentDialog::PostReceipt(const QString &no, const Money &amount, int accountId) { postBill(no, amount, accountId); }

void PaymentDialog::PostPurchasePayment(const QString &no, const Money &amount, int accountId)
{
    postBill(no, amount, accountId);
}

void PaymentDialog::PostReturnRefund(const QString &no, const Money &amount, int accountId)
{
    postBill(no, amount, accountId);
}

// Both loan entries go to postLoan, which tells collecting from repaying by m_mode.
void PaymentDialog::PostLoanCollection(const QString &no, const Money &amount, int accountId)
{
    postLoan(no, amount, accountId);
}

void PaymentDialog::PostLoanRepayment(const QString &no, const Money &amount, int accountId)
{
    postLoan(no, amount, accountId);
}

// Modes 3, 4, 6, 7 differ only by the constants of their mode and by the
// settlement's remark.
void PaymentDialog::postBill(const QString &no, const Money &amount, int accountId)
{
    const int mode = m_mode;
    // Dereferenced without a test because p1Click has already found rules for this mode.
    const ModeRules &rules = *rulesOf(mode);
    const QString billNo = l0->text();
    // For bill B1, mode 3 gives B1-销售收款 while mode 4 takes the dialog's title line, B1 进货付款.
    const QString remark =
        (mode == 3 || mode == 7) ? billNo + QStringLiteral("-") + u(rules.kind) : l1->text();
    // Settled first: the bill refuses an amount it no longer has open (paid
    // meanwhile at another workstation), and then nothing is written.
    const BillSettlement settled = LedgerService(DM()->main()).settleBill(billNo, amount);
    // Replaces the value p1Click took from the screen: the ledger judges by the stored bill, which
    // may have changed since the dialog opened.
    m_settled = settled.full ? -1 : 0;
    // Total and amount paid before come from the ledger's answer, not from m_total and m_paid, so
    // the settlement line matches the stored bill.
    postSettlement(rules, no, billNo, remark, m_doc.partnerId, settled.total, settled.before, amount, accountId);
    postAuditAndCashFlow(rules, no, billNo, m_doc.businessDate, m_doc.partnerName, amount, accountId);
}

void PaymentDialog::PostServiceFee(const QString &no, const Money &amount, int accountId)
{
    const ModeRules &rules = *rulesOf(1);
    const QString jobNo = l0->text();
    // The job first: it takes no more than it still owes, on what is stored
    // now (another workstation may have taken the money meanwhile), and
    // then nothing is written.
    const BillSettlement settled = LedgerService(DM()->main()).settleRepairJob(jobNo, amount);
    // The stored job decides here too, so updateCaller disables the pay button only when nothing
    // is left to pay.
    m_settled = settled.full ? -1 : 0;
    postSettlement(rules, no, jobNo, QStringLiteral("维护收款-") + l1->text(), m_doc.partnerId, settled.total,
                   settled.before, amount, accountId);
    postAuditAndCashFlow(rules, no, jobNo, m_doc.businessDate, m_doc.partnerName, amount, accountId);
}

void PaymentDialog::postLoan(const QString &no, const Money &amount, int accountId)
{
    const int mode = m_mode;
    const ModeRules &rules = *rulesOf(mode);
    const QString loanNo = l0->text();
    Db &db = DM()->main();
    // The loan first: it takes no more than it still has open (another
    // workstation may have collected meanwhile), and then nothing is written.
    const LoanSettlement settled = LedgerService(db).settleLoan(loanNo, amount);
    m_settled = settled.full ? -1 : 0;
    // Loans have their own settlement table and write no row through postSettlement. The column
    // 结算方式 tells the direction: 收 for mode 8, 付 for mode 9.
    db.exec(QStringLiteral("insert into 财_借贷结算表(结算单号,借贷单号,输入日期,结算账户,结算金额,结算方式,结算人员)"
                           "values(:a,:b,:c,:d,:e,:f,:g)"),
            {{QStringLiteral("a"), no},
             {QStringLiteral("b"), loanNo},
             {QStringLiteral("c"), isoDateParam(today())},
             {QStringLiteral("d"), accountId},
             {QStringLiteral("e"), amount.toVariant()},
             {QStringLiteral("f"), mode == 8 ? QStringLiteral("收") : QStringLiteral("付")},
             {QStringLiteral("g"), session().gOperatorId}});
    // The audit and cash-flow rows are the same as for bills, so loans appear in both next to the
    // other payments.
    postAuditAndCashFlow(rules, no, loanNo, m_doc.businessDate, m_doc.partnerName, amount, accountId);
}

void PaymentDialog::updateCaller(int mode)
{
    if (!m_caller)
        return;
    const bool full = m_settled != 0;
    try {
        // The stamp means fully settled, so a part payment leaves the bill without it. A caller
        // may return null for the stamp, the button or the list, and that step is then skipped.
        if (full && (mode == 3 || mode == 4 || mode == 6 || mode == 7)) {
            if (QWidget *stamp = m_caller->settledStamp())
                MainWindow::ShowSettledStamp(stamp, l0->text());
        }
        // A job paid in part keeps its button, so the rest can be collected later.
        if (full && mode == 1) {
            if (QWidget *button = m_caller->payButton())
                button->setEnabled(false);
        }
        if (mode == 1 || isLoanMode(mode)) {
            if (DataSet *list = m_caller->listQuery()) {
                // Closing and opening again reads the rows anew, so the list shows the amounts
                // just posted.
                list->close();
                list->open();
            }
        }
    } catch (const std::exception &) {
        // The payment is saved; a screen that can't show it yet shows it on
        // its next reload.
        desktop().messages().error(kPaymentInfoTitle, QStringLiteral("款项已结算,但刷新当前单据的显示时出错,请重新打开单据查看。"));
    }
}

void PaymentDialog::RzShapeButton1Click()
{
    if (!q1->isOpen() || MainWindow::CheckEmpty(q1))
        return;
    // The attitude is required: an empty text means that nothing was picked and nothing stored was
    // found in the list.
    if (e11->currentText().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请选择跟进意见!"));
        e11->setFocus();
        return;
    }
    const QString customer = q1->value(QStringLiteral("客户名称")).toString();
    const QString reason = q1->value(QStringLiteral("跟进原因")).toString();
    if (MainWindow::AskDeclined(QStringLiteral("确认跟进-") + customer + QStringLiteral("-") + reason +
                              QStringLiteral("-回访内容？")))
        return;
    try {
        // The log line and the follow-up row are committed together, so neither is saved without
        // the other.
        Transaction tx(DM()->main());
        MainWindow::LogOperation(QStringLiteral("回访客户-") + q1->value(QStringLiteral("业务单号")).toString());
        // Taken from the box once more, since the stored value may only have been preselected
        // there and e11CloseUp runs only on a choice by the user.
        q1->fieldByName(QStringLiteral("顾客态度")).setValue(e11->currentText());
        q1->fieldByName(QStringLiteral("跟进日期")).setValue(today());
        // -1 marks the row as done, as it marks full settlement in m_settled.
        q1->fieldByName(QStringLiteral("完成")).setValue(-1);
        q1->post();
        tx.commit();
    } catch (const DataSetAbort &) {
        // Ends without a message and without the commit; the panel stays open with what was
        // entered.
        return;
    } catch (const std::exception &e) {
        // The two platform errors carry their text as QString in message(); for other exceptions
        // only what() can be shown.
        const auto *db = dynamic_cast<const DbError *>(&e);
        const auto *ds = dynamic_cast<const DataSetError *>(&e);
        const QString why = db ? db->message() : ds ? ds->message() : QString::fromUtf8(e.what());
        desktop().messages().error(kPaymentInfoTitle, QStringLiteral("回访没有保存：") + why);
        return;
    }
    // The follow-up is already saved, so a failing reload gets a message of its own that says so,
    // and the dialog closes all the same.
    if (m_caller) {
        if (DataSet *list = m_caller->listQuery()) {
            try {
                list->close();
                list->open();
            } catch (const std::exception &) {
                desktop().messages().error(kPaymentInfoTitle, QStringLiteral("回访已保存,但刷新列表时出错,请重新打开列表查看。"));
            }
        }
    }
    close();
}

}  // namespace tavk

#include "moc_payment_dialog.cpp"
