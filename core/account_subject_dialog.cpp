/*
 * Gives the account subject dialog its object name and its Chinese window title.
 */
#include "core/account_subject_dialog.h"

namespace tavk {

AccountSubjectDialog::AccountSubjectDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GSubchangefrm"));
    setWindowTitle(QStringLiteral("会计科目"));
}

}  // namespace tavk
