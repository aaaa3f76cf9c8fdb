/*
 * Lists business records from 审核业务视图, lets the user tick or untick their audit box, and writes the
 * changes to 财_审核 in one transaction. FormShow loads the unaudited rows and XPButton1Click
 * replaces them with a filtered query. Both go through openList, which remembers the statement so
 * that b1Click can reload the same list after saving. Edits collect in the batch-mode dataset q1
 * until b1Click applies them, and q1BeforePost fills in the auditor as rows are posted.
 */
#include "core/admin/batch_audit_screen.h"

#include "core/shell/admin_widgets.h"
#include "core/services/data_module.h"
#include "core/shell/document_opener.h"
#include "core/shell/main_window.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kLoadFailed = QStringLiteral("读取审核业务失败");

}  // namespace

// Builds and wires the widgets only; the queries wait for FormShow.
BatchAuditScreen::BatchAuditScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("Mskfrm"));
    setWindowTitle(QStringLiteral("业务审核"));

    QHBoxLayout *tools = nullptr;
    toolbar = adminToolbar(this,
        {{&b0, "b0", QStringLiteral("退出")},
         {&b1, "b1", QStringLiteral("审核单据")},
         {&b2, "b2", QStringLiteral("批量选取")}}, &tools);
    b2->setToolTip(QStringLiteral("你可以按批量选择进行批量选取,然后按审核键执行审核和反审核操作"));
    tools->addWidget(new QLabel(QStringLiteral("说明：选取审核单据（在审核选框上打勾/反审核不打勾）按‘审核单据’按键确认操作。"), toolbar));
    tools->addStretch();

    auto *filter = new QWidget(this);
    auto *fl = new QHBoxLayout(filter);
    fl->setContentsMargins(4, 2, 4, 2);
    d1 = namedDate(filter, "d1");
    d2 = namedDate(filter, "d2");
    c5 = named<QCheckBox>(filter, "c5", QStringLiteral("按日期范围"));
    fl->addWidget(new QLabel(QStringLiteral("开始日期"), filter));
    fl->addWidget(d1);
    fl->addWidget(new QLabel(QStringLiteral("结束日期"), filter));
    fl->addWidget(d2);
    fl->addWidget(c5);

    // Radio buttons exclude each other within one parent, so the status and search choices need
    // separate boxes to stay independent.
    auto *statusBox = new QGroupBox(filter);
    auto *sl = new QHBoxLayout(statusBox);
    s1 = named<QRadioButton>(statusBox, "s1", QStringLiteral("所有业务"));
    s2 = named<QRadioButton>(statusBox, "s2", QStringLiteral("未审核业务"));
    s3 = named<QRadioButton>(statusBox, "s3", QStringLiteral("已审核业务"));
    for (QRadioButton *r : {s1, s2, s3})
        sl->addWidget(r);
    // Must agree with the first query in FormShow, which lists rows with 审核=0.
    s2->setChecked(true);
    auto *kindBox = new QGroupBox(filter);
    auto *kl = new QHBoxLayout(kindBox);
    v1 = named<QRadioButton>(kindBox, "v1", QStringLiteral("单据号查询"));
    v2 = named<QRadioButton>(kindBox, "v2", QStringLiteral("按科目名称查询"));
    v3 = named<QRadioButton>(kindBox, "v3", QStringLiteral("按操作员查询"));
    for (QRadioButton *r : {v1, v2, v3})
        kl->addWidget(r);
    v2->setChecked(true);
    fl->addWidget(statusBox);
    fl->addWidget(kindBox);
    fl->addWidget(new QLabel(QStringLiteral("查询内容"), filter));
    e1 = named<QComboBox>(filter, "e1");
    // The list only offers suggestions; any part of a name or number can be typed instead.
    e1->setEditable(true);
    e1->setMinimumWidth(140);
    fl->addWidget(e1);
    XPButton1 = namedButton(filter, "XPButton1", QStringLiteral("执行查询"));
    fl->addWidget(XPButton1);
    fl->addStretch();

    q1 = named<DataSet>(this, "q1");
    q1->setMode(DataSet::Batch);
    // The rows come from a view, so the table to update and its key are named here; the view has
    // to supply 自动编号.
    q1->setUpdateTable(QStringLiteral("财_审核"));
    q1->setKeyFields(QStringLiteral("自动编号"));
    g1 = named<DataGrid>(this, "g1");

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolbar);
    lay->addWidget(filter);
    lay->addWidget(g1, 1);

    connect(b0, &QPushButton::clicked, this, [this] { b0Click(); });
    connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    connect(b2, &QPushButton::clicked, this, [this] { b2Click(); });
    connect(XPButton1, &QPushButton::clicked, this, [this] { XPButton1Click(); });
    // The clicked signal fires on user action and not on setChecked, so FormShow calls v2Click
    // itself for the first fill. Choosing s1 or v1 leaves the list as it is.
    for (QRadioButton *r : {v2, s2})
        connect(r, &QRadioButton::clicked, this, [this] { v2Click(); });
    for (QRadioButton *r : {v3, s3})
        connect(r, &QRadioButton::clicked, this, [this] { v3Click(); });
    connect(g1->view(), &QTableView::doubleClicked, this, [this] { g1DblClick(); });
    connect(g1, &DataGrid::errorOccurred, this, [](const QString &m) { MainWindow::ShowInfo(m); });
    connect(q1, &DataSet::beforePost, this, [this](bool *) { q1BeforePost(); });
}

void BatchAuditScreen::FormShow()
{
    MainWindow::StyleToolbar(toolbar);
    const Session &s = session();
    d1->setDate(s.gToday);
    d2->setDate(s.gToday);
    c5->setChecked(false);
    g1->setDataSet(q1);
    // The shop filter is appended straight after a condition, so it must be empty or bring its own
    // leading "and".
    openList(QStringLiteral("select * from 审核业务视图 where 审核=0 ") + s.gShopAndFilter +
             QStringLiteral(" order by 业务时间 desc"));
    QVector<GridColumn> cols{GridColumn::text(QStringLiteral("单号"), 140),
                             GridColumn::text(QStringLiteral("业务时间"), QStringLiteral("业务日期"), 150),
                             GridColumn::text(QStringLiteral("业务编号"), 70),
                             GridColumn::text(QStringLiteral("科目名称"), 120),
                             GridColumn::text(QStringLiteral("说明"), 200),
                             GridColumn::number(QStringLiteral("金额"), QStringLiteral(",0.00"), 90),
                             GridColumn::checkBox(QStringLiteral("审核"), 50, kAudited),
                             GridColumn::text(QStringLiteral("制单人员"), 80),
                             GridColumn::text(QStringLiteral("审核人员"), 80)};
    // Only the audit box is edited in place.
    for (GridColumn &c : cols)
        c.readOnly = c.field != QStringLiteral("审核");
    g1->setColumns(cols);
    // The grid as a whole stays editable, and the column flags above lock everything but the tick.
    g1->setReadOnly(false);
    v2Click();
}

// Stores the statement before running it, so a search that fails is still the one remembered. When
// b1Click passes m_sql and m_params themselves, these are self-assignments; changing either member
// before the call to OpenSQL would change the query too.
void BatchAuditScreen::openList(const QString &sql, const DbParamList &params)
{
    m_sql = sql;
    m_params = params;
    runShowingErrors(kLoadFailed, [&] { DM()->OpenSQL(q1, sql, params); });
}

// Fills e1 from the first column of the result. The query opens before the old items are cleared,
// so if opening fails the previous list remains.
void BatchAuditScreen::fillPickList(const QString &sql)
{
    runShowingErrors(kLoadFailed, [&] {
        DataSet q(DM()->Connection1);
        q.setSql(sql);
        q.open();
        // Clearing and refilling the box changes its text, so what the user typed is kept and put
        // back.
        const QString typed = e1->currentText();
        e1->clear();
        for (q.first(); !q.eof(); q.next())
            e1->addItem(q.fieldByName(q.fieldNames().value(0)).asString());
        e1->setEditText(typed);
    });
}

void BatchAuditScreen::v2Click() { fillPickList(QStringLiteral("select 科目名称 from 财_会计科目 where 对应类别=9 ")); }

void BatchAuditScreen::v3Click()
{
    fillPickList(QStringLiteral("select 操作员 from 操作员 where 停用=0 ") + session().gShopAndFilter);
}

// Keeps 审核人 in step with the tick: the current operator when ticked, 0 when unticked. A null or
// invalid tick counts as unticked.
void BatchAuditScreen::q1BeforePost()
{
    const QVariant audit = q1->value(QStringLiteral("审核"));
    const bool audited = audit.isValid() && !audit.isNull() && audit.toInt() != 0;
    q1->setValue(QStringLiteral("审核人"), audited ? session().gOperatorId : 0);
}

void BatchAuditScreen::XPButton1Click()
{
    // Equal dates pass and mean a single day.
    if (d2->date() < d1->date()) {
        desktop().messages().information(QStringLiteral("操作提示!"), QStringLiteral("开始日期不能大于结束日期,请重新输入!"));
        d1->setFocus();
        return;
    }
    // Stays empty for s1, which lists both states; otherwise it ends in "and" because the search
    // condition follows it.
    QString status;
    if (s2->isChecked())
        status = QStringLiteral(" 审核=0 and ");
    else if (s3->isChecked())
        status = QStringLiteral(" 审核<>0 and ");
    // The search text is a bound value, never part of the statement.
    QString column = QStringLiteral("科目名称");
    // A column name cannot be bound as a parameter, so it is picked from fixed literals.
    if (v1->isChecked())
        column = QStringLiteral("单号");
    else if (v3->isChecked())
        column = QStringLiteral("制单人员");
    const QString search = QStringLiteral(" ") + column + QStringLiteral(" like :t ");
    // Typing 现金 binds %现金%, which matches anywhere in the column; an empty box binds %%, which
    // matches any non-null value.
    DbParamList params{{QStringLiteral("t"), QStringLiteral("%") + e1->currentText() + QStringLiteral("%")}};
    const QString shop = session().gShopAndFilter;
    const QString order = QStringLiteral(" order by 业务时间 desc");
    if (c5->isChecked()) {
        // The end day counts whole: rows carry a time of day.
        params.append({QStringLiteral("a"), d1->date()});
        // With both dates on 5 March the range runs from 5 March up to, but not including, 6
        // March.
        params.append({QStringLiteral("b"), d2->date().addDays(1)});
        openList(QStringLiteral("select * from 审核业务视图 where (业务时间 >= :a and 业务时间 < :b)") + shop +
                     QStringLiteral(" and  ") + status + search + order,
                 params);
    } else {
        openList(QStringLiteral("select * from 审核业务视图 where ") + status + search + shop + order, params);
    }
}

// Ticks every row of the loaded list in memory; nothing reaches the table until b1Click.
void BatchAuditScreen::b2Click()
{
    if (!q1->isOpen() || q1->isEmpty())
        return;
    runShowingErrors(kLoadFailed, [&] {
        const int at = q1->recNo();
        // Each exit must enable the controls again, so the catch block does it too before passing
        // the error on to runShowingErrors.
        q1->disableControls();
        try {
            for (q1->first(); !q1->eof(); q1->next()) {
                q1->edit();
                q1->setValue(QStringLiteral("审核"), kAudited);
                // Posting row by row runs q1BeforePost, which sets the auditor.
                q1->post();
            }
        } catch (...) {
            q1->enableControls();
            throw;
        }
        q1->enableControls();
        q1->setRecNo(at);
    });
    // Also runs after a failure, since earlier rows may already be ticked.
    g1->view()->viewport()->update();
}

void BatchAuditScreen::b1Click()
{
    if (!q1->isOpen() || q1->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有数据可操作，操作取消！"));
        return;
    }
    if (MainWindow::AskDeclined(QStringLiteral("是否执行审核业务?")))
        return;
    // All ticks and the log row are written together or not at all; on a
    // failure the ticks stay in the list.
    const bool written = runShowingErrors(QStringLiteral("审核没有完成"), [&] {
        q1->checkBrowseMode();
        Db &db = DM()->main();
        Transaction t(db);
        MainWindow::LogOperation(QStringLiteral("审核单据"));
        q1->applyUpdates();
        // An exception from the log entry or from applyUpdates skips this line, so neither is
        // committed.
        t.commit();
    });
    // Reloading after a failure would discard the unsaved ticks. After a success, rows that no
    // longer match the filter drop out: under 审核=0, those just audited disappear.
    if (written)
        openList(m_sql, m_params);
}

void BatchAuditScreen::g1DblClick()
{
    if (!q1->isOpen() || q1->isEmpty())
        return;
    DocumentOpener::OpenDocument(q1->value(QStringLiteral("单号")).toString());
}

// Inside an MDI area the surrounding frame is the window to close; otherwise the screen closes
// itself.
void BatchAuditScreen::b0Click()
{
    if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->close();
    else
        close();
}

}  // namespace tavk

#include "moc_batch_audit_screen.cpp"
