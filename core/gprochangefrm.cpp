/*
 * Gives the service profit dialog its object name and window caption.
 */
#include "core/gprochangefrm.h"

namespace tavk {

TGProchangefrm::TGProchangefrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GProchangefrm"));
    setWindowTitle(QStringLiteral("服务利润"));
}

}  // namespace tavk
