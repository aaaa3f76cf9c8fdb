// Small builders the administration screens share: tool bars, the list
// edited in place, and the guarded database call that turns errors into a box.
#pragma once

#include "platform/db.h"

#include <QString>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace tavk {

class DataSet;

// A button of a tool bar: the member it is kept in, its object name and
// caption.
struct AdminTool {
    QPushButton **button;
    const char *name;
    QString text;
};

// A tool-bar strip (object name ToolBar1) with these buttons left to right
// and a stretch after them. Given more, the stretch is left out: the screen
// adds its own widgets to *more and then the stretch.
QWidget *adminToolbar(QWidget *parent, std::initializer_list<AdminTool> tools, QHBoxLayout **more = nullptr);

// A list written back row by row as it is edited: into table, each row
// found by its key.
void editInPlace(DataSet *list, const QString &table, const QString &key);
// Runs work; a database error is shown as "<lead>：<message>" and false returned.
bool runShowingErrors(const QString &lead, const std::function<void()> &work);

}  // namespace tavk
