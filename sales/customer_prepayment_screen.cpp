/*
 * Lets an operator browse, enter, modify, delete, search and print customer prepayments. An edit
 * state kept in the session steers it (0 browsing, 1 adding, 2 modifying): it decides what b1 and
 * b2 do, which boxes are open and whether moving through q1 refreshes the form. Number, customer,
 * date, account and handler are bound to the current row of q1, while amount and remark live in e5
 * and e6. Saving gathers both into a CustomerPrepayment, has the book check and write it, then
 * discards what q1 holds and reads the entry back.
 */
#include "sales/customer_prepayment_screen.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/screens/document_parts.h"
#include "core/services/data_module.h"
#include "core/services/numbering.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "platform/form_kit.h"
#include "platform/number_format.h"
#include "sales/customer_prepayment_book.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// The session files the edit state under this key, which is not the window's object name; reads
// and writes of the state must agree on it.
const QString kPrepaymentForm = QStringLiteral("TKfyfkfrm");

QToolButton *prepaymentButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(52);
    return b;
}

}  // namespace

// Only builds and wires the widgets. Binding and loading wait for FormShow, when the window first
// appears.
CustomerPrepaymentScreen::CustomerPrepaymentScreen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Kfyfkfrm"));
    setWindowTitle(QStringLiteral("客户预收款管理 - 客户预先充值或退回预付款项"));
    // The dialog deletes itself on closing, so it has to be created with new, and a plain pointer
    // to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 330);

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    // The entry being edited is held here; the book writes it, never the
    // dataset.
    q1->setMode(DataSet::Batch);
    q1->setUpdateTable(QStringLiteral("财_客户预收"));
    q1->setKeyFields(QStringLiteral("单号"));
    ds1 = new DataSource(q1, this);

    b5 = prepaymentButton(this, "b5", QStringLiteral("前单"));
    b6 = prepaymentButton(this, "b6", QStringLiteral("后单"));
    b1 = prepaymentButton(this, "b1", QStringLiteral("新增"));
    b2 = prepaymentButton(this, "b2", QStringLiteral("修改"));
    b3 = prepaymentButton(this, "b3", QStringLiteral("删除"));
    b4 = prepaymentButton(this, "b4", QStringLiteral("打印"));
    auto *close = prepaymentButton(this, "b8", QStringLiteral("退出"));
    b7 = prepaymentButton(this, "b7", QStringLiteral("客户查询"));
    f1 = named<QComboBox>(this, "f1");
    f1->setEditable(true);
    f1->setMinimumWidth(160);
    cp1 = named<QCheckBox>(this, "cp1", QStringLiteral("设计"));
    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(b5), static_cast<QWidget *>(b6), static_cast<QWidget *>(b1),
                       static_cast<QWidget *>(b2), static_cast<QWidget *>(b3), static_cast<QWidget *>(b4),
                       static_cast<QWidget *>(close)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(f1);
    bar->addWidget(b7);
    bar->addWidget(cp1);

    e_no = named<QLineEdit>(this, "e_no");
    e_no->setReadOnly(true);
    e1 = named<QComboBox>(this, "e1");
    e1->setMinimumWidth(220);
    sb1 = prepaymentButton(this, "sb1", QStringLiteral("…"));
    sb1->setMinimumWidth(24);
    e2 = namedWith<PopupFilterCombo>(this, "e2", [](int showAll) { DM()->FilterBanks(showAll); });
    e3 = namedDate(this, "e3");
    // A non-zero showAll also passes the focus on to e5. That box is created further down, so the
    // lambda can rely on it only once the constructor has got there.
    e4 = namedWith<PopupFilterCombo>(this, "e4", [this](int showAll) {
        DM()->FilterEmployees(showAll);
        if (showAll != 0)
            e5->setFocus();
    });
    e5 = named<QLineEdit>(this, "e5");
    e6 = named<QComboBox>(this, "e6");
    e6->setEditable(true);
    l_amount = new QLabel(QStringLiteral("预付金额"), this);
    skpic1 = named<QToolButton>(this, "skpic1");
    skpic1->setIconSize(QSize(64, 40));
    skpic1->setAutoRaise(true);
    auto *head = new QGridLayout;
    layOutForm(head, this,
               {{{QStringLiteral("单号"), e_no}, {QStringLiteral("日期"), e3}},
                {{QStringLiteral("客户名称:"), e1, sb1}, {QStringLiteral("转入账户:"), e2}},
                {{QStringLiteral("经 手 人:"), e4}, {QStringLiteral("预收金额:"), e5}},
                {{QStringLiteral("备    注:"), e6, nullptr, 2}}});
    head->addWidget(skpic1, 0, 5, 2, 1);
    auto *hint = new QLabel(QStringLiteral("金额 > 0 为客户预付款项    金额 < 0 为退回客户款项"), this);
    hint->setStyleSheet(QStringLiteral("color: blue;"));
    auto *amountLine = new QHBoxLayout;
    amountLine->addWidget(l_amount);
    amountLine->addStretch();
    amountLine->addWidget(hint);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(head);
    v->addLayout(amountLine);
    v->addStretch();

    connect(b1, &QToolButton::clicked, this, [this] { AddClick(); });
    connect(b2, &QToolButton::clicked, this, [this] { ModifyClick(); });
    connect(b3, &QToolButton::clicked, this, [this] { DeleteClick(); });
    connect(b4, &QToolButton::clicked, this, [this] { PrintClick(); });
    connect(b5, &QToolButton::clicked, this, [this] { MainWindow::PriorRecord(q1); });
    connect(b6, &QToolButton::clicked, this, [this] { MainWindow::NextRecord(q1); });
    connect(b7, &QToolButton::clicked, this, [this] { SearchClick(); });
    connect(close, &QToolButton::clicked, this, [this] { this->close(); });
    connect(sb1, &QToolButton::clicked, this, [this] { CustomerLookupClick(); });
    connect(cp1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            MainWindow::CheckDesignRight(cp1);
    });
    // The audit mark can be toggled only while browsing and with an entry on show, since it
    // applies to the number in m_shownNo.
    connect(skpic1, &QToolButton::clicked, this, [this] {
        if (editState() == 0 && !m_shownNo.isEmpty())
            LoginDialog::ToggleAudit(m_shownNo, skpic1, b1);
    });
    connect(e5, &QLineEdit::returnPressed, this, [this] { e6->setFocus(); });
    // textEdited fires for typing but not for setText, so code that fills e5 itself has to call
    // amountChanged as well.
    connect(e5, &QLineEdit::textEdited, this, [this] { amountChanged(); });
    // Enter in the remark saves, just as b1 does. The state is tested because AddClick would start
    // a new entry when nothing is being edited.
    connect(e6->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (editState() != 0)
            AddClick();
    });
    // Both ways the current row can change lead to the same refresh, which ignores them while an
    // entry is being edited.
    connect(q1, &DataSet::afterScroll, this, [this] { currentChanged(); });
    connect(q1, &DataSet::afterOpen, this, [this] { currentChanged(); });
}

// The state lives in the session and outlasts the window, so it is cleared here; otherwise the
// form would still count as being edited.
CustomerPrepaymentScreen::~CustomerPrepaymentScreen() { session().setEditState(kPrepaymentForm, 0); }

int CustomerPrepaymentScreen::editState() const { return session().editState(kPrepaymentForm); }

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. These and later shows are skipped, so the list is loaded once.
void CustomerPrepaymentScreen::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

void CustomerPrepaymentScreen::FormShow()
{
    Session &s = session();
    DataModule *dm = DM();
    // Must come before the list is opened, because currentChanged does nothing in any other state.
    s.setEditState(kPrepaymentForm, 0);
    try {
        // The account and employee lists are opened before the combos below are bound to them.
        for (DataSet *l : {dm->Q_Bank, dm->Q_Employee})
            dm->EnsureOpen(l);
        dm->BindKeyedCombo(ds1, e1, QStringLiteral("客户编号"), dm->customerList());
        bindLookupCombo(ds1, e2, QStringLiteral("转入账户"), dm->Q_Bank, QStringLiteral("账户编号"),
                        QStringLiteral("账户名称"));
        bindDateEdit(ds1, e3, QStringLiteral("预收日期"));
        bindLookupCombo(ds1, e4, QStringLiteral("经手人员"), dm->Q_Employee, QStringLiteral("编号"), QStringLiteral("名字"));
        bindLineEdit(ds1, e_no, QStringLiteral("单号"), true);
        if (s.gRunMode != QStringLiteral("互联网")) {
            dm->OfferCustomerNames(f1);
            f1->setCurrentIndex(-1);
            // The inner query picks the newest thirty of the branch filter, the outer one puts
            // them back in rising order. With 编号 1 to 50 this gives 21 to 50, and openList then
            // stops on 50, the newest.
            openList(QStringLiteral("select * from 财_客户预收 where 类别=0 and 编号 in (select 编号 from 财_客户预收 "
                                    "where 类别=0 ") +
                     s.gShopAndFilter + QStringLiteral(" order by 编号 desc limit 30) order by 编号"));
        } else {
            // In this run mode no recent entries are loaded and f1 gets no names; entries are
            // reached through the search instead.
            openList(QStringLiteral("select * from 财_客户预收 where 编号=-1"));
        }
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取客户预收款失败：") + e.message());
    }
    // Stands outside the try, so the boxes are locked and the buttons set for browsing even when
    // loading failed.
    setEditing(false);
}

void CustomerPrepaymentScreen::openList(const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    DbParamList p;
    for (const auto &kv : params)
        p.append({kv.first, kv.second});
    // Forgetting the number makes currentChanged fetch the audit stamp again, even if the reopened
    // list stops on the same entry.
    m_shownNo.clear();
    q1->close();
    DM()->OpenSQL(q1, sql, p);
    q1->last();
    // Called directly so the refresh does not depend on a signal. If the signals have already done
    // it, the number matches and the stamp is not fetched twice.
    currentChanged();
}

// Fills the boxes that are not bound to q1, then the audit stamp. An empty or closed list gives
// empty boxes.
void CustomerPrepaymentScreen::currentChanged()
{
    // While editing, e5 and e6 hold what the operator typed; a scroll signal must not overwrite
    // it.
    if (editState() != 0)
        return;
    const QString no = q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("单号")).toString() : QString();
    const Money amount = q1->isOpen() && !q1->isEmpty() ? q1->fieldByName(QStringLiteral("预收金额")).asMoney() : Money();
    e5->setText(q1->isOpen() && !q1->isEmpty() ? formatNumber(amount, QStringLiteral("0.00")) : QString());
    e6->setEditText(q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("备注")).toString() : QString());
    amountChanged();
    // Amount and remark are refilled on each call, but the stamp is fetched only when another
    // entry comes up.
    if (no == m_shownNo)
        return;
    m_shownNo = no;
    MainWindow::ShowAuditStamp(skpic1, no);
}

// Fits the label and the suggested remark to the sign of the amount: -50 shows 退回金额, 50 or an
// empty box 预付金额.
void CustomerPrepaymentScreen::amountChanged()
{
    const Money amount = Money::fromString(e5->text().trimmed());
    const bool refund = amount.isNegative();
    l_amount->setText(refund ? QStringLiteral("退回金额") : QStringLiteral("预付金额"));
    // Clearing the combo wipes its edit text, and adding the first item puts that item there. The
    // remark is therefore saved first and put back last, or each keystroke in e5 would replace it.
    const QString remark = e6->currentText();
    e6->clear();
    e6->addItem(refund ? QStringLiteral("退回客户预交款款") : QStringLiteral("客户预付交款"));
    e6->setEditText(remark);
}

// Reads the edit state besides its argument, so callers must set the state first. The same two
// buttons serve both modes: b1 adds or confirms, b2 modifies or cancels.
void CustomerPrepaymentScreen::setEditing(bool on)
{
    b1->setText(on ? QStringLiteral("确定") : QStringLiteral("新增"));
    b2->setText(on ? QStringLiteral("取消") : QStringLiteral("修改"));
    for (QToolButton *b : {b1, b2})
        b->setStyleSheet(on ? QStringLiteral("color: red;") : QString());
    // Moving, searching, deleting and printing are closed during editing, as they would leave or
    // act on the row being edited.
    for (QWidget *w : {static_cast<QWidget *>(b3), static_cast<QWidget *>(b4), static_cast<QWidget *>(b5),
                       static_cast<QWidget *>(b6), static_cast<QWidget *>(b7)})
        w->setEnabled(!on);
    // The customer can be chosen for a new entry only; the book keeps the stored customer when an
    // entry is modified.
    const bool adding = editState() == 1;
    e1->setEnabled(adding);
    sb1->setEnabled(adding);
    for (QWidget *w : {static_cast<QWidget *>(e2), static_cast<QWidget *>(e3), static_cast<QWidget *>(e4),
                       static_cast<QWidget *>(e5), static_cast<QWidget *>(e6)})
        w->setEnabled(on);
}

QString CustomerPrepaymentScreen::customerName(int id) const
{
    return DM()->CustomerName(id);
}

// Does two jobs by state: while editing it saves the entry, otherwise it starts a new one. Each
// early return in the saving part leaves the state alone, so the operator can correct the entry
// and try again.
void CustomerPrepaymentScreen::AddClick()
{
    Session &s = session();
    if (editState() != 0) {
        CustomerPrepayment p;
        if (!readEntry(p))
            return;
        // Remembered here because the state is reset to 0 before the end, while the book call and
        // the messages depend on which kind of save it was.
        const bool adding = editState() == 1;
        if (const auto r = CustomerPrepaymentBook(DM()->main()).check(p, adding)) {
            MainWindow::ShowInfo(r->message);
            // The refusal names its box by object name, so the focus lands where the correction is
            // needed.
            if (QWidget *w = findChild<QWidget *>(r->box))
                w->setFocus();
            return;
        }
        if (MainWindow::AskDeclined((adding ? QStringLiteral("是否新增客户预收款单-") : QStringLiteral("是否修改客户预收款单-")) +
                                    p.no))
            return;
        try {
            CustomerPrepaymentBook book(DM()->main());
            if (adding)
                book.add(p);
            else
                book.change(p);
        } catch (const std::exception &e) {
            // Nothing was written; the entry stays in editing as typed.
            desktop().messages().error(QStringLiteral("温馨提示 "),
                                       QStringLiteral("客户预收款没有保存，数据没有改变：") + errorMessage(e));
            return;
        }
        // Uses p.no after the save, since add may have replaced the proposed number that the
        // question above showed.
        MainWindow::ShowInfo((p.amount.isNegative() ? QStringLiteral("客户预收款退款单-") : QStringLiteral("客户预收款单-")) +
                             p.no + (adding ? QStringLiteral(" 新增成功!") : QStringLiteral(" 修改成功!")));
        // The book has already written the entry, so the copy held in q1 is thrown away and must
        // not be saved a second time.
        q1->cancelUpdates();
        s.setEditState(kPrepaymentForm, 0);
        setEditing(false);
        // A failure to read the entry back is passed over, because the save is already committed
        // and reported as done.
        try {
            openList(QStringLiteral("select * from 财_客户预收 where 单号=:a"), {{QStringLiteral("a"), p.no}});
        } catch (const DbError &) {
        }
        return;
    }
    if (!LoginDialog::HasRight(116))
        return;
    try {
        // Only a proposal at this point; the book decides on the final number when the entry is
        // saved.
        const QString no = NewSequenceNo(QStringLiteral("YF"), QStringLiteral("财_客户预收"), QStringLiteral("单号"));
        s.gFormMode = 0;
        // Set before append, so that a scroll signal raised by it finds the form in editing and
        // currentChanged leaves the boxes alone.
        s.setEditState(kPrepaymentForm, 1);
        q1->append();
        q1->setValue(QStringLiteral("单号"), no);
        q1->setValue(QStringLiteral("预收日期"), s.gToday);
        q1->setValue(QStringLiteral("输入日期"), s.gToday);
        q1->setValue(QStringLiteral("转入账户"), s.gDefaultAccountId);
        q1->setValue(QStringLiteral("录入人员"), s.gOperatorId);
        q1->setValue(QStringLiteral("类别"), 0);
        q1->setValue(QStringLiteral("shopid"), s.gShopId);
    } catch (const std::exception &e) {
        // A failure after the state was set would otherwise leave the form refusing to close with
        // no entry to save.
        s.setEditState(kPrepaymentForm, 0);
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("不能新增单据：") + errorMessage(e));
        return;
    }
    // These two boxes are not bound to q1, so the previous entry's amount and remark have to be
    // cleared by hand.
    e5->clear();
    e6->setEditText(QString());
    amountChanged();
    setEditing(true);
    e1->setFocus();
}

// Returns false, with the message shown and the focus set, only for an amount that is no number.
// Missing values go through and are left to the book's check.
bool CustomerPrepaymentScreen::readEntry(CustomerPrepayment &p)
{
    const QString amountText = e5->text().trimmed();
    // An empty box becomes zero and gets the book's request for an amount, while text that cannot
    // be parsed gets the message below.
    const std::optional<Money> amount = amountText.isEmpty() ? std::optional<Money>(Money()) : Money::parse(amountText);
    if (!amount) {
        MainWindow::ShowInfo(QStringLiteral("预收金额不是有效的数字,请重新输入!"));
        e5->setFocus();
        return false;
    }
    // The other values come from the row in q1, where the bound boxes put them, not from the
    // widgets.
    const auto field = [this](const char *name) { return q1->fieldByName(QString::fromUtf8(name)); };
    p.no = field("单号").asString();
    p.customerId = field("客户编号").asInt();
    p.customerName = customerName(p.customerId);
    p.date = field("预收日期").asDate();
    p.account = field("转入账户").asInt();
    p.handlerId = field("经手人员").asInt();
    p.amount = amount->rounded(4);
    p.remark = e6->currentText().trimmed();
    // Counts for a new entry only: the book does not pass it on when it changes a stored one.
    p.shopId = session().gShopId;
    return true;
}

// During editing this is the cancel button: it drops what was typed and goes back to the row in
// q1.
void CustomerPrepaymentScreen::ModifyClick()
{
    if (editState() != 0) {
        q1->cancel();
        q1->cancelUpdates();
        session().setEditState(kPrepaymentForm, 0);
        setEditing(false);
        // The stamp is fetched again because the number is forgotten. currentChanged is called
        // here since signals raised by the cancel came while the state was still set.
        m_shownNo.clear();
        currentChanged();
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    if (!LoginDialog::HasRight(117))
        return;
    // Entries of another branch and audited ones are turned away before editing starts. The book's
    // own guard runs again at the save, as things may have changed by then.
    if (DM()->CheckOtherBranch(q1) || DM()->CheckAudited(m_shownNo))
        return;
    // State first, then edit and setEditing: the latter reads it, and the value 2 keeps the
    // customer box closed.
    session().setEditState(kPrepaymentForm, 2);
    q1->edit();
    setEditing(true);
    e5->setFocus();
}

// Asks in order for an entry, the right, the branch and audit state, and only then for
// confirmation, so nobody confirms a deletion that would be refused here.
void CustomerPrepaymentScreen::DeleteClick()
{
    if (editState() != 0 || MainWindow::CheckEmpty(q1))
        return;
    if (!LoginDialog::HasRight(118))
        return;
    if (DM()->CheckOtherBranch(q1) || DM()->CheckAudited(m_shownNo))
        return;
    if (!MainWindow::ConfirmDelete())
        return;
    try {
        CustomerPrepaymentBook(DM()->main()).remove(m_shownNo);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("单据没有删除，数据没有改变：") + errorMessage(e));
        return;
    }
    MainWindow::ShowDeleted();
    // The position is kept, not the number, because that entry is gone. After the refresh the same
    // position holds the one that followed: with the third of five removed, the former fourth is
    // shown.
    const int at = q1->recNo();
    m_shownNo.clear();
    q1->refresh();
    q1->setRecNo(at);
    currentChanged();
}

// Works on the entry shown and needs the main window, which does the printing.
void CustomerPrepaymentScreen::PrintClick()
{
    if (editState() != 0 || !Mainfrm() || MainWindow::CheckEmpty(q1))
        return;
    if (!LoginDialog::HasRight(119))
        return;
    const Session &s = session();
    const Money amount = q1->fieldByName(QStringLiteral("预收金额")).asMoney();
    // A refund gets its own title and template and is printed without the minus sign: -50 appears
    // as 50.00.
    const bool refund = amount.isNegative();
    const QList<QPair<QString, QString>> vars = {
        {QStringLiteral("预付单号"), e_no->text()},
        {QStringLiteral("预付日期"), e3->text()},
        {QStringLiteral("客户名称"), shownText(e1)},
        {QStringLiteral("转入账户"), e2->currentText()},
        {QStringLiteral("经手人"), e4->currentText()},
        {QStringLiteral("预付金额"), formatNumber(refund ? Money() - amount : amount, QStringLiteral("0.00"))},
        {QStringLiteral("备注"), e6->currentText()},
        {QStringLiteral("单据标题"), s.gCompanyName + (refund ? QStringLiteral("客户预付款退款凭证") : QStringLiteral("客户预付款凭证"))},
    };
    Mainfrm()->printTemplate(refund ? QStringLiteral("客户预付款退款") : QStringLiteral("客户预付款"), {}, vars,
                             cp1->isChecked());
}

// Finds entries through their customer, either by part of the name or by the exact card number.
void CustomerPrepaymentScreen::SearchClick()
{
    const QString text = f1->currentText().trimmed();
    // Text that is not a whole number, or is too large for an int, binds -1 as the card. The text
    // 12 is tried both ways, in the name and as card 12.
    bool number = false;
    const int card = text.toInt(&number);
    MainWindow::SearchDocuments(
        b1, f1, q1,
        QStringLiteral("select * from 财_客户预收 where 类别=0 and (客户编号 in (select 编号 from Quenda_客户资料 where 名称 like "
                       ":a escape '!' or 卡号=:b)) order by 编号"),
        {{QStringLiteral("a"), containsPattern(text)}, {QStringLiteral("b"), number ? card : -1}});
    m_shownNo.clear();
    currentChanged();
}

// The lookup gets q1 as its target, so the chosen customer can go into the row being added. In the
// other states it does nothing, since the customer is fixed.
void CustomerPrepaymentScreen::CustomerLookupClick()
{
    if (editState() != 1)
        return;
    FormLookupTarget target(this);
    target.addDataSet(QStringLiteral("q1"), q1);
    ShowLookup(35, target);
}

// An entry being edited keeps the window open; the operator has to save or cancel first.
void CustomerPrepaymentScreen::closeEvent(QCloseEvent *e)
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape reaches a dialog through reject without a close event, so the same guard is needed here.
void CustomerPrepaymentScreen::reject()
{
    if (editState() != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    QDialog::reject();
}

}  // namespace tavk

#include "moc_customer_prepayment_screen.cpp"
