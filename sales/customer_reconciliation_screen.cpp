/*
 * Shows customer movements for a name and date range in one grid and, on request, turns the same
 * selection into a statement in a second grid. One grid is up at a time, and printing, exporting
 * and the totals follow it. A query keeps its SQL and parameters in m_sql and m_params; the
 * statement reruns exactly those, writes the result to the local database and opens it from there.
 * The enabled state of b_statement doubles as the mark that the current query has no statement
 * yet.
 */
#include "sales/customer_reconciliation_screen.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/screens/document_parts.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/form_kit.h"
#include "platform/grid_print.h"
#include "platform/number_format.h"
#include "sales/customer_statement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// The mask has one part for positive and zero amounts and one for negative ones, so 1234.5 reads
// 1,234.50 and -1234.5 reads -1,234.50.
QString reconciliationMoney(const Money &m) { return formatNumber(m, QStringLiteral(",0.00;-,0.00")); }

QVector<GridColumn> movementColumns()
{
    const QString mask = QStringLiteral(",0.00;-,0.00");
    GridColumn no = GridColumn::text(QStringLiteral("单号"), 130);
    no.footer = FooterKind::Text;
    no.footerText = QStringLiteral("合计");
    return {no,
            GridColumn::text(QStringLiteral("客户编号"), 70),
            GridColumn::text(QStringLiteral("客户名称"), 150),
            GridColumn::text(QStringLiteral("业务日期"), 130),
            GridColumn::text(QStringLiteral("业务编号"), 70),
            GridColumn::text(QStringLiteral("科目名称"), QStringLiteral("业务科目"), 110),
            GridColumn::text(QStringLiteral("备注"), 150),
            GridColumn::number(QStringLiteral("借入金额"), mask, 100, FooterKind::Sum),
            GridColumn::number(QStringLiteral("借出金额"), mask, 100, FooterKind::Sum)};
}

QVector<GridColumn> statementColumns()
{
    const QString mask = QStringLiteral(",0.00;-,0.00");
    return {GridColumn::text(QStringLiteral("编号"), QStringLiteral("序号"), 50),
            GridColumn::text(QStringLiteral("单号"), 130),
            GridColumn::text(QStringLiteral("客户名称"), 150),
            GridColumn::text(QStringLiteral("业务日期"), 130),
            GridColumn::text(QStringLiteral("科目名称"), QStringLiteral("业务科目"), 110),
            GridColumn::text(QStringLiteral("备注"), 150),
            GridColumn::number(QStringLiteral("借入金额"), mask, 100, FooterKind::Sum),
            GridColumn::number(QStringLiteral("借出金额"), mask, 100, FooterKind::Sum),
            GridColumn::number(QStringLiteral("结余金额"), mask, 100)};
}

QToolButton *reconciliationButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(parent, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(52);
    return b;
}

}  // namespace

CustomerReconciliationScreen::CustomerReconciliationScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Kfdzfrm"));
    setWindowTitle(QStringLiteral("客户对账管理"));
    setAttribute(Qt::WA_DeleteOnClose);

    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    q2 = new DataSet(this);
    q2->setObjectName(QStringLiteral("q2"));

    auto *close = reconciliationButton(this, "b1", QStringLiteral("退出"));
    b_print = reconciliationButton(this, "b2", QStringLiteral("打印"));
    auto *menu = new QMenu(b_print);
    QAction *printStatement = menu->addAction(QStringLiteral("打印客户对账表"));
    QAction *printAll = menu->addAction(QStringLiteral("打印报表全部数据"));
    a_selected = menu->addAction(QStringLiteral("打印报表所选数据"));
    QAction *excel = menu->addAction(QStringLiteral("导出Excel数据"));
    QAction *web = menu->addAction(QStringLiteral("导出WEB报表"));
    b_print->setMenu(menu);
    b_print->setPopupMode(QToolButton::InstantPopup);
    f1 = named<QComboBox>(this, "f1");
    f1->setEditable(true);
    f1->setMinimumWidth(180);
    auto *lookup = reconciliationButton(this, "sb1", QStringLiteral("…"));
    lookup->setMinimumWidth(24);
    b_query = reconciliationButton(this, "b3", QStringLiteral("查询"));
    b_statement = reconciliationButton(this, "b4", QStringLiteral("对账"));
    c1 = named<QCheckBox>(this, "c1", QString());
    c1->setChecked(true);
    d1 = namedDate(this, "d1");
    d2 = namedDate(this, "d2");
    auto *bar = new QHBoxLayout;
    bar->addWidget(close);
    bar->addWidget(b_print);
    bar->addWidget(new QLabel(QStringLiteral("输入要查询的单位名称:"), this));
    bar->addWidget(f1);
    bar->addWidget(lookup);
    bar->addWidget(b_query);
    bar->addWidget(b_statement);
    bar->addWidget(c1);
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    bar->addWidget(d1);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    bar->addWidget(d2);
    bar->addStretch();

    m_caption = new QLabel(this);
    m_caption->setStyleSheet(QStringLiteral("font-size: 11pt; border: 1px outset gray; padding: 2px;"));
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns(movementColumns());
    g1->setReadOnly(true);
    g1->setLayoutKey(QStringLiteral("TKfdzfrm/g1"));
    g1->setRowColours([this](int row, int) {
        const bool raises = Money::fromVariant(q1->valueAt(row, q1->fieldIndex(QStringLiteral("借入金额")))) > Money();
        return RowColours{raises ? QColor(Qt::red) : QColor(), {}};
    });
    g2 = named<DataGrid>(this, "g2");
    g2->setDataSet(q2);
    g2->setReadOnly(true);
    g2->setLayoutKey(QStringLiteral("TKfdzfrm/g2"));
    g2->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Statement lines that raise what the customer owes, on the shop's pink
    // (the Windows colour value 16372732 is blue-green-red).
    g2->setRowColours([this](int row, int) {
        // q2 is first opened in StatementClick, so the field may not be there yet; a negative
        // index must not reach valueAt.
        const int field = q2->fieldIndex(QStringLiteral("借入金额"));
        const bool raises = field >= 0 && Money::fromVariant(q2->valueAt(row, field)) > Money();
        // 16372732 is 0xF9D3FC, so read from the low byte up it gives red FC, green D3 and blue
        // F9, the order QColor takes.
        return RowColours{{}, raises ? QColor(0xFC, 0xD3, 0xF9) : QColor()};
    });
    g2->hide();

    m1 = named<QLabel>(this, "m1");
    m2 = named<QLabel>(this, "m2");
    m3 = named<QLabel>(this, "m3");
    auto *totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("借方金额："), this));
    totals->addWidget(m1);
    totals->addSpacing(20);
    totals->addWidget(new QLabel(QStringLiteral("贷方金额："), this));
    totals->addWidget(m2);
    totals->addSpacing(20);
    totals->addWidget(new QLabel(QStringLiteral("结余金额："), this));
    totals->addWidget(m3);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(m_caption);
    v->addWidget(g1, 1);
    v->addWidget(g2, 1);
    v->addLayout(totals);

    connect(close, &QToolButton::clicked, this, [this] { this->close(); });
    connect(b_query, &QToolButton::clicked, this, [this] { QueryClick(); });
    connect(b_statement, &QToolButton::clicked, this, [this] { StatementClick(); });
    connect(lookup, &QToolButton::clicked, this, [this] { LookupClick(); });
    connect(printStatement, &QAction::triggered, this, [this] { PrintStatement(); });
    connect(printAll, &QAction::triggered, this, [this] { LoginDialog::PrintGrid(shownGrid()); });
    connect(a_selected, &QAction::triggered, this, [this] {
        // The selected lines of the statement, fitted to the page.
        QSet<int> rows;
        // selectedIndexes gives one entry per cell, so a selected line comes up once for each
        // column; the set folds these into one row number.
        for (const QModelIndex &i : g2->view()->selectionModel()->selectedIndexes())
            rows.insert(i.row());
        DataSet selected;
        selected.copyFrom(*q2);
        // Removes the lines not chosen from the copy, bottom up, so that the numbers of the rows
        // still to be visited do not shift. Rows count from 0 and record numbers from 1: with five
        // lines and rows 1 and 3 selected, records 5, 3 and 1 go, in that order. With nothing
        // selected, every line goes.
        for (int row = selected.recordCount() - 1; row >= 0; --row) {
            if (rows.contains(row))
                continue;
            selected.setRecNo(row + 1);
            selected.remove();
        }
        DataGrid grid;
        grid.setDataSet(&selected);
        grid.setColumns(statementColumns());
        LoginDialog::PrintGrid(&grid);
    });
    connect(excel, &QAction::triggered, this,
            [this] { LoginDialog::ExportGrid(1, QStringLiteral("客户对账明细"), shownGrid()); });
    connect(web, &QAction::triggered, this,
            [this] { LoginDialog::ExportGrid(2, QStringLiteral("客户对账明细"), shownGrid()); });
    for (DataSet *q : {q1, q2})
        connect(q, &DataSet::afterOpen, this, [this] { updateTotals(); });
}

void CustomerReconciliationScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not reload the list. m_shown also stops a later hide and show from
    // resetting the dates and the query.
    if (!e->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

void CustomerReconciliationScreen::FormShow()
{
    const Session &s = session();
    // Falls back to the first of the current month when the session has no valid month start: with
    // gToday on 17 May, d1 becomes 1 May.
    d1->setDate(s.gMonthStart.isValid() ? s.gMonthStart : QDate(s.gToday.year(), s.gToday.month(), 1));
    d2->setDate(s.gToday);
    a_selected->setVisible(false);
    try {
        // In this mode the drop-down is not filled here. Otherwise index -1 clears the box
        // afterwards, so that filling it does not leave a customer picked.
        if (s.gRunMode != QStringLiteral("互联网")) {
            DM()->OfferCustomerNames(f1);
            f1->setCurrentIndex(-1);
        }
        // The opening list covers gToday alone, with an empty name; d1 and d2 come into play only
        // with QueryClick. SQL and parameters are stored here too, so that a statement can be made
        // without a query first.
        m_sql = customerMovementsSql(true);
        m_params = customerMovementsParams(QString(), s.gToday, s.gToday);
        DM()->OpenSQL(q1, m_sql, m_params);
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取客户往来业务失败：") + e.message());
    }
}

DataGrid *CustomerReconciliationScreen::shownGrid() const { return g2->isVisible() ? g2 : g1; }

void CustomerReconciliationScreen::QueryClick()
{
    const QString text = f1->currentText().trimmed();
    const QString range = QStringLiteral("【部门=") + text + QStringLiteral("】【开始日期：") + d1->text() +
                          QStringLiteral("-结束日期：") + d2->text() + QStringLiteral("】");
    m_caption->setText(QStringLiteral("客户往来业务流水报表") + range);
    // The grids are switched before the query runs because opening q1 triggers updateTotals, which
    // picks its data set by whether g2 is hidden.
    g2->hide();
    g1->show();
    f1->setFocus();
    const bool dated = c1->isChecked();
    try {
        m_sql = customerMovementsSql(dated);
        m_params = dated ? customerMovementsParams(text, d1->date(), d2->date()) : customerMovementsParams(text, {}, {});
        DM()->OpenSQL(q1, m_sql, m_params);
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("查询失败：") + e.message());
        return;
    }
    // New movements make the earlier statement out of date. Enabling the button lets the user make
    // another and makes PrintStatement refuse until that is done.
    b_statement->setEnabled(true);
    a_selected->setVisible(false);
    updateTotals();
}

void CustomerReconciliationScreen::StatementClick()
{
    f1->setFocus();
    if (MainWindow::CheckEmpty(q1))
        return;
    try {
        // Reads the movements again with the stored select instead of walking q1, so boxes changed
        // since the last query have no effect on the lines of the statement.
        writeCustomerStatement(DM()->local(), DM()->main().select(m_sql, m_params));
        q2->setDb(DM()->Connection2);
        DM()->OpenSQL(q2, QStringLiteral("select * from main.客户业务往来 order by 编号"));
        g2->setColumns(statementColumns());
        // Puts the user on the last line, where the running balance is the closing one.
        q2->last();
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("对账没有完成：") + e.message());
        return;
    }
    const QString text = f1->currentText().trimmed();
    m_caption->setText(QStringLiteral("客户对账结算流水报表") + QStringLiteral("【部门=") + text +
                       QStringLiteral("】【开始日期：") + d1->text() + QStringLiteral("-结束日期：") + d2->text() +
                       QStringLiteral("】"));
    // Switched only after the statement was written and opened: on a failure the movements stay up
    // and the button stays enabled. Opening q2 has already counted totals, but those of q1 while
    // g2 was still hidden, hence the call to updateTotals at the end.
    g1->hide();
    g2->show();
    b_statement->setEnabled(false);
    a_selected->setVisible(true);
    updateTotals();
}

void CustomerReconciliationScreen::updateTotals()
{
    // isVisibleTo asks whether g2 was itself hidden, whatever the state of the window around it,
    // so the answer also holds before the screen is on display.
    DataSet *q = g2->isVisibleTo(this) ? q2 : q1;
    Money in, out;
    if (q->isOpen()) {
        const int a = q->fieldIndex(QStringLiteral("借入金额")), b = q->fieldIndex(QStringLiteral("借出金额"));
        for (int r = 0; r < q->recordCount(); ++r) {
            in += Money::fromVariant(q->valueAt(r, a));
            out += Money::fromVariant(q->valueAt(r, b));
        }
    }
    m1->setText(reconciliationMoney(in));
    m2->setText(reconciliationMoney(out));
    // The balance is 借入 less 借出: 500.00 against 200.00 leaves 300.00, and the other way round
    // -300.00. A closed set shows zero in all three labels.
    m3->setText(reconciliationMoney(in - out));
}

void CustomerReconciliationScreen::PrintStatement()
{
    if (b_statement->isEnabled()) {
        MainWindow::ShowInfo(QStringLiteral("请先执行对账操作~!"));
        return;
    }
    if (!LoginDialog::HasRight(121) || !Mainfrm())
        return;
    // Without the date filter the two dates go to the template empty, as the boxes still show
    // dates that played no part in the query.
    const bool dated = c1->isChecked();
    // The amounts are taken from the labels as formatted text. They fit the statement because the
    // labels hold the totals of q2 while g2 is shown.
    const QList<QPair<QString, QString>> vars = {
        {QStringLiteral("客户名称"), f1->currentText()},
        {QStringLiteral("借出金额"), m2->text()},
        {QStringLiteral("借入金额"), m1->text()},
        {QStringLiteral("结余金额"), m3->text()},
        {QStringLiteral("开始日期"), dated ? d1->text() : QString()},
        {QStringLiteral("结束日期"), dated ? d2->text() : QString()},
        {QStringLiteral("标题"), session().gCompanyName + QStringLiteral("客户对账明细报表")},
    };
    Mainfrm()->printTemplate(QStringLiteral("客户对账明细"), {{q2, QStringLiteral("客户对账明细")}}, vars, false);
}

void CustomerReconciliationScreen::LookupClick()
{
    FormLookupTarget target(this);
    ShowLookup(55, target);
}

}  // namespace tavk

#include "moc_customer_reconciliation_screen.cpp"
