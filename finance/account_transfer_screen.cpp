/*
 * Lets the operator browse money transfers between two accounts, enter or change one, delete it,
 * print its voucher and search for older ones. The data set q1 holds the listed transfers, and
 * showCurrent copies its current row into the boxes. m_editState rules the control flow: 0 is
 * browsing, 1 a new transfer, 2 a change of a saved one, and while it isn't 0 the boxes belong to
 * the user and scrolling must not refill them. A save goes from the boxes through checkTransfer
 * into an AccountTransfer and on to saveAccountTransfer, after which the list is read again. The
 * choices must be filled before a row is shown, because the accounts are selected by key in the
 * filled boxes.
 */
#include "finance/account_transfer_screen.h"

#include "core/screens/document_parts.h"
#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "finance/account_transfer.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/keyed_combo.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

const char *const kTransferTitle = "操作提示!";

// The tool bar buttons and the search button are made here, so they share one look: text without
// an icon, at least 56 pixels wide.
QToolButton *transferButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    return b;
}

// The list's last 30 transfers of accounts that still exist, oldest first
// (the newest is the last row).
const QString kTransferListSql = QStringLiteral(
    "select * from 财_转账业务 where 流水号 in (select 流水号 from 财_转账业务 where 转入账户 in (select 账户编号 from 财_账户) "
    "or 转出账户 in (select 账户编号 from 财_账户) order by 流水号 desc limit 30) order by 流水号");

// addItem keeps an item's key in Qt::UserRole, so the at-work mark needs a role of its own or it
// would overwrite the key.
constexpr int kActiveRole = Qt::UserRole + 1;

// The handler list offers the employees at work, read a window at a time
// in the list's order; a transfer's handler outside the rows read (further
// down, or no longer at work) is put in by its key.
KeyedList handlerList()
{
    KeyedList l;
    // The connection is looked up when the list needs it and not when the list is described;
    // without a data module it is null.
    l.db = []() -> Db * { return DM() ? &DM()->main() : nullptr; };
    l.table = QStringLiteral("雇员资料");
    l.keyField = QStringLiteral("编号");
    l.displayField = QStringLiteral("名字");
    l.orderBy = QStringLiteral("shopid,名字");
    // A 离职 that is null counts as 0, so such an employee is still at work. A null 标志 fails the
    // comparison and leaves the row out, which agrees with selectHandler, where a null reads as 0.
    l.where = QStringLiteral("标志<>0 and coalesce(离职,0)=0");
    return l;
}

// While the handler list is down it offers the employees at work only; the
// names of the others still show on the transfers they handled.
void offerActiveOnly(QComboBox *box, bool on)
{
    // Hiding single rows is a QListView ability; with another kind of view the list stays as it
    // is.
    auto *view = qobject_cast<QListView *>(box->view());
    if (!view)
        return;
    for (int i = 0; i < box->count(); ++i) {
        // Only an item put in by selectHandler for someone no longer at work carries this mark, as
        // false. Items without it give an invalid value and stay visible. With on false the
        // condition fails for each row, so hidden rows come back.
        const QVariant atWork = box->itemData(i, kActiveRole);
        view->setRowHidden(i, on && atWork.isValid() && !atWork.toBool());
    }
}

// Shows the transfer's handler: the item with its key, else one put in for
// it by its key (none when no employee has it).
void selectHandler(QComboBox *box, const QVariant &id)
{
    // A null key is kept apart from key 0, which toInt would make of it. findData gives -1 when
    // the rows read so far don't hold the key, and that leads to the lookup below.
    int i = id.isNull() ? -1 : box->findData(id.toInt());
    if (i < 0 && !id.isNull() && DM()) {
        const DbRows r = DM()->main().select(QStringLiteral("select 名字,标志,离职 from 雇员资料 where 编号=:a"),
                                             {{QStringLiteral("a"), id.toInt()}});
        if (!r.isEmpty()) {
            // Adding to an empty combo box makes the new item current and would announce a change
            // halfway through. The blocker ends with this block, so the final setCurrentIndex
            // still signals.
            const QSignalBlocker block(box);
            box->addItem(r.value(0, QStringLiteral("名字")).toString(), id.toInt());
            i = box->count() - 1;
            // One no longer at work is not offered while the list is down.
            if (r.value(0, QStringLiteral("标志")).toInt() == 0 || r.value(0, QStringLiteral("离职")).toInt() != 0)
                box->setItemData(i, false, kActiveRole);
        }
    }
    // With i still -1, for a null or unknown key, the box shows no handler instead of keeping the
    // one of the row before.
    box->setCurrentIndex(i);
}

// Selects an account by its key. A null key, or one that the filled list lacks, leaves the box
// blank: with only the own branch's accounts listed, an account of another branch has no item to
// select.
void selectTransferChoice(QComboBox *box, const QVariant &id)
{
    const int i = id.isNull() ? -1 : box->findData(id.toInt());
    box->setCurrentIndex(i);
}

}  // namespace

// Builds the tool bar, the form and the search row, then the data set and the connections, and
// ends in browsing mode. No data is read here; FormShow does that.
AccountTransferScreen::AccountTransferScreen(QWidget *parent) : FirstShow<QDialog>(parent)
{
    // The screen frees itself when it closes, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("银行转账业务-账户与账户之间的资金来往转账"));

    auto *bar = named<QWidget>(this, "ToolBar1");
    bPrior = transferButton(bar, "b6", QStringLiteral("前单"));
    bNext = transferButton(bar, "b7", QStringLiteral("后单"));
    b1 = transferButton(bar, "b1", QStringLiteral("新增"));
    b2 = transferButton(bar, "b2", QStringLiteral("修改"));
    b3 = transferButton(bar, "b3", QStringLiteral("删除"));
    b4 = transferButton(bar, "b4", QStringLiteral("退出"));
    b5 = transferButton(bar, "b5", QStringLiteral("打印"));
    // The page print sits in the button's arrow menu, while a click on the button itself prints
    // the voucher through b5Click.
    auto *pagePrint = new QAction(QStringLiteral("打印页面报表"), b5);
    b5->addAction(pagePrint);
    b5->setPopupMode(QToolButton::MenuButtonPopup);
    allBanks = named<QCheckBox>(bar, "c_all", QStringLiteral("开启所有机构账户"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(bPrior), static_cast<QWidget *>(bNext), static_cast<QWidget *>(b1),
                       static_cast<QWidget *>(b2), static_cast<QWidget *>(b3), static_cast<QWidget *>(b4),
                       static_cast<QWidget *>(b5), static_cast<QWidget *>(allBanks)})
        barRow->addWidget(w);
    barRow->addStretch();

    auto *form = named<QWidget>(this, "Panel1");
    e_no = namedReadOnly(form, "e1");
    e_date = namedDate(form, "e2");
    e_from = named<QComboBox>(form, "e3");
    e_to = named<QComboBox>(form, "e4");
    // The callback reads the member e_handler when it runs, as the box doesn't exist yet when the
    // lambda is made. A showAll of 0 hides the people no longer at work; other values show them
    // again.
    e_handler = namedWith<PopupFilterCombo>(form, "e5", [this](int showAll) { offerActiveOnly(e_handler, showAll == 0); });
    e_amount = named<QLineEdit>(form, "e6");
    e_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e_remark = named<QLineEdit>(form, "e7");
    e_remark->setMaxLength(50);
    for (QComboBox *c : {e_from, e_to, e_handler})
        c->setMinimumWidth(180);
    skpic = named<QToolButton>(form, "skpic");
    skpic->setIconSize(QSize(64, 40));
    skpic->setAutoRaise(true);
    branchNote = named<QLabel>(form, "l_jg");
    auto *grid = new QGridLayout(form);
    layOutForm(grid, form,
               {{{QStringLiteral("转账单号"), e_no}, {QStringLiteral("转账日期"), e_date}},
                {{QStringLiteral("转出账户:"), e_from}, {QStringLiteral("转入账户:"), e_to}},
                {{QStringLiteral("经 手 人:"), e_handler}, {QStringLiteral("转账金额:"), e_amount}},
                {{QStringLiteral("转账备注:"), e_remark, nullptr, 2}}});
    grid->addWidget(skpic, 0, 4, 2, 1);
    grid->addWidget(branchNote, 4, 0, 1, 4);

    auto *search = named<QWidget>(this, "Panel2");
    searchKind = named<QComboBox>(search, "cb1");
    searchKind->addItems({QStringLiteral("按单号查询"), QStringLiteral("按账户查询")});
    searchBox = named<QComboBox>(search, "f1");
    // Editable because a search by number takes typed text, often just a part of the number; a
    // search by account can pick a name from the list.
    searchBox->setEditable(true);
    searchBox->setMinimumWidth(180);
    searchButton = transferButton(search, "b8", QStringLiteral("查询"));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(searchKind);
    searchRow->addWidget(searchBox, 1);
    searchRow->addWidget(searchButton);

    auto *v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addWidget(form);
    v->addWidget(search);
    v->addStretch();

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    // Moving in the list refills the boxes only while browsing. Without the test, a scroll during
    // an edit would overwrite what the user has typed.
    connect(q1, &DataSet::afterScroll, this, [this] {
        if (m_editState == 0)
            showCurrent();
    });

    connect(b1, &QToolButton::clicked, this, &AccountTransferScreen::b1Click);
    connect(b2, &QToolButton::clicked, this, &AccountTransferScreen::b2Click);
    connect(b3, &QToolButton::clicked, this, &AccountTransferScreen::b3Click);
    connect(b4, &QToolButton::clicked, this, &QWidget::close);
    connect(b5, &QToolButton::clicked, this, &AccountTransferScreen::b5Click);
    connect(pagePrint, &QAction::triggered, this, [this] { LoginDialog::PrintForm(this); });
    connect(bPrior, &QToolButton::clicked, this, [this] { MainWindow::PriorRecord(q1); });
    connect(bNext, &QToolButton::clicked, this, [this] { MainWindow::NextRecord(q1); });
    connect(searchButton, &QToolButton::clicked, this, &AccountTransferScreen::searchClick);
    // Refilling empties both account boxes, so the chosen keys are taken out first and selected
    // again afterwards. An account that the new list no longer offers, such as one of another
    // branch after unticking, ends up blank.
    connect(allBanks, &QCheckBox::toggled, this, [this] {
        const QVariant from = e_from->currentData(), to = e_to->currentData();
        fillChoices();
        selectTransferChoice(e_from, from);
        selectTransferChoice(e_to, to);
    });
    // With an empty list there is no number, and so nothing whose audit could be switched.
    connect(skpic, &QToolButton::clicked, this, [this] {
        if (!e_no->text().isEmpty())
            LoginDialog::ToggleAudit(e_no->text(), skpic, b1);
    });
    // Index 1 is the search by account, which loads the account names into the search box: all of
    // them for shop 1, else those of the operator's own shop. Index 0, the search by number,
    // leaves the box as it is.
    connect(searchKind, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i != 1)
            return;
        const Session &s = session();
        MainWindow::FillComboBox(searchBox,
                                 s.gShopId == 1 ? QStringLiteral("select 账户名称 from 财_账户 order by shopid")
                                                : QStringLiteral("select 账户名称 from 财_账户 where shopid=:a order by shopid"),
                                 QStringLiteral("账户名称"), {{QStringLiteral("a"), s.gShopId}});
    });
    // Both boxes send their keys through eventFilter, which gives Return its meaning there.
    e_amount->installEventFilter(this);
    e_remark->installEventFilter(this);
    // Must come after the widgets are made, since it enables and disables them through their
    // pointers.
    setEditing(false);
    resize(720, 320);
}

AccountTransferScreen::~AccountTransferScreen() = default;

// Prepares the screen for the logged-in operator. The accounts are filled before the list is
// opened, because openList ends in showCurrent, which looks up the row's accounts in those boxes.
void AccountTransferScreen::FormShow()
{
    const Session &s = session();
    const bool head = s.gShopId == 1;
    // Comes before fillChoices, which counts the tick only when the box is enabled.
    allBanks->setEnabled(head);
    branchNote->setText(head ? QStringLiteral("操作员可以在所有机构账户内转账") : QStringLiteral("操作员可以在本机构账户内转账"));
    fillChoices();
    openList(kTransferListSql, {});
}

// Reads the account and handler choices anew. Adding to an emptied box makes its first item
// current, so a caller has to set both account boxes afterwards; otherwise they would show the
// first account as if it had been chosen.
void AccountTransferScreen::fillChoices()
{
    const Session &s = session();
    // The operator's branch's accounts; all of them with the box ticked at
    // the head office.
    const bool all = allBanks->isChecked() && allBanks->isEnabled();
    const DbRows banks = DM()->main().select(
        all ? QStringLiteral("select 账户编号,账户名称 from 财_账户 order by 账户编号")
            : QStringLiteral("select 账户编号,账户名称 from 财_账户 where shopid=:a order by 账户编号"),
        {{QStringLiteral("a"), s.gShopId}});
    for (QComboBox *c : {e_from, e_to}) {
        c->clear();
        // The item shows the name and carries the account number as its data. Selecting and saving
        // work with that number.
        for (int i = 0; i < banks.size(); ++i)
            c->addItem(banks.value(i, QStringLiteral("账户名称")).toString(), banks.value(i, QStringLiteral("账户编号")).toInt());
    }
    e_handler->clear();
    offerKeysInWindows(e_handler, handlerList());
}

// Opens a list of transfers in q1, goes to its last row and shows it. A read error is reported and
// not passed on, so callers need no handling of their own.
void AccountTransferScreen::openList(const QString &sql, const DbParamList &params)
{
    try {
        DM()->OpenSQL(q1, sql, params);
        q1->last();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取转账单据失败：") + errorMessage(e));
    }
    // Runs after a failure too, so that the boxes agree with whatever q1 holds then, and are
    // cleared when it holds nothing.
    showCurrent();
}

// Copies q1's current row into the boxes. With q1 closed or empty they are blanked and the date is
// today's. Typed values are overwritten, so it must not run during an edit.
void AccountTransferScreen::showCurrent()
{
    const bool any = q1->isOpen() && !q1->isEmpty();
    e_no->setText(any ? q1->value(QStringLiteral("单号")).toString() : QString());
    e_date->setDate(any ? q1->fieldByName(QStringLiteral("转账日期")).asDate() : session().gToday);
    selectTransferChoice(e_from, any ? q1->value(QStringLiteral("转出账户")) : QVariant());
    selectTransferChoice(e_to, any ? q1->value(QStringLiteral("转入账户")) : QVariant());
    // Unlike the accounts, a handler missing from the list is fetched by key, so an old transfer
    // still shows who handled it.
    selectHandler(e_handler, any ? q1->value(QStringLiteral("经手人")) : QVariant());
    e_amount->setText(any ? Money::fromVariant(q1->value(QStringLiteral("金额"))).toString(2) : QString());
    e_remark->setText(any ? q1->value(QStringLiteral("备注")).toString() : QString());
    // The audit stamp is looked up by the number in e_no, so that box has to be filled first.
    MainWindow::ShowAuditStamp(skpic, e_no->text());
}

// Switches between browsing and editing for the session's form mode (0 editing, 1 browsing), the
// buttons and the boxes. It leaves m_editState alone; callers set that themselves, before the
// call.
void AccountTransferScreen::setEditing(bool on)
{
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons4(b1, b2, bNext, bPrior, b5, b3);
    // The number box is missing here on purpose: it is read-only in both modes, as the number is
    // drawn and not typed.
    for (QWidget *w : {static_cast<QWidget *>(e_date), static_cast<QWidget *>(e_from), static_cast<QWidget *>(e_to),
                       static_cast<QWidget *>(e_handler), static_cast<QWidget *>(e_amount), static_cast<QWidget *>(e_remark)})
        w->setEnabled(on);
    searchButton->setEnabled(!on);
}

// Shows why the input was refused, then puts the cursor into the box concerned. A null focus
// leaves the cursor where it is. The result is false in each case.
bool AccountTransferScreen::refuse(const QString &text, QWidget *focus)
{
    desktop().messages().information(QString::fromUtf8(kTransferTitle), text);
    if (focus)
        focus->setFocus();
    return false;
}

// One button with two meanings: while browsing it starts a new transfer, during an edit it checks
// and saves. A refusal, a declined question or a failed save returns with m_editState unchanged,
// so the input stays open for another try.
void AccountTransferScreen::b1Click()
{
    if (m_editState == 0) {
        if (!LoginDialog::HasRight(123))
            return;
        m_editState = 1;
        setEditing(true);
        // This number is for display only. A new transfer is saved with an empty number and gets
        // its own at that moment, so the saved one may differ from the one shown here.
        e_no->setText(MainWindow::NewDocumentNo(QStringLiteral("Z"), QStringLiteral("财_转账业务"), QStringLiteral("单号")));
        e_date->setDate(session().gToday);
        e_from->setCurrentIndex(-1);
        e_to->setCurrentIndex(-1);
        e_handler->setCurrentIndex(-1);
        e_amount->clear();
        e_remark->clear();
        e_from->setFocus();
        return;
    }
    // The names serve the comparison and the indexes tell whether something is chosen at all; -1
    // means an empty box.
    const TransferRefusal r = checkTransfer(e_from->currentText(), e_to->currentText(), !e_date->date().isValid(),
                                            e_from->currentIndex() < 0, e_to->currentIndex() < 0,
                                            e_handler->currentIndex() < 0, e_amount->text());
    if (!r.message.isEmpty()) {
        // Turns the name of the refused box into its widget. "from" has no branch of its own and
        // falls through to e_from, as would an unknown name.
        QWidget *focus = r.box == QLatin1String("date")      ? static_cast<QWidget *>(e_date)
                         : r.box == QLatin1String("to")      ? static_cast<QWidget *>(e_to)
                         : r.box == QLatin1String("handler") ? static_cast<QWidget *>(e_handler)
                         : r.box == QLatin1String("amount")  ? static_cast<QWidget *>(e_amount)
                                                             : static_cast<QWidget *>(e_from);
        refuse(r.message, focus);
        return;
    }
    // Fixed before the save because afterSave sets the state back to 0; the question, the number
    // and the success message depend on it.
    const bool adding = m_editState == 1;
    if (!desktop().messages().question(QStringLiteral("询问!"),
                                       adding ? QStringLiteral("是否新增转账业务!") : QStringLiteral("是否修改转账业务!")))
        return;
    AccountTransfer t;
    // Empty asks the save to draw a number; a filled one names the transfer to be replaced.
    t.no = adding ? QString() : e_no->text();
    t.date = e_date->date();
    t.fromAccount = e_from->currentData().toInt();
    t.toAccount = e_to->currentData().toInt();
    t.handlerId = e_handler->currentData().toInt();
    // Converted only now, after checkTransfer has accepted the text.
    t.amount = Money::fromString(e_amount->text().trimmed());
    t.remark = e_remark->text();
    QString no;
    try {
        no = saveAccountTransfer(DM()->main(), t);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("转账单没有保存，数据没有改变：") + errorMessage(e));
        return;
    }
    // Uses the number returned by the save, which for a new transfer is the one really written.
    MainWindow::ShowInfo(no + (adding ? QStringLiteral(" 转账单新增成功!") : QStringLiteral(" 转账单修改成功!")));
    afterSave(no);
}

// Returns to browsing and rereads the recent transfers with the saved one as the current row. The
// state is reset first, so that the scrolling caused by the reopening is shown again.
void AccountTransferScreen::afterSave(const QString &no)
{
    m_editState = 0;
    setEditing(false);
    // The transfer is already written here, so an error in rereading the list is not reported as a
    // failure of the save.
    try {
        DM()->OpenSQL(q1, kTransferListSql);
        // A changed transfer found through a search may not be among the 30 listed; then the last
        // row, the newest, is shown.
        if (!q1->locate(QStringLiteral("单号"), no))
            q1->last();
    } catch (const std::exception &) {
    }
    showCurrent();
}

// While browsing it opens the current transfer for changes; during an edit it cancels. Cancelling
// writes nothing: showCurrent puts the values of q1's row back over the typed ones, and over the
// provisional number of a new transfer.
void AccountTransferScreen::b2Click()
{
    if (m_editState != 0) {
        m_editState = 0;
        setEditing(false);
        showCurrent();
        return;
    }
    // The tests run from left to right and stop at the first that objects. The empty list comes
    // first because the later ones need a row. The audit is tested again by the save, as it may
    // have changed during the edit.
    if (MainWindow::CheckEmpty(q1) || DM()->CheckOtherBranch(q1) || !LoginDialog::HasRight(124) ||
        DM()->CheckAudited(e_no->text()))
        return;
    m_editState = 2;
    setEditing(true);
    e_from->setFocus();
}

// Deletes the transfer shown, after the same tests as for a change but with its own right, and
// only while browsing. The question comes last, so nobody confirms a deletion that would then be
// refused.
void AccountTransferScreen::b3Click()
{
    if (m_editState != 0 || MainWindow::CheckEmpty(q1) || DM()->CheckOtherBranch(q1) || !LoginDialog::HasRight(125))
        return;
    const QString no = e_no->text();
    if (DM()->CheckAudited(no) || !MainWindow::ConfirmDelete())
        return;
    try {
        // Throws when the transfer was audited or removed in the meantime; nothing is deleted then
        // and the list stays as it was.
        deleteAccountTransfer(DM()->main(), no);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("转账单没有删除，数据没有改变：") + errorMessage(e));
        return;
    }
    MainWindow::ShowDeleted();
    // Opens the standard list even after a search, so the search result is given up here.
    openList(kTransferListSql, {});
}

// Prints the voucher from the boxes and not from q1, so accounts and handler appear by name
// instead of by number.
void AccountTransferScreen::b5Click()
{
    if (!LoginDialog::HasRight(126) || MainWindow::CheckEmpty(q1))
        return;
    Mainfrm()->printTemplate(QStringLiteral("转账凭证"), {},
                             {{QStringLiteral("转出账户"), e_from->currentText()},
                              {QStringLiteral("转入账户"), e_to->currentText()},
                              {QStringLiteral("经手人"), e_handler->currentText()},
                              {QStringLiteral("转账金额"), e_amount->text()},
                              {QStringLiteral("转账日期"), e_date->date().toString(QStringLiteral("yyyy-MM-dd"))},
                              {QStringLiteral("转账单号"), e_no->text()},
                              {QStringLiteral("转账备注"), e_remark->text()}},
                             false);
}

// Replaces the list by the transfers found, and does nothing during an edit because the reopening
// would take away the row being changed.
void AccountTransferScreen::searchClick()
{
    if (m_editState != 0)
        return;
    const QString text = searchBox->currentText().trimmed();
    // An account is matched by its whole name, as source or as target, and the 500 highest 流水号 are
    // kept. A number is matched by any part: 12 becomes %12%, and an empty text becomes %%, which
    // lets every number through.
    if (searchKind->currentIndex() == 1)
        openList(QStringLiteral("select * from 财_转账业务 where 流水号 in (select 流水号 from 财_转账业务 where "
                                "转入账户 in (select 账户编号 from 财_账户 where 账户名称=:t) or "
                                "转出账户 in (select 账户编号 from 财_账户 where 账户名称=:t) order by 流水号 desc limit 500) "
                                "order by 流水号 desc"),
                 {{QStringLiteral("t"), text}});
    else
        openList(QStringLiteral("select * from 财_转账业务 where 单号 like :t and (转入账户 in (select 账户编号 from 财_账户) "
                                "or 转出账户 in (select 账户编号 from 财_账户)) order by 流水号"),
                 {{QStringLiteral("t"), QStringLiteral("%") + text + QStringLiteral("%")}});
}

// Gives Return and Enter their way through the form: from the amount to the remark, and from the
// remark to saving. Returning true ends the key there, so neither the box nor the dialog handles
// it as well.
bool AccountTransferScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == e_amount) {
                e_remark->setFocus();
                return true;
            }
            // The state has to be tested because b1Click would start a new transfer while browsing
            // instead of saving one.
            if (watched == e_remark && m_editState != 0) {
                b1Click();
                return true;
            }
        }
    }
    return FirstShow<QDialog>::eventFilter(watched, event);
}

// Tells whether closing must be refused, and says so to the user. Both ways out, closeEvent and
// reject, ask it.
bool AccountTransferScreen::refuseClosing()
{
    if (m_editState == 0)
        return false;
    desktop().messages().information(QString::fromUtf8(kTransferTitle), QStringLiteral("业务正在进行,请先保存或取消-转账管理!"));
    return true;
}

void AccountTransferScreen::closeEvent(QCloseEvent *e)
{
    if (refuseClosing()) {
        e->ignore();
        return;
    }
    // Puts the session's form mode back to browsing, since it is shared beyond this screen.
    session().gFormMode = 1;
    FirstShow<QDialog>::closeEvent(e);
}

// Escape and the title bar's close end the dialog the same way.
void AccountTransferScreen::reject()
{
    // Escape calls reject without a close event before it, so the test and the reset of the form
    // mode are needed here too. A close event reaches this point through QDialog and passes the
    // test a second time without a message, as the state is 0 by then.
    if (refuseClosing())
        return;
    session().gFormMode = 1;
    FirstShow<QDialog>::reject();
}

}  // namespace tavk

#include "moc_account_transfer_screen.cpp"
