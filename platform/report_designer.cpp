/*
 * A dialog that edits a print template in two ways at once, through a form with a band tree and as
 * raw JSON text, beside a live page preview. The template in memory is the meeting point: form
 * edits change it and rewrite the text, while typed text is parsed back into it after a pause and
 * rebuilds the tree. A shared syncing flag marks changes the code makes to its own widgets, so
 * that their signals are not taken for user edits and the two sides do not trigger each other.
 * Pages come from the engine, which renders the current template against the data bound to it, and
 * saving hands the engine the text as it stands in the editor.
 */
#include "platform/report_designer.h"

#include "platform/report_design_target.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Pairs a band kind with its UTF-8 caption. The tree rows and the menu for adding a band both read
// the same table, so a caption changed here changes in both.
struct BandCaption {
    ReportBandKind kind;
    const char *caption;
};
// The order here is only the order of the menu; where a new band lands in the template is decided
// by the numeric value of its kind in addBand.
const BandCaption BandCaptions[] = {
    {ReportBandKind::Title, "标题（首页一次）"},       {ReportBandKind::PageHeader, "页眉（每页）"},
    {ReportBandKind::DetailHeader, "明细表头"},       {ReportBandKind::GroupHeader, "分组头"},
    {ReportBandKind::Detail, "明细（每行一次）"},     {ReportBandKind::GroupFooter, "分组尾"},
    {ReportBandKind::DetailFooter, "明细表尾（合计）"}, {ReportBandKind::Summary, "汇总（末页一次）"},
    {ReportBandKind::PageFooter, "页脚（每页）"},
};

// Looks the kind up in the table and adds the dataset name if there is one: a detail header bound
// to "Orders" reads "明细表头 - Orders". A kind without a table row would give an empty caption.
QString bandCaption(const ReportBand &band)
{
    QString caption;
    for (const BandCaption &c : BandCaptions)
        if (c.kind == band.kind)
            caption = QString::fromUtf8(c.caption);
    if (!band.dataset.isEmpty())
        caption += QStringLiteral(" - ") + band.dataset;
    return caption;
}

// The tree's first column for an item. An empty text gets a placeholder so that its row can still
// be seen and picked, and a picture shows its field before falling back to its text.
QString itemCaption(const ReportItem &item)
{
    switch (item.kind) {
    case ReportItemKind::Text:
        return item.text.isEmpty() ? QStringLiteral("（空文字）") : item.text;
    case ReportItemKind::Line:
        return QStringLiteral("线条");
    case ReportItemKind::Box:
        return QStringLiteral("方框");
    case ReportItemKind::Picture:
        return QStringLiteral("图片 ") + (item.field.isEmpty() ? item.text : item.field);
    }
    // Reached only by a kind outside the cases above.
    return {};
}

// Masks a shop uses; any other can be typed.
const char *const Masks[] = {"", "0.00", "0.##", "0.00##", ",0.00", "￥,0.00", "0"};

// A spin box for a length on the sheet. It clamps to 0 through max and holds one decimal, so
// negative positions or sizes cannot be entered through the form.
QDoubleSpinBox *millimetres(QWidget *parent, double max = 1000)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" 毫米"));
    return s;
}

}  // namespace

// Builds the widgets first, then the timers and the text connection, and ends with apply(), which
// fills the tree, form, status and preview. The order matters: buildForm() and the slots use
// members created before them.
ReportDesigner::ReportDesigner(ReportDesignTarget &engine, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_template(engine.currentTemplate())
{
    const QString name = engine.templateName();
    setWindowTitle(QStringLiteral("打印模板设计 - ") + (name.isEmpty() ? QStringLiteral("默认格式") : name));
    resize(1280, 820);

    // The file as written (keeps its layout and spacing); the default layout
    // as our own text.
    QByteArray text;
    // Read from disk rather than from the engine's parsed template, because writing a parsed
    // template out again would lose the spacing of a hand-edited file.
    if (engine.hasTemplate()) {
        QFile file(engine.templatePath());
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
    }
    // Also taken when the file could not be opened or is empty.
    if (text.isEmpty())
        text = m_template.toJson();

    m_editor = new QPlainTextEdit(this);
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Set before textChanged is connected below, so loading the text neither marks the template as
    // modified nor starts the timer.
    m_editor->setPlainText(QString::fromUtf8(text));
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("fields"));
    m_fields->setToolTip(QStringLiteral("双击插入到所选文字的光标处"));
    // A caption row inside the list. It is enabled but not selectable, and onFieldActivated()
    // relies on that flag to tell captions from entries that can be inserted.
    auto header = [this](const QString &caption) {
        auto *item = new QListWidgetItem(caption, m_fields);
        item->setFlags(Qt::ItemIsEnabled);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    };
    header(QStringLiteral("变量"));
    for (const ReportVariable &v : engine.variables())
        m_fields->addItem(QLatin1Char('[') + v.name + QLatin1Char(']'));
    for (const ReportDataset &d : engine.datasets()) {
        // A dataset can be listed without data; it then has no columns to offer.
        if (!d.data)
            continue;
        header(QStringLiteral("数据集 ") + d.name);
        for (const QString &column : d.data->columnNames())
            m_fields->addItem(QLatin1Char('[') + d.name + QLatin1Char('.') + column + QLatin1Char(']'));
        // Offers a sum for each column whatever its type, after the plain references of the same
        // dataset.
        for (const QString &column : d.data->columnNames())
            m_fields->addItem(QStringLiteral("[SUM(") + d.name + QLatin1Char('.') + column + QStringLiteral(")]"));
        m_fields->addItem(QStringLiteral("[COUNT(") + d.name + QStringLiteral(")]"));
    }
    header(QStringLiteral("页码和行号"));
    for (const char *special : {"[PAGE]", "[PAGES]", "[LINE]"})
        m_fields->addItem(QLatin1String(special));
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &ReportDesigner::onFieldActivated);

    // A QPrinter is no QObject and gets no parent here, so the destructor has to free it.
    m_printer = new QPrinter(QPrinter::ScreenResolution);
    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportDesigner::paintPreview);

    // Makes a tool button with a click handler; the slot parameter is generic so that lambdas of
    // different types fit.
    auto tool = [this](const QString &caption, auto slot) {
        auto *b = new QToolButton(this);
        b->setText(caption);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    m_pageLabel = new QLabel(this);
    // Copied into the paging buttons as well as connected to previewChanged, so the label follows
    // both a repaint and a page turn.
    auto updatePage = [this] {
        m_pageLabel->setText(QStringLiteral("第 %1 页，共 %2 页").arg(m_preview->currentPage()).arg(m_preview->pageCount()));
    };
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, updatePage);
    auto *tools = new QHBoxLayout;
    tools->addWidget(tool(QStringLiteral("上一页"), [this, updatePage] {
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
        updatePage();
    }));
    tools->addWidget(tool(QStringLiteral("下一页"), [this, updatePage] {
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
        updatePage();
    }));
    tools->addWidget(tool(QStringLiteral("放大"), [this] { m_preview->zoomIn(); }));
    tools->addWidget(tool(QStringLiteral("缩小"), [this] { m_preview->zoomOut(); }));
    tools->addWidget(tool(QStringLiteral("整页"), [this] { m_preview->fitInView(); }));
    tools->addWidget(m_pageLabel);
    tools->addStretch();

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildForm(), QStringLiteral("格式"));
    m_tabs->addTab(m_editor, QStringLiteral("模板文本"));

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_tabs, 1);
    leftLayout->addWidget(m_status);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(tools);
    rightLayout->addWidget(m_preview, 1);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_fields);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setSizes({190, 560, 530});

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    QPushButton *closeButton = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    // Without a path there is no file for the engine to write to, so the default layout can be
    // tried out here but not saved.
    saveButton->setEnabled(!engine.templatePath().isEmpty());
    if (engine.templatePath().isEmpty())
        saveButton->setToolTip(QStringLiteral("没有打开的模板文件"));
    // The dialog closes only after a successful save; after a failure it stays open with the
    // reason in the status line.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &ReportDesigner::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // Each keystroke restarts this timer, so the text is parsed once typing rests: keys at 0, 300
    // and 600 ms give one apply() at about 1000 ms. Half-typed JSON therefore seldom shows up as
    // an error.
    m_timer.setSingleShot(true);
    m_timer.setInterval(400);
    connect(&m_timer, &QTimer::timeout, this, [this] { apply(); });
    // Gathers a burst of form edits, such as a held spin box arrow, into one repaint of the
    // preview.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(200);
    connect(&m_refresh, &QTimer::timeout, this, [this] { m_preview->updatePreview(); });
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // The form has just rewritten the text from the template, so parsing it back would only
        // rebuild the tree under the user's hands.
        if (m_syncing)
            return;
        m_modified = true;
        m_timer.start();
    });
    // Parses the text just loaded, so that the form and preview start from what the editor shows
    // and an error in the file is reported at once.
    apply();
}

// The dialog would delete its child widgets only after this body has run, which is too late for a
// preview that still refers to the printer. Hence the preview is deleted by hand, and first.
ReportDesigner::~ReportDesigner()
{
    delete m_preview;  // before the printer it paints on
    m_preview = nullptr;
    delete m_printer;
}

// Creates the form tab and returns it for the tab widget to take over. The change signals are
// connected at the very end, when all the fields exist and the combo boxes are filled; connected
// earlier, filling a box would call formEdited() with fields still missing.
QWidget *ReportDesigner::buildForm()
{
    auto *form = new QWidget(this);
    auto *layout = new QVBoxLayout(form);

    // Page setup.
    auto *pageBox = new QGroupBox(QStringLiteral("纸张"), form);
    auto *pageRow = new QHBoxLayout(pageBox);
    m_paper = new QComboBox(pageBox);
    m_paper->setObjectName(QStringLiteral("paper"));
    m_paper->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"), QStringLiteral("A3"),
                       QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("Custom")});
    m_landscape = new QCheckBox(QStringLiteral("横向"), pageBox);
    m_margin = millimetres(pageBox, 100);
    pageRow->addWidget(new QLabel(QStringLiteral("纸张"), pageBox));
    pageRow->addWidget(m_paper);
    pageRow->addWidget(m_landscape);
    pageRow->addWidget(new QLabel(QStringLiteral("边距"), pageBox));
    pageRow->addWidget(m_margin);
    pageRow->addStretch();
    layout->addWidget(pageBox);

    // Bands and items.
    m_tree = new QTreeWidget(form);
    m_tree->setObjectName(QStringLiteral("bands"));
    m_tree->setHeaderLabels({QStringLiteral("区域和项目"), QStringLiteral("位置")});
    m_tree->setColumnWidth(0, 330);
    // Fires for the user's clicks and for setCurrentItem() in select() alike, so this one
    // connection loads the form in both cases.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { showSelection(); });
    layout->addWidget(m_tree, 1);

    auto *edits = new QHBoxLayout;
    auto *addText = new QPushButton(QStringLiteral("新增文字"), form);
    connect(addText, &QPushButton::clicked, this, &ReportDesigner::addTextItem);
    auto *addLine = new QPushButton(QStringLiteral("新增线条"), form);
    connect(addLine, &QPushButton::clicked, this, [this] {
        ReportBand *band = selectedBand();
        if (!band)
            return;
        ReportItem line;
        line.kind = ReportItemKind::Line;
        // Spans the printable width, half a millimetre above the bottom of the band: y is 7.5 in a
        // band 8 high, and 0 in a band lower than half a millimetre. The zero height makes it
        // horizontal.
        line.rect = QRectF(0, qMax(0.0, band->height - 0.5), m_template.page.contentSize().width(), 0);
        band->items.append(line);
        // Taken as an index before templateChanged() rebuilds the tree; the new item is then the
        // last one in that band.
        const int b = selectedBandIndex();
        templateChanged();
        select(b, int(m_template.bands[b].items.size()) - 1);
    });
    auto *addBandButton = new QToolButton(form);
    addBandButton->setText(QStringLiteral("新增区域"));
    addBandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(addBandButton);
    for (const BandCaption &c : BandCaptions) {
        const ReportBandKind kind = c.kind;
        bandMenu->addAction(QString::fromUtf8(c.caption), this, [this, kind] { addBand(kind); });
    }
    addBandButton->setMenu(bandMenu);
    auto *remove = new QPushButton(QStringLiteral("删除所选"), form);
    connect(remove, &QPushButton::clicked, this, &ReportDesigner::removeSelected);
    edits->addWidget(addText);
    edits->addWidget(addLine);
    edits->addWidget(addBandButton);
    edits->addWidget(remove);
    edits->addStretch();
    layout->addLayout(edits);

    // The chosen band.
    m_bandBox = new QGroupBox(QStringLiteral("区域"), form);
    auto *bandForm = new QFormLayout(m_bandBox);
    m_bandHeight = millimetres(m_bandBox);
    m_bandDataset = new QComboBox(m_bandBox);
    m_bandDataset->setEditable(true);
    // The empty entry lets a band be bound to no dataset.
    m_bandDataset->addItem(QString());
    for (const ReportDataset &d : m_engine.datasets())
        m_bandDataset->addItem(d.name);
    m_bandField = new QLineEdit(m_bandBox);
    bandForm->addRow(QStringLiteral("高度"), m_bandHeight);
    bandForm->addRow(QStringLiteral("数据集"), m_bandDataset);
    bandForm->addRow(QStringLiteral("分组字段"), m_bandField);
    layout->addWidget(m_bandBox);

    // The chosen item.
    m_itemBox = new QGroupBox(QStringLiteral("项目"), form);
    auto *itemForm = new QFormLayout(m_itemBox);
    m_itemKind = new QLabel(m_itemBox);
    m_text = new QLineEdit(m_itemBox);
    m_text->setObjectName(QStringLiteral("itemText"));
    m_text->setPlaceholderText(QStringLiteral("文字，可含 [变量]、[数据集.字段]"));
    m_x = millimetres(m_itemBox);
    m_y = millimetres(m_itemBox);
    m_w = millimetres(m_itemBox);
    m_h = millimetres(m_itemBox);
    auto *position = new QHBoxLayout;
    for (auto [caption, box] : {std::pair{"左", m_x}, {"上", m_y}, {"宽", m_w}, {"高", m_h}}) {
        position->addWidget(new QLabel(QString::fromUtf8(caption), m_itemBox));
        position->addWidget(box);
    }
    m_fontSize = new QDoubleSpinBox(m_itemBox);
    m_fontSize->setRange(0, 72);
    m_fontSize->setDecimals(1);
    // Shown in place of the number at the minimum, so a size of 0 reads as the default font size.
    m_fontSize->setSpecialValueText(QStringLiteral("默认"));
    m_bold = new QCheckBox(QStringLiteral("粗体"), m_itemBox);
    m_frame = new QCheckBox(QStringLiteral("边框"), m_itemBox);
    m_align = new QComboBox(m_itemBox);
    m_align->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    auto *font = new QHBoxLayout;
    font->addWidget(m_fontSize);
    font->addWidget(m_bold);
    font->addWidget(m_align);
    font->addWidget(m_frame);
    font->addStretch();
    m_mask = new QComboBox(m_itemBox);
    m_mask->setEditable(true);
    for (const char *mask : Masks)
        m_mask->addItem(QString::fromUtf8(mask));
    m_mask->setToolTip(QStringLiteral("数字的显示格式，如 0.00、￥,0.00"));
    itemForm->addRow(QStringLiteral("类型"), m_itemKind);
    itemForm->addRow(QStringLiteral("文字"), m_text);
    itemForm->addRow(QStringLiteral("位置"), position);
    itemForm->addRow(QStringLiteral("字体"), font);
    itemForm->addRow(QStringLiteral("格式"), m_mask);
    layout->addWidget(m_itemBox);

    // Every field writes back at once.
    auto edited = [this] { formEdited(); };
    connect(m_paper, &QComboBox::currentTextChanged, this, edited);
    connect(m_landscape, &QCheckBox::toggled, this, edited);
    connect(m_margin, &QDoubleSpinBox::valueChanged, this, edited);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, edited);
    connect(m_bandDataset, &QComboBox::currentTextChanged, this, edited);
    connect(m_bandField, &QLineEdit::textEdited, this, edited);
    // textChanged also reports text put in by insertReference(), which has to reach the template
    // like typing does.
    connect(m_text, &QLineEdit::textChanged, this, edited);
    for (QDoubleSpinBox *s : {m_x, m_y, m_w, m_h, m_fontSize})
        connect(s, &QDoubleSpinBox::valueChanged, this, edited);
    connect(m_bold, &QCheckBox::toggled, this, edited);
    connect(m_frame, &QCheckBox::toggled, this, edited);
    connect(m_align, &QComboBox::currentIndexChanged, this, edited);
    connect(m_mask, &QComboBox::currentTextChanged, this, edited);
    return form;
}

// Clears the tree and fills it again from the template, then restores the selection by position,
// not by identity. After an insertion or removal the same numbers may mean another row, which is
// why the callers that change the structure call select() themselves afterwards.
void ReportDesigner::rebuildTree()
{
    const int band = selectedBandIndex();
    const int item = selectedItemIndex();
    // Without this, clearing the tree would fire currentItemChanged and load the form from a
    // half-built tree.
    m_syncing = true;
    m_tree->clear();
    for (int b = 0; b < m_template.bands.size(); ++b) {
        const ReportBand &rb = m_template.bands[b];
        auto *top = new QTreeWidgetItem(m_tree, {bandCaption(rb), QStringLiteral("高 %1").arg(rb.height)});
        // Every row carries its band index in the first role and its item index in the next, with
        // -1 for the band itself. The selection functions read nothing else, so the numbers must
        // match the positions in the template.
        top->setData(0, Qt::UserRole, b);
        top->setData(0, Qt::UserRole + 1, -1);
        for (int i = 0; i < rb.items.size(); ++i) {
            const QRectF r = rb.items[i].rect;
            auto *child = new QTreeWidgetItem(
                top, {itemCaption(rb.items[i]), QStringLiteral("%1, %2  %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())});
            child->setData(0, Qt::UserRole, b);
            child->setData(0, Qt::UserRole + 1, i);
        }
    }
    m_tree->expandAll();
    m_syncing = false;
    // Runs with the flag down on purpose, as showSelection() does nothing while it is set. If the
    // last of three bands has gone, a remembered index of 2 becomes 1.
    select(band < 0 ? 0 : qMin(band, int(m_template.bands.size()) - 1), item);
    // The page setup.
    m_syncing = true;
    m_paper->setCurrentText(m_template.page.paper);
    m_landscape->setChecked(m_template.page.landscape);
    m_margin->setValue(m_template.page.margins.left());
    m_syncing = false;
}

// Makes a row current, and through the tree's signal loads it into the form. An item index that
// does not exist, -1 included, selects the band's own row.
void ReportDesigner::select(int band, int item)
{
    // With no row to select no signal comes, so the form is refreshed directly; for an empty
    // template that disables both boxes.
    if (band < 0 || band >= m_tree->topLevelItemCount()) {
        showSelection();
        return;
    }
    QTreeWidgetItem *top = m_tree->topLevelItem(band);
    m_tree->setCurrentItem(item >= 0 && item < top->childCount() ? top->child(item) : top);
}

int ReportDesigner::selectedBandIndex() const
{
    const QTreeWidgetItem *current = m_tree ? m_tree->currentItem() : nullptr;
    return current ? current->data(0, Qt::UserRole).toInt() : -1;
}

int ReportDesigner::selectedItemIndex() const
{
    const QTreeWidgetItem *current = m_tree ? m_tree->currentItem() : nullptr;
    return current ? current->data(0, Qt::UserRole + 1).toInt() : -1;
}

// Returns a pointer into the template's own list, or null. It holds only until bands are added or
// removed or the template is replaced, so fetch it again rather than keep it across such a call.
ReportBand *ReportDesigner::selectedBand()
{
    const int b = selectedBandIndex();
    return b >= 0 && b < m_template.bands.size() ? &m_template.bands[b] : nullptr;
}

ReportItem *ReportDesigner::selectedItem()
{
    ReportBand *band = selectedBand();
    const int i = selectedItemIndex();
    return band && i >= 0 && i < band->items.size() ? &band->items[i] : nullptr;
}

// Loads the selected band and item into the form, the reverse of formEdited(). An item's band is
// loaded too, so both boxes are live when an item is selected.
void ReportDesigner::showSelection()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const ReportBand *band = selectedBand();
    const ReportItem *item = selectedItem();
    m_bandBox->setEnabled(band);
    if (band) {
        m_bandHeight->setValue(band->height);
        m_bandDataset->setCurrentText(band->dataset);
        m_bandField->setText(band->field);
        // The same four kinds are left out in addBand(). Enabling matters beyond looks:
        // formEdited() stores an empty dataset or group field for a band whose box is disabled.
        const bool perDataset = band->kind != ReportBandKind::Title && band->kind != ReportBandKind::PageHeader
                                && band->kind != ReportBandKind::Summary && band->kind != ReportBandKind::PageFooter;
        m_bandDataset->setEnabled(perDataset);
        m_bandField->setEnabled(band->kind == ReportBandKind::GroupHeader || band->kind == ReportBandKind::GroupFooter);
    }
    m_itemBox->setEnabled(item);
    if (item) {
        // A text item's caption is its own text, so a match is shown as the plain word for text;
        // other items show their caption.
        m_itemKind->setText(itemCaption(*item) == item->text ? QStringLiteral("文字") : itemCaption(*item));
        m_text->setText(item->text);
        m_text->setEnabled(item->kind == ReportItemKind::Text || item->kind == ReportItemKind::Picture);
        m_x->setValue(item->rect.x());
        m_y->setValue(item->rect.y());
        m_w->setValue(item->rect.width());
        m_h->setValue(item->rect.height());
        m_fontSize->setValue(item->font.size);
        m_bold->setChecked(item->font.bold);
        m_frame->setChecked(item->frame);
        // Box positions 0, 1 and 2 stand for left, centre and right, as formEdited() reads them
        // back. Alignment that is neither centred nor right shows as left.
        m_align->setCurrentIndex((item->align & Qt::AlignHCenter) ? 1 : (item->align & Qt::AlignRight) ? 2 : 0);
        m_mask->setCurrentText(item->mask);
    } else {
        m_itemKind->clear();
        m_text->clear();
    }
    m_syncing = false;
}

// Copies the whole form into the template, whichever field changed, then updates the tree row, the
// text and the status. That is sound only while the form shows the current selection, which
// showSelection() sees to.
void ReportDesigner::formEdited()
{
    if (m_syncing)
        return;
    m_template.page.paper = m_paper->currentText();
    m_template.page.landscape = m_landscape->isChecked();
    const qreal m = m_margin->value();
    m_template.page.margins = QMarginsF(m, m, m, m);
    if (ReportBand *band = selectedBand()) {
        band->height = m_bandHeight->value();
        band->dataset = m_bandDataset->isEnabled() ? m_bandDataset->currentText().trimmed() : QString();
        band->field = m_bandField->isEnabled() ? m_bandField->text().trimmed() : QString();
    }
    if (ReportItem *item = selectedItem()) {
        // Lines and boxes have the text field disabled, so whatever text they carry is left alone.
        if (m_text->isEnabled())
            item->text = m_text->text();
        item->rect = QRectF(m_x->value(), m_y->value(), m_w->value(), m_h->value());
        item->font.size = m_fontSize->value();
        item->font.bold = m_bold->isChecked();
        item->frame = m_frame->isChecked();
        const Qt::Alignment h = m_align->currentIndex() == 1 ? Qt::AlignHCenter
                                : m_align->currentIndex() == 2 ? Qt::AlignRight
                                                               : Qt::AlignLeft;
        // The form edits only the horizontal part; the vertical flags are carried over from the
        // item.
        item->align = h | (item->align & Qt::AlignVertical_Mask);
        item->mask = m_mask->currentText().trimmed();
    }
    // The tree's captions follow; the selection stays.
    if (QTreeWidgetItem *current = m_tree->currentItem()) {
        // Only the current row is rewritten. A full rebuild would load the form again and move the
        // cursor to the end of the field being typed in.
        m_syncing = true;
        if (const ReportItem *item = selectedItem()) {
            current->setText(0, itemCaption(*item));
            const QRectF r = item->rect;
            current->setText(1, QStringLiteral("%1, %2  %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
        } else if (const ReportBand *band = selectedBand()) {
            current->setText(0, bandCaption(*band));
            current->setText(1, QStringLiteral("高 %1").arg(band->height));
        }
        m_syncing = false;
    }
    m_modified = true;
    m_syncing = true;
    m_editor->setPlainText(QString::fromUtf8(m_template.toJson()));
    m_syncing = false;
    updateStatus();
    // The preview waits for the timer, while the page count in the status line is already computed
    // from the new template.
    m_refresh.start();
}

// To be called after bands or items are added or removed. Unlike formEdited() it rebuilds the
// tree, because the indices stored in its rows no longer fit.
void ReportDesigner::templateChanged()
{
    m_modified = true;
    m_syncing = true;
    m_editor->setPlainText(QString::fromUtf8(m_template.toJson()));
    m_syncing = false;
    rebuildTree();
    updateStatus();
    m_refresh.start();
}

void ReportDesigner::addTextItem()
{
    ReportBand *band = selectedBand();
    if (!band)
        return;
    const int b = selectedBandIndex();
    ReportItem item;
    item.kind = ReportItemKind::Text;
    // At most 6 mm high and never higher than its band: a band of 4 mm gets an item of 4 mm.
    item.rect = QRectF(0, 0, 40, qMin(band->height, 6.0));
    item.text = QStringLiteral("新文字");
    band->items.append(item);
    templateChanged();
    select(b, int(m_template.bands[b].items.size()) - 1);
    // With the placeholder selected, the first key typed replaces it.
    m_text->setFocus();
    m_text->selectAll();
}

void ReportDesigner::addBand(ReportBandKind kind)
{
    ReportBand band;
    band.kind = kind;
    band.height = 8;
    if (kind != ReportBandKind::Title && kind != ReportBandKind::PageHeader && kind != ReportBandKind::Summary
        && kind != ReportBandKind::PageFooter) {
        const QList<ReportDataset> datasets = m_engine.datasets();
        if (!datasets.isEmpty())
            band.dataset = datasets.first().name;
    }
    // In the order the bands print.
    int at = 0;
    // Goes past each band of a lower or equal kind and stops at the first higher one, so a new
    // band follows those of its own kind. Among kinds numbered 0, 4, 8 a new 4 goes to index 2 and
    // a new 2 to index 1. This relies on the enum being declared in print order.
    while (at < m_template.bands.size() && int(m_template.bands[at].kind) <= int(kind))
        ++at;
    m_template.bands.insert(at, band);
    templateChanged();
    select(at);
}

void ReportDesigner::removeSelected()
{
    const int b = selectedBandIndex();
    const int i = selectedItemIndex();
    if (b < 0 || b >= m_template.bands.size())
        return;
    // A band row has item index -1, and removing it takes all the items of the band along.
    if (i >= 0)
        m_template.bands[b].items.removeAt(i);
    else
        m_template.bands.removeAt(b);
    templateChanged();
    // Moves to the row that took the place, or to the last one left. Removing item 2 of items 0 to
    // 2 selects item 1; removing the only item gives -1, the band's row.
    select(qMin(b, int(m_template.bands.size()) - 1), i >= 0 ? qMin(i, int(m_template.bands.value(b).items.size()) - 1) : -1);
}

// Inserts at the cursor of whichever tab is showing. In the text tab the edit is parsed after the
// typing pause; in the form it reaches the template at once through the field's change signal.
void ReportDesigner::insertReference(const QString &reference)
{
    if (m_tabs->currentWidget() == m_editor) {
        m_editor->insertPlainText(reference);
        m_editor->setFocus();
        return;
    }
    const ReportItem *item = selectedItem();
    if (!item || item->kind != ReportItemKind::Text) {
        showStatus(QStringLiteral("请先在左边选择一个文字项目，再插入字段或变量。"), true);
        return;
    }
    m_text->insert(reference);
    m_text->setFocus();
}

void ReportDesigner::onFieldActivated(QListWidgetItem *item)
{
    if (item && (item->flags() & Qt::ItemIsSelectable))
        insertReference(item->text());
}

// Takes the editor's text into the template and returns whether it could be parsed. It does not
// write to the editor, so the user's cursor and formatting stay.
bool ReportDesigner::apply()
{
    try {
        // A parse error throws before the assignment, so the last good template stays in the tree
        // and the preview until the text is valid again.
        m_template = ReportTemplate::fromJson(m_editor->toPlainText().toUtf8());
    } catch (const ReportError &e) {
        showStatus(e.message(), true);
        return false;
    }
    rebuildTree();
    updateStatus();
    m_preview->updatePreview();
    return true;
}

// Lays the template out once for the page count, then lists references the bound data cannot
// resolve. These are a notice and not an error, since another print may supply them.
void ReportDesigner::updateStatus()
{
    ReportBindings b;
    b.datasets = m_engine.datasets();
    b.variables = m_engine.variables();
    const QStringList unknown = unknownReportExpressions(m_template, b);
    QString text = QStringLiteral("共 %1 页").arg(document().pageCount());
    if (!unknown.isEmpty())
        text += QStringLiteral("；这次打印没有的字段或变量（打印为空）：") + unknown.join(QStringLiteral("、"));
    showStatus(text, false);
}

bool ReportDesigner::save()
{
    // Takes in text typed within the last pause and keeps text that does not parse from reaching
    // the file.
    if (!apply())
        return false;
    try {
        // Passes on the editor's text rather than m_template.toJson(), so hand formatting survives
        // the save.
        m_engine.saveTemplate(m_editor->toPlainText().toUtf8());
    } catch (const ReportError &e) {
        showStatus(e.message(), true);
        return false;
    }
    m_saved = true;
    m_modified = false;
    showStatus(QStringLiteral("已保存：") + m_engine.templatePath(), false);
    return true;
}

QString ReportDesigner::statusText() const
{
    return m_status->text();
}

// Renders anew on each call, so the result always fits the current template; the status line and
// each preview repaint pay for a layout of their own.
ReportDocument ReportDesigner::document() const
{
    return m_engine.render(m_template);
}

// Reached by the close button, Escape and the window's close box alike. Cancelling, or choosing to
// save and failing, keeps the dialog and its edits; after a successful save here the dialog still
// ends as rejected, and m_saved holds the fact that the file was written.
void ReportDesigner::reject()
{
    if (m_modified) {
        const auto answer = QMessageBox::question(this, QStringLiteral("提示"), QStringLiteral("打印模板已修改，是否保存？"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    QDialog::reject();
}

void ReportDesigner::paintPreview(QPrinter *printer)
{
    const ReportDocument doc = document();
    // The page layout has to be set before the painter starts on the printer, as it fixes the size
    // of the first page.
    printer->setPageLayout(doc.pageLayout);
    // Puts the painter's origin at the corner of the sheet instead of the corner of the printable
    // area.
    printer->setFullPage(true);
    QPainter painter(printer);
    doc.paintPages(painter, *printer);
}

void ReportDesigner::showStatus(const QString &text, bool error)
{
    m_status->setText(text);
    // An empty style sheet brings back the normal colour after an error.
    m_status->setStyleSheet(error ? QStringLiteral("color: #c00000;") : QString());
}

}  // namespace tavk

#include "moc_report_designer.cpp"
