/*
 * Lets the logged-in operator change his own password or adds a new operator, in one dialog with a
 * page for each job. FormShow takes the mode from the session, turns to the page of that mode and
 * fills it; b1Click then runs the matching routine. Both routines check the entries one after the
 * other, stop at the first problem with a message, and write only after the last check. The dialog
 * is accepted only when the write succeeded; after a refusal or a database error it stays open for
 * another try.
 */
#include "core/admin/password_dialog.h"

#include "core/shell/admin_widgets.h"
#include "core/services/operator_accounts.h"
#include "core/services/data_module.h"
#include "core/services/login_logic.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavk {

namespace {

// The limit holds for the old password as well as for new ones, so a password set here at full
// length can be typed in again.
constexpr int kPasswordLength = 15;
constexpr int kNameLength = 10;

QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    auto *e = named<QLineEdit>(parent, name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(kPasswordLength);
    return e;
}

}  // namespace

PasswordDialog::PasswordDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("LoginChangeFrm"));
    setWindowTitle(QStringLiteral("操作员管理"));
    resize(420, 260);

    pages = new QStackedWidget(this);
    auto *change = named<QWidget>(pages, "修改密码");
    auto *cf = new QFormLayout(change);
    operatorLabel = named<QLabel>(change, "operatorLabel");
    e2 = passwordBox(change, "e2");
    e3 = passwordBox(change, "e3");
    e4 = passwordBox(change, "e4");
    cf->addRow(QStringLiteral("操作员："), operatorLabel);
    cf->addRow(QStringLiteral("旧口令："), e2);
    cf->addRow(QStringLiteral("新口令："), e3);
    cf->addRow(QStringLiteral("确认口令："), e4);
    auto *steps = new QLabel(QStringLiteral("1.请输入旧口令\n2.再输入新口令\n3.确定新口令\n4.确定修改"), change);
    cf->addRow(steps);

    auto *add = named<QWidget>(pages, "新增操作员");
    auto *af = new QFormLayout(add);
    a0 = named<QComboBox>(add, "a0");
    a1 = named<QLineEdit>(add, "a1");
    a1->setMaxLength(kNameLength);
    a2 = passwordBox(add, "a2");
    a3 = passwordBox(add, "a3");
    af->addRow(QStringLiteral("所属企业机构："), a0);
    af->addRow(QStringLiteral("操作员名字："), a1);
    af->addRow(QStringLiteral("操作口令："), a2);
    af->addRow(QStringLiteral("确认口令："), a3);

    // FormShow uses the mode minus 1 as page index, so this order is fixed: mode 1 gives page 0,
    // the password change, and mode 2 gives page 1, the new operator.
    pages->addWidget(change);
    pages->addWidget(add);

    b1 = namedButton(this, "b1", QStringLiteral("确定"));
    b2 = namedButton(this, "b2", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(b1);
    buttons->addWidget(b2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pages);
    lay->addLayout(buttons);

    connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    connect(b2, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordDialog::FormShow()
{
    const Session &s = session();
    // Values of gFormMode other than 2 fall back to the password change. The copy in m_mode keeps
    // b1Click on the page that was shown, even if gFormMode changes meanwhile.
    m_mode = s.gFormMode == 2 ? 2 : 1;
    pages->setCurrentIndex(m_mode - 1);
    if (m_mode == 1) {
        operatorLabel->setText(s.gOperatorName);
        e2->setFocus();
        return;
    }
    a0->clear();
    runShowingErrors(QStringLiteral("读取企业机构失败"), [&] {
        QString sql = QStringLiteral("select autoid,shop from 企业体系");
        DbParamList params;
        // Unless gAllBranches is 1, the list is cut down to the session's own branch. The
        // condition has to be in the text before the order by is added below.
        if (s.gAllBranches != 1) {
            sql += QStringLiteral(" where autoid=:a");
            params.append({QStringLiteral("a"), s.gShopId});
        }
        const DbRows r = DM()->main().select(sql + QStringLiteral(" order by autoid"), params);
        for (const QVariantList &row : r.rows)
            a0->addItem(row.value(1).toString().trimmed(), row.value(0).toInt());
    });
    // A QComboBox selects its first item by itself when filled, so that choice is taken back here;
    // addOperator then knows from index -1 that no branch was picked.
    a0->setCurrentIndex(-1);
    a0->setFocus();
}

void PasswordDialog::b1Click()
{
    if (m_mode == 1)
        changePassword();
    else
        addOperator();
}

void PasswordDialog::changePassword()
{
    Session &s = session();
    // An empty box stands for the password "0"; the text goes into the box itself, which the check
    // below reads.
    if (e2->text().isEmpty())
        e2->setText(QStringLiteral("0"));
    // A failed read and a wrong password are kept apart: the first returns with the entries left
    // as they are, the second clears all three boxes.
    bool matches = false;
    if (!runShowingErrors(QStringLiteral("读取操作员失败"),
                          [&] { matches = operatorPasswordMatches(DM()->main(), s.gOperatorId, e2->text()); }))
        return;
    if (!matches) {
        MainWindow::ShowInfo(QStringLiteral("旧密码错误,请重新输入正确密码!"));
        e2->clear();
        e3->clear();
        e4->clear();
        e2->setFocus();
        return;
    }
    if (e3->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入新密码!"));
        e3->setFocus();
        return;
    }
    if (e4->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请确认密码!"));
        e4->setFocus();
        return;
    }
    if (e3->text() != e4->text()) {
        MainWindow::ShowInfo(QStringLiteral("确认新密码不对，请重新输入!"));
        e3->clear();
        e4->clear();
        e3->setFocus();
        return;
    }
    // An empty text from passwordProblem means the password is accepted; anything else is the
    // message to show.
    if (const QString problem = passwordProblem(e3->text()); !problem.isEmpty()) {
        MainWindow::ShowInfo(problem);
        e3->clear();
        e4->clear();
        e3->setFocus();
        return;
    }
    // The commit comes last, so an exception from the password write or the log entry leaves it
    // unreached.
    const bool ok = runShowingErrors(QStringLiteral("密码没有修改"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        setOperatorPassword(db, s.gOperatorId, e3->text());
        MainWindow::LogOperation(QStringLiteral("修改密码"));
        t.commit();
    });
    if (!ok)
        return;
    MainWindow::ShowInfo(QStringLiteral("操作员密码修改成功，下次登陆就会生效!"));
    accept();
}

void PasswordDialog::addOperator()
{
    // Trimmed before the empty check, so a name of blanks counts as missing, and the duplicate
    // check and the insert get the same text. Passwords are taken as typed.
    const QString name = a1->text().trimmed();
    if (a0->currentIndex() < 0) {
        MainWindow::ShowInfo(QStringLiteral("请选择所属企业机构名称!"));
        a0->setFocus();
        return;
    }
    if (name.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入新操作员名字!"));
        a1->setFocus();
        return;
    }
    if (a2->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入操作员口令!"));
        a2->setFocus();
        return;
    }
    if (a3->text().isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请确认口令!"));
        a3->setFocus();
        return;
    }
    if (a2->text() != a3->text()) {
        MainWindow::ShowInfo(QStringLiteral("确认操作口令不对，请重新输入!"));
        a2->clear();
        a3->clear();
        a1->setFocus();
        return;
    }
    if (const QString problem = passwordProblem(a2->text()); !problem.isEmpty()) {
        MainWindow::ShowInfo(problem);
        a2->clear();
        a3->clear();
        a2->setFocus();
        return;
    }
    bool taken = false;
    if (!runShowingErrors(QStringLiteral("读取操作员失败"), [&] { taken = operatorNameTaken(DM()->main(), name); }))
        return;
    if (taken) {
        MainWindow::ShowInfo(QStringLiteral("操作员名字相同，请重新更改!"));
        return;
    }
    const int shopId = a0->currentData().toInt();
    const bool ok = runShowingErrors(QStringLiteral("操作员没有保存"), [&] {
        Db &db = DM()->main();
        Transaction t(db);
        MainWindow::LogOperation(QStringLiteral("新增操作员"));
        // The tavk:: is needed: inside the class the bare name finds this member function, which
        // hides the free function.
        tavk::addOperator(db, name, a2->text(), shopId);
        t.commit();
    });
    if (!ok)
        return;
    MainWindow::ShowInfo(QStringLiteral("新增操作员成功!"));
    accept();
}

}  // namespace tavk

#include "moc_password_dialog.cpp"
