/*
 * Builds three office screens: a board that lists and edits announcements beside this month's
 * sales per person, a dialog for sending a suggestion, and a list of the suggestions received. The
 * lists are read straight into a DataSet by SQL, while sales totals and changes go through
 * AnnouncementBook, with the changes wrapped in runOfficeWrite so that a failed one leaves the
 * input in place. On the board, m_adding decides whether the editor shows the current row or a new
 * entry, so it must be reset before the editor is filled from the dataset again.
 */
#include "service/office_screens.h"

#include "core/screens/master_record_screen.h"
#include "core/services/data_module.h"
#include "core/services/document_guards.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "service/office_book.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

// Builds the list with the editor below it and the sales table at the right. The editor stays
// hidden until editorButtonClick shows it.
AnnouncementBoard::AnnouncementBoard(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TGGfrm"));
    setWindowTitle(QStringLiteral("业务公告"));
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    bEditor = named<QToolButton>(this, "bEditor", QStringLiteral("编辑公告"));
    bSales = named<QToolButton>(this, "bSales", QStringLiteral("销售业绩"));
    bClose = named<QToolButton>(this, "bClose", QStringLiteral("退出"));
    for (QToolButton *b : {bEditor, bSales, bClose})
        buttons->addWidget(b);
    buttons->addStretch();
    left->addLayout(buttons);
    q1 = new DataSet(this);
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text("日期", "日期", 100), GridColumn::text("公告", "公告", 520)});
    left->addWidget(g1, 1);

    editor = named<QWidget>(this, "editor");
    auto *ed = new QVBoxLayout(editor);
    auto *dateRow = new QHBoxLayout;
    e_date = namedReadOnly(editor, "e_date");
    dateRow->addWidget(new QLabel(QStringLiteral("公告日期"), editor));
    dateRow->addWidget(e_date);
    e_public = named<QCheckBox>(editor, "e_public", QStringLiteral("是否公开所有机构显示"));
    dateRow->addWidget(e_public);
    ed->addLayout(dateRow);
    e_text = named<QPlainTextEdit>(editor, "e_text");
    e_text->setMaximumHeight(90);
    ed->addWidget(e_text);
    auto *edButtons = new QHBoxLayout;
    bAdd = named<QToolButton>(editor, "bAdd", QStringLiteral("新增"));
    bSave = named<QToolButton>(editor, "bSave", QStringLiteral("确定"));
    bDelete = named<QToolButton>(editor, "bDelete", QStringLiteral("删除"));
    for (QToolButton *b : {bAdd, bSave, bDelete})
        edButtons->addWidget(b);
    edButtons->addStretch();
    ed->addLayout(edButtons);
    editor->hide();
    left->addWidget(editor);
    root->addLayout(left, 1);

    salesList = named<QTableWidget>(this, "salesList");
    salesList->setColumnCount(2);
    salesList->setHorizontalHeaderLabels({QStringLiteral("销售人员"), QStringLiteral("销售额")});
    salesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    salesList->verticalHeader()->hide();
    // The amounts are filled in by FormShow even while this column is hidden; salesButtonClick
    // only switches its visibility.
    salesList->setColumnHidden(1, true);
    salesList->setMaximumWidth(240);
    root->addWidget(salesList);

    connect(bClose, &QToolButton::clicked, this, &QWidget::close);
    connect(bEditor, &QToolButton::clicked, this, [this] { runGuarded([this] { editorButtonClick(); }); });
    connect(bSales, &QToolButton::clicked, this, [this] { runGuarded([this] { salesButtonClick(); }); });
    connect(bAdd, &QToolButton::clicked, this, [this] { runGuarded([this] { addClick(); }); });
    connect(bSave, &QToolButton::clicked, this, [this] { runGuarded([this] { saveClick(); }); });
    connect(bDelete, &QToolButton::clicked, this, [this] { runGuarded([this] { deleteClick(); }); });
    // Moving to another row refills the editor, so text typed over an existing announcement is
    // lost unless it was saved first.
    connect(q1, &DataSet::afterScroll, this, [this] { showCurrent(); });
}

// Loads the announcements, then the sales from the first of the current month up to gToday: when
// today is the 17th, the range runs from the 1st to the 17th.
void AnnouncementBoard::FormShow()
{
    openList();
    const Session &s = session();
    const QDate monthStart(s.gToday.year(), s.gToday.month(), 1);
    const auto sales = AnnouncementBook(DM()->main()).salesBetween(monthStart, s.gToday);
    salesList->setRowCount(int(sales.size()));
    for (int i = 0; i < sales.size(); ++i) {
        salesList->setItem(i, 0, new QTableWidgetItem(sales[i].name));
        auto *amount = new QTableWidgetItem(sales[i].total.toString(2));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        salesList->setItem(i, 1, amount);
    }
}

// Lists only rows whose 公开 is not 0, newest date first and at most 500. saveClick and deleteClick
// call it again to show the stored state.
void AnnouncementBoard::openList()
{
    DM()->OpenSQL(q1, QStringLiteral("select * from Quenda_公告表 where 公开<>0 order by 日期 desc limit 500"));
    showCurrent();
}

void AnnouncementBoard::showCurrent()
{
    // While a new announcement is being typed, a scroll of the dataset must not overwrite it.
    if (m_adding)
        return;
    // A closed or empty dataset clears the fields, so nothing of an earlier row stays visible.
    const bool any = q1->isOpen() && !q1->isEmpty();
    e_date->setText(any ? q1->value(QStringLiteral("日期")).toDate().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    e_text->setPlainText(any ? q1->value(QStringLiteral("公告")).toString() : QString());
    e_public->setChecked(any && q1->value(QStringLiteral("公开")).toInt() != 0);
}

// Shows or hides the editor; without right 136 the click has no effect.
void AnnouncementBoard::editorButtonClick()
{
    if (!screenRegistry().hasRight(136))
        return;
    editor->setVisible(!editor->isVisible());
}

// Shows or hides the amounts column; without right 11 it stays hidden and only the names can be
// read.
void AnnouncementBoard::salesButtonClick()
{
    if (!screenRegistry().hasRight(11))
        return;
    salesList->setColumnHidden(1, !salesList->isColumnHidden(1));
}

// Starts a new announcement, or cancels the one in progress: the same button reads 取消 while
// m_adding is set.
void AnnouncementBoard::addClick()
{
    if (m_adding) {
        // The flag has to fall before showCurrent, which returns at once while it is set.
        m_adding = false;
        bAdd->setText(QStringLiteral("新增"));
        g1->setEnabled(true);
        showCurrent();
        return;
    }
    m_adding = true;
    e_date->setText(session().gToday.toString(QStringLiteral("yyyy-MM-dd")));
    e_text->clear();
    e_public->setChecked(false);
    // The grid is locked so that the current row cannot be changed while the editor holds a new
    // entry.
    g1->setEnabled(false);
    bAdd->setText(QStringLiteral("取消"));
    e_public->setFocus();
}

// Saves the new entry, or the current row when nothing is being added. With no entry and no row
// there is nothing to save, and it returns silently.
void AnnouncementBoard::saveClick()
{
    if (!m_adding && (!q1->isOpen() || q1->isEmpty()))
        return;
    Announcement a;
    // Id 0 stands for a new announcement. An existing one keeps its id and its original date; it
    // is not moved to today.
    a.id = m_adding ? 0 : q1->value(QStringLiteral("编号")).toInt();
    a.date = m_adding ? session().gToday : q1->value(QStringLiteral("日期")).toDate();
    // Longer text is cut without a message: of 230 characters typed, the first 200 are saved.
    a.text = e_text->toPlainText().left(200);
    a.isPublic = e_public->isChecked();
    if (!runOfficeWrite(QStringLiteral("公告没有保存"),
                        [&] { AnnouncementBook(DM()->main()).save(a, session().gShopId); }))
        return;
    // Reached only after a successful write. The flag is cleared before openList, as otherwise its
    // showCurrent would leave the typed text standing.
    m_adding = false;
    bAdd->setText(QStringLiteral("新增"));
    g1->setEnabled(true);
    openList();
    q1->locate(QStringLiteral("编号"), a.id);
}

// Deletes the current row after a confirmation. It is refused while an entry is being added, and
// for rows whose shopid differs from the session's shop.
void AnnouncementBoard::deleteClick()
{
    if (m_adding || MainWindow::CheckEmpty(q1))
        return;
    if (q1->value(QStringLiteral("shopid")).toInt() != session().gShopId) {
        showPromptBox(otherBranchRefusalText());
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    const int id = q1->value(QStringLiteral("编号")).toInt();
    if (runOfficeWrite(QStringLiteral("公告没有删除"),
                       [&] { AnnouncementBook(DM()->main()).remove(id, session().gShopId); }))
        openList();
}

SuggestionDialog::SuggestionDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setObjectName(QStringLiteral("TYJfrm"));
    setWindowTitle(QStringLiteral("欢迎给我们的主管提出宝贵建议或意见"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("可以输入100个中文字-----"), this));
    memo = named<QPlainTextEdit>(this, "memo");
    root->addWidget(memo);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("发表人："), this));
    e_writer = namedReadOnly(this, "e_writer");
    row->addWidget(e_writer);
    bSend = named<QToolButton>(this, "bSend", QStringLiteral("确定"));
    bExit = named<QToolButton>(this, "bExit", QStringLiteral("退出"));
    row->addWidget(bSend);
    row->addWidget(bExit);
    root->addLayout(row);
    // The memo holds at most 200 characters, as the column does.
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText fires textChanged again from inside this handler. The nested call finds
        // exactly 200 characters and stops: 205 typed become 200, and the second pass changes
        // nothing. The cursor is then moved to the end because setPlainText puts it back at the
        // start.
        const QString t = memo->toPlainText();
        if (t.size() > 200) {
            memo->setPlainText(t.left(200));
            memo->moveCursor(QTextCursor::End);
        }
    });
    connect(bSend, &QToolButton::clicked, this, [this] { runGuarded([this] { sendClick(); }); });
    connect(bExit, &QToolButton::clicked, this, &QDialog::close);
}

void SuggestionDialog::FormShow()
{
    e_writer->setText(session().gOperatorName);
}

// Stores the suggestion with today's date and the session's shop. Trimming serves only the test
// for blank input; the text is passed on as typed. The memo is cleared only after success, so a
// failed save keeps it.
void SuggestionDialog::sendClick()
{
    const Session &s = session();
    if (memo->toPlainText().trimmed().isEmpty()) {
        MainWindow::ShowInfo(AnnouncementBook::emptySuggestionText());
        memo->setFocus();
        return;
    }
    // The writer is always the operator logged in.
    if (!runOfficeWrite(QStringLiteral("意见没有保存"), [&] {
            AnnouncementBook(DM()->main()).suggest(s.gOperatorName, memo->toPlainText(), s.gToday, s.gShopId);
        }))
        return;
    MainWindow::ShowInfo(QStringLiteral("非常感谢你对本公司提出宝贵的建议和意见,有您的支持，我们会发展得更好!"));
    memo->clear();
    memo->setFocus();
}

SuggestionList::SuggestionList(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TZGetProfrm"));
    setWindowTitle(QStringLiteral("意见处理"));
    auto *root = new QVBoxLayout(this);
    q1 = new DataSet(this);
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text("编号", "编号", 60), GridColumn::text("日期", "日期", 100), GridColumn::text("发表人", "发表人", 80), GridColumn::text("内容", "内容", 480),
                    GridColumn::text("所属机构", "所属机构", 120)});
    root->addWidget(g1, 1);
}

void SuggestionList::FormShow()
{
    QString filter = session().gShopWhereFilter;
    // The filter names shopid without a table, while the query uses the alias s, so shopid=3
    // becomes s.shopid=3. Each occurrence is replaced, hence the session's filter must hold the
    // bare name. The change is made on a local copy.
    filter.replace(QStringLiteral("shopid"), QStringLiteral("s.shopid"));
    // The left join keeps suggestions whose shopid has no match in 企业体系; their 所属机构 is then null.
    DM()->OpenSQL(q1, QStringLiteral("select s.*, j.shop as 所属机构 from Quenda_建议表 s left join 企业体系 j "
                                     "on j.autoid=s.shopid ") +
                          filter + QStringLiteral(" order by s.日期 desc limit 500"));
}

}  // namespace tavk
