/*
 * Turns the rows of an item model, or a picture of a widget, into report pages measured in
 * millimetres and hands them to a print device for preview. The view overload reads the visible
 * columns and their widths from the header and passes them to the model overload, which flattens
 * the rows, works out one scale for the columns and fills pages from the top. Page numbers go on
 * last, when the page count is known.
 */
#include "platform/grid_print.h"

#include "platform/grid_roles.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPageSize>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace tavk {

namespace {

const qreal Margin = 12.7;       // mm
const qreal HeaderFooter = 6.35; // mm: the title and page-number bands
const qreal BaseFont = 9;        // points

QPageLayout pageLayout(QPageSize::PageSizeId id)
{
    QPageLayout layout(QPageSize(id), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(QMarginsF(Margin, Margin, Margin, Margin));
    return layout;
}

QFont gridFont(qreal size, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

qreal textWidth(const QString &text, qreal points)
{
    qreal units = 0;
    for (const QChar c : text)
        units += c.unicode() < 0x2E80 ? 0.55 : 1.0;
    return units * points * 25.4 / 72;
}

QString cellText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? v.toString() : reportValueText(v);
}

// The parent is a plain index, not a persistent one, so a list of these holds good only while the
// model stays unchanged.
struct Row {
    QModelIndex parent;
    int row;
    int depth;
};

// Walks depth first, so a row's children come right after it, one level deeper. Children are
// looked for under column 0. Nothing here calls fetchMore, so a model that loads on demand gives
// just the rows it has loaded.
void collectRows(const QAbstractItemModel &model, const QModelIndex &parent, int depth, QList<Row> &out)
{
    const int rows = model.rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        out.append({parent, r, depth});
        const QModelIndex first = model.index(r, 0, parent);
        if (model.hasChildren(first))
            collectRows(model, first, depth + 1, out);
    }
}

PageItem textCell(const QRectF &rect, const QString &text, const QFont &font, Qt::Alignment align, bool frame)
{
    PageItem item;
    item.kind = ReportItemKind::Text;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = align;
    item.frame = frame;
    item.lineWidth = 0.15;
    return item;
}

}  // namespace

ReportDocument gridDocument(const QAbstractItemModel &model, const GridPrintOptions &options,
                            const QList<int> &columnList, const QList<int> &widths)
{
    ReportDocument doc;
    // A4, the paper a shop here has in its printer (on letter-size pages
    // laid out for A4 the last rows fell off the sheet).
    doc.pageLayout = pageLayout(QPageSize::A4);
    const QRectF paper = doc.pageLayout.fullRect(QPageLayout::Millimeter);
    const QRectF area(Margin, Margin, paper.width() - 2 * Margin, paper.height() - 2 * Margin);

    QList<int> columns = columnList;
    if (columns.isEmpty()) {
        for (int c = 0; c < model.columnCount(); ++c)
            columns.append(c);
    }
    QList<Row> rows;
    collectRows(model, QModelIndex(), 0, rows);

    // Natural widths in mm, then scaled so that the columns fill the page
    // width; the type shrinks with them when the grid is wider than the page.
    QList<qreal> natural;
    qreal total = 0;
    for (int i = 0; i < columns.size(); ++i) {
        qreal w = 0;
        if (i < widths.size() && widths.at(i) > 0) {
            w = widths.at(i) * 25.4 / 96;
        } else {
            w = textWidth(model.headerData(columns[i], Qt::Horizontal).toString(), BaseFont);
            // The first 300 rows stand for the rest, which bounds the measuring on long grids; a
            // longer text further down does not widen its column.
            for (int r = 0; r < qMin<qsizetype>(rows.size(), 300); ++r) {
                if (model.data(model.index(rows[r].row, 0, rows[r].parent), WholeRowTextRole).isValid())
                    continue;  // a group header spans the row: it sizes no column
                w = qMax(w, textWidth(cellText(model.data(model.index(rows[r].row, columns[i], rows[r].parent))), BaseFont));
            }
            w += 3;
        }
        natural.append(qMax(w, 3.0));
        total += natural.last();
    }
    // A4 leaves 184.6 mm between the margins. Columns adding up to 369.2 mm get a stretch of 0.5
    // and 4.5-point type; columns adding up to 92.3 mm double in width but keep 9-point type. Type
    // stops shrinking at 4 points while the columns go on narrowing. Without columns the total is
    // 0 and is not divided by.
    const qreal stretch = total > 0 ? area.width() / total : 1;
    const qreal fontScale = qMin(1.0, stretch);
    const qreal points = qMax(4.0, BaseFont * fontScale);
    const qreal rowHeight = points * 25.4 / 72 * 1.7;
    const QFont font = gridFont(points);
    const QFont bold = gridFont(points, true);

    // Opens a page with its title and column heads and returns the y of the first row. Appending
    // can move the pages in memory, so a reference to a page must be fetched again after this
    // call.
    auto newPage = [&]() -> qreal {
        doc.pages.append(ReportPage());
        ReportPage &page = doc.pages.last();
        if (!options.title.isEmpty())
            page.items.append(textCell(QRectF(area.left(), area.top(), area.width(), HeaderFooter), options.title,
                                       gridFont(11, true), Qt::AlignCenter, false));
        qreal y = area.top() + HeaderFooter;
        qreal x = area.left();
        for (int i = 0; i < columns.size(); ++i) {
            const qreal w = natural[i] * stretch;
            PageItem h = textCell(QRectF(x, y, w, rowHeight), model.headerData(columns[i], Qt::Horizontal).toString(),
                                  bold, Qt::AlignCenter, true);
            h.fill = QColor(0xee, 0xee, 0xee);
            page.items.append(h);
            x += w;
        }
        return y + rowHeight;
    };
    // Puts the totals directly under the last row, at the given y. The footer list is indexed by
    // model column, so a column moved on screen keeps its own total; a list too short gives empty
    // cells.
    auto finishPage = [&](qreal y) {
        ReportPage &page = doc.pages.last();
        if (!options.footer.isEmpty()) {
            qreal x = area.left();
            for (int i = 0; i < columns.size(); ++i) {
                const qreal w = natural[i] * stretch;
                page.items.append(textCell(QRectF(x, y, w, rowHeight), options.footer.value(columns[i]), bold,
                                           Qt::AlignRight | Qt::AlignVCenter, true));
                x += w;
            }
        }
    };

    // Space for the totals is set aside beforehand, since finishPage does not check for it. At 9
    // points a row is about 5.4 mm high, which gives 45 rows a page with totals and 46 without.
    const qreal footerRow = options.footer.isEmpty() ? 0 : rowHeight;
    const qreal bottom = area.bottom() - HeaderFooter - footerRow;
    qreal y = newPage();
    for (const Row &row : rows) {
        // The second test holds once the page has a row, so that no page is left with column heads
        // alone. The 1e-6 absorbs rounding from adding up row heights.
        if (y + rowHeight > bottom + 1e-6 && y > area.top() + HeaderFooter + rowHeight + 1e-6) {
            finishPage(y);
            y = newPage();
        }
        qreal x = area.left();
        ReportPage &page = doc.pages.last();
        // A group's header runs across the row, as on screen.
        if (const QVariant whole = model.data(model.index(row.row, 0, row.parent), WholeRowTextRole); whole.isValid()) {
            page.items.append(textCell(QRectF(x, y, area.width(), rowHeight), whole.toString(), bold,
                                       Qt::AlignLeft | Qt::AlignVCenter, true));
            y += rowHeight;
            continue;
        }
        for (int i = 0; i < columns.size(); ++i) {
            const qreal w = natural[i] * stretch;
            const QModelIndex index = model.index(row.row, columns[i], row.parent);
            const QVariant value = model.data(index);
            QString text = cellText(value);
            // Two ideographic spaces per level, in the first printed column whichever model column
            // that is: a row at depth 2 starts after four.
            if (i == 0 && row.depth > 0)
                text.prepend(QString(row.depth * 2, QChar(0x3000)));
            Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
            const QVariant a = model.data(index, Qt::TextAlignmentRole);
            if (a.isValid())
                align = Qt::Alignment(a.toInt());
            else if (const auto kind = reportValueKind(value);
                     kind == ReportColumnKind::Integer || kind == ReportColumnKind::Decimal)
                align = Qt::AlignRight | Qt::AlignVCenter;
            page.items.append(textCell(QRectF(x, y, w, rowHeight), text, font, align, true));
            x += w;
        }
        y += rowHeight;
    }
    // The loop closes a page when it opens the next, so the last one is closed here. A model
    // without rows still gives one page with its heads and any totals.
    finishPage(y);

    const QString count = QString::number(doc.pages.size());
    for (int p = 0; p < doc.pages.size(); ++p) {
        doc.pages[p].items.append(textCell(QRectF(area.left(), area.bottom() - HeaderFooter, area.width(), HeaderFooter),
                                           QStringLiteral("第 %1 页，共 %2 页").arg(p + 1).arg(count), gridFont(8),
                                           Qt::AlignCenter, false));
    }
    return doc;
}

ReportDocument gridDocument(const QAbstractItemView &view, const GridPrintOptions &options)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return gridDocument(QStandardItemModel(), options);
    const QHeaderView *header = nullptr;
    if (const auto *table = qobject_cast<const QTableView *>(&view))
        header = table->horizontalHeader();
    else if (const auto *tree = qobject_cast<const QTreeView *>(&view))
        header = tree->header();
    QList<int> columns, widths;
    if (header) {
        // Walks the positions on screen and turns them into model columns, so moved columns print
        // in the order seen. For views other than tables and trees both lists stay empty, and the
        // model overload measures the texts.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical < 0 || header->isSectionHidden(logical))
                continue;
            columns.append(logical);
            widths.append(header->sectionSize(logical));
        }
    }
    return gridDocument(*model, options, columns, widths);
}

void previewGrid(PrintDevice &device, const QAbstractItemView &view, const GridPrintOptions &options)
{
    PrintJob job;
    job.name = options.title.isEmpty() ? QStringLiteral("表格打印") : options.title;
    job.document = gridDocument(view, options);
    device.preview(job);
}

ReportDocument widgetDocument(QWidget &widget)
{
    ReportDocument doc;
    doc.pageLayout = pageLayout(QPageSize::A4);
    const QRectF paper = doc.pageLayout.fullRect(QPageLayout::Millimeter);
    const QRectF area(Margin, Margin, paper.width() - 2 * Margin, paper.height() - 2 * Margin);
    PageItem picture;
    picture.kind = ReportItemKind::Picture;
    picture.image = widget.grab().toImage();
    // The window scaled to fit, from the top of the page.
    const QSizeF size = picture.image.isNull() ? QSizeF() : QSizeF(picture.image.size()).scaled(area.size(), Qt::KeepAspectRatio);
    // Centred across, flush with the top margin. A grab of 900 by 1800 pixels is limited by the
    // height: it becomes 135.8 by 271.6 mm, with its left edge at 12.7 + 24.4 = 37.1 mm.
    picture.rect = QRectF(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(), size.height());
    doc.pages.append(ReportPage{{picture}});
    return doc;
}

void previewWidget(PrintDevice &device, QWidget &widget, const QString &title)
{
    PrintJob job;
    job.name = title.isEmpty() ? widget.windowTitle() : title;
    job.document = widgetDocument(widget);
    device.preview(job);
}

}  // namespace tavk
