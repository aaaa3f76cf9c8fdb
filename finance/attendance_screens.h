// The attendance screens of the 考勤/工资管理 menu: shift times, attendance
// business and the attendance report. They carry their fields, but the
// only action they have is closing; the attendance report's grid lists
// 雇员出勤表, which nothing writes.
#pragma once

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

// "上下班时间管理", modal.
class ShiftTimesDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TWorktimefrm")
public:
    explicit ShiftTimesDialog(QWidget *parent = nullptr);
    QToolButton *b4 = nullptr;  // 退出
};

// "考勤业务管理", modal.
class AttendanceBusinessDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TJjgzfrm")
public:
    explicit AttendanceBusinessDialog(QWidget *parent = nullptr);
    QToolButton *b4 = nullptr;  // 退出
};

// "雇员出勤报表", a child window freed on close.
class AttendanceReportScreen : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("formName", "TYgycqfrm")
public:
    explicit AttendanceReportScreen(QWidget *parent = nullptr);
    QComboBox *c1 = nullptr;  // 请选择员工或事由
    QDateEdit *d1 = nullptr, *d2 = nullptr;
    QToolButton *b3 = nullptr;  // 关闭
    DataGrid *g1 = nullptr;
    DataSet *q1 = nullptr;
};

}  // namespace tavk
