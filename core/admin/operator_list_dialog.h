// "操作员管理": the operators of 操作员 in a grid (names changed and
// operators switched off in place while "修改" is on), deleting, resetting a
// password to the default, and the rights each operator is given.
#pragma once

#include "platform/form_kit.h"

#include <QDialog>
#include <QMap>
#include <QString>

class QListWidget;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

// What each right number guards: the menu entries and the buttons that ask
// for it, so an owner can tell what he gives. Numbers nothing asks for are
// missing.
QMap<int, QString> rightCaptions();

class OperatorListDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tuserqxfrm")
public:
    explicit OperatorListDialog(QWidget *parent = nullptr);

    void FormShow() override;
    void b3Click();  // 修改 / 取消
    void b4Click();  // 删除
    void b5Click();  // 恢复密码为默认值
    void saveRightsClick();

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QListWidget *rights = nullptr;  // ticked: the operator has the right
    QPushButton *b1 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr, *bRights = nullptr;
    QWidget *toolbar = nullptr;

private:
    void loadRights();
    void checkRow(bool *abort);
    int currentId() const;

};

}  // namespace tavk
