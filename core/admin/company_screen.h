// "企业基本资料设置": how operators log in (by pass code or chosen from a
// list) and the root of the department tree; opens the branch dialog.
#pragma once

#include "platform/form_kit.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tavk {

class CompanyScreen : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMainfilefrm")
public:
    explicit CompanyScreen(QWidget *parent = nullptr);

    void FormShow() override;
    void b1Click();  // 修改 / 确定
    void b2Click();  // 设置企业架构

    QLabel *picture = nullptr;
    QCheckBox *c1 = nullptr;  // 开启操作员代码登陆
    QPushButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr;

private:
};

}  // namespace tavk
