#include "platform/guarded_application.h"

#include "platform/dataset_error.h"
#include "platform/db.h"
#include "platform/desktop.h"

#include <QCoreApplication>
#include <QMetaObject>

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
    showFailure(QStringLiteral("操作没有完成："), e);
}

bool isConnectionFault(const std::exception &e)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    return db && db->isConnectionError();
}

namespace {
bool g_connectionFaultTold = false;
}

void showFailure(const QString &lead, const std::exception &e)
{
    const bool connection = isConnectionFault(e);
    if (connection && g_connectionFaultTold)
        return;
    const auto *db = dynamic_cast<const DbError *>(&e);
    desktop().messages().showDetailed(MessageKind::Error, QStringLiteral("温馨提示 "), lead + errorMessage(e),
                                      db ? db->details() : QString());
    if (connection) {
        // Set once the box is closed (its own loop runs while it shows),
        // cleared when this action is over.
        g_connectionFaultTold = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { actionOver(); }, Qt::QueuedConnection);
    }
}

void actionOver() { g_connectionFaultTold = false; }

}  // namespace tavk
