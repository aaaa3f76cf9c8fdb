// The management overview: per branch the money, stock, open receivables
// and payables, loans and the size of the organisation, a bar chart of each
// branch's total, and for a period the income, expense and cost lines with a
// pie chart of their surplus. "查询统计" inserts a jytjb request row; its
// handler (core/services/management_figures.*) works the figures out in the
// insert's transaction, then the screen reads them.
#pragma once

#include "platform/form_kit.h"

#include <QWidget>
#include <functional>

class QChartView;
class QDateEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace tavk {

class DataGrid;
class DataSet;

class ManagementOverviewScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZHhglfrm")
public:
    explicit ManagementOverviewScreen(QWidget *parent = nullptr);
    ~ManagementOverviewScreen() override;

    void FormShow() override;
    void b2Click();  // 查询统计
    void b3Click();  // 当天
    void b4Click();  // 最近7天
    void b5Click();  // 本月
    void b6Click();  // 本年
    void b7Click();  // 选择查询机构
    // The drill-downs from the current branch row.
    void v1Click();
    void v2Click();
    void v3Click();
    void v4Click();
    void v5Click();
    void v6Click();

    // The chart titles and bars as drawn (tests).
    QString pieTitle() const;
    int pieSlices() const;
    int branchBars() const;

    QToolButton *b1 = nullptr;
    QToolButton *b2 = nullptr;
    QToolButton *b3 = nullptr;
    QToolButton *b4 = nullptr;
    QToolButton *b5 = nullptr;
    QToolButton *b6 = nullptr;
    QToolButton *b7 = nullptr;
    QDateEdit *t1 = nullptr;
    QDateEdit *t2 = nullptr;
    QList<QPushButton *> v;  // v1 .. v6
    DataSet *q1 = nullptr;
    DataSet *q2 = nullptr;
    DataGrid *dxDBGrid1 = nullptr;
    DataGrid *dxDBGrid2 = nullptr;
    DataGrid *g1 = nullptr;
    QWidget *p2 = nullptr;

private:
    void runGuarded(const std::function<void()> &action);
    void drawCharts();
    // Opens a report of the current branch row with its select and the
    // branch clause of the row (none for all branches).
    void drillDown(const QString &form, const QString &sql, bool setCaption);

    QChartView *m_dc1 = nullptr;
    QChartView *m_bc1 = nullptr;
};

}  // namespace tavk
