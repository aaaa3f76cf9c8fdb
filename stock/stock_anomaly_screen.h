// Stock query and anomaly trace ("仓库商品查询/仓库异常追踪"): lists the
// stock rows of the screen's branch (at first those below zero), filters
// them by product name or category, and traces one product's movements:
// a trace request row makes the data layer fill 商品流动临时表, which the
// right-hand grid shows and from which the documents open. Writes no stock.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

class StockAnomalyScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZQykffrm")
public:
    explicit StockAnomalyScreen(QWidget *parent = nullptr);

    QPushButton *b_close = nullptr;  // 关闭
    QCheckBox *c1 = nullptr;         // 只限于负数库存
    QComboBox *com1 = nullptr;       // 商品名称 / 商品类别
    QComboBox *f1 = nullptr;         // the search text
    QPushButton *b_query = nullptr;  // 查询
    QCheckBox *c2 = nullptr;         // the dates count
    QDateEdit *t1 = nullptr;         // 开始日期
    QDateEdit *t2 = nullptr;         // 结束日期
    QPushButton *b_trace = nullptr;  // 追踪库存流动
    DataSet *q1 = nullptr;           // stock rows
    DataSet *q2 = nullptr;           // the traced movements
    DataGrid *g1 = nullptr;
    DataGrid *g2 = nullptr;

    void FormShow() override;
    void queryClick();
    void traceClick();
    void movementDblClick();

private:
    void openStock(const QString &where, const DbParamList &params);
    void kindChosen();
    void textChanged();

    int m_shop = 0;  // the branch whose warehouses are listed; 0 = all
};

}  // namespace tavk
