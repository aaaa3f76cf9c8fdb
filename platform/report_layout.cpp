/*
 * Turns a template and its data into pages of positioned items, and paints those pages on a paint
 * device. The layouter takes the bands in a fixed order, stacks them downwards, breaks pages and
 * expands the bracketed expressions while the matching row is current; page numbers are filled in
 * last, once the count is known. Positions stay in millimetres until painting scales them to the
 * device's resolution. The same bracket syntax is also scanned without laying anything out, to
 * list what a template refers to and which of it the bindings do not supply.
 */
#include "platform/report_layout.h"

#include "platform/money.h"
#include "platform/number_format.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QHash>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

namespace tavk {

// A text too wide for its cell shrinks its type down to this share of its
// size before it takes a second line or is cut.
constexpr qreal kLeastTextScale = 0.7;


namespace {

// Stand-ins for the page number and count until the page count is known.
const QChar PageMark(0xE000);
// Both are private use code points, which have no assigned character; numberPages() swaps them for
// digits.
const QChar PageCountMark(0xE001);

// Names match without regard to case or outer spaces: " Bill " and "bill" give one key. Maps by
// dataset or variable name hold these keys, so look them up with a key too.
QString key(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

// The rows a sum or count covers: the group being printed, else all rows.
struct Range {
    // Both ends are included: 3 to 5 covers three rows, and the default 0 to -1 covers none.
    int first = 0;
    int last = -1;
};

// Lays out one document and is used once. Expressions read the current row, group range and line
// number at the moment a band is emitted, so these must be set before the band is placed. It keeps
// references and pointers into the template and bindings, which must outlive it.
class Layouter {
public:
    Layouter(const ReportTemplate &t, const ReportBindings &b) : m_t(t), m_b(b)
    {
        // The first dataset under a key wins, while a later variable replaces an earlier one. A
        // dataset with null data is entered too, so its name counts as known.
        for (const ReportDataset &d : b.datasets) {
            if (!m_datasets.contains(key(d.name)))
                m_datasets.insert(key(d.name), d.data.get());
        }
        for (const ReportVariable &v : b.variables)
            m_variables.insert(key(v.name), v.value);
        const QMarginsF m = t.page.margins;
        m_origin = QPointF(m.left(), m.top());
        m_content = t.page.contentSize();
    }

    ReportDocument run()
    {
        m_doc.pageLayout = m_t.page.pageLayout();
        // The first page header and the first page footer are used. They are found before any band
        // is placed because bodyLimit() needs the footer's height.
        for (const ReportBand &band : m_t.bands) {
            if (band.kind == ReportBandKind::PageHeader && !m_pageHeader)
                m_pageHeader = &band;
            if (band.kind == ReportBandKind::PageFooter && !m_pageFooter)
                m_pageFooter = &band;
        }
        m_doc.pages.append(ReportPage());
        for (const ReportBand &band : m_t.bands) {
            if (band.kind == ReportBandKind::Title)
                place(band);
        }
        if (m_pageHeader)
            emitBand(*m_pageHeader);

        // Datasets print in the order of their first Detail band; one that has only header or
        // footer bands is not run.
        QStringList order;
        for (const ReportBand &band : m_t.bands) {
            if (band.kind == ReportBandKind::Detail && !order.contains(key(band.dataset)))
                order.append(key(band.dataset));
        }
        for (const QString &name : order)
            runDataset(name);

        for (const ReportBand &band : m_t.bands) {
            if (band.kind == ReportBandKind::Summary)
                place(band);
        }
        // newPage() closes the earlier pages; the last one has no successor and gets its footer
        // here.
        finishPage();
        numberPages();
        return m_doc;
    }

private:
    const ReportData *data(const QString &name) const { return m_datasets.value(key(name), nullptr); }

    int rowsOf(const QString &name) const
    {
        const ReportData *d = data(name);
        return d ? d->rowCount() : 0;
    }

    // The footer's height is kept free on each page: content 277 high with a footer of 10 leaves
    // 267 for the body.
    qreal bodyLimit() const { return m_content.height() - (m_pageFooter ? m_pageFooter->height : 0); }

    // The 1e-6 absorbs rounding in the summed heights, so bands that fill the page exactly stay on
    // it. Page headers and repeated headers do not count as body: a band too tall for the room
    // below them is placed anyway, not moved on from a page that holds headers alone.
    void place(const ReportBand &band)
    {
        // A band that does not fit goes to the next page, unless the page has
        // nothing else yet (it would not fit anywhere).
        if (m_bodyOnPage && m_y + band.height > bodyLimit() + 1e-6)
            newPage();
        emitBand(band);
        m_bodyOnPage = true;
    }

    // Closes the page and opens the next with the page header, then the column headers of the
    // dataset in progress. These go through emitBand() directly, since place() could break the
    // page again and would mark it as having body.
    void newPage()
    {
        finishPage();
        m_doc.pages.append(ReportPage());
        m_y = 0;
        m_bodyOnPage = false;
        if (m_pageHeader)
            emitBand(*m_pageHeader);
        for (const ReportBand *h : m_repeatHeaders)
            emitBand(*h);
    }

    // The footer sits at the bottom edge however short the body is. Its expressions are expanded
    // now, against the row current at the break. emitBand() moves the cursor, so it is put back
    // afterwards.
    void finishPage()
    {
        if (!m_pageFooter)
            return;
        const qreal keep = m_y;
        m_y = m_content.height() - m_pageFooter->height;
        emitBand(*m_pageFooter);
        m_y = keep;
    }

    // Must run after the last page is finished. On the second of three pages the marks become 2
    // and 3.
    void numberPages()
    {
        const QString count = QString::number(m_doc.pages.size());
        for (int p = 0; p < m_doc.pages.size(); ++p) {
            const QString number = QString::number(p + 1);
            for (PageItem &item : m_doc.pages[p].items) {
                item.text.replace(PageMark, number);
                item.text.replace(PageCountMark, count);
            }
        }
    }

    // Prints one dataset: its headers, then for each row the footers of groups that ended, the
    // headers of groups that begin and the detail bands, and finally its footers. Rows are taken
    // in the order given, so a group is a run of neighbouring rows with equal values; unsorted
    // data opens the same value several times. The name passed in must already be a key().
    void runDataset(const QString &name)
    {
        QList<const ReportBand *> headers, details, footers;
        QStringList levels;  // group fields, outermost first
        QList<QList<const ReportBand *>> groupHeaders, groupFooters;
        for (const ReportBand &band : m_t.bands) {
            if (key(band.dataset) != name)
                continue;
            switch (band.kind) {
            case ReportBandKind::DetailHeader: headers.append(&band); break;
            case ReportBandKind::Detail: details.append(&band); break;
            case ReportBandKind::DetailFooter: footers.append(&band); break;
            case ReportBandKind::GroupHeader:
            case ReportBandKind::GroupFooter: {
                // The first band naming a field, header or footer, fixes that field's nesting
                // level. Both lists grow together, so one level index fits either of them.
                int level = levels.indexOf(key(band.field));
                if (level < 0) {
                    levels.append(key(band.field));
                    groupHeaders.append(QList<const ReportBand *>());
                    groupFooters.append(QList<const ReportBand *>());
                    level = int(levels.size()) - 1;
                }
                (band.kind == ReportBandKind::GroupHeader ? groupHeaders : groupFooters)[level].append(&band);
                break;
            }
            default: break;
            }
        }

        const ReportData *d = data(name);
        const int rows = d ? d->rowCount() : 0;
        QList<int> columns;
        for (const QString &field : levels)
            columns.append(d ? d->columnIndex(field) : -1);
        // Values are compared as their shown text. A field the dataset lacks has column -1 and
        // gives an empty text for each row, so it never starts a group of its own; this also keeps
        // a null d from being read.
        auto groupKey = [&](int row, int level) {
            return columns[level] < 0 ? QString() : reportValueText(d->value(row, columns[level]));
        };
        // Outer levels must match as well: rows (A, x) and (B, x) are different groups at level 1
        // although the inner value is equal.
        auto sameGroup = [&](int a, int b, int level) {
            for (int i = 0; i <= level; ++i) {
                if (groupKey(a, i) != groupKey(b, i))
                    return false;
            }
            return true;
        };

        // Fields in the dataset's headers show its first row.
        m_currentRow[name] = 0;
        if (rows == 0) {
            headers.removeIf([](const ReportBand *b) { return b->onlyWithRows; });
            footers.removeIf([](const ReportBand *b) { return b->onlyWithRows; });
        }
        for (const ReportBand *h : headers)
            place(*h);
        // Set only after the headers are placed, so a page break among them does not print them a
        // second time.
        m_repeatHeaders = headers;

        QList<Range> groups(levels.size());
        // Closes from the innermost level out to downTo. The range is set just while a level's
        // footers print, so their SUM and COUNT cover that group alone.
        auto closeGroups = [&](int downTo) {
            for (int level = int(levels.size()) - 1; level >= downTo; --level) {
                m_groupRange[name] = groups[level];
                for (const ReportBand *f : groupFooters[level])
                    place(*f);
                m_groupRange.remove(name);
            }
        };
        for (int row = 0; row < rows; ++row) {
            // The outermost level whose value changed; levels.size() means none did. With rows (A,
            // x), (A, y), (B, y), row 1 changes level 1 and row 2 changes level 0, which also
            // closes and reopens level 1 although y stays the same.
            int changed = int(levels.size());
            if (row == 0) {
                changed = 0;
            } else {
                for (int level = 0; level < levels.size(); ++level) {
                    if (groupKey(row, level) != groupKey(row - 1, level)) {
                        changed = level;
                        break;
                    }
                }
                if (changed < levels.size()) {
                    // The footers belong to the group that just ended, so their fields must read
                    // its last row. The current row moves on again once they are placed.
                    m_currentRow[name] = row - 1;
                    closeGroups(changed);
                }
            }
            m_currentRow[name] = row;
            m_line = row + 1;
            for (int level = changed; level < levels.size(); ++level) {
                // The group's end is sought before its header prints, so a SUM in the header
                // already covers the whole group. With A in rows 0 to 2 and B in row 3, the range
                // found at row 0 is 0 to 2.
                int last = row;
                while (last + 1 < rows && sameGroup(last + 1, row, level))
                    ++last;
                groups[level] = Range{row, last};
                m_groupRange[name] = groups[level];
                for (const ReportBand *h : groupHeaders[level])
                    place(*h);
                // Without a group range, a SUM in the detail bands covers all rows of the dataset.
                m_groupRange.remove(name);
            }
            for (const ReportBand *band : details)
                place(*band);
        }
        // No following row closes the last groups, so they are closed here, while the last row is
        // still current.
        if (rows > 0)
            closeGroups(0);
        // From here LINE prints empty, and page breaks no longer repeat this dataset's headers.
        m_line = 0;
        m_repeatHeaders.clear();
        // The dataset's footers, and bands printed later such as the summary, read the last row.
        // qMax keeps the index at 0 when there are no rows.
        m_currentRow[name] = qMax(0, rows - 1);
        for (const ReportBand *f : footers)
            place(*f);
    }

    // Copies the band's items to the current page and moves the cursor down by the band's height,
    // whatever its items take up. It does not check for room; place() does.
    void emitBand(const ReportBand &band)
    {
        ReportPage &page = m_doc.pages.last();
        for (const ReportItem &item : band.items) {
            PageItem out;
            out.kind = item.kind;
            // From the band's corner to the paper's: with a top margin of 10 and the cursor at 50,
            // an item at 2 lands at 62.
            out.rect = item.rect.translated(m_origin.x(), m_origin.y() + m_y);
            out.align = item.align;
            out.wrap = item.wrap;
            out.frame = item.frame;
            out.lineWidth = item.lineWidth;
            out.color = item.color;
            out.fill = item.fill;
            if (item.kind == ReportItemKind::Text) {
                out.text = expand(item.text, item.mask);
                out.font = font(item.font);
            } else if (item.kind == ReportItemKind::Picture) {
                out.image = picture(item);
            }
            page.items.append(out);
        }
        m_y += band.height;
    }

    QFont font(const ReportFont &f) const
    {
        QFont font;
        const QString family = f.family.isEmpty() ? m_t.font.family : f.family;
        // Chinese glyphs come from the CJK fonts whatever family a template names.
        font.setFamilies({family, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
        // A size of zero or less means the template's size, and 10 points when that is unset too.
        // Bold, italic and underline add up: an item cannot switch off what the template's font
        // turns on.
        font.setPointSizeF(f.size > 0 ? f.size : (m_t.font.size > 0 ? m_t.font.size : 10));
        font.setBold(f.bold || m_t.font.bold);
        font.setItalic(f.italic || m_t.font.italic);
        font.setUnderline(f.underline || m_t.font.underline);
        return font;
    }

    // A field takes precedence over a file name. The result is a null image when nothing can be
    // read, and paintPage() then draws nothing.
    QImage picture(const ReportItem &item)
    {
        if (!item.field.isEmpty()) {
            // Stored pictures may carry a header before the JPEG data:
            // read from the first FF D8 pair when the bytes as they stand
            // are no picture.
            const QByteArray bytes = fieldValue(item.field).toByteArray();
            QImage image = QImage::fromData(bytes);
            // Searched only after the plain read failed. Position 0 is not tried again, as those
            // are the same bytes; a header of 20 bytes gives 20, and the read starts there.
            const qsizetype jpeg = image.isNull() ? bytes.indexOf(QByteArray("\xFF\xD8", 2)) : -1;
            if (jpeg > 0)
                image = QImage::fromData(bytes.mid(jpeg));
            return image;
        }
        // The file name may itself hold expressions, so each row can name its own picture.
        const QString name = expand(item.text, QString()).trimmed();
        if (name.isEmpty() || m_b.pictureDir.isEmpty() || QDir::isAbsolutePath(name))
            return {};
        const QString dir = QDir::cleanPath(QFileInfo(m_b.pictureDir).absoluteFilePath());
        // cleanPath() resolves ".." before the prefix test. With the folder /a/print,
        // "../print2/x.png" becomes /a/print2/x.png; the slash at the end of the prefix is what
        // keeps that from matching.
        const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name);
        if (!path.startsWith(dir + QLatin1Char('/')))
            return {};  // a name that leaves the print folder
        // A logo repeated on many pages is read once. A failed read is kept as a null image and
        // not tried again.
        auto cached = m_images.constFind(path);
        if (cached != m_images.constEnd())
            return *cached;
        QImageReader reader(path);
        // The contents decide, not the suffix, so a JPEG named .png still loads.
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        m_images.insert(path, image);
        return image;
    }

    // "数据集.字段" → the value in the dataset's current row; invalid when
    // the dataset or the field is unknown.
    QVariant fieldValue(const QString &ref, bool *found = nullptr) const
    {
        if (found)
            *found = false;
        // Split at the first dot, so a field name may contain dots but a dataset name may not. No
        // dot, or nothing before it, is no reference.
        const int dot = ref.indexOf(QLatin1Char('.'));
        if (dot <= 0)
            return {};
        const QString name = key(ref.left(dot));
        if (!m_datasets.contains(name))
            return {};
        // Found as soon as the dataset is known, even if the column is missing or there are no
        // rows; evaluate() then does not go on to look for a variable.
        if (found)
            *found = true;
        const ReportData *d = data(name);
        if (!d)
            return {};
        const int column = d->columnIndex(ref.mid(dot + 1).trimmed());
        const int rows = d->rowCount();
        if (column < 0 || rows == 0)
            return {};
        // A dataset that has not run yet reads row 0, so a title can show its first row. The
        // bounds need at least one row, which the check above ensures.
        return d->value(qBound(0, m_currentRow.value(name, 0), rows - 1), column);
    }

    Range scope(const QString &name) const
    {
        if (m_groupRange.contains(name))
            return m_groupRange.value(name);
        return Range{0, rowsOf(name) - 1};
    }

    // The argument is "dataset.field" or, for COUNT, the dataset's name alone. The rows come from
    // scope(): the group whose header or footer is printing, else the whole dataset.
    QString aggregate(const QString &function, const QString &arg, const QString &mask) const
    {
        const int dot = arg.indexOf(QLatin1Char('.'));
        const QString name = key(dot < 0 ? arg : arg.left(dot));
        const ReportData *d = data(name);
        const Range range = scope(name);
        // COUNT counts rows, not values: a field after the dot is ignored, rows with an empty
        // field count too, and the mask is not applied.
        if (function == QLatin1String("COUNT"))
            return QString::number(d ? qMax(0, range.last - range.first + 1) : 0);
        if (dot < 0)
            return {};
        Money total;
        const int column = d ? d->columnIndex(arg.mid(dot + 1).trimmed()) : -1;
        if (column >= 0) {
            for (int row = range.first; row <= range.last; ++row)
                total += Money::fromVariant(d->value(row, column));
        }
        if (!mask.isEmpty())
            return formatNumber(total, mask);
        if (column >= 0 && d->columnKind(column) == ReportColumnKind::Integer)
            return total.toPlainString();
        return formatNumber(total, QString());
    }

    // The order decides: PAGE, PAGES and LINE, then SUM and COUNT, then a dataset's field, then a
    // variable. A variable named "Page" is therefore out of reach. Anything unknown prints as
    // empty text.
    QString evaluate(const QString &expr, const QString &mask) const
    {
        const QString e = expr.trimmed();
        const QString upper = e.toUpper();
        if (upper == QLatin1String("PAGE"))
            return PageMark;
        if (upper == QLatin1String("PAGES"))
            return PageCountMark;
        if (upper == QLatin1String("LINE"))
            return m_line > 0 ? QString::number(m_line) : QString();
        static const QRegularExpression call(QStringLiteral("^(SUM|COUNT)\\s*\\((.*)\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        // Case and inner spaces do not matter: "sum( a.b )" gives the function SUM and the
        // argument "a.b".
        const QRegularExpressionMatch m = call.match(e);
        if (m.hasMatch())
            return aggregate(m.captured(1).toUpper(), m.captured(2).trimmed(), mask);
        bool isField = false;
        const QVariant v = fieldValue(e, &isField);
        if (isField)
            return maskedValueText(v, mask);
        auto var = m_variables.constFind(key(e));
        if (var != m_variables.constEnd())
            return maskedValueText(*var, mask);
        return {};
    }

    // "[[" stands for one literal bracket, and a "[" that is never closed prints with the rest of
    // the text as it stands. "No. [[1] [LINE]" on the fourth row gives "No. [1] 4". Inserted
    // values are not scanned again, so brackets in the data print unchanged. The mask applies to
    // the values, not to the text around them.
    QString expand(const QString &text, const QString &mask) const
    {
        QString out;
        out.reserve(text.size());
        int i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('[')) {
                out += c;
                ++i;
                continue;
            }
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                out += c;
                i += 2;
                continue;
            }
            const int close = text.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                out += text.mid(i);
                break;
            }
            out += evaluate(text.mid(i + 1, close - i - 1), mask);
            i = close + 1;
        }
        return out;
    }

    const ReportTemplate &m_t;
    const ReportBindings &m_b;
    QHash<QString, const ReportData *> m_datasets;
    QHash<QString, QString> m_variables;
    // By dataset key: the row that field references read. It stays set after the dataset has run.
    QHash<QString, int> m_currentRow;
    // Holds an entry only while group headers or footers are being placed; its absence means all
    // rows.
    QHash<QString, Range> m_groupRange;
    QHash<QString, QImage> m_images;
    QList<const ReportBand *> m_repeatHeaders;
    const ReportBand *m_pageHeader = nullptr;
    const ReportBand *m_pageFooter = nullptr;
    ReportDocument m_doc;
    QPointF m_origin;
    QSizeF m_content;
    // Top of the next band, measured from the top of the area inside the margins.
    qreal m_y = 0;
    // Whether place() has put a band on this page; headers alone leave it false.
    bool m_bodyOnPage = false;
    int m_line = 0;
};

}  // namespace

QString maskedValueText(const QVariant &value, const QString &mask)
{
    if (mask.isEmpty() || !value.isValid() || value.isNull())
        return reportValueText(value);
    switch (reportValueKind(value)) {
    case ReportColumnKind::Integer:
    case ReportColumnKind::Decimal:
        return formatNumber(Money::fromVariant(value), mask);
    case ReportColumnKind::Text:
        // Text that reads as a number is masked as well, which covers variables, since they are
        // held as text. Other text passes unchanged, and the kinds below ignore the mask.
        if (const auto m = Money::parse(value.toString()))
            return formatNumber(*m, mask);
        return value.toString();
    default:
        return reportValueText(value);
    }
}

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const PageItem &item : items) {
        if (item.kind == ReportItemKind::Text)
            out.append(item.text);
    }
    return out;
}

namespace {

// "￥1,234.50", "-12", "35%": figures with their usual marks.
bool looksLikeNumber(const QString &text)
{
    // The sign may stand before or after the currency mark, so "-￥5" and "￥-5" both match; "12-34"
    // does not, and can be wrapped or cut like other text.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?[￥¥$]?\\s*[-+]?[0-9][0-9,]*(\\.[0-9]*)?\\s*%?\\s*$"));
    return re.match(text).hasMatch();
}

}  // namespace

// Takes a zero-based page; a number out of range paints nothing. Item positions already contain
// the margins. The painter's state is saved and restored, so fonts and pens set here do not leak
// to the caller.
void ReportDocument::paintPage(QPainter &p, int page) const
{
    if (page < 0 || page >= pages.size())
        return;
    const QPaintDevice *device = p.device();
    // Millimetres to device units: at 600 dpi, 25.4 mm become 600 units. The axes are scaled apart
    // because their resolutions may differ.
    const qreal sx = device->logicalDpiX() / 25.4;
    const qreal sy = device->logicalDpiY() / 25.4;
    auto toDevice = [&](const QRectF &r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    auto pen = [&](const PageItem &item) {
        QPen pen(item.color);
        pen.setWidthF(qMax(0.0, item.lineWidth * sx));
        return pen;
    };

    p.save();
    for (const PageItem &item : pages.at(page).items) {
        const QRectF r = toDevice(item.rect);
        switch (item.kind) {
        case ReportItemKind::Text: {
            if (item.fill.isValid())
                p.fillRect(r, item.fill);
            p.setFont(item.font);
            p.setPen(item.color);
            // Text keeps 0.6 mm from the left and right edges; fill and frame use the full cell.
            const qreal pad = 0.6 * sx;
            const QRectF inner = r.adjusted(pad, 0, -pad, 0);
            QString text = item.text;
            int flags = int(item.align);
            // Wrapping items, and texts with line breaks of their own, keep their type size; the
            // fitting below is for single-line text.
            if (item.wrap) {
                flags |= Qt::TextWordWrap;
            } else if (!text.contains(QLatin1Char('\n'))) {
                // Measured for the target device, so the width is in the same units as the cell.
                const QFontMetricsF metrics(item.font, device);
                const qreal width = metrics.horizontalAdvance(text);
                if (width > inner.width() && inner.width() > 0) {
                    const qreal scale = inner.width() / width;
                    QFont smaller = item.font;
                    // Text 120 wide in a room of 100 has scale 0.83, so 10 pt type shrinks to
                    // about 8.2 pt; the 0.98 leaves a little slack because glyph widths do not
                    // scale exactly. At 200 wide the scale is 0.5: a number still shrinks, to 4.9
                    // pt, while other text stops at 7 pt and tries more lines.
                    if (looksLikeNumber(text) || scale >= kLeastTextScale) {
                        // An amount is never cut, and a text a little too
                        // long (a long 规格 or name) is not either: the type
                        // shrinks to fit.
                        smaller.setPointSizeF(item.font.pointSizeF() * scale * 0.98);
                        p.setFont(smaller);
                    } else {
                        // Much too long: the smallest type, on as many lines
                        // as the cell holds, cut with "…" only after that.
                        smaller.setPointSizeF(item.font.pointSizeF() * kLeastTextScale);
                        p.setFont(smaller);
                        const QFontMetricsF small(smaller, device);
                        // Whole lines that fit the height, at least one: a height of 40 with a
                        // spacing of 15 gives 2.
                        const int lines = qMax(1, int(inner.height() / small.lineSpacing()));
                        const QRectF room(0, 0, inner.width(), small.lineSpacing() * lines);
                        const QRectF needed =
                            small.boundingRect(room, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWrapAnywhere, text);
                        // Breaks between any two characters, so text without spaces wraps too. The
                        // 0.5 tolerates rounding in the measured height. A cell with room for one
                        // line goes straight to the ellipsis.
                        if (lines > 1 && needed.height() <= room.height() + 0.5)
                            flags |= Qt::TextWrapAnywhere;
                        else
                            text = small.elidedText(text, Qt::ElideRight, inner.width());
                    }
                }
            }
            p.drawText(inner, flags, text);
            // Drawn after fill and text so that neither covers it. The width is checked because Qt
            // draws a pen of width 0 as a one-pixel line, not as nothing.
            if (item.frame && item.lineWidth > 0) {
                p.setPen(pen(item));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case ReportItemKind::Line:
            if (item.lineWidth > 0) {
                p.setPen(pen(item));
                // The line is the rectangle's diagonal: height 0 makes it horizontal, width 0
                // vertical.
                p.drawLine(r.topLeft(), r.bottomRight());
            }
            break;
        case ReportItemKind::Box:
            // A box without line width still shows its fill.
            p.setPen(item.lineWidth > 0 ? pen(item) : QPen(Qt::NoPen));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            break;
        case ReportItemKind::Picture: {
            if (item.image.isNull() || r.isEmpty())
                break;
            // Fitted whole and centred, keeping its proportions: 200 by 100 in a cell of 50 by 50
            // becomes 50 by 25, with 12.5 left above and below.
            QSizeF size = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            const QRectF target(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2,
                                size.width(), size.height());
            p.drawImage(target, item.image);
            break;
        }
        }
    }
    p.restore();
}

void ReportDocument::paintPages(QPainter &painter, QPagedPaintDevice &device, int first, int last) const
{
    // Page numbers here count from 1. A negative last, or one past the end, means through the last
    // page.
    if (last < 0 || last > pageCount())
        last = pageCount();
    first = qMax(1, first);
    for (int page = first; page <= last; ++page) {
        // The device starts with a page ready, so a new one is begun only before the second page
        // painted and those after it.
        if (page > first)
            device.newPage();
        paintPage(painter, page - 1);
    }
}

ReportDocument layoutReport(const ReportTemplate &reportTemplate, const ReportBindings &bindings)
{
    return Layouter(reportTemplate, bindings).run();
}

// Lists each expression once, trimmed, in template order. The bracket rules repeat those of
// Layouter::expand(); a change to one needs the same change in the other.
QStringList reportExpressions(const ReportTemplate &reportTemplate)
{
    QStringList out;
    for (const ReportBand &band : reportTemplate.bands) {
        for (const ReportItem &item : band.items) {
            const QString &text = item.text;
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i) != QLatin1Char('['))
                    continue;
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                    // Passes the second bracket of "[["; the loop's own step passes the first.
                    ++i;
                    continue;
                }
                const int close = text.indexOf(QLatin1Char(']'), i + 1);
                if (close < 0)
                    break;
                const QString e = text.mid(i + 1, close - i - 1).trimmed();
                if (!out.contains(e))
                    out.append(e);
                i = close;
            }
            // A picture's field is a reference without brackets, so it is added as it stands.
            if (!item.field.isEmpty() && !out.contains(item.field))
                out.append(item.field);
        }
    }
    return out;
}

// Returns the expressions that match no reserved word, variable or dataset field. For SUM and
// COUNT the argument is checked, but the whole call is listed.
QStringList unknownReportExpressions(const ReportTemplate &reportTemplate, const ReportBindings &bindings)
{
    QHash<QString, const ReportData *> datasets;
    for (const ReportDataset &d : bindings.datasets)
        datasets.insert(key(d.name), d.data.get());
    QSet<QString> variables;
    for (const ReportVariable &v : bindings.variables)
        variables.insert(key(v.name));
    static const QRegularExpression call(QStringLiteral("^(SUM|COUNT)\\s*\\((.*)\\)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    auto knownField = [&](const QString &ref) {
        const int dot = ref.indexOf(QLatin1Char('.'));
        const QString name = key(dot < 0 ? ref : ref.left(dot));
        if (!datasets.contains(name))
            return false;
        if (dot < 0)
            return true;
        const ReportData *d = datasets.value(name);
        // A dataset with null data has no columns to check against, so any field of it passes.
        return !d || d->columnIndex(ref.mid(dot + 1).trimmed()) >= 0;
    };
    QStringList out;
    for (const QString &e : reportExpressions(reportTemplate)) {
        const QString upper = e.toUpper();
        if (upper == QLatin1String("PAGE") || upper == QLatin1String("PAGES") || upper == QLatin1String("LINE"))
            continue;
        const QRegularExpressionMatch m = call.match(e);
        if (m.hasMatch()) {
            if (!knownField(m.captured(2).trimmed()))
                out.append(e);
            continue;
        }
        if (variables.contains(key(e)))
            continue;
        // The dot is required because knownField() also accepts a bare dataset name, which means
        // something only inside SUM or COUNT.
        if (e.contains(QLatin1Char('.')) && knownField(e))
            continue;
        out.append(e);
    }
    return out;
}

void writeReportPdf(const ReportDocument &document, const QString &path, const QString &title)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("TAVK"));
    // Set before painting begins, so that it applies to the first page too.
    writer.setPageLayout(document.pageLayout);
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("无法生成 PDF 文件：") + path);
    document.paintPages(painter, writer);
    // Ended explicitly: the painter's destructor would also end the painting, but could not report
    // a failure.
    if (!painter.end())
        throw ReportError(QStringLiteral("无法生成 PDF 文件：") + path);
}

}  // namespace tavk
