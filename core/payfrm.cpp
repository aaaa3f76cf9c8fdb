/*
 * Gives the payment dialog its object name and window caption.
 */
#include "core/payfrm.h"

namespace tavk {

TPayfrm::TPayfrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Payfrm"));
    setWindowTitle(QStringLiteral("收付款"));
}

}  // namespace tavk
