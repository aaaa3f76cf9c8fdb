/*
 * Logs an operator in and registers the computer. Each showing runs FormShow, which has
 * loadOperators fill the name list and read the login mode from the main database. The name is
 * picked by hand or found from a pass code; Button2Click then checks the password, closes the
 * dialog, runs afterLogin and registers the workstation. After a failed connection Button2 and
 * reconnectButton both try again. A login can succeed while registration still asks the program to
 * end, so m_loggedIn and m_terminate both matter to the caller.
 */
#include "core/shell/login_dialog.h"

#include "core/services/operator_accounts.h"
#include "core/shell/connection_problem.h"
#include "core/services/data_module.h"
#include "core/services/login_logic.h"
#include "core/shell/main_window.h"
#include "core/services/paths.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/services/startup_env.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tavk {

namespace {
// The window title is also state: reject() and closeEvent() compare it with kFirstCaption to tell
// that nobody has logged in yet. Changing the title anywhere else would change whether closing
// ends the program.
const char *kFirstCaption = "操作员登陆系统";
const char *kChangeCaption = "更换操作员";

void loginInfo(const QString &text) { desktop().messages().information(QStringLiteral("温馨提示 "), text); }
}  // namespace

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(QString::fromUtf8(kFirstCaption));
    setModal(true);
    workstationKeyProvider = [] { return workstationKey(); };

    auto *grid = new QGridLayout;
    e_username = named<QComboBox>(this, "e_username");
    e_username->setMaxVisibleItems(20);
    e_username->setEditable(false);
    e_username->setMinimumWidth(180);
    e_password = named<QLineEdit>(this, "e_password");
    e_password->setEchoMode(QLineEdit::Password);
    e_dm = named<QLineEdit>(this, "e_dm");
    e_dm->setEchoMode(QLineEdit::Password);
    e_dm->setMaxLength(25);
    SB1 = named<QPushButton>(this, "SB1", QStringLiteral("验证"));
    statusLabel = named<QLabel>(this, "statusLabel", QStringLiteral("口  令："));

    grid->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 0);
    grid->addWidget(e_username, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("密  码："), this), 1, 0);
    grid->addWidget(e_password, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("通行代码："), this), 2, 0);
    grid->addWidget(e_dm, 2, 1);
    grid->addWidget(SB1, 2, 2);

    Button2 = named<QPushButton>(this, "Button2", QStringLiteral("确定"));
    Button2->setDefault(true);
    XPButton2 = named<QPushButton>(this, "XPButton2", QStringLiteral("取消"));
    reconnectButton = named<QPushButton>(this, "reconnectButton", QStringLiteral("重新连接"));
    reconnectButton->setVisible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(reconnectButton);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(XPButton2);

    auto *hint = new QLabel(QStringLiteral("初始登陆口令为空"), this);
    auto *code = new QLabel(QStringLiteral("默认代码:3719"), this);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(statusLabel);
    lay->addLayout(grid);
    lay->addWidget(hint);
    lay->addWidget(code);
    lay->addLayout(buttons);

    connect(e_username, &QComboBox::currentTextChanged, this, [this] { e_usernameChange(); });
    // activated fires only for a choice by the user, so filling the list or setting the index in
    // code does not move the focus.
    connect(e_username, qOverload<int>(&QComboBox::activated), this, [this] { e_password->setFocus(); });
    connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(XPButton2, &QPushButton::clicked, this, [this] { XPButton2Click(); });
    connect(reconnectButton, &QPushButton::clicked, this, [this] { reconnectClick(); });
    e_password->installEventFilter(this);
    e_dm->installEventFilter(this);
}

// Tells the user itself when the right is refused, so a caller only has to return. A DbError
// during the lookup counts as a refusal, with the same message.
bool LoginDialog::HasRight(int right)
{
    // Read at every check, so a right given or taken away counts at once.
    // Before the data module connects (and in tests without a database)
    // nobody is logged in and nothing is refused.
    DataModule *dm = DM();
    if (!dm || !dm->isMainConnected())
        return true;
    bool granted = false;
    try {
        granted = operatorHasRight(dm->main(), session().gOperatorId, right);
    } catch (const DbError &) {
        granted = false;
    }
    if (!granted)
        desktop().messages().information(QStringLiteral("温馨提示 "),
                                         QStringLiteral("你没有此项操作权限（权限号 %1），请与系统管理员联系!").arg(right));
    return granted;
}

void LoginDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
    // Centres on the area left free by task bars. With 1920 by 1040 pixels free from (0, 0) and a
    // dialog of 400 by 300, that is (959, 519) less (199, 149), so (760, 370).
    if (QScreen *sc = screen())
        move(sc->availableGeometry().center() - rect().center());
}

// Runs on each showing and again after a reconnect. loadOperators must come before the test of
// gPassCodeLogin, because it reads that value from the database; when it fails, the earlier value
// stays in force.
void LoginDialog::FormShow()
{
    Session &s = session();
    statusLabel->setText(QStringLiteral("选择操作员、输入密码、进入系统"));
    e_password->clear();
    loadOperators();
    s.gHomeUrl = QStringLiteral("http://") + vendorAddress();
    s.gImageDir = imageDir();
    s.gGroupPanelHint = QStringLiteral("拖动表格列到这里可进行多项分组排列");

    if (e_dm->isEnabled()) {
        e_dm->clear();
        e_dm->setFocus();
    }
    if (s.gPassCodeLogin == 1) {
        // The name can only come from a pass code.
        e_username->setEnabled(false);
        e_dm->setEnabled(true);
        SB1->setEnabled(true);
    } else {
        e_username->setEnabled(true);
        e_dm->setEnabled(false);
        SB1->setEnabled(false);
        e_username->setFocus();
    }
}

// DM() is used without a null test, so the data module must exist before the dialog is shown. A
// DbError from the connection or the query ends in the same disconnected state as a server that
// doesn't answer.
bool LoginDialog::loadOperators()
{
    Session &s = session();
    // Every run mode lists the active operators of the main database, so a
    // LAN installation logs in like a standalone one.
    try {
        // A server that does not answer would hold the start for the whole
        // connect timeout with nothing on the screen.
        if (!DM()->isMainConnected()) {
            switch (waitForServer(DM()->mainParams(), this)) {
            case ServerWait::Answered:
                break;
            case ServerWait::NoAnswer:
                setConnected(false);
                showConnectFailure(DM()->mainParams(), ConnectProblem::Unreachable, QString());
                return false;
            case ServerWait::GaveUp:
                setConnected(false);
                return false;
            }
        }
        Db &main = DM()->main();
        // The columns are read by position. gPassCodeLogin and gMachineCheck come from the first
        // row alone, the active operator who sorts first by 编号, so the order matters; with no rows
        // they keep their values.
        DbRows r = main.select(QStringLiteral("select 操作员,dmdl,jqyz from 操作员 where 停用=0 order by 编号 "));
        // Without the block, the first addItem would select an entry and run e_usernameChange. The
        // select stands before it, so a DbError from the query can't leave the signals blocked.
        e_username->blockSignals(true);
        e_username->clear();
        for (const auto &row : r.rows)
            e_username->addItem(row[0].toString().trimmed());
        e_username->setCurrentIndex(-1);
        e_username->blockSignals(false);
        if (!r.isEmpty()) {
            s.gPassCodeLogin = r.rows[0][1].toInt();
            s.gMachineCheck = r.rows[0][2].toInt();
        }
    } catch (const DbError &err) {
        setConnected(false);
        showConnectFailure(DM()->mainParams(), err);
        return false;
    }
    setConnected(true);
    return true;
}

// clear() can send currentTextChanged here, and e_usernameChange then enables Button2 while
// leaving the status text alone. That suits the waiting state, where Button2 reconnects.
void LoginDialog::setConnected(bool connected)
{
    m_connected = connected;
    reconnectButton->setVisible(!connected);
    if (!connected) {
        e_username->clear();
        statusLabel->setText(QStringLiteral("数据库没有连接：请按“重新连接”再试"));
        reconnectButton->setFocus();
    } else {
        statusLabel->setText(QStringLiteral("选择操作员、输入密码、进入系统"));
    }
}

void LoginDialog::reconnectClick()
{
    // The box told the installer to change the local file's settings: the
    // new ones count from this click on.
    try {
        DM()->rereadConnectionSettings();
    } catch (const DbError &err) {
        desktop().messages().error(QStringLiteral("温馨提示 "), err.message());
        return;
    }
    FormShow();
}

void LoginDialog::e_usernameChange()
{
    if (!e_username->currentText().isEmpty())
        statusLabel->setText(QStringLiteral("请选择操作员后输入密码登陆系统"));
    Button2->setEnabled(true);
}

void LoginDialog::SB1Click()
{
    const QString code = e_dm->text();
    if (code.isEmpty()) {
        loginInfo(QStringLiteral("请输入操作员通行代码~!"));
        e_dm->setFocus();
        return;
    }
    std::optional<QString> name;
    try {
        name = operatorByPassCode(DM()->main(), code);
    } catch (const DbError &err) {
        desktop().messages().error(QStringLiteral("温馨提示 "), err.message());
        return;
    }
    if (!name) {
        loginInfo(QStringLiteral("不正确的通行代码，请重新输入!"));
        e_dm->selectAll();
        return;
    }
    // findText compares exactly by default, so the name has to be trimmed just as loadOperators
    // trims its entries. A name that is not in the list is added, so that it can be selected.
    int i = e_username->findText(name->trimmed());
    if (i < 0) {
        e_username->addItem(name->trimmed());
        i = e_username->count() - 1;
    }
    e_username->setCurrentIndex(i);
    // Called directly because setCurrentIndex sends no signal when the index is already the
    // current one; a second run changes nothing.
    e_usernameChange();
    e_password->setFocus();
}

void LoginDialog::Button2Click()
{
    if (!m_connected) {
        reconnectClick();
        return;
    }
    const QString name = e_username->currentText().trimmed();
    if (name.isEmpty()) {
        desktop().messages().information(QStringLiteral("操作提示!"), QStringLiteral("请选择操作人员或输入通行代码!"));
        e_username->setFocus();
        return;
    }
    // An empty entry is checked as "0". The text goes into the field itself, so after a failed
    // check it is that 0 that stands selected there.
    if (e_password->text().isEmpty())
        e_password->setText(QStringLiteral("0"));
    Session &s = session();
    try {
        Db &main = DM()->main();
        std::optional<int> id = checkPassword(main, name, e_password->text());
        if (!id) {
            loginInfo(QStringLiteral("密码错误,请重新输入正确密码!"));
            e_password->setFocus();
            e_password->selectAll();
            return;
        }
        applyLogin(main, s, *id, name);
    } catch (const DbError &err) {
        desktop().messages().error(QStringLiteral("温馨提示 "), err.message());
        return;
    }
    m_loggedIn = true;
    setWindowTitle(QString::fromUtf8(kChangeCaption));
    e_password->clear();
    if (MainWindow *w = Mainfrm()) {
        w->s1()->setText(QStringLiteral("登陆用户: ") + s.gOperatorName);
        w->setWindowTitle(QStringLiteral("【") + s.gTitleName + QStringLiteral("】"));
    }
    // accept() hides the dialog and sets its result, but the lines below still run, and exec()
    // returns only after this handler has finished. Its caller thus sees m_terminate as the
    // registration left it.
    accept();
    s.gPrintDir = printDir();
    if (afterLogin)
        afterLogin();
    registerThisWorkstation();
}

// A DbError while registering ends the program just as a refused computer does.
void LoginDialog::registerThisWorkstation()
{
    Session &s = session();
    s.gWorkstationKey = workstationKeyProvider ? workstationKeyProvider() : workstationKey();
    WorkstationResult r;
    try {
        r = registerWorkstation(DM()->main(), s.gWorkstationKey, s.gOperatorId, s.gMachineCheck);
    } catch (const DbError &err) {
        desktop().messages().error(QStringLiteral("温馨提示 "), err.message());
        requestTerminate();
        return;
    }
    // Only Registered lets the program go on. Its machine number is appended to the text
    // Button2Click has just set anew; without that reset each change of operator would add another
    // one. NewlyAdded leaves gMachineNo at its earlier value.
    switch (r.outcome) {
    case WorkstationOutcome::Registered:
        s.gMachineNo = r.machineNo;
        if (MainWindow *w = Mainfrm())
            w->s1()->setText(w->s1()->text() + QStringLiteral("  机号：") + QString::number(s.gMachineNo));
        break;
    case WorkstationOutcome::TooMany:
        s.gMachineNo = r.machineNo;
        loginInfo(QStringLiteral("使用机器不可以超过100台，系统正在清除未经确认机器，程序将在自动关闭,请重新再次登陆~！"));
        requestTerminate();
        break;
    case WorkstationOutcome::Unconfirmed:
        s.gMachineNo = r.machineNo;
        loginInfo(QStringLiteral("本机器未经过系统验证，程序将会自动关闭，请与管理员联系~！"));
        requestTerminate();
        break;
    case WorkstationOutcome::NewlyAdded:
        loginInfo(QStringLiteral("使用机器代码刚添加到系统，程序将会自动关闭，请重新登陆~！"));
        requestTerminate();
        break;
    }
}

void LoginDialog::requestTerminate()
{
    m_terminate = true;
    // Before the main loop runs the start-up sees the flag; afterwards the
    // loop ends. (Asking an application to exit before its loop runs would
    // make every later loop return at once.)
    if (mainLoopRunning)
        QCoreApplication::exit(0);
}

void LoginDialog::XPButton2Click() { close(); }

void LoginDialog::reject()
{
    // Esc and the close button behave like "取消".
    if (windowTitle() == QString::fromUtf8(kFirstCaption))
        m_terminate = true;
    QDialog::reject();
}

// close() arrives here, and QDialog::closeEvent goes on to reject() for a visible modal dialog,
// while Esc calls reject() itself. Both set the flag, and setting it twice does no harm.
void LoginDialog::closeEvent(QCloseEvent *e)
{
    if (windowTitle() == QString::fromUtf8(kFirstCaption))
        m_terminate = true;
    QDialog::closeEvent(e);
}

// Returning true swallows the key. Otherwise the line edit would pass Enter on to QDialog, which
// clicks the default button Button2: in e_dm that would bypass the pass code lookup, and in
// e_password it would run Button2Click a second time.
bool LoginDialog::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == e_password && Button2->isEnabled()) {
                Button2Click();
                return true;
            }
            if (o == e_dm) {
                SB1Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace tavk

#include "moc_login_dialog.cpp"
