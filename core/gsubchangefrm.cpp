/*
 * Gives the accounting subject dialog its object name and window caption.
 */
#include "core/gsubchangefrm.h"

namespace tavk {

TGSubchangefrm::TGSubchangefrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GSubchangefrm"));
    setWindowTitle(QStringLiteral("会计科目"));
}

}  // namespace tavk
