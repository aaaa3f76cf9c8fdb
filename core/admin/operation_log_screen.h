// "操作员操作流程": the operation log 操作流程 by operator or by a text, and
// for the privileged operator the database's change records (userchange).
#pragma once

#include "platform/db.h"

#include "platform/form_kit.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

class OperationLogScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tuseractionfrm")
public:
    explicit OperationLogScreen(QWidget *parent = nullptr);

    void FormShow() override;
    void DBGridEh1CellClick();   // an operator chosen
    void b3Click();              // 显示全部
    void b5Click();              // 删除全部记录
    void b6Click();              // 查询修改删除明细记录
    void RzToolButton1Click();   // 查询记录

    static constexpr int kPrivilegedOperator = 7593;

    DataSet *qOperators = nullptr, *q1 = nullptr, *q2 = nullptr;
    DataGrid *DBGridEh1 = nullptr, *g1 = nullptr, *dxDBGrid1 = nullptr;
    QLineEdit *e_1 = nullptr;
    QPushButton *b3 = nullptr, *b5 = nullptr, *b6 = nullptr, *b7 = nullptr, *RzToolButton1 = nullptr;
    QWidget *toolbar = nullptr;

private:
    void openLog(const QString &sql, const DbParamList &params = {});
    QString m_logSql;
    DbParamList m_logParams;
    bool m_changesShown = false;
    // The first FormShow is over: choosing an operator shows their lines
    // only then, not while the list is first read.
    bool m_filled = false;
};

}  // namespace tavk
