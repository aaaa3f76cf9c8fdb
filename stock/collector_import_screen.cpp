/*
 * Turns a data collector's text file into a stock-taking sheet for one warehouse. The steps build
 * on each other: f1CloseUp finds the warehouse's number, b2Click parses a file and prepares its
 * lines against that warehouse, and b3Click generates the sheet from them. m_lines is the shared
 * state between the steps; the two grids are just a view of it, rebuilt by showImport after each
 * change. Choosing a warehouse or generating a sheet empties it, so an import can't be used for
 * another warehouse or twice.
 */
#include "stock/collector_import_screen.h"

#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tavk {

namespace {

const QString kCollectorNothing = QStringLiteral("请先采集数据，导入数据后才能生成盘点单据~！");

void collectorSay(const QString &text) { MainWindow::ShowInfo(text); }

// Files larger than this are no collector's scans.
constexpr qint64 kCollectorFileLimit = 64 * 1024 * 1024;

}  // namespace

CollectorImportScreen::CollectorImportScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setWindowTitle(QStringLiteral("采集器自动生成盘点数据处理"));
    auto *bar = new QHBoxLayout;
    f1 = named<QComboBox>(this, "f1");
    f1->setMinimumWidth(160);
    b2 = namedButton(this, "b2", QStringLiteral("请取盘点机生成文件（TXT）"));
    b3 = namedButton(this, "b3", QStringLiteral("生成最新盘点单据"));
    b5 = namedButton(this, "b5", QStringLiteral("退出"));
    bar->addWidget(new QLabel(QStringLiteral("盘点仓库"), this));
    bar->addWidget(f1);
    bar->addWidget(b2);
    bar->addWidget(b3);
    bar->addStretch();
    bar->addWidget(b5);

    // Both datasets live in memory and have no query behind them, so their fields are declared by
    // hand. The names must match those used by the grid columns here and by setValue in
    // showImport.
    barcodes = new DataSet(this);
    barcodes->setObjectName(QStringLiteral("条码采集"));
    barcodes->setMode(DataSet::Unconnected);
    for (const char *f : {"条形码", "商品名", "单位"})
        barcodes->addField(QString::fromUtf8(f), FieldType::String);
    barcodes->addField(QStringLiteral("数量"), FieldType::Integer);
    lines = new DataSet(this);
    lines->setObjectName(QStringLiteral("仓库盘点明细"));
    lines->setMode(DataSet::Unconnected);
    for (const char *f : {"条形码", "品名", "单位"})
        lines->addField(QString::fromUtf8(f), FieldType::String);
    lines->addField(QStringLiteral("商品编号"), FieldType::Integer);
    for (const char *f : {"数量", "现存数量", "成本价格"})
        lines->addField(QString::fromUtf8(f), FieldType::Money);

    DBGridEh1 = named<DataGrid>(this, "DBGridEh1");
    DBGridEh1->setDataSet(barcodes);
    DBGridEh1->setColumns({GridColumn::text(QStringLiteral("条形码"), 120),
                           GridColumn::number(QStringLiteral("数量"), QStringLiteral("数量"), QStringLiteral("0"), 50,
                                              FooterKind::Sum),
                           GridColumn::text(QStringLiteral("商品名"), 150), GridColumn::text(QStringLiteral("单位"), 40)});
    G_1 = named<DataGrid>(this, "G_1");
    G_1->setDataSet(lines);
    G_1->setColumns({GridColumn::text(QStringLiteral("条形码"), 120), GridColumn::text(QStringLiteral("品名"), 170),
                     GridColumn::text(QStringLiteral("单位"), 40),
                     GridColumn::number(QStringLiteral("数量"), QStringLiteral("数量"), QStringLiteral("0.##"), 60,
                                        FooterKind::Sum),
                     GridColumn::number(QStringLiteral("现存数量"), QStringLiteral("现存数量"), QStringLiteral("0.##"), 70),
                     GridColumn::number(QStringLiteral("成本价格"), QStringLiteral("成本价格"), QStringLiteral("0.00"), 80)});
    for (DataGrid *g : {DBGridEh1, G_1})
        g->setReadOnly(true);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(DBGridEh1);
    split->addWidget(G_1);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({400, 600});
    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(split, 1);

    // activated is sent for a choice by the user, not when code changes the index, and also when
    // the same entry is picked again. Picking the same warehouse again therefore also drops the
    // import.
    connect(f1, &QComboBox::activated, this, [this] { f1CloseUp(); });
    connect(b2, &QPushButton::clicked, this, [this] { b2Click(); });
    connect(b3, &QPushButton::clicked, this, [this] { b3Click(); });
    connect(b5, &QPushButton::clicked, this, [this] { close(); });
    setAttribute(Qt::WA_DeleteOnClose);
    // Opens both datasets with no rows. It has to come after the fields are declared, since
    // showImport opens them.
    clearImport();
}

CollectorImportScreen::~CollectorImportScreen() = default;

// Fills the warehouse box; without a data module it stays empty. "where 1=1" gives the session's
// shop filter a condition to attach to, so the filter may also be empty.
void CollectorImportScreen::FormShow()
{
    if (!DM())
        return;
    try {
        const DbRows r = DM()->main().select(QStringLiteral("select 仓库名字 from 仓库资料 where 1=1") +
                                             session().gShopAndFilter + QStringLiteral(" order by shopid,仓库编号"));
        const QSignalBlocker block(f1);
        f1->clear();
        for (int i = 0; i < r.size(); ++i)
            f1->addItem(r.rows[i][0].toString());
        // The first item added would otherwise be selected. The box would then show a warehouse
        // while m_warehouseId is still 0, because the number is looked up in f1CloseUp, which runs
        // on the user's choice.
        f1->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        collectorSay(errorMessage(e));
    }
}

void CollectorImportScreen::clearImport()
{
    m_lines.clear();
    showImport();
}

// Rebuilds both datasets from m_lines, one row in each per line, so a row stands at the same place
// in both grids. Call it after each change of m_lines, or the grids show an import that is no
// longer there.
void CollectorImportScreen::showImport()
{
    barcodes->close();
    barcodes->open();
    lines->close();
    lines->open();
    // The barcodes in the order the lines show them (products first).
    for (const CollectorLine &l : m_lines) {
        barcodes->append();
        barcodes->setValue(QStringLiteral("条形码"), l.barcode);
        barcodes->setValue(QStringLiteral("数量"), l.count);
        barcodes->setValue(QStringLiteral("商品名"), l.name);
        barcodes->setValue(QStringLiteral("单位"), l.unit);
        barcodes->post();
        lines->append();
        lines->setValue(QStringLiteral("条形码"), l.barcode);
        // The name column also says why a line is unusable. Product number 0 shows the text for an
        // unknown barcode; a known product with unit number 0 keeps its name and gets the remark
        // about the missing main unit. The product is tested first, as an unknown one has no name
        // to show. The barcode grid gets the bare name in all cases.
        lines->setValue(QStringLiteral("品名"), l.productId == 0 ? QStringLiteral("（无此条码商品）")
                                               : l.unitId == 0 ? l.name + QStringLiteral("（没有商品主单位）")
                                                               : l.name);
        lines->setValue(QStringLiteral("单位"), l.unit);
        lines->setValue(QStringLiteral("商品编号"), l.productId);
        lines->setValue(QStringLiteral("数量"), Money(l.count).toVariant());
        lines->setValue(QStringLiteral("现存数量"), l.stock.toVariant());
        lines->setValue(QStringLiteral("成本价格"), l.cost.toVariant());
        lines->post();
    }
    // Appending leaves the last row current; both lists should start at the top.
    barcodes->first();
    lines->first();
}

// Counts the lines that fail CollectorLine::valid(). They stay in m_lines and in the grids, so the
// user can see which barcodes were not usable. b3Click names the number in its question and
// compares it with the number of lines.
int CollectorImportScreen::invalidCount() const
{
    int n = 0;
    for (const CollectorLine &l : m_lines)
        if (!l.valid())
            ++n;
    return n;
}

void CollectorImportScreen::f1CloseUp()
{
    // An import belongs to its warehouse: another one needs it read again.
    clearImport();
    // Reset before the query: if it fails, or finds no such name, the number stays or becomes 0
    // and b2Click refuses to import until a warehouse is chosen.
    m_warehouseId = 0;
    try {
        m_warehouseId = DM()->main()
                            .scalar(QStringLiteral("select 仓库编号 from 仓库资料 where 仓库名字=:a"),
                                    {{QStringLiteral("a"), f1->currentText()}})
                            .toInt();
    } catch (const std::exception &e) {
        collectorSay(errorMessage(e));
    }
}

void CollectorImportScreen::b2Click()
{
    // The warehouse comes first because prepareCollectorLines needs its number.
    if (m_warehouseId == 0) {
        collectorSay(QStringLiteral("请先选择仓库！"));
        f1->setFocus();
        return;
    }
    const QString path = desktop().fileDialogs().openFileName(
        {QStringLiteral("打开盘点文件"), QStringLiteral("盘点文件(*.txt)|*.txt"), QString(), QString()});
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        collectorSay(QStringLiteral("无法读取文件：") + path);
        return;
    }
    // Tested before readAll, so a huge file picked by mistake is never loaded into memory. A file
    // of exactly 67108864 bytes (64 MB) is still accepted.
    if (file.size() > kCollectorFileLimit) {
        collectorSay(QStringLiteral("所选文件不是盘点机生成的文本文件,请重新选择!"));
        return;
    }
    const CollectorParse parsed = parseCollectorFile(file.readAll());
    // A refused file changes nothing: the last import stays as it was.
    if (!parsed.error.isEmpty()) {
        collectorSay(parsed.error);
        return;
    }
    // Unlike a refused file, a readable one without scans replaces the last import: the lists
    // become empty.
    if (parsed.scans.isEmpty()) {
        clearImport();
        collectorSay(kCollectorNothing);
        return;
    }
    try {
        m_lines = prepareCollectorLines(DM()->main(), parsed.scans, m_warehouseId);
    } catch (const std::exception &e) {
        // When preparing throws, the assignment didn't happen and m_lines still holds the previous
        // file's lines. They are dropped, and showImport below empties the grids, so b3Click can't
        // make a sheet from the older file.
        m_lines.clear();
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
    }
    showImport();
}

void CollectorImportScreen::b3Click()
{
    if (m_lines.isEmpty()) {
        collectorSay(kCollectorNothing);
        return;
    }
    // The question tells how many lines are invalid before anything is written. With 12 lines of
    // which 3 are invalid it says "无效商品：3 项", and the user can still decline.
    const int invalid = invalidCount();
    if (MainWindow::AskDeclined(QStringLiteral("是否自动生成盘点单？盘点仓库：") + f1->currentText() +
                                QStringLiteral(" 无效商品：") + QString::number(invalid) + QStringLiteral(" 项")))
        return;
    // One valid line is enough to go on: of 5 lines, 4 invalid ones pass and 5 are refused.
    if (invalid == m_lines.size()) {
        collectorSay(QStringLiteral("盘点文件中没有一个条码是系统中的商品,不能生成盘点单!"));
        return;
    }
    const Session &s = session();
    QString no;
    try {
        // All lines are handed over, the invalid ones included. If this throws, m_lines is kept,
        // so the user can press the button again without reading the file anew.
        no = generateCollectorSheet(DM()->main(), m_lines, m_warehouseId,
                                    {s.gOperatorName, s.gOperatorId, s.gMachineNo, s.gToday, desktop().clock().now(),
                                     s.gShopId});
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), errorMessage(e));
        return;
    }
    // One import makes one sheet: pressing again asks for a new import.
    clearImport();
    collectorSay(QStringLiteral("自动生成盘点单 ") + no + QStringLiteral(" 成功!"));
}

}  // namespace tavk

#include "moc_collector_import_screen.cpp"
