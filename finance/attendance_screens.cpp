/*
 * Three windows are put together wholly in their constructors, with no separate loading step
 * afterwards. The two dialogs share a toolbar helper that hands back its last button, which each
 * keeps as b4 and connects to close. The report window reads the session date and the employee
 * names once, while it is being built, so a later change to either does not reach an open window.
 * Each window deletes itself on close, so it must be created on the heap and its pointer dropped
 * after that.
 */
#include "finance/attendance_screens.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/form_kit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// 新增 修改 删除 退出; only the last one acts.
QToolButton *attendanceBar(QWidget *owner, QVBoxLayout *into, const char *prefix)
{
    auto *bar = named<QWidget>(owner, "ToolBar1");
    MainWindow::StyleToolbar(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    QToolButton *last = nullptr;
    int i = 1;
    for (const char *caption : {"新增", "修改", "删除", "退出"}) {
        // The object name is the prefix plus a running number: "b" gives b1 to b4 and "k" gives k1
        // to k4, so two bars in one window keep distinct button names.
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i++);
        last = named<QToolButton>(bar, name.constData(), QString::fromUtf8(caption));
        last->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(last);
    }
    // Runs after the loop because findChildren() sees just the buttons that exist by then; last
    // now points at 退出.
    for (QToolButton *b : bar->findChildren<QToolButton *>())
        b->setEnabled(b == last);
    row->addStretch();
    into->addWidget(bar);
    return last;
}

}  // namespace

ShiftTimesDialog::ShiftTimesDialog(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("上下班时间管理"));
    auto *v = new QVBoxLayout(this);
    b4 = attendanceBar(this, v, "b");
    auto *tabs = named<QTabWidget>(this, "PageControl1");
    auto *list = new QTableWidget(0, 3, tabs);
    list->setHorizontalHeaderLabels({QStringLiteral("班次名称"), QStringLiteral("上班时间"), QStringLiteral("下班时间")});
    tabs->addTab(list, QStringLiteral("列表详细资料"));
    auto *basic = new QWidget(tabs);
    auto *grid = new QGridLayout(basic);
    layOutForm(grid, basic,
               {{{"班次名称:", named<QLineEdit>(basic, "e1")}},
                {{"上班时间:", named<QLineEdit>(basic, "e2")}},
                {{"下班时间:", named<QLineEdit>(basic, "e3")}}});
    // Row 3 lies below the three form lines and takes the spare height, which keeps the fields at
    // the top.
    grid->setRowStretch(3, 1);
    tabs->addTab(basic, QStringLiteral("基本资料"));
    v->addWidget(tabs, 1);
    resize(520, 360);
    connect(b4, &QToolButton::clicked, this, &QDialog::close);
}

AttendanceBusinessDialog::AttendanceBusinessDialog(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("考勤业务管理"));
    auto *v = new QVBoxLayout(this);
    b4 = attendanceBar(this, v, "b");
    auto *tabs = named<QTabWidget>(this, "PageControl1");
    auto *page = new QWidget(tabs);
    auto *pv = new QVBoxLayout(page);
    attendanceBar(page, pv, "k");
    pv->addWidget(named<QWidget>(page, "Panel1"), 1);
    // Also switches off k4, which the helper left enabled. The search starts at page, so the
    // dialog's own b4, a child of the outer bar, stays usable.
    for (QToolButton *b : page->findChildren<QToolButton *>())
        b->setEnabled(false);
    tabs->addTab(page, QStringLiteral("列表详细资料"));
    v->addWidget(tabs, 1);
    resize(640, 420);
    connect(b4, &QToolButton::clicked, this, &QDialog::close);
}

AttendanceReportScreen::AttendanceReportScreen(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("雇员出勤报表"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("雇员出勤记录"), this);
    // font() gives a copy, so the changes show only once setFont() puts it back.
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    title->setFont(f);
    v->addWidget(title);
    auto *bar = named<QWidget>(this, "Panel1");
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    c1 = named<QComboBox>(bar, "c1");
    // Must come before the placeholder call below: lineEdit() returns null while the box is not
    // editable.
    c1->setEditable(true);
    c1->setMinimumWidth(140);
    c1->lineEdit()->setPlaceholderText(QStringLiteral("请选择员工或事由"));
    d1 = namedDate(bar, "d1");
    d2 = namedDate(bar, "d2");
    auto *b1 = named<QToolButton>(bar, "b1", QStringLiteral("查询"));
    auto *b2 = named<QToolButton>(bar, "b2", QStringLiteral("打印"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("关闭"));
    b1->setEnabled(false);
    b2->setEnabled(false);
    row->addWidget(c1);
    row->addWidget(new QLabel(QStringLiteral("开始日期"), bar));
    row->addWidget(d1);
    row->addWidget(new QLabel(QStringLiteral("结束日期"), bar));
    row->addWidget(d2);
    for (QToolButton *b : {b1, b2, b3})
        row->addWidget(b);
    row->addStretch();
    v->addWidget(bar);
    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setReadOnly(true);
    g1->setColumns({GridColumn::text(QStringLiteral("编号"), QStringLiteral("班次"), 60),
                    GridColumn::text(QStringLiteral("工号"), 60), GridColumn::text(QStringLiteral("雇员姓名"), 90),
                    GridColumn::text(QStringLiteral("出勤"), 140), GridColumn::text(QStringLiteral("归勤"), 140),
                    GridColumn::text(QStringLiteral("事由"), 200)});
    v->addWidget(g1, 1);

    const QDate today = session().gToday;
    d1->setDate(today);
    d2->setDate(today);
    // Employees marked as having left (离职 other than 0) are not offered.
    const DbRows names =
        DM()->main().select(QStringLiteral("select 名字 from 雇员资料 where 离职=0 order by 名字"));
    for (const QVariantList &r : names.rows)
        c1->addItem(r.value(0).toString());
    // Adding the first item to an empty box selects it; clearing the selection lets the
    // placeholder show instead.
    c1->setCurrentIndex(-1);
    connect(b3, &QToolButton::clicked, this, &QWidget::close);
}

}  // namespace tavk

#include "moc_attendance_screens.cpp"
