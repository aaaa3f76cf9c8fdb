// "业务审核": the rows of 财_审核 (through 审核业务视图), ticked or unticked
// one by one or all at once, held in the list and written together.
#pragma once

#include "platform/db.h"

#include "platform/form_kit.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

namespace tavk {

class DataGrid;
class DataSet;

class BatchAuditScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TMskfrm")
public:
    explicit BatchAuditScreen(QWidget *parent = nullptr);

    // This screen stores an audited row's flag as -1.
    static constexpr int kAudited = -1;

    void FormShow() override;
    void b0Click();          // 退出
    void b1Click();          // 审核单据
    void b2Click();          // 批量选取
    void XPButton1Click();   // 执行查询
    void v2Click();          // pick list: account names
    void v3Click();          // pick list: operators
    void g1DblClick();

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QPushButton *b0 = nullptr, *b1 = nullptr, *b2 = nullptr, *XPButton1 = nullptr;
    QDateEdit *d1 = nullptr, *d2 = nullptr;
    QCheckBox *c5 = nullptr;
    QRadioButton *s1 = nullptr, *s2 = nullptr, *s3 = nullptr;  // 所有 / 未审核 / 已审核业务
    QRadioButton *v1 = nullptr, *v2 = nullptr, *v3 = nullptr;  // 单据号 / 科目名称 / 操作员
    QComboBox *e1 = nullptr;                                   // 查询内容
    QWidget *toolbar = nullptr;

private:
    void q1BeforePost();
    void openList(const QString &sql, const DbParamList &params = {});
    void fillPickList(const QString &sql);
    QString m_sql;
    DbParamList m_params;
};

}  // namespace tavk
