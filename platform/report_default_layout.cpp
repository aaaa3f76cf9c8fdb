/*
 * Builds a template from the data of a print: a title with the variables, a table and a page
 * number line. The columns worth printing are picked first, each with its longest texts; measuring
 * those decides the sheet's orientation and the type size. Header, detail and total cells are then
 * laid out from one list of widths, so they line up. Item texts are expressions in which [name]
 * stands for a value, so fixed text has to pass through literal().
 */
#include "platform/report_default_layout.h"

#include "platform/money.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

namespace tavk {

namespace {

const qreal FontSize = 10;
// In points: the table's type shrinks to this and no further.
const qreal SmallestFont = 7;
const qreal Padding = 2.4;  // mm: the painter's inset on both sides and a little air
const qreal MaxTextColumn = 70;  // mm: longer texts are cut with a mark

QString literal(const QString &text)
{
    // An opening bracket would start an expression, so it is doubled: 尺寸[cm] becomes 尺寸[[cm].
    QString out = text;
    return out.replace(QLatin1Char('['), QStringLiteral("[["));
}

// Widths measured as the printer will set them (at 600 dpi, in mm).
class Measure {
public:
    // The one-pixel image is never drawn on. Font metrics take their resolution from a paint
    // device, and this one reports 600 dpi without needing a printer.
    explicit Measure(qreal points) : m_image(1, 1, QImage::Format_Mono)
    {
        m_image.setDotsPerMeterX(qRound(600 / 0.0254));
        m_image.setDotsPerMeterY(qRound(600 / 0.0254));
        m_font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
        m_font.setPointSizeF(points);
    }
    qreal width(const QString &text, bool bold = false) const
    {
        QFont f = m_font;
        f.setBold(bold);
        // From dots to millimetres: 300 dots at 600 dpi are half an inch, 12.7 mm.
        return QFontMetricsF(f, &m_image).horizontalAdvance(text) * 25.4 / 600;
    }

private:
    QImage m_image;
    QFont m_font;
};

ReportItem textItem(const QRectF &rect, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportItem item;
    item.kind = ReportItemKind::Text;
    item.rect = rect;
    item.text = text;
    item.align = align;
    return item;
}

bool matches(const QString &name, const char *pattern)
{
    // Finds the pattern anywhere in the name unless it is anchored with ^ or $.
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption).match(name).hasMatch();
}

// Keys, counters and branch columns mean nothing on paper.
bool isInternal(const QString &name)
{
    // The ending is enough for most of these, so 客户编号 and customerId are left out as well as 编号
    // and id.
    return matches(name, "(编号|自动编号|流水号|单号|订单号)$|^(auto)?id$|id$|^shopid$");
}

// Yes/no columns: whole numbers that are only 0, 1 or -1.
bool isFlag(const ReportData &data, int column, int sample)
{
    // The values decide where there are any: 0, null, 1 make a flag, a single 2 does not. The name
    // is asked only when the sampled rows hold no value at all.
    bool any = false;
    for (int r = 0; r < sample; ++r) {
        const QVariant v = data.value(r, column);
        if (!v.isValid() || v.isNull())
            continue;
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < -1 || n > 1)
            return false;
        any = true;
    }
    return any || matches(data.columnNames().at(column), "^(完成|停用|标志|结算|审核|默认单位|选择)$");
}

// Amounts and quantities add up; unit prices, rates and sizes do not.
bool isTotalled(const QString &name)
{
    // The second pattern overrules the first: 金额比例 contains 金额 but is a ratio, so it gets no
    // total.
    return matches(name, "数量|金额|小计|合计|总额|总计|总价|利润|税金|税额|库存")
           && !matches(name, "价格|单价|比例|比率|规格|率$");
}

QString maskFor(const QString &name, ReportColumnKind kind)
{
    if (kind != ReportColumnKind::Decimal)
        return {};
    // Quantities are asked for first, because isTotalled matches them too and would give them the
    // mask for amounts.
    if (matches(name, "数量|库存"))
        return QStringLiteral("0.##");
    if (isTotalled(name))
        return QStringLiteral("0.00");
    return QStringLiteral("0.00##");
}

}  // namespace

// Returns only a template and draws nothing. Without a dataset, or when no column is fit to print,
// it holds just the title and the page footer.
ReportTemplate defaultReportLayout(const QString &templateName, const ReportBindings &bindings)
{
    ReportTemplate t;
    t.page.margins = QMarginsF(12, 12, 12, 12);
    t.font.size = FontSize;

    // The table: the first dataset with data, its readable columns.
    const ReportDataset *table = nullptr;
    for (const ReportDataset &d : bindings.datasets) {
        if (d.data) {
            table = &d;
            break;
        }
    }
    struct Column {
        QString name;
        ReportColumnKind kind;
        QString mask;
        bool total;
        QStringList texts;  // the longest cell texts, header and total
    };
    QList<Column> columns;
    if (table) {
        const ReportData &data = *table->data;
        const QStringList names = data.columnNames();
        const int rows = data.rowCount();
        for (int c = 0; c < names.size(); ++c) {
            const QString &name = names.at(c);
            const ReportColumnKind kind = data.columnKind(c);
            // Pictures and other bytes have no place in a text table; a name
            // with a bracket cannot be written in an expression.
            if (kind == ReportColumnKind::Binary || name.contains(QLatin1Char(']')) || isInternal(name))
                continue;
            if (kind == ReportColumnKind::Integer && isFlag(data, c, qMin(rows, 500)))
                continue;
            Column col{name, kind, maskFor(name, kind), kind == ReportColumnKind::Decimal && isTotalled(name), {}};
            // Every row: the widest value must fit, wherever it is.
            QString longest;
            for (int r = 0; r < rows; ++r) {
                // Formatted with the column's own mask, as it will be printed. Texts are compared
                // by their number of characters, so a single cell text per column is left to be
                // measured in the font.
                const QString text = maskedValueText(data.value(r, c), col.mask);
                if (text.size() > longest.size())
                    longest = text;
            }
            col.texts = {name, longest};
            if (col.total) {
                // A total can be wider than any cell above it: 100 rows of 99.00 add up to
                // 9900.00. So it is worked out here and measured along with them.
                Money sum;
                for (int r = 0; r < rows; ++r)
                    sum += Money::fromVariant(data.value(r, c));
                col.texts << maskedValueText(sum.toVariant(), col.mask);
            }
            columns.append(col);
        }
    }

    // Widths at a type size; the sheet turns, then the type shrinks, until
    // every column shows its widest value.
    auto widthsAt = [&](qreal points) {
        const Measure m(points);
        QList<qreal> out;
        for (const Column &c : columns) {
            qreal w = 0;
            // Header and total are set in bold, so every text is measured that way.
            for (const QString &text : c.texts)
                w = qMax(w, m.width(text, true));
            w += Padding;
            // Only texts and dates are capped, since a number cut short would read as another
            // number. A text of 75 mm gets 70 mm; a number of 5 mm comes to 7.4 mm with padding
            // and is raised to the least width of 8 mm.
            if (c.kind == ReportColumnKind::Text || c.kind == ReportColumnKind::DateTime)
                w = qMin(w, MaxTextColumn);
            out << qMax(w, 8.0);
        }
        return out;
    };
    auto sum = [](const QList<qreal> &ws) {
        qreal s = 0;
        for (qreal w : ws)
            s += w;
        return s;
    };
    qreal points = FontSize;
    QList<qreal> widths = widthsAt(points);
    // The comparison uses the page as it stood before the assignment. The content width is read
    // again below, since the sheet may have turned.
    t.page.landscape = sum(widths) > t.page.contentSize().width();
    const qreal width = t.page.contentSize().width();
    // Goes down half a point at a time, from 10 to 7 in at most six steps, and measures anew at
    // each. The loop ends at 7 even if the table is still too wide; the scaling further down deals
    // with that.
    while (sum(widths) > width && points > SmallestFont) {
        points = qMax(SmallestFont, points - 0.5);
        widths = widthsAt(points);
    }

    // Title and the variables as "名称：值" in a grid.
    static const char *const TitleNames[] = {"单据标题", "标题", "表单标题"};
    QString titleVariable;
    // The order of the names counts, not that of the variables: a filled 单据标题 wins over 标题 even
    // when it comes later in the list. Empty ones are passed over.
    for (const char *name : TitleNames) {
        for (const ReportVariable &v : bindings.variables) {
            if (titleVariable.isEmpty() && v.name == QString::fromUtf8(name) && !v.value.isEmpty())
                titleVariable = v.name;
        }
    }
    ReportBand title;
    title.kind = ReportBandKind::Title;
    // A title variable is put in as a reference, so its value is filled in from the print; the
    // template's name is fixed text and is escaped.
    ReportItem heading = textItem(QRectF(0, 0, width, 10),
                                  titleVariable.isEmpty() ? literal(templateName)
                                                          : QLatin1Char('[') + titleVariable + QLatin1Char(']'),
                                  Qt::AlignCenter);
    heading.font.size = 16;
    heading.font.bold = true;
    title.items.append(heading);
    const int perRow = t.page.landscape ? 4 : 3;
    const qreal cell = width / perRow;
    int n = 0;
    for (const ReportVariable &v : bindings.variables) {
        // Titles of other prints and empty values say nothing here.
        if (v.name == titleVariable || v.name.contains(QLatin1Char(']')) || v.value.isEmpty()
            || v.name.endsWith(QLatin1String("标题")))
            continue;
        // Fills row by row: with three to a row, the fifth variable (n = 4) goes to the second
        // column of the second row, at y = 18.
        const QRectF rect((n % perRow) * cell, 12 + (n / perRow) * 6, cell, 6);
        // The name appears twice, first as an escaped label, then as a reference: 客户 gives
        // 客户：[客户].
        title.items.append(textItem(rect, literal(v.name) + QStringLiteral("：[") + v.name + QLatin1Char(']')));
        ++n;
    }
    // Rounds up to whole rows: five variables at three to a row take two, so the height is 12 + 12
    // + 2 = 26. With none it is 14.
    title.height = 12 + ((n + perRow - 1) / perRow) * 6 + 2;
    t.bands.append(title);

    if (table && !columns.isEmpty()) {
        // Spare room goes to the text columns, so numbers keep their width.
        qreal natural = sum(widths);
        qreal spare = qMax(0.0, width - natural);
        qreal textWidth = 0;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].kind == ReportColumnKind::Text)
                textWidth += widths[i];
        for (int i = 0; i < columns.size(); ++i) {
            // Shared in proportion to the widths: 30 mm to spare over text columns of 40 and 20 mm
            // adds 20 and 10. A table without text columns splits the room equally, so either way
            // it fills the sheet.
            if (textWidth > 0 && columns[i].kind == ReportColumnKind::Text)
                widths[i] += spare * widths[i] / textWidth;
            else if (textWidth <= 0)
                widths[i] += spare / columns.size();
        }
        // Still too wide at the smallest type: scale (the painter shrinks
        // a number that would not fit rather than cut it).
        natural = sum(widths);
        // All columns shrink by the same factor: 250 mm of columns on 200 mm of paper become 0.8
        // of their width.
        if (natural > width)
            for (qreal &w : widths)
                w *= width / natural;

        ReportBand header, detail, footer;
        header.kind = ReportBandKind::DetailHeader;
        detail.kind = ReportBandKind::Detail;
        footer.kind = ReportBandKind::DetailFooter;
        header.dataset = detail.dataset = footer.dataset = table->name;
        header.height = 7;
        detail.height = 6;
        footer.height = 7;
        bool anyTotal = false;
        bool labelled = false;
        qreal x = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            const qreal w = widths[i];
            const bool number = c.kind == ReportColumnKind::Integer || c.kind == ReportColumnKind::Decimal;
            const Qt::Alignment align = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

            ReportItem h = textItem(QRectF(x, 0, w, header.height), literal(c.name), Qt::AlignCenter);
            h.frame = true;
            h.font.bold = true;
            h.font.size = points;
            h.fill = QColor(0xee, 0xee, 0xee);
            header.items.append(h);

            // The detail cell and the SUM in the footer use the same reference. It can't be broken
            // off early by a column name, as names with a closing bracket were left out above.
            const QString ref = table->name + QLatin1Char('.') + c.name;
            ReportItem d = textItem(QRectF(x, 0, w, detail.height), QLatin1Char('[') + ref + QLatin1Char(']'), align);
            d.frame = true;
            d.font.size = points;
            d.mask = c.mask;
            detail.items.append(d);

            // Each column gets a footer cell, if only an empty one, so that the frame runs across
            // the whole table.
            ReportItem f = textItem(QRectF(x, 0, w, footer.height), QString(), align);
            f.frame = true;
            f.font.bold = true;
            f.font.size = points;
            if (c.total) {
                f.text = QStringLiteral("[SUM(") + ref + QStringLiteral(")]");
                f.mask = c.mask;
                anyTotal = true;
            } else if (!labelled && !anyTotal) {
                // The label goes into the first column or nowhere: if that column has a total,
                // anyTotal is already set and no later column takes the label.
                f.text = QStringLiteral("合计");
                labelled = true;
            }
            footer.items.append(f);
            x += w;
        }
        t.bands.append(header);
        t.bands.append(detail);
        // Without a totalled column the footer would show only its label, so it is dropped.
        if (anyTotal)
            t.bands.append(footer);
    }

    ReportBand pageFooter;
    pageFooter.kind = ReportBandKind::PageFooter;
    pageFooter.height = 6;
    // These brackets stay single because the page numbers are to be filled in.
    ReportItem pages = textItem(QRectF(0, 0, width, 6), QStringLiteral("第 [PAGE] 页，共 [PAGES] 页"), Qt::AlignCenter);
    pages.font.size = 9;
    pageFooter.items.append(pages);
    t.bands.append(pageFooter);
    return t;
}

}  // namespace tavk
