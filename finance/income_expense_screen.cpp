/*
 * Runs the dialog in which an operator browses, enters, changes, deletes and prints documents of
 * one kind, income or expense. m_editState steers it: 0 is browsing, 1 a new document, 2 a change
 * to a saved one. While browsing, p.list fills the header boxes through showCurrent() and p.lines
 * shows the saved rows; while editing, bindLines() points p.lines at the local scratch table.
 * save() gathers the boxes and scratch rows into an IncomeExpenseDocument for IncomeExpenseBook,
 * then reloads the list. session().gFormMode has to follow the edit state, which setEditing() sees
 * to.
 */
#include "finance/income_expense_screen.h"

#include "core/dialogs/settings_dialog.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "finance/income_expense_book.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/number_format.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace tavk {

namespace {

const char *const kInoutTitle = "操作提示!";

// What differs between the two pages.
struct InoutTexts {
    // The two tables below fill this struct by position, and most members share one type, so a
    // member added or moved here without the same change in both tables can still compile and show
    // the wrong text.
    const char *prefix;
    const char *sheetCaption;
    const char *screenCaption;
    const char *noCaption;
    const char *dateCaption;
    const char *accountCaption;
    const char *methodCaption;
    const char *totalCaption;
    const char *categoryCaption;
    // Right numbers, passed to LoginDialog::HasRight() before the matching action starts.
    int rightAdd, rightModify, rightDelete, rightPrint;
    int subjectEditorMode;
    // A question ending in "-" gets the document number appended. The expense question for a new
    // document ends in "?" and is shown without a number.
    const char *confirmNew;
    const char *confirmModify;
    const char *deleteQuestion;
    const char *savedNew;
    const char *savedModify;
    const char *templateName;
    const char *titleWord;
    const char *closing;
};

const InoutTexts kExpenseTexts = {"N", "费用开支", "开支业务管理", "费用单号", "开支日期", "付款账户", "付款方式", "开支金额",
                                  "费用类别", 106, 107, 108, 109, 3, "是否新增开支单?", "是否修改开支单-", "是否删除开支单-",
                                  "开支费用单据新增成功!", "其它收支单据修改成功!", "其它开支明细", "开支单",
                                  "业务正在进行,请先保存或取消-费用开支管理!"};
const InoutTexts kIncomeTexts = {"O", "其它收入", "收入业务管理", "收入单号", "收入日期", "收款账户", "收款方式", "收款金额",
                                 "收入类别", 111, 112, 113, 114, 2, "是否新增收入单-", "是否修改收单据-", "是否删除收入单据-",
                                 "其它收支单据新增成功!", "收入单据修改成功!", "其它收入明细", "收入单",
                                 "业务正在进行,请先保存或取消-收入业务管理!"};

const InoutTexts &textsOf(bool income) { return income ? kIncomeTexts : kExpenseTexts; }
QString inoutText(const char *t) { return QString::fromUtf8(t); }

QToolButton *inoutButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(52);
    return b;
}

// A null id, or one that is not in the list, leaves the box without a choice. The choices
// therefore have to be loaded before a document is shown.
void selectInoutChoice(QComboBox *box, const QVariant &id)
{
    box->setCurrentIndex(id.isNull() ? -1 : box->findData(id.toInt()));
}

// Returns 0 for no choice, which is the value checkIncomeExpenseDocument() refuses for account,
// handler and method.
int inoutChoice(QComboBox *box) { return box->currentIndex() < 0 ? 0 : box->currentData().toInt(); }

// Rows of (key, name, parent) as an indented tree; every row may be chosen.
void fillTreeCombo(QComboBox *box, const DbRows &rows, const QString &key, const QString &name, const QString &parent)
{
    box->clear();
    // The keys are collected first, so a child may come before its parent in the rows. With rows
    // (502, parent 0) and (50201, parent 502), 502 becomes a root and 50201 its child, indented by
    // two spaces.
    QHash<int, QList<int>> children;
    QHash<int, int> rowOf;
    for (int r = 0; r < rows.size(); ++r)
        rowOf.insert(rows.value(r, key).toInt(), r);
    QList<int> roots;
    for (int r = 0; r < rows.size(); ++r) {
        const int p = rows.value(r, parent).toInt();
        const int k = rows.value(r, key).toInt();
        // A row whose parent is not among the rows becomes a root, so a filtered query still lists
        // it. A row that names itself as parent is a root too. An empty parent reads as 0 and
        // hangs under key 0 if there is such a row.
        if (rowOf.contains(p) && p != k)
            children[p].append(k);
        else
            roots.append(k);
    }
    // Each key is added once, even if several rows carry it, and the recursion cannot come back to
    // a key it has already listed.
    QSet<int> seen;
    std::function<void(int, int)> walk = [&](int k, int depth) {
        if (seen.contains(k))
            return;
        seen.insert(k);
        // The indent belongs to the visible text only; the key is stored as item data, and that is
        // what selection and saving use.
        box->addItem(QString(depth * 2, QLatin1Char(' ')) + rows.value(rowOf.value(k), name).toString(), k);
        for (int child : children.value(k))
            walk(child, depth + 1);
    };
    for (int k : roots)
        walk(k, 0);
    box->setCurrentIndex(-1);
}

// The latest 100 documents of the kind, oldest first.
QString inoutListSql()
{
    // The branch filter is glued on after a complete where condition, so it has to be empty or
    // begin with its own "and". The final order puts the newest document last, which is where
    // openList() goes.
    return QStringLiteral("select * from 财_收支主表 where 流水号 in (select 流水号 from 财_收支主表 where 收支=:k "
                          "order by 流水号 desc limit 100)") +
           session().gShopAndFilter + QStringLiteral(" order by 流水号");
}

}  // namespace

IncomeExpenseScreen::IncomeExpenseScreen(QWidget *parent) : FirstShow<QDialog>(parent)
{
    // Closing destroys the dialog, so it has to be created with new and must not be used after it
    // has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // The caller chooses the kind through gFormMode. It is kept in m_income at once because
    // setEditing() later overwrites the same session field with 0 or 1.
    m_income = session().gFormMode == 2;
    tabs = named<QTabWidget>(this, "PageControl1");
    buildPage(m_out, false);
    buildPage(m_in, true);
    tabs->addTab(m_out.sheet, inoutText(kExpenseTexts.sheetCaption));
    tabs->addTab(m_in.sheet, inoutText(kIncomeTexts.sheetCaption));
    // Both pages are built and the one of the other kind is hidden. The indexes 0 and 1 rely on
    // the expense tab having been added first.
    tabs->setTabVisible(m_income ? 0 : 1, false);
    tabs->setCurrentIndex(m_income ? 1 : 0);
    setWindowTitle(inoutText(textsOf(m_income).screenCaption));
    auto *v = new QVBoxLayout(this);
    v->addWidget(tabs);
    resize(900, 620);
}

IncomeExpenseScreen::~IncomeExpenseScreen() = default;

// Builds one page and wires it up. The lambdas below keep a reference to p, so the Page has to
// live as long as the connections; m_out and m_in do, a local Page would not.
void IncomeExpenseScreen::buildPage(Page &p, bool income)
{
    const InoutTexts &t = textsOf(income);
    p.income = income;
    p.sheet = new QWidget(this);
    p.sheet->setObjectName(income ? QStringLiteral("t2") : QStringLiteral("t1"));
    auto *bar = named<QWidget>(p.sheet, "ToolBar1");
    p.bPrior = inoutButton(bar, "b1", QStringLiteral("前单"));
    p.bNext = inoutButton(bar, "b2", QStringLiteral("后单"));
    p.bAdd = inoutButton(bar, "b3", QStringLiteral("新增"));
    p.bModify = inoutButton(bar, "b4", QStringLiteral("修改"));
    p.bDelete = inoutButton(bar, "b5", QStringLiteral("删除"));
    p.bPrint = inoutButton(bar, "b6", QStringLiteral("打印"));
    p.bExit = inoutButton(bar, "b7", QStringLiteral("退出"));
    p.searchBox = named<QLineEdit>(bar, "e_find");
    p.bSearch = inoutButton(bar, "b8", QStringLiteral("单号查询"));
    p.design = named<QCheckBox>(bar, "c_design", QStringLiteral("打印设计"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(p.bPrior), static_cast<QWidget *>(p.bNext), static_cast<QWidget *>(p.bAdd),
                       static_cast<QWidget *>(p.bModify), static_cast<QWidget *>(p.bDelete), static_cast<QWidget *>(p.bPrint),
                       static_cast<QWidget *>(p.bExit)})
        barRow->addWidget(w);
    barRow->addSpacing(12);
    barRow->addWidget(p.searchBox);
    barRow->addWidget(p.bSearch);
    barRow->addWidget(p.design);
    barRow->addStretch();

    auto *form = named<QWidget>(p.sheet, "Panel1");
    p.no = namedReadOnly(form, "e1");
    p.serial = namedReadOnly(form, "e2");
    p.date = namedDate(form, "e3");
    p.account = named<QComboBox>(form, "e4");
    p.handler = named<QComboBox>(form, "e5");
    p.ticket = named<QLineEdit>(form, "e6");
    // The same limit of 30 that IncomeExpenseBook::save() cuts the ticket to, so what the operator
    // can type is stored whole. The note box below pairs with the cut to 40 in the same way.
    p.ticket->setMaxLength(30);
    p.method = named<QComboBox>(form, "e7");
    p.total = namedReadOnly(form, "e8");
    p.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p.maker = namedReadOnly(form, "e9");
    for (QComboBox *c : {p.account, p.handler, p.method})
        c->setMinimumWidth(150);
    p.stamp = named<QToolButton>(form, "skpic");
    p.stamp->setIconSize(QSize(64, 40));
    p.stamp->setAutoRaise(true);
    auto *grid = new QGridLayout(form);
    layOutForm(grid, form,
               {{{inoutText(t.noCaption), p.no}, {QStringLiteral("流 水 号"), p.serial}, {inoutText(t.dateCaption), p.date}},
                {{inoutText(t.accountCaption), p.account}, {QStringLiteral("经 办 人"), p.handler},
                 {QStringLiteral("票号"), p.ticket}},
                {{inoutText(t.methodCaption), p.method}, {inoutText(t.totalCaption), p.total},
                 {QStringLiteral("制单人员"), p.maker}}});
    grid->addWidget(p.stamp, 0, 6, 3, 1);

    p.entry = named<QWidget>(p.sheet, "P_1");
    p.category = named<QComboBox>(p.entry, "c1");
    p.category->setMaxVisibleItems(20);
    p.category->setMinimumWidth(160);
    p.bSubjects = inoutButton(p.entry, "b9", QStringLiteral("…"));
    p.bSubjects->setMinimumWidth(24);
    p.department = named<QComboBox>(p.entry, "c2");
    p.department->setMinimumWidth(160);
    p.note = named<QLineEdit>(p.entry, "c3");
    p.note->setMaxLength(40);
    p.amount = named<QLineEdit>(p.entry, "c4");
    p.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p.bSubmit = inoutButton(p.entry, "b10", QStringLiteral("提交"));
    auto *entryRow = new QHBoxLayout(p.entry);
    entryRow->setContentsMargins(0, 0, 0, 0);
    entryRow->addWidget(new QLabel(inoutText(t.categoryCaption), p.entry));
    entryRow->addWidget(p.category);
    entryRow->addWidget(p.bSubjects);
    entryRow->addWidget(new QLabel(QStringLiteral("所属部门"), p.entry));
    entryRow->addWidget(p.department);
    entryRow->addWidget(new QLabel(QStringLiteral("说明"), p.entry));
    entryRow->addWidget(p.note, 1);
    entryRow->addWidget(new QLabel(QStringLiteral("金额"), p.entry));
    entryRow->addWidget(p.amount);
    entryRow->addWidget(p.bSubmit);
    // The entry row is shown only during an edit; setEditing() switches it on and off.
    p.entry->hide();

    p.list = new DataSet(this);
    p.list->setObjectName(income ? QStringLiteral("q3") : QStringLiteral("q1"));
    p.lines = new DataSet(this);
    p.lines->setObjectName(income ? QStringLiteral("q4") : QStringLiteral("q2"));
    p.lines->setUpdateTable(QStringLiteral("财_收支明细"));
    p.lines->setCounterField(QStringLiteral("编号"));
    p.grid = named<DataGrid>(p.sheet, "g1");
    p.grid->setDataSet(p.lines);
    // This column and the next show names looked up from ids by bindLines(), so they stay
    // read-only even while the grid is open for editing. To change a category or department the
    // line is deleted and entered again; note and amount can be edited in place.
    GridColumn kind = GridColumn::text(QStringLiteral("收支类别"), 150);
    kind.readOnly = true;
    GridColumn dept = GridColumn::text(QStringLiteral("所属部门"), 150);
    dept.readOnly = true;
    p.grid->setColumns({kind, dept, GridColumn::text(QStringLiteral("说明"), 260),
                        GridColumn::number(QStringLiteral("金额"), QStringLiteral("0.00"), 110, FooterKind::Sum)});
    p.grid->setReadOnly(true);
    auto *dropLine = new QAction(QStringLiteral("删行-删除本行数据"), p.grid);
    p.grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    p.grid->addAction(dropLine);

    auto *v = new QVBoxLayout(p.sheet);
    v->addWidget(bar);
    v->addWidget(form);
    v->addWidget(p.entry);
    v->addWidget(p.grid, 1);

    // addClick() and modifyClick() have two roles: while browsing they start an edit, and during
    // an edit the same buttons save and cancel it.
    connect(p.bAdd, &QToolButton::clicked, this, &IncomeExpenseScreen::addClick);
    connect(p.bModify, &QToolButton::clicked, this, &IncomeExpenseScreen::modifyClick);
    connect(p.bDelete, &QToolButton::clicked, this, &IncomeExpenseScreen::deleteClick);
    connect(p.bPrint, &QToolButton::clicked, this, &IncomeExpenseScreen::printClick);
    connect(p.bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(p.bSearch, &QToolButton::clicked, this, &IncomeExpenseScreen::searchClick);
    connect(p.bSubmit, &QToolButton::clicked, this, &IncomeExpenseScreen::submitClick);
    connect(p.amount, &QLineEdit::returnPressed, this, &IncomeExpenseScreen::submitClick);
    connect(p.note, &QLineEdit::returnPressed, p.amount, [&p] { p.amount->setFocus(); });
    connect(dropLine, &QAction::triggered, this, &IncomeExpenseScreen::deleteLineClick);
    connect(p.design, &QCheckBox::toggled, this, [&p] { MainWindow::CheckDesignRight(p.design); });
    connect(p.bPrior, &QToolButton::clicked, this, [&p] { MainWindow::PriorRecord(p.list); });
    connect(p.bNext, &QToolButton::clicked, this, [&p] { MainWindow::NextRecord(p.list); });
    // Moving through the list refreshes the page only while browsing. During an edit a scroll
    // would otherwise overwrite the typed header and bind the grid back to the saved lines.
    connect(p.list, &DataSet::afterScroll, this, [this, &p] {
        if (m_editState == 0)
            showCurrent(p);
    });
    // The total follows each posted or deleted line, whether it came from the entry row or from
    // typing in the grid.
    connect(p.lines, &DataSet::afterPost, this, [this, &p] { updateTotal(p); });
    connect(p.lines, &DataSet::afterDelete, this, [this, &p] { updateTotal(p); });
    // An empty page has no number, so there is nothing to audit and the click is ignored.
    connect(p.stamp, &QToolButton::clicked, this, [&p] {
        if (!p.no->text().isEmpty())
            LoginDialog::ToggleAudit(p.no->text(), p.stamp, p.bAdd);
    });
    connect(p.category, &QComboBox::activated, p.department, [&p] { p.department->setFocus(); });
    connect(p.department, &QComboBox::activated, p.note, [&p] { p.note->setFocus(); });
    connect(p.bSubjects, &QToolButton::clicked, this, [this, &p] {
        openSettingsScreen(textsOf(p.income).subjectEditorMode);
        // The settings screen shares the session's form mode, so after it closes the value is set
        // again to what setEditing() uses: 1 while browsing, 0 during an edit.
        session().gFormMode = m_editState == 0 ? 1 : 0;
        const QVariant chosen = p.category->currentData();
        fillChoices(p);
        selectInoutChoice(p.category, chosen);
    });
}

// Loads the lookup data, then the list. The order matters because showCurrent() picks account,
// handler and method by id from boxes that fillChoices() must have filled. A failed load is
// reported and the list is still opened.
void IncomeExpenseScreen::FormShow()
{
    Page &p = page();
    try {
        // These are closed first so that they are read again and pick up changes made since they
        // were opened; payment types and departments are only opened if they are not open yet.
        for (DataSet *q : {DM()->Q_Expenses, DM()->Q_Incom, DM()->Q_Subject}) {
            q->close();
            DM()->EnsureOpen(q);
        }
        DM()->EnsureOpen(DM()->Q_Paytype);
        DM()->EnsureOpen(DM()->Q_Department);
        fillChoices(p);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取资料失败：") + errorMessage(e));
    }
    setEditing(p, false);
    openList(p, inoutListSql(), {{QStringLiteral("k"), p.income ? 1 : 0}});
}

void IncomeExpenseScreen::fillChoices(Page &p)
{
    Db &db = DM()->main();
    const Session &s = session();
    const DbRows banks =
        db.select(QStringLiteral("select 账户编号,账户名称 from 财_账户 where shopid=:a order by 账户编号"), {{QStringLiteral("a"), s.gShopId}});
    p.account->clear();
    for (int i = 0; i < banks.size(); ++i)
        p.account->addItem(banks.value(i, QStringLiteral("账户名称")).toString(), banks.value(i, QStringLiteral("账户编号")).toInt());
    // Staff of every branch are offered, but not those marked 离职. A saved document whose handler
    // has since left shows an empty handler box, and changing that document requires choosing
    // another handler.
    const DbRows staff = db.select(QStringLiteral("select 编号,名字 from 雇员资料 where 离职=0 order by shopid,名字"));
    p.handler->clear();
    for (int i = 0; i < staff.size(); ++i)
        p.handler->addItem(staff.value(i, QStringLiteral("名字")).toString(), staff.value(i, QStringLiteral("编号")).toInt());
    const DbRows methods =
        db.select(QStringLiteral("select 排列编号,类别名字 from 公共数据表 where 类别=6 order by 排列编号"));
    p.method->clear();
    for (int i = 0; i < methods.size(); ++i)
        p.method->addItem(methods.value(i, QStringLiteral("类别名字")).toString(), methods.value(i, QStringLiteral("排列编号")).toInt());
    // The code is compared as text, so the prefix decides: for income 50201 matches 502%, while
    // 1502 does not.
    fillTreeCombo(p.category,
                  db.select(p.income ? QStringLiteral("select 科目编号,科目名称,所属科目 from 财_会计科目 where "
                                                      "cast(科目编号 as varchar(20)) like '502%' order by 科目编号")
                                     : QStringLiteral("select 科目编号,科目名称,所属科目 from 财_会计科目 where "
                                                      "cast(科目编号 as varchar(20)) like '508%' order by 科目编号")),
                  QStringLiteral("科目编号"), QStringLiteral("科目名称"), QStringLiteral("所属科目"));
    // The operator's branch's departments.
    fillTreeCombo(p.department,
                  db.select(QStringLiteral("select 编号,部门名称,所属部门 from 部门资料 where shopid=:a or 编号=0 order by 编号"),
                            {{QStringLiteral("a"), s.gShopId}}),
                  QStringLiteral("编号"), QStringLiteral("部门名称"), QStringLiteral("所属部门"));
    // addItem() on an empty box selects the first entry by itself. Clearing the choice makes the
    // operator pick one, and an untouched box then counts as missing in the save's checks.
    for (QComboBox *c : {p.account, p.handler, p.method})
        c->setCurrentIndex(-1);
}

// Replaces the browsed list and goes to its last row, the newest one. showCurrent() is called
// outright as well, so the page is right even if no scroll is signalled, if the result is empty or
// if the query failed.
void IncomeExpenseScreen::openList(Page &p, const QString &sql, const DbParamList &params)
{
    try {
        DM()->OpenSQL(p.list, sql, params);
        p.list->last();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取单据失败：") + errorMessage(e));
    }
    showCurrent(p);
}

// Fills the page from the current list row. With a closed or empty list the texts are blank, the
// boxes have no choice and the date is the session's day.
void IncomeExpenseScreen::showCurrent(Page &p)
{
    const bool any = p.list->isOpen() && !p.list->isEmpty();
    auto v = [&](const char *f) { return any ? p.list->value(QString::fromUtf8(f)) : QVariant(); };
    p.no->setText(v("单号").toString());
    p.serial->setText(v("流水号").toString());
    p.date->setDate(any ? p.list->fieldByName(QStringLiteral("日期")).asDate() : session().gToday);
    selectInoutChoice(p.account, v("来源"));
    selectInoutChoice(p.handler, v("经手人"));
    selectInoutChoice(p.method, v("方式"));
    p.ticket->setText(v("票号").toString());
    p.maker->setText(v("开单员").toString());
    // While browsing, the total is the stored header amount; during an edit updateTotal() replaces
    // it with the sum of the lines.
    p.total->setText(any ? Money::fromVariant(v("金额")).toString(2) : QString());
    // This and the stamp below work from the number box, so p.no has to be set before them.
    bindLines(p, false, p.no->text());
    MainWindow::ShowAuditStamp(p.stamp, p.no->text());
}

// Switches the grid between the saved lines of one document in the main database and the local
// scratch table. The dataset is closed and its fields cleared first because the lookup fields are
// added again on each call.
void IncomeExpenseScreen::bindLines(Page &p, bool scratch, const QString &no)
{
    try {
        p.lines->close();
        p.lines->clearFields();
        p.lines->setDb(scratch ? DM()->Connection2 : DM()->Connection1);
        p.lines->setMode(DataSet::Immediate);
        // The rows hold only ids; this lookup shows the 科目名称 whose 科目编号 equals the row's 类别, and
        // the next does the same for the department.
        p.lines->addLookupField(QStringLiteral("收支类别"), FieldType::String, QStringLiteral("类别"), DM()->Q_Subject,
                                QStringLiteral("科目编号"), QStringLiteral("科目名称"));
        p.lines->addLookupField(QStringLiteral("所属部门"), FieldType::String, QStringLiteral("部门"), DM()->Q_Department,
                                QStringLiteral("编号"), QStringLiteral("部门名称"));
        // The scratch copy holds the one document being edited.
        p.lines->setSql(scratch ? QStringLiteral("select * from 财_收支明细 order by 编号")
                                : QStringLiteral("select * from 财_收支明细 where 单号=:a order by 编号"));
        // The scratch query has no :a, so a parameter left from the previous binding is dropped
        // and set again only for the saved lines.
        p.lines->clearParams();
        if (!scratch)
            p.lines->setParam(QStringLiteral("a"), no);
        p.lines->open();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取明细失败：") + errorMessage(e));
    }
    // The grid may be edited only on scratch rows; an edit on the other binding would go to the
    // saved lines, past the checks and the cash flow in IncomeExpenseBook.
    p.grid->setReadOnly(!scratch);
}

// Adds up the rows now in the grid, so 120.00 and -20.00 show as 100.00. The figure is for display
// only: the save computes its own total from the document's lines.
void IncomeExpenseScreen::updateTotal(Page &p)
{
    Money total;
    if (p.lines->isOpen()) {
        const int f = p.lines->fieldIndex(QStringLiteral("金额"));
        for (int r = 0; r < p.lines->recordCount(); ++r)
            total += Money::fromVariant(p.lines->valueAt(r, f));
    }
    p.total->setText(total.toString(2));
}

// Puts the page into or out of editing. The form mode is set first because the button helper
// receives only the buttons, not the state.
void IncomeExpenseScreen::setEditing(Page &p, bool on)
{
    session().gFormMode = on ? 0 : 1;
    MainWindow::SetEditButtons4(p.bAdd, p.bModify, p.bNext, p.bPrior, p.bPrint, p.bDelete);
    for (QWidget *w : {static_cast<QWidget *>(p.date), static_cast<QWidget *>(p.account), static_cast<QWidget *>(p.handler),
                       static_cast<QWidget *>(p.ticket), static_cast<QWidget *>(p.method)})
        w->setEnabled(on);
    // A search would replace the list under a running edit, so it is off until the edit ends;
    // searchClick() tests the state again.
    p.bSearch->setEnabled(!on);
    p.entry->setVisible(on);
}

// Income and expense pages report a refusal through different message boxes. Pass nullptr as focus
// to leave the focus where it is.
void IncomeExpenseScreen::refuse(Page &p, const QString &text, QWidget *focus)
{
    if (p.income)
        desktop().messages().information(inoutText(kInoutTitle), text);
    else
        MainWindow::ShowInfo(text);
    if (focus)
        focus->setFocus();
}

void IncomeExpenseScreen::addClick()
{
    Page &p = page();
    // During an edit this button is the save button, and the right to add was already asked when
    // the edit started.
    if (m_editState != 0) {
        save(p);
        return;
    }
    const InoutTexts &t = textsOf(p.income);
    if (!LoginDialog::HasRight(t.rightAdd))
        return;
    try {
        // The scratch table is emptied before any state changes, so if that fails the screen is
        // still browsing and the shown document is untouched.
        DM()->ClearScratchTable(QStringLiteral("财_收支明细"));
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("清空明细失败：") + errorMessage(e));
        return;
    }
    m_editState = 1;
    setEditing(p, true);
    // The number shown is a proposal; the save draws the number it stores.
    p.no->setText(MainWindow::NewDocumentNo(inoutText(t.prefix), QStringLiteral("财_收支主表"), QStringLiteral("单号")));
    p.serial->clear();
    p.date->setDate(session().gToday);
    for (QComboBox *c : {p.account, p.handler, p.method})
        c->setCurrentIndex(-1);
    p.ticket->clear();
    p.maker->setText(session().gOperatorName);
    // The grid must be on the empty scratch table before the total is computed, or the total would
    // still be that of the document shown before.
    bindLines(p, true, QString());
    updateTotal(p);
    MainWindow::ShowAuditStamp(p.stamp, QString());
    p.handler->setFocus();
}

// Starts a change of the shown document, or cancels the running edit. The header boxes keep the
// values showCurrent() put there; only the lines are copied, so the saved rows stay as they are
// until save() succeeds.
void IncomeExpenseScreen::modifyClick()
{
    Page &p = page();
    if (m_editState != 0) {
        cancelEdit(p);
        return;
    }
    const InoutTexts &t = textsOf(p.income);
    // The empty list is tested first, because the branch check needs a current row. These tests
    // stop a hopeless edit early; IncomeExpenseBook repeats the branch and audit checks under a
    // lock when saving.
    if (MainWindow::CheckEmpty(p.list) || DM()->CheckOtherBranch(p.list) || !LoginDialog::HasRight(t.rightModify) ||
        DM()->CheckAudited(p.no->text()))
        return;
    try {
        DM()->ClearScratchTable(QStringLiteral("财_收支明细"));
        const DbRows saved = DM()->main().select(
            QStringLiteral("select 单号,类别,部门,说明,金额 from 财_收支明细 where 单号=:a order by 编号"),
            {{QStringLiteral("a"), p.no->text()}});
        // The rows are copied value by value, so the columns of the select and of insertRows()
        // have to stay in the same order. Ordering by 编号 keeps the lines in their saved sequence.
        QVector<QVariantList> rows;
        for (int i = 0; i < saved.size(); ++i)
            rows.append(saved.rows.at(i));
        DM()->local().insertRows(QStringLiteral("财_收支明细"),
                                 {QStringLiteral("单号"), QStringLiteral("类别"), QStringLiteral("部门"), QStringLiteral("说明"),
                                  QStringLiteral("金额")},
                                 rows);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取明细失败：") + errorMessage(e));
        return;
    }
    m_editState = 2;
    setEditing(p, true);
    p.maker->setText(session().gOperatorName);
    bindLines(p, true, QString());
    updateTotal(p);
    p.category->setFocus();
}

void IncomeExpenseScreen::submitClick()
{
    Page &p = page();
    if (m_editState == 0)
        return;
    Money amount;
    // Category and department count as chosen by their position, not their id, because the
    // department list can contain an entry with id 0.
    const IncomeExpenseCheck c = checkIncomeExpenseLine(p.income, p.category->currentIndex() >= 0,
                                                        p.department->currentIndex() >= 0, p.amount->text(), &amount);
    if (!c.message.isEmpty()) {
        desktop().messages().information(inoutText(kInoutTitle), c.message);
        QWidget *focus = c.box == QLatin1String("category")     ? static_cast<QWidget *>(p.category)
                         : c.box == QLatin1String("department") ? static_cast<QWidget *>(p.department)
                                                                : static_cast<QWidget *>(p.amount);
        focus->setFocus();
        return;
    }
    try {
        p.lines->append();
        // The number written here does not reach the saved document: save() reads only category,
        // department, note and amount, and IncomeExpenseBook sets the number it has drawn.
        p.lines->fieldByName(QStringLiteral("单号")).setValue(p.no->text());
        p.lines->fieldByName(QStringLiteral("类别")).setValue(p.category->currentData().toInt());
        p.lines->fieldByName(QStringLiteral("部门")).setValue(p.department->currentData().toInt());
        p.lines->fieldByName(QStringLiteral("说明")).setValue(p.note->text());
        p.lines->fieldByName(QStringLiteral("金额")).setValue(amount.toVariant());
        p.lines->post();
    } catch (const std::exception &e) {
        // A failed post can leave the new row half entered; it is cancelled so the dataset can be
        // used again. The entry boxes keep their text for another try.
        if (p.lines->state() != DataSet::Browse)
            p.lines->cancel();
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("明细没有提交：") + errorMessage(e));
        return;
    }
    // Category and department stay selected, which makes it quick to enter several similar lines.
    p.note->clear();
    p.amount->clear();
    p.category->setFocus();
}

void IncomeExpenseScreen::deleteLineClick()
{
    Page &p = page();
    // Outside an edit the grid shows saved rows of the main database, and removing one there would
    // bypass the document's total and cash flow.
    if (m_editState == 0 || MainWindow::CheckEmpty(p.lines))
        return;
    try {
        p.lines->remove();
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("删行失败：") + errorMessage(e));
    }
}

void IncomeExpenseScreen::save(Page &p)
{
    const InoutTexts &t = textsOf(p.income);
    IncomeExpenseDocument d;
    // Only a change passes its number on. For a new document it stays empty, which tells
    // IncomeExpenseBook to insert and draw a number, whatever number the box proposes.
    d.no = m_editState == 2 ? p.no->text() : QString();
    d.income = p.income;
    d.date = p.date->date();
    d.account = inoutChoice(p.account);
    d.handlerId = inoutChoice(p.handler);
    d.ticket = p.ticket->text();
    d.method = inoutChoice(p.method);
    const bool lineInEdit = p.lines->state() == DataSet::Edit || p.lines->state() == DataSet::Insert;
    if (p.lines->isOpen()) {
        const int fs = p.lines->fieldIndex(QStringLiteral("类别")), fd = p.lines->fieldIndex(QStringLiteral("部门")),
                  fn = p.lines->fieldIndex(QStringLiteral("说明")), fa = p.lines->fieldIndex(QStringLiteral("金额"));
        // Each line is built by position, so the values have to follow the member order of
        // IncomeExpenseLine: subject, department, note, amount.
        for (int r = 0; r < p.lines->recordCount(); ++r)
            d.lines.append({p.lines->valueAt(r, fs).toInt(), p.lines->valueAt(r, fd).toInt(),
                            p.lines->valueAt(r, fn).toString(), Money::fromVariant(p.lines->valueAt(r, fa))});
    }
    // The checks run here as well as in IncomeExpenseBook::save() so that the focus can go to the
    // box at fault before anything is asked. A fault in the lines leads to the category box.
    const IncomeExpenseCheck c = checkIncomeExpenseDocument(d);
    if (!c.message.isEmpty()) {
        QWidget *focus = c.box == QLatin1String("handler")  ? static_cast<QWidget *>(p.handler)
                         : c.box == QLatin1String("ticket") ? static_cast<QWidget *>(p.ticket)
                         : c.box == QLatin1String("method") ? static_cast<QWidget *>(p.method)
                         : c.box == QLatin1String("date")   ? static_cast<QWidget *>(p.date)
                         : c.box == QLatin1String("account") ? static_cast<QWidget *>(p.account)
                                                             : static_cast<QWidget *>(p.category);
        refuse(p, c.message, focus);
        return;
    }
    // A grid row still being edited has not been posted, so the save stops until the operator has
    // posted or cancelled it.
    if (lineInEdit) {
        MainWindow::ShowInfo(QStringLiteral("更改数据没有提交,请刷新修改数据!"));
        return;
    }
    const QString question = m_editState == 1 ? (p.income ? inoutText(t.confirmNew) + p.no->text() : inoutText(t.confirmNew))
                                              : inoutText(t.confirmModify) + p.no->text();
    if (MainWindow::AskDeclined(question))
        return;
    QString no;
    try {
        no = IncomeExpenseBook(DM()->main()).save(d);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("单据没有保存，数据没有改变：") + errorMessage(e));
        // m_editState is unchanged at this point, so after a failed save the edit goes on with all
        // boxes and scratch lines in place.
        return;
    }
    const bool adding = m_editState == 1;
    MainWindow::ShowInfo(inoutText(adding ? t.savedNew : t.savedModify));
    // Set before the list is reloaded, so that scrolling in it refreshes the page again.
    m_editState = 0;
    try {
        DM()->ClearScratchTable(QStringLiteral("财_收支明细"));
    } catch (const std::exception &) {
        // A scratch copy left behind is emptied when the next edit starts.
    }
    setEditing(p, false);
    openList(p, inoutListSql(), {{QStringLiteral("k"), p.income ? 1 : 0}});
    // openList() stops at the newest document, so the saved one is looked up by the number that
    // save() returned. If it is not among the rows, for example an older document found by search,
    // the newest one stays on show.
    if (p.list->locate(QStringLiteral("单号"), no))
        showCurrent(p);
}

void IncomeExpenseScreen::cancelEdit(Page &p)
{
    // A row still in edit is given up first, before the table beneath it is emptied.
    if (p.lines->state() != DataSet::Browse && p.lines->isOpen())
        p.lines->cancel();
    m_editState = 0;
    try {
        DM()->ClearScratchTable(QStringLiteral("财_收支明细"));
    } catch (const std::exception &) {
    }
    setEditing(p, false);
    // Binds the grid back to the saved lines and refills the header from the list row, which
    // discards everything typed.
    showCurrent(p);
}

void IncomeExpenseScreen::deleteClick()
{
    Page &p = page();
    const InoutTexts &t = textsOf(p.income);
    if (m_editState != 0 || MainWindow::CheckEmpty(p.list) || DM()->CheckOtherBranch(p.list) ||
        !LoginDialog::HasRight(t.rightDelete))
        return;
    // The number is copied so that the question, the deletion and its error message all concern
    // the same document.
    const QString no = p.no->text();
    // An audited document is refused before the question is asked. remove() checks again under a
    // lock, since the document may be audited while the question is open.
    if (DM()->CheckAudited(no) || MainWindow::AskDeclined(inoutText(t.deleteQuestion) + no))
        return;
    try {
        IncomeExpenseBook(DM()->main()).remove(no);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("单据没有删除，数据没有改变：") + errorMessage(e));
        return;
    }
    if (p.income)
        MainWindow::ShowDeleted();
    openList(p, inoutListSql(), {{QStringLiteral("k"), p.income ? 1 : 0}});
}

void IncomeExpenseScreen::printClick()
{
    Page &p = page();
    const InoutTexts &t = textsOf(p.income);
    // Printing is possible only while browsing, when p.lines holds the saved lines that belong to
    // the current row of p.list.
    if (m_editState != 0 || !LoginDialog::HasRight(t.rightPrint) || MainWindow::CheckEmpty(p.list))
        return;
    // Account and method are passed as the text shown in their boxes, because the list row holds
    // only their ids.
    Mainfrm()->printTemplate(inoutText(t.templateName),
                             {{p.list, QStringLiteral("开支收入主表")}, {p.lines, QStringLiteral("开支收入明细")}},
                             {{QStringLiteral("流水号"), p.serial->text()},
                              {p.income ? QStringLiteral("收款方式") : QStringLiteral("付款方式"), p.method->currentText()},
                              {p.income ? QStringLiteral("收款账户") : QStringLiteral("付款账户"), p.account->currentText()},
                              {QStringLiteral("业务日期"), p.date->date().toString(QStringLiteral("yyyy-MM-dd"))},
                              {QStringLiteral("单据标题"), session().gCompanyName + inoutText(t.titleWord)}},
                             p.design->isChecked());
}

void IncomeExpenseScreen::searchClick()
{
    Page &p = page();
    if (m_editState != 0) {
        MainWindow::ShowSaveFirst();
        return;
    }
    const QString text = p.searchBox->text().trimmed();
    if (text.isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("请输入查找单号~！"));
        p.searchBox->setFocus();
        return;
    }
    // The search has no limit of 100, so it also reaches older documents. Its result stays as the
    // browsed list until a save, a deletion or another search replaces it. The escape character
    // has to be the one containsPattern() writes.
    openList(p,
             QStringLiteral("select * from 财_收支主表 where 单号 like :t escape '!' ") + session().gShopAndFilter +
                 QStringLiteral(" and 收支=:k order by 流水号"),
             {{QStringLiteral("t"), containsPattern(text)}, {QStringLiteral("k"), p.income ? 1 : 0}});
}

// Returns true, after telling the operator, while an edit is open; an edit has to end by save or
// cancel before the dialog may go.
bool IncomeExpenseScreen::refuseClosing()
{
    if (m_editState == 0)
        return false;
    MainWindow::ShowInfo(inoutText(textsOf(m_income).closing));
    return true;
}

void IncomeExpenseScreen::closeEvent(QCloseEvent *e)
{
    if (refuseClosing()) {
        e->ignore();
        return;
    }
    // The form mode is reset only once closing is certain; after a refusal it has to keep the
    // editing value.
    session().gFormMode = 1;
    FirstShow<QDialog>::closeEvent(e);
}

// Escape reaches a QDialog through reject() without a close event, so the same guard is needed
// here. The base closeEvent() may call reject() in turn, which is harmless because no edit is open
// by then.
void IncomeExpenseScreen::reject()
{
    if (refuseClosing())
        return;
    session().gFormMode = 1;
    FirstShow<QDialog>::reject();
}

}  // namespace tavk

#include "moc_income_expense_screen.cpp"
