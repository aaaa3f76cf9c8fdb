/*
 * Gives the search dialog its object name and window caption.
 */
#include "core/gfoundfrm.h"

namespace tavk {

TGFoundfrm::TGFoundfrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GFoundfrm"));
    setWindowTitle(QStringLiteral("查找"));
}

}  // namespace tavk
