#include "platform/report_default_layout.h"

namespace tavk {

namespace {

const qreal FontSize = 10;
// Roughly the advance of a CJK character at FontSize points, in mm.
const qreal WideChar = FontSize * 25.4 / 72;

QString literal(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('['), QStringLiteral("[["));
}

qreal textWidth(const QString &text)
{
    qreal units = 0;
    for (const QChar c : text)
        units += c.unicode() < 0x2E80 ? 0.55 : 1.0;
    return units * WideChar;
}

ReportItem textItem(const QRectF &rect, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportItem item;
    item.kind = ReportItemKind::Text;
    item.rect = rect;
    item.text = text;
    item.align = align;
    return item;
}

}  // namespace

ReportTemplate defaultReportLayout(const QString &templateName, const ReportBindings &bindings)
{
    ReportTemplate t;
    t.page.margins = QMarginsF(12, 12, 12, 12);
    t.font.size = FontSize;

    // The table's columns and how wide their texts want to be.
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
        qreal width;
    };
    QList<Column> columns;
    qreal natural = 0;
    if (table) {
        const QStringList names = table->data->columnNames();
        const int sample = qMin(table->data->rowCount(), 200);
        for (int c = 0; c < names.size(); ++c) {
            const ReportColumnKind kind = table->data->columnKind(c);
            // Pictures and other bytes have no place in a text table; a name
            // with a bracket cannot be written in an expression.
            if (kind == ReportColumnKind::Binary || names.at(c).contains(QLatin1Char(']')))
                continue;
            qreal w = textWidth(names.at(c));
            for (int r = 0; r < sample; ++r)
                w = qMax(w, textWidth(reportValueText(table->data->value(r, c))));
            w = qBound(12.0, w + 3, 60.0);
            columns.append({names.at(c), kind, w});
            natural += w;
        }
    }
    // A wide table turns the sheet.
    t.page.landscape = natural > t.page.contentSize().width() * 1.15;
    const qreal width = t.page.contentSize().width();

    // Title and the variables as "名称：值" in a grid.
    static const char *const TitleNames[] = {"单据标题", "标题", "表单标题"};
    QString titleVariable;
    for (const char *name : TitleNames) {
        for (const ReportVariable &v : bindings.variables) {
            if (titleVariable.isEmpty() && v.name == QString::fromUtf8(name))
                titleVariable = v.name;
        }
    }
    ReportBand title;
    title.kind = ReportBandKind::Title;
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
        if (v.name == titleVariable || v.name.contains(QLatin1Char(']')))
            continue;
        const QRectF rect((n % perRow) * cell, 12 + (n / perRow) * 6, cell, 6);
        title.items.append(textItem(rect, literal(v.name) + QStringLiteral("：[") + v.name + QLatin1Char(']')));
        ++n;
    }
    title.height = 12 + ((n + perRow - 1) / perRow) * 6 + 2;
    t.bands.append(title);

    if (table && !columns.isEmpty()) {
        const qreal scale = width / natural;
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
        for (const Column &c : columns) {
            const qreal w = c.width * scale;
            const bool number = c.kind == ReportColumnKind::Integer || c.kind == ReportColumnKind::Decimal;
            const Qt::Alignment align = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

            ReportItem h = textItem(QRectF(x, 0, w, header.height), literal(c.name), Qt::AlignCenter);
            h.frame = true;
            h.font.bold = true;
            h.fill = QColor(0xee, 0xee, 0xee);
            header.items.append(h);

            const QString ref = table->name + QLatin1Char('.') + c.name;
            ReportItem d = textItem(QRectF(x, 0, w, detail.height), QLatin1Char('[') + ref + QLatin1Char(']'), align);
            d.frame = true;
            if (c.kind == ReportColumnKind::Decimal)
                d.mask = QStringLiteral("0.00##");
            detail.items.append(d);

            // Totals of the amounts and quantities; whole-number columns are
            // mostly ids, flags and codes.
            ReportItem f = textItem(QRectF(x, 0, w, footer.height), QString(), align);
            f.frame = true;
            f.font.bold = true;
            if (c.kind == ReportColumnKind::Decimal) {
                f.text = QStringLiteral("[SUM(") + ref + QStringLiteral(")]");
                f.mask = QStringLiteral("0.00");
                anyTotal = true;
            } else if (!labelled && !anyTotal) {
                f.text = QStringLiteral("合计");
                labelled = true;
            }
            footer.items.append(f);
            x += w;
        }
        t.bands.append(header);
        t.bands.append(detail);
        if (anyTotal)
            t.bands.append(footer);
    }

    ReportBand pageFooter;
    pageFooter.kind = ReportBandKind::PageFooter;
    pageFooter.height = 6;
    ReportItem pages = textItem(QRectF(0, 0, width, 6), QStringLiteral("第 [PAGE] 页，共 [PAGES] 页"), Qt::AlignCenter);
    pages.font.size = 9;
    pageFooter.items.append(pages);
    t.bands.append(pageFooter);
    return t;
}

}  // namespace tavk
