// Precompiled header shared by every area: the Qt headers that nearly all
// translation units pull in.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtSql>
#include <memory>
#include <optional>
#include <vector>
#include <functional>
#endif
