/*
 * Builds named widgets for the administration screens and runs database work behind a guard.
 */
#include "core/admin/admin_widgets.h"

#include "core/main_window.h"
#include "platform/dataset.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tavk {

QPushButton *adminButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Inside a QDialog push buttons are auto-default, so Enter could click one by accident.
    b->setAutoDefault(false);
    return b;
}

QWidget *adminToolbar(QWidget *parent, QHBoxLayout **layout)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    *layout = new QHBoxLayout(bar);
    (*layout)->setContentsMargins(4, 4, 4, 4);
    return bar;
}

bool runShowingErrors(const QString &lead, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const DataSetAbort &) {
    } catch (const DataSetError &e) {
        MainWindow::ShowInfo(e.message());
    } catch (const DbError &e) {
        MainWindow::ShowInfo(lead + QStringLiteral("：") + e.message());
    }
    // Reached after each caught error; a DataSetAbort gets here without a message, so false does
    // not mean the user was told.
    return false;
}

}  // namespace tavk
