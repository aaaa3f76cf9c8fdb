/*
 * Names and titles an otherwise empty dialog; it has no controls and reads no data.
 */
#include "core/dialogs/service_profit_dialog.h"

namespace tavk {

ServiceProfitDialog::ServiceProfitDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GProchangefrm"));
    setWindowTitle(QStringLiteral("服务利润"));
}

}  // namespace tavk

#include "moc_service_profit_dialog.cpp"
