/*
 * Lays out the login window as a label above an exit button, and answers every rights check with
 * yes.
 */
#include "core/loginfrm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavk {

TLoginFrm::TLoginFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(QStringLiteral("操作员登录"));
    auto *lay = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("操作员登录"), this);
    lay->addWidget(note);
    auto *buttons = new QDialogButtonBox(this);
    auto *quit = buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    quit->setObjectName(QStringLiteral("b2"));
    // The slot is named through QDialog, but reject is virtual, so the call reaches this class's
    // override.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

bool TLoginFrm::HasRight(int right)
{
    Q_UNUSED(right);
    return true;
}

}  // namespace tavk
