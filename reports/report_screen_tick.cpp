// The report screen's tick box for what only some operators may see, the
// print menu entries that print templates of their own, and the select of
// the engine the report reads.
#include "reports/report_screen.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

namespace tavk {

// Overwrites the select's parts in the screen's own copy of the spec, so code that reads m_spec
// afterwards needs no test of the engine. With no data module or connection, or on PostgreSQL, the
// report's own text stays.
void ReportScreen::useEngineForm()
{
    const ReportSpec::EngineForm &form = m_spec.sqliteForm;
    if (form.sql.isEmpty())
        return;
    const DataModule *dm = DM();
    if (!dm || !dm->Connection1 || dm->Connection1->isPostgres())
        return;
    m_spec.sql = form.sql;
    m_spec.branchColumn = form.branchColumn;
    // Branch column and tail are taken even when empty, since they belong to the form's select;
    // afterFirst and the checks replace the report's only where the form gives them.
    m_spec.tail = form.tail;
    if (!form.afterFirst.isEmpty())
        m_spec.afterFirst = form.afterFirst;
    if (!form.checks.isEmpty())
        m_spec.checks = form.checks;
}

// Needs b1, q1 and g1 to exist already: the box goes into b1's bar, and the closing
// applyRightsTick hides the columns at once, as the box starts unticked.
void ReportScreen::buildRightsTick()
{
    const ReportRightsTick &tick = m_spec.rightsTick;
    if (tick.box.isEmpty())
        return;
    // The date range's box is not used by such a report: the name is this one's.
    if (c1 && c1->objectName() == tick.box && m_spec.optionalDateColumn.isEmpty())
        c1->setObjectName(QStringLiteral("c1Range"));
    rightsBox = new QCheckBox(tick.caption, b1->parentWidget());
    rightsBox->setObjectName(tick.box);
    rightsBox->setChecked(false);
    if (auto *bar = qobject_cast<QHBoxLayout *>(b1->parentWidget()->layout()))
        bar->insertWidget(bar->indexOf(b1) + 1, rightsBox);
    connect(rightsBox, &QCheckBox::toggled, this, &ReportScreen::rightsBoxToggled);
    // A new result resets the grid's columns: hide the kept ones again.
    connect(q1, &DataSet::afterOpen, this, &ReportScreen::applyRightsTick);
    applyRightsTick();
}

// Only ticking asks the right; unticking goes straight through.
void ReportScreen::rightsBoxToggled(bool ticked)
{
    if (ticked && !LoginDialog::HasRight(m_spec.rightsTick.right)) {
        // Without the blocker, setChecked(false) would emit toggled and enter this slot again.
        const QSignalBlocker quiet(rightsBox);
        rightsBox->setChecked(false);
    }
    applyRightsTick();
}

// Takes the state from the box itself, so it can run after a toggle or a newly opened result
// alike. Columns and totals the tick doesn't name are left as they are.
void ReportScreen::applyRightsTick()
{
    if (!rightsBox)
        return;
    const bool shown = rightsBox->isChecked();
    // The index in m_spec.columns serves as the view's column number, so both must keep the same
    // order.
    for (int c = 0; c < m_spec.columns.size(); ++c)
        if (m_spec.rightsTick.columns.contains(m_spec.columns[c].field))
            g1->view()->setColumnHidden(c, !shown);
    for (const ReportTotal &t : m_spec.totals) {
        if (!m_spec.rightsTick.totals.contains(t.box))
            continue;
        QLineEdit *box = m_boxes.value(t.box);
        if (!box)
            continue;
        box->setVisible(shown);
        // A total's label is found by its text among the direct children of the box's parent, so
        // the caption there must equal t.label exactly.
        const QList<QLabel *> labels = box->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        for (QLabel *label : labels)
            if (label->text() == t.label)
                label->setVisible(shown);
    }
}

void ReportScreen::buildPrintEntries()
{
    if (m_spec.printEntries.isEmpty())
        return;
    // The entries take the place of the report print and the page print.
    QAction *first = nullptr;
    // actions() returns a list of its own, so removing from the menu inside the loop is fine. The
    // first entry that stays marks where the new ones go.
    for (QAction *a : pm1->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("MenuItem20001") || name == QLatin1String("MenuItem1"))
            pm1->removeAction(a);
        else if (!first)
            first = a;
    }
    for (int i = 0; i < m_spec.printEntries.size(); ++i) {
        const ReportPrintEntry &entry = m_spec.printEntries[i];
        auto *a = new QAction(entry.caption, pm1);
        a->setObjectName(QStringLiteral("PrintItem%1").arg(i + 1));
        const QString templateName = entry.templateName;
        connect(a, &QAction::triggered, this, [this, templateName] {
            runGuardedReport([this, templateName] { printEntry(templateName); });
        });
        // Each goes before the same action, so entries A and B end up as A, B, then first; with
        // first null they are appended in that order.
        pm1->insertAction(first, a);
    }
}

void ReportScreen::printEntry(const QString &templateName)
{
    // The list may hold only the rows scrolled to so far; the rest must be in q1 before it is
    // tested for emptiness and printed.
    readAllReportRows();
    if (MainWindow::CheckEmpty(q1))
        return;
    if (MainWindow *w = Mainfrm())
        w->printTemplate(templateName, {{q1, m_spec.datasetName}}, printVariables(), false);
}

}  // namespace tavk
