// The program's shell: the main window with its menus, tool bar and the
// helpers every screen calls (boxes, the operation log, printing), the login
// dialog and its helpers (rights, audit stamps, grid export), the menu table,
// the screen registry that lets the core open screens of later areas, the
// document opener, the start-up connection messages and the administration
// screens' small tool-bar and guarded-call builders. It includes only the
// services and the platform.

#include "core/shell/admin_widgets.h"

#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "platform/dataset.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tavk {

QWidget *adminToolbar(QWidget *parent, std::initializer_list<AdminTool> tools, QHBoxLayout **more)
{
    auto *bar = named<QWidget>(parent, "ToolBar1");
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 4, 4, 4);
    for (const AdminTool &t : tools) {
        *t.button = namedButton(bar, t.name, t.text);
        layout->addWidget(*t.button);
    }
    if (more)
        *more = layout;
    else
        layout->addStretch();
    return bar;
}

void editInPlace(DataSet *list, const QString &table, const QString &key)
{
    list->setMode(DataSet::Immediate);
    list->setUpdateTable(table);
    list->setKeyFields(key);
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
    return false;
}

}  // namespace tavk
