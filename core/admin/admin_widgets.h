// Small builders the administration screens share: named buttons, tool
// bars, and the guarded database call that turns errors into a box.
#pragma once

#include "platform/db.h"

#include <QString>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace tavk {

QPushButton *adminButton(QWidget *parent, const char *name, const QString &text);
// A tool-bar strip (object name ToolBar1) with its layout.
QWidget *adminToolbar(QWidget *parent, QHBoxLayout **layout);
// Runs work; a database error is shown as "<lead>：<message>" and false returned.
bool runShowingErrors(const QString &lead, const std::function<void()> &work);

}  // namespace tavk
