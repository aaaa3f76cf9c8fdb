// The shared dialogs that screens of every area open: the lookup dialog and
// the target it writes into, receive/pay, the branch and warehouse filter,
// system settings, the type lists, the service-profit and account-subject
// dialogs. They include the shell, the services and the platform, never a
// screen.

#include "core/dialogs/account_subject_dialog.h"

#include "core/shell/admin_widgets.h"
#include "core/services/chart_of_accounts.h"
#include "core/services/data_module.h"
#include "platform/form_kit.h"
#include "platform/desktop.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <climits>

namespace tavk {

namespace {

// Shows a message under the title shared by the entry checks of okClick.
void info(const QString &text) { desktop().messages().information(QStringLiteral("操作提示!"), text); }

}  // namespace

AccountSubjectDialog::AccountSubjectDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GSubchangefrm"));
    setWindowTitle(QStringLiteral("会计科目"));
    eNumber = named<QLineEdit>(this, "eNumber");
    eName = named<QLineEdit>(this, "eName");
    eName->setMaxLength(40);
    eParent = named<QComboBox>(this, "eParent");
    eNote = named<QLineEdit>(this, "eNote");
    eNote->setMaxLength(50);
    rDebit = new QRadioButton(QStringLiteral("借"), this);
    rCredit = new QRadioButton(QStringLiteral("贷"), this);
    rDebit->setChecked(true);
    auto *side = new QHBoxLayout;
    side->addWidget(rDebit);
    side->addWidget(rCredit);
    side->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("科目代码:"), eNumber);
    form->addRow(QStringLiteral("科目名称:"), eName);
    form->addRow(QStringLiteral("所属科目:"), eParent);
    form->addRow(QStringLiteral("科目说明:"), eNote);
    form->addRow(QStringLiteral("余额方向"), side);
    bOk = namedButton(this, "bOk", QStringLiteral("确定"));
    bCancel = namedButton(this, "bCancel", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(bOk, &QPushButton::clicked, this, [this] { okClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

}

// The tens of the mode choose the job and the last digit is the class: 3 adds a sibling in class
// 3, 13 adds a child there, and 23 modifies a subject of that class. Each call clears the fields
// and undoes the locks on number and parent, so an earlier call leaves nothing behind. A database
// error is shown and ends the loading where it happened.
void AccountSubjectDialog::start(int mode, int current)
{
    m_mode = mode;
    m_class = mode % 10;
    m_current = current;
    eParent->clear();
    eParent->setEnabled(true);
    eNumber->setReadOnly(false);
    eNumber->clear();
    eName->clear();
    eNote->clear();
    rDebit->setChecked(true);
    const bool modify = mode > 20;
    const bool child = mode > 10 && mode < 20;
    setWindowTitle(modify ? QStringLiteral("修改科目") : child ? QStringLiteral("新增下级科目") : QStringLiteral("新增同级科目"));
    runShowingErrors(QStringLiteral("读取会计科目失败"), [&] {
        Db &db = DM()->main();
        // The top level is stored as parent -1, so it needs an entry with that value for findData
        // and okClick to work with.
        eParent->addItem(QStringLiteral("（顶级科目）"), -1);
        // When modifying, only subjects of the same class are offered as parent, since the update
        // doesn't touch 对应类别. When adding, the full list is loaded because the parent is only
        // looked up in it and then locked.
        const DbRows all = modify ? db.select(QStringLiteral("select 科目编号,科目名称 from 财_会计科目 where 对应类别=:a "
                                                             "order by 科目编号"),
                                              {{QStringLiteral("a"), m_class}})
                                  : db.select(QStringLiteral("select 科目编号,科目名称 from 财_会计科目 order by 科目编号"));
        for (const QVariantList &r : all.rows)
            eParent->addItem(r.value(0).toString() + QStringLiteral(" ") + r.value(1).toString().trimmed(), r.value(0).toInt());
        const DbRows cur = db.select(QStringLiteral("select * from 财_会计科目 where 科目编号=:a"), {{QStringLiteral("a"), current}});
        // If the current subject isn't found, a sibling is placed at the top level.
        const int curParent = cur.isEmpty() ? -1 : cur.value(0, QStringLiteral("所属科目")).toInt();
        if (modify) {
            eNumber->setText(QString::number(current));
            // The number is the key in the update's where clause, so it must stay the one that was
            // loaded.
            eNumber->setReadOnly(true);
            eName->setText(cur.value(0, QStringLiteral("科目名称")).toString().trimmed());
            eNote->setText(cur.value(0, QStringLiteral("说明")).toString().trimmed());
            // The subject's own side, so saving never flips it unasked.
            (cur.value(0, QStringLiteral("余额方向")).toString().trimmed() == QStringLiteral("贷") ? rCredit : rDebit)->setChecked(true);
            eParent->setCurrentIndex(eParent->findData(curParent));
            return;
        }
        // A child goes under the current subject itself, a sibling under the current subject's
        // parent. If 1002 lies under 1001, adding a child to 1002 gives parent 1002, and adding a
        // sibling gives parent 1001.
        const int parent = child ? current : curParent;
        const qint64 no = child ? proposeChildNumber(db, parent) : proposeSiblingNumber(db, parent, m_class);
        // The number is stored as an int; a proposal above INT_MAX leaves the box empty for the
        // user to fill.
        eNumber->setText(no <= INT_MAX ? QString::number(no) : QString());
        eParent->setCurrentIndex(eParent->findData(parent));
        // The proposed number was worked out for this parent, so the parent can't be changed.
        // okClick still reads its value from the disabled box.
        eParent->setEnabled(false);
    });
}

void AccountSubjectDialog::okClick()
{
    const bool modify = m_mode > 20;
    bool numberOk = false;
    // Read as 64 bits so that an entry such as 3000000000 can be compared with INT_MAX and
    // refused, before the casts to int further down.
    const qint64 number = eNumber->text().trimmed().toLongLong(&numberOk);
    const QString name = eName->text().trimmed();
    if (!modify) {
        bool used = false;
        // The search runs only for a number that fits an int; other entries skip it and are
        // refused by the range check below. A failed search returns at once, so nothing is saved
        // on an unknown answer.
        if (numberOk && number > 0 && number <= INT_MAX
            && !runShowingErrors(QStringLiteral("读取会计科目失败"), [&] {
                   used = !DM()->main()
                               .select(QStringLiteral("select 科目编号 from 财_会计科目 where 科目编号=:a"),
                                       {{QStringLiteral("a"), int(number)}})
                               .isEmpty();
               }))
            return;
        if (used) {
            info(QStringLiteral("本会计科目编号已存在,请重新输入"));
            eNumber->setFocus();
            return;
        }
    }
    if (!numberOk || number <= 0 || number > INT_MAX) {
        info(QStringLiteral("科目编号不能为空,请重新输入"));
        eNumber->setFocus();
        return;
    }
    if (name.isEmpty()) {
        info(QStringLiteral("科目名称不能为空,请重新输入"));
        eName->setFocus();
        return;
    }
    const int parent = eParent->currentData().toInt();
    if (modify) {
        // A subject placed beneath itself would turn the tree into a loop, so the chosen parent is
        // tested against the subject being modified. A new subject has nothing beneath it and
        // skips this.
        bool within = false;
        runShowingErrors(QStringLiteral("读取会计科目失败"), [&] { within = subjectIsWithin(DM()->main(), parent, m_current); });
        if (within) {
            info(QStringLiteral("所选科目不能相同,请重新输入"));
            eParent->setFocus();
            return;
        }
    }
    if (!desktop().messages().question(QStringLiteral("询问!"),
                                       modify ? QStringLiteral("是否修改会计科目!") : QStringLiteral("是否新增会计科目!")))
        return;
    const QString side = rCredit->isChecked() ? QStringLiteral("贷") : QStringLiteral("借");
    const bool ok = runShowingErrors(QStringLiteral("会计科目没有保存"), [&] {
        Db &db = DM()->main();
        DbParamList p{{QStringLiteral("n"), int(number)},
                      {QStringLiteral("a"), name},
                      {QStringLiteral("b"), parent},
                      {QStringLiteral("c"), eNote->text().trimmed()},
                      {QStringLiteral("d"), side}};
        // The return leaves only the lambda, and runShowingErrors then reports the result. The
        // parameter e is added after this branch because the update has no :e.
        if (modify) {
            db.exec(QStringLiteral("update 财_会计科目 set 科目名称=:a,所属科目=:b,说明=:c,余额方向=:d where 科目编号=:n"), p);
            return;
        }
        p.append({QStringLiteral("e"), m_class});
        // Subjects added here can be deleted again while unused; only the
        // shipped rows (删除 0) are system data.
            db.exec(QStringLiteral("insert into 财_会计科目(科目编号,科目名称,所属科目,说明,余额方向,对应类别,对应业务,删除)"
                                   "values(:n,:a,:b,:c,:d,:e,0,1)"),
                    p);
    });
    // Reached after a failed write too; the dialog then stays open with the entries kept.
    if (ok)
        accept();
}

}  // namespace tavk

#include "moc_account_subject_dialog.cpp"
