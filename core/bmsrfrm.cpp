/*
 * Gives the dialog its object name and window title.
 */
#include "core/bmsrfrm.h"

namespace tavk {

TBmsrfrm::TBmsrfrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Bmsrfrm"));
    setWindowTitle(QStringLiteral("单据查询"));
}

}  // namespace tavk
