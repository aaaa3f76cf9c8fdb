// "机构使用机器管理": the workstation registry jywjh (machine numbers 1 to
// 99, machine 1 being the host) and the login's machine check.
#pragma once

#include "platform/form_kit.h"

#include <QDialog>

class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

class WorkstationDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGgbgfrm")
public:
    explicit WorkstationDialog(QWidget *parent = nullptr);

    void FormShow() override;
    void RzToolButton1Click();  // 删除机器
    void RzToolButton2Click();  // 确认本机为 No:1 主机
    void RzToolButton4Click();  // 清空所有未确认
    void b2Click();             // machine-check switch

    static QString switchCaption(bool checkOn);

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QPushButton *b1 = nullptr, *b2 = nullptr, *RzToolButton1 = nullptr, *RzToolButton2 = nullptr,
                *RzToolButton4 = nullptr;
    QWidget *toolbar = nullptr;

private:
    void q1BeforePost(bool *abort);
    void reload();

    bool m_checkOn = false;
};

}  // namespace tavk
