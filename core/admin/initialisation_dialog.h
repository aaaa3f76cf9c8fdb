// "系统数据初始化和局部删除数据": starts the books afresh, keeping the
// master data the user ticks, clears the initialised mark again, and backs
// the main database up to a file the user chooses.
#pragma once

#include "platform/form_kit.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tavk {

class InitialisationDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZQtywfrm")
public:
    explicit InitialisationDialog(QWidget *parent = nullptr);

    void FormShow() override;
    void backupClick();   // 备份数据库
    void restoreClick();  // 恢复初始化设置
    void runClick();      // 执行初始化操作

    // What ends the program after a finished initialisation (tests replace it).
    static void setProgramEnd(std::function<void()> end);

    QCheckBox *k1 = nullptr, *k2 = nullptr, *k3 = nullptr, *k4 = nullptr, *k5 = nullptr, *k6 = nullptr;
    QCheckBox *k7 = nullptr;  // keep nothing
    QLabel *status = nullptr;
    QPushButton *bBackup = nullptr, *bRestore = nullptr, *bRun = nullptr, *bExit = nullptr;
    QWidget *toolbar = nullptr;

private:
    void keepClicked();
    void showState();
};

}  // namespace tavk
