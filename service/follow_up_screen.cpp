/*
 * Shows follow-up records in a grid and narrows them by a done state or a text search. The
 * buttons, the double-click and the Enter key lead to a few handlers; the list handlers build one
 * SQL text, and openList runs it into q1, the dataset behind the grid. The visit and print
 * handlers then work on whatever q1 currently holds, so the list must have been opened before
 * them. The state buttons and the search box are read anew at each query and nothing else
 * remembers the filter.
 */
#include "service/repair_desk_screens.h"

#include "core/dialogs/payment_dialog.h"
#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

FollowUpScreen::FollowUpScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZVisitfrm"));
    setWindowTitle(QStringLiteral("客户部业务跟进/回访"));
    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    // The cast is unchecked, so newToolbar must go on returning a bar whose layout is a
    // QHBoxLayout.
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("查询"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("退出"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("打印"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("回访"));
    r1 = named<QRadioButton>(bar, "r1", QStringLiteral("回访完成"));
    r2 = named<QRadioButton>(bar, "r2", QStringLiteral("未跟进"));
    r3 = named<QRadioButton>(bar, "r3", QStringLiteral("所有记录"));
    // The three radio buttons share one parent, so Qt keeps them exclusive. Starting on r3 means
    // the first list has no done condition.
    r3->setChecked(true);
    com1 = named<QComboBox>(bar, "com1");
    // searchClick compares the chosen text with these captions, so a caption changed here must be
    // changed there too.
    com1->addItems({QStringLiteral("客户名称"), QStringLiteral("跟进说明"), QStringLiteral("跟进原因")});
    E1 = named<QLineEdit>(bar, "E1");
    E1->setPlaceholderText(QStringLiteral("请输入查询内容"));
    for (QWidget *w : std::initializer_list<QWidget *>{b1, b2, b3, b4, r1, r2, r3, com1, E1})
        barLayout->addWidget(w);
    barLayout->addStretch();
    root->addWidget(bar);

    q1 = named<DataSet>(this, "q1");
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::checkBox("完成", "完成", 45), GridColumn::text("业务日期", "业务日期", 100),
                    GridColumn::text("跟进日期", "跟进日期", 100), GridColumn::text("业务单号", "业务单号", 130),
                    GridColumn::text("跟进说明", "跟进说明", 240), GridColumn::text("跟进原因", "跟进原因", 90),
                    GridColumn::text("客户名称", "客户名称", 150), GridColumn::text("业务员", "业务员", 80),
                    GridColumn::text("顾客态度", "顾客态度", 80), GridColumn::text("顾客意见", "顾客意见", 200)});
    g1->setLayoutKey(QStringLiteral("TZVisitfrm/g1"));
    root->addWidget(g1, 1);

    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { searchClick(); }); });
    connect(b2, &QToolButton::clicked, this, &QWidget::close);
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { printClick(); }); });
    connect(b4, &QToolButton::clicked, this, [this] { runGuarded([this] { visitClick(); }); });
    connect(g1, &DataGrid::recordDoubleClicked, this, [this] { runGuarded([this] { visitClick(); }); });
    connect(E1, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { searchClick(); }); });
    // clicked is used rather than toggled: toggled would also fire for the button being switched
    // off and run the query twice.
    for (QRadioButton *r : {r1, r2, r3})
        connect(r, &QRadioButton::clicked, this, [this] { runGuarded([this] { radioClick(); }); });
}

FollowUpScreen::~FollowUpScreen() = default;

void FollowUpScreen::FormShow()
{
    MainWindow::StyleToolbar(findChild<QWidget *>(QStringLiteral("toolbar")));
    // Loads the first list; with r3 checked and E1 empty, that is the newest 1000 records.
    runGuarded([this] { searchClick(); });
}

void FollowUpScreen::openList(const QString &sql, const DbParamList &params)
{
    q1->close();
    DM()->OpenSQL(q1, sql, params);
}

// Returns a fragment that starts with " and", so the caller's where clause must already hold a
// condition, hence the 1=1 in the unfiltered queries. A null 完成 matches neither comparison and
// shows up only under r3.
QString FollowUpScreen::doneCondition() const
{
    if (r1->isChecked())
        return QStringLiteral(" and 完成<>0");
    if (r2->isChecked())
        return QStringLiteral(" and 完成=0");
    return {};
}

void FollowUpScreen::searchClick()
{
    const QString text = E1->text().trimmed();
    // Joined to the SQL as it stands, so it has to be empty or a fragment that can follow a
    // condition.
    const QString shop = session().gShopAndFilter;
    if (text.isEmpty()) {
        openList(QStringLiteral("select * from Quenda_业务跟进 where 1=1") + doneCondition() + shop +
                 QStringLiteral(" order by 业务日期 desc limit 1000"));
        return;
    }
    // The chosen field's column; the box's text is a bound value.
    const QString field = com1->currentText();
    // A column name cannot be a bound value, so it is picked from fixed literals; a caption not
    // matched here falls back to 客户名称. With 跟进原因 chosen and r2 checked, the clause becomes: where
    // 跟进原因 like :t escape '!' and 完成=0.
    const QString column = field == QStringLiteral("跟进说明")   ? QStringLiteral("跟进说明")
                           : field == QStringLiteral("跟进原因") ? QStringLiteral("跟进原因")
                                                                 : QStringLiteral("客户名称");
    openList(QStringLiteral("select * from Quenda_业务跟进 where ") + column + QStringLiteral(" like :t escape '!'") +
                 doneCondition() + shop + QStringLiteral(" order by 业务日期 desc"),
             {{QStringLiteral("t"), containsPattern(text)}});
}

// Lists by state alone; com1 and E1 are read only by searchClick.
void FollowUpScreen::radioClick()
{
    const QString shop = session().gShopAndFilter;
    // Open follow-ups are listed in full, while the other two states stop at the newest 1000.
    if (r2->isChecked())
        openList(QStringLiteral("select * from Quenda_业务跟进 where 完成=0 ") + shop +
                 QStringLiteral(" order by 业务日期 desc"));
    else
        openList(QStringLiteral("select * from Quenda_业务跟进 where 1=1") + doneCondition() + shop +
                 QStringLiteral(" order by 业务日期 desc limit 1000"));
}

void FollowUpScreen::visitClick()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    // Copied out before the dialog opens, because the dialog is handed q1 itself and the current
    // row may differ afterwards. The same number finds the row again at the end.
    const QString no = q1->value(QStringLiteral("业务单号")).toString().trimmed();
    BasicPayCaller caller;
    caller.document = [no] {
        PayDocument d;
        d.no = no;
        return d;
    };
    caller.list = q1;
    ShowPayment(2, caller);
    if (q1->isOpen())
        q1->locate(QStringLiteral("业务单号"), no);
}

void FollowUpScreen::printClick()
{
    if (MainWindow::CheckEmpty(q1))
        return;
    // Prints from q1 directly, so the printout follows the filter in force. Without a main window
    // nothing happens.
    if (MainWindow *main = Mainfrm())
        main->printTemplate(QStringLiteral("业务跟进资料"), {{q1, QStringLiteral("业务跟进资料")}}, {}, false, true);
}

}  // namespace tavk
