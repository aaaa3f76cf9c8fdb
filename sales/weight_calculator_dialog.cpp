/*
 * Collects typed weights in an in-memory dataset and shows their total, count and average.
 * addWeight and clearList change the rows and then call showTotals, which reads all rows again and
 * leaves the arithmetic to weightTotals. printList hands the same dataset to the main window's
 * template printing.
 */
#include "sales/weight_calculator_dialog.h"

#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/number_format.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavk {

namespace {
// Used for the grid column and for the total and average, so the figures look alike.
const QString kWeightMask = QStringLiteral(",0.00;-,0.00");
}

// Weights 10, 20 and 30 give total 60, count 3 and average 20. An empty list skips the division
// and leaves the average at its default.
WeightTotals weightTotals(const QVector<Money> &weights)
{
    WeightTotals t;
    for (const Money &w : weights)
        t.total += w;
    t.count = int(weights.size());
    if (t.count > 0)
        t.average = t.total / t.count;
    return t;
}

WeightCalculatorDialog::WeightCalculatorDialog(QWidget *parent) : FirstShow<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("重量计算功能"));
    // The dialog deletes itself when closed, so it must be created with new, and a pointer to it
    // is no longer valid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    weights = new DataSet(this);
    weights->setObjectName(QStringLiteral("重量计算"));
    // Without a connection the fields can't come from a query, so they are defined by hand before
    // open.
    weights->setMode(DataSet::Unconnected);
    weights->addField(QStringLiteral("序号"), FieldType::Integer);
    weights->addField(QStringLiteral("重量"), FieldType::Money);
    weights->open();

    weightBox = named<QLineEdit>(this, "weightBox");
    addButton = named<QPushButton>(this, "addButton", QStringLiteral("请输入重量"));
    clearButton = named<QPushButton>(this, "clearButton", QStringLiteral("清空重来"));
    printButton = named<QPushButton>(this, "printButton", QStringLiteral("打印数据"));
    closeButton = named<QPushButton>(this, "closeButton", QStringLiteral("关闭本窗口"));
    designBox = named<QCheckBox>(this, "designBox", QStringLiteral("打印设计"));
    totalLabel = named<QLabel>(this, "totalLabel");
    countLabel = named<QLabel>(this, "countLabel");
    averageLabel = named<QLabel>(this, "averageLabel");
    grid = named<DataGrid>(this, "grid");
    grid->setReadOnly(true);
    grid->setDataSet(weights);
    grid->setColumns({GridColumn::number(QStringLiteral("序号"), QStringLiteral("0"), 60),
                      GridColumn::number(QStringLiteral("重量"), kWeightMask, 100)});

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("重量:"), this));
    top->addWidget(weightBox);
    top->addWidget(addButton);
    auto *totals = new QGridLayout;
    totals->addWidget(new QLabel(QStringLiteral("总重量:"), this), 0, 0);
    totals->addWidget(totalLabel, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("总件数:"), this), 1, 0);
    totals->addWidget(countLabel, 1, 1);
    totals->addWidget(new QLabel(QStringLiteral("均重量:"), this), 2, 0);
    totals->addWidget(averageLabel, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{clearButton, printButton, designBox, closeButton})
        buttons->addWidget(w);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(grid, 1);
    lay->addLayout(totals);
    lay->addLayout(buttons);

    connect(addButton, &QPushButton::clicked, this, [this] { addWeight(); });
    connect(weightBox, &QLineEdit::returnPressed, this, [this] { addWeight(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { clearList(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printList(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    // The right is checked when the box is ticked; unticking needs no check.
    connect(designBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            MainWindow::CheckDesignRight(designBox);
    });
    // In a dialog, Enter can also click an auto-default button. Enter in weightBox already adds
    // the weight; a click on addButton as well would find the box just cleared and ask for a
    // weight again.
    addButton->setAutoDefault(false);
    clearButton->setAutoDefault(false);
    printButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    showTotals();
}

void WeightCalculatorDialog::FormShow() { clearList(); }

// Closing and reopening the dataset drops its rows, and the totals are refreshed after that so
// they show the empty list.
void WeightCalculatorDialog::clearList()
{
    m_next = 1;
    weights->close();
    weights->open();
    showTotals();
    weightBox->clear();
    weightBox->setFocus();
}

void WeightCalculatorDialog::addWeight()
{
    const std::optional<Money> w = parseAmount(weightBox->text().trimmed());
    // Testing w first keeps an empty optional from being read. Zero and negative weights are
    // refused like unreadable text, and no number is used up.
    if (!w || !(*w > Money())) {
        MainWindow::ShowInfo(QStringLiteral("请输入重量!"));
        weightBox->clear();
        weightBox->setFocus();
        return;
    }
    weights->append();
    weights->setValue(QStringLiteral("序号"), m_next);
    weights->setValue(QStringLiteral("重量"), w->toVariant());
    weights->post();
    ++m_next;
    showTotals();
    weightBox->clear();
    weightBox->setFocus();
}

// Adding up from the rows each time, instead of keeping a running sum, means the labels can't
// drift from the list.
void WeightCalculatorDialog::showTotals()
{
    QVector<Money> list;
    const int wi = weights->fieldIndex(QStringLiteral("重量"));
    for (int r = 0; r < weights->recordCount(); ++r)
        list << Money::fromVariant(weights->valueAt(r, wi));
    const WeightTotals t = weightTotals(list);
    totalLabel->setText(formatNumber(t.total, kWeightMask));
    countLabel->setText(QString::number(t.count));
    averageLabel->setText(formatNumber(t.average, kWeightMask));
}

void WeightCalculatorDialog::printList()
{
    // Nothing is printed for an empty list or without a main window, which does the printing.
    if (weights->isEmpty() || !Mainfrm())
        return;
    Mainfrm()->printTemplate(QStringLiteral("重量计算表"), {{weights, QStringLiteral("重量计算")}},
                             {{QStringLiteral("单据标题"), session().gCompanyName + QStringLiteral("重量计算单")}},
                             designBox->isChecked());
}

}  // namespace tavk

#include "moc_weight_calculator_dialog.cpp"
