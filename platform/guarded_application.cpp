#include "platform/guarded_application.h"

#include "platform/dataset_error.h"
#include "platform/db.h"
#include "platform/desktop.h"

namespace tavk {

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DataSetAbort &) {
        return true;  // the handler that stopped the post has said why
    } catch (const std::exception &e) {
        reportUncaught(e);
        return true;
    }
}

void GuardedApplication::reportUncaught(const std::exception &e)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    const QString text = QStringLiteral("操作没有完成：") + errorMessage(e);
    desktop().messages().showDetailed(MessageKind::Error, QStringLiteral("温馨提示 "), text, db ? db->details() : QString());
}

}  // namespace tavk
