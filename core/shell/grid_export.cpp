/*
 * Turns a grid into an .xlsx workbook or an HTML page. Both writers take their column list from
 * exportedColumns and read row and footer texts through the grid's model. The workbook writer also
 * goes to the open dataset, so that numeric fields become real numbers with a format derived from
 * the column's mask. Footer cells come only as text, so footerNumber turns them back into numbers
 * where it can. No state is kept between calls; a failure comes back as false plus a text through
 * setError.
 */
#include "core/shell/grid_export.h"

#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/grouped_rows_model.h"

#include <QFile>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

#include <xlsxwriter.h>

namespace tavk {

namespace {

QString caption(const DataGrid &grid, int column)
{
    return grid.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Row 0 answers for the whole column, so the alignment must not differ from row to row.
bool rightAligned(const DataGrid &grid, int column)
{
    const QVariant a = grid.model()->data(grid.model()->index(0, column), Qt::TextAlignmentRole);
    return a.isValid() && (a.value<Qt::Alignment>() & Qt::AlignRight);
}

// Excel's number format for a grid mask: its decimal places and grouping.
// Literal text and sections of the mask are not carried over.
QByteArray excelNumberFormat(const QString &mask)
{
    if (mask.isEmpty())
        return {};
    // Only the part before the first ';' is read. For "#,##0.00;(0)" that is "#,##0.00", so
    // grouping is true, required is 2, optional is 0 and the result is "#,##0.00".
    const QString first = mask.section(QLatin1Char(';'), 0, 0);
    const bool grouping = first.contains(QLatin1Char(','));
    int required = 0, optional = 0;
    const qsizetype point = first.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        for (qsizetype i = point + 1; i < first.size(); ++i) {
            if (first[i] == QLatin1Char('0'))
                ++required;
            else if (first[i] == QLatin1Char('#'))
                ++optional;
        }
    }
    QByteArray format = grouping ? "#,##0" : "0";
    if (required + optional > 0)
        format += '.' + QByteArray(required, '0') + QByteArray(optional, '#');
    return format;
}

QString xlsxSheetName(const QString &title)
{
    QString name;
    for (const QChar c : title)
        name += QStringLiteral("[]:*?/\\").contains(c) ? QLatin1Char('-') : c;
    name = name.trimmed().left(31);
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        name.replace(QLatin1Char('\''), QLatin1Char('-'));
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

}  // namespace

// Returns logical column indexes, not screen positions. With column 3 grouped and a screen order
// of 1, 3, 0 the result is 3, 1, 0: the contains test keeps a grouped column that is still visible
// from appearing twice.
QList<int> exportedColumns(const DataGrid &grid)
{
    const QHeaderView *header = grid.view()->horizontalHeader();
    QList<int> out;
    // A grouped column leaves the grid for the group rows; the file has no
    // group rows, so each row carries its value again.
    if (const GroupedRowsModel *groups = grid.groupedRows())
        for (int c : groups->groupColumns())
            if (c >= 0 && c < header->count() && !out.contains(c))
                out << c;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical) && !out.contains(logical))
            out << logical;
    }
    return out;
}

// The minus is taken off before the currency signs, so "-￥1,234.00" is parsed as "1234.00" and
// then negated. A sign still in front afterwards, as in "--3", "￥-3" or "+3", means no number.
std::optional<Money> footerNumber(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    t.remove(QChar(0xFFE5)).remove(QChar(0x00A5)).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        return std::nullopt;
    std::optional<Money> n = Money::parse(t);
    if (n && negative)
        *n = -*n;
    return n;
}

// Each character maps to exactly one, so the length stays the same: "a/b: c" becomes "a-b- c".
// Separators are replaced too, so pass a bare name and not a path.
QString safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) ? QLatin1Char('-') : c;
    return out;
}

// Captions go to row 0, model row r to row r + 1 and the footer to row rows + 1, counted from 0;
// with 10 rows the footer lands in row 11. columns[i], outs[i] and workbook column i belong
// together. Once workbook_new has succeeded, control must reach workbook_close.
bool writeGridXlsx(const DataGrid &grid, const QString &path, const QString &title, QString *error)
{
    const DataSetModel *model = grid.model();
    const DataSet *ds = grid.dataSet();
    const QList<int> columns = exportedColumns(grid);

    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book) {
        setError(error, QStringLiteral("无法创建文件：") + path);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, xlsxSheetName(title).toUtf8().constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    // Per column: the dataset field behind it, and the number format of
    // its mask for numeric fields.
    struct Out {
        // Stays -1 when the dataset is absent or closed; numeric is then false and the column is
        // written as display text.
        int field = -1;
        bool numeric = false;
        lxw_format *format = nullptr;
    };
    QList<Out> outs;
    // Its section sizes set the widths: 140 pixels give 20 characters. A hidden section, which a
    // grouped column can be, has size 0 and gets the minimum of 4.
    const QHeaderView *header = grid.view()->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        Out o;
        const GridColumn &gc = model->columns().value(c);
        if (ds && ds->isOpen()) {
            o.field = ds->fieldIndex(gc.field);
            if (o.field >= 0) {
                const FieldType t = ds->fields()[o.field].type;
                o.numeric = t == FieldType::Integer || t == FieldType::Money;
            }
        }
        const QByteArray numberFormat = excelNumberFormat(gc.mask);
        if (o.numeric && !numberFormat.isEmpty()) {
            o.format = workbook_add_format(book);
            format_set_num_format(o.format, numberFormat.constData());
        }
        outs << o;
        // Screen pixels to Excel's character widths (about 7 pixels each).
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), qMax(4.0, header->sectionSize(c) / 7.0), nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(i), caption(grid, c).toUtf8().constData(), bold);
    }

    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            const Out &o = outs[i];
            const lxw_row_t row = lxw_row_t(r + 1);
            // The raw value is used so that the workbook holds a number; row r must mean the same
            // record in the dataset and the model. A null leaves the cell empty, and a value
            // toNumber can't convert falls through to the display text.
            if (o.numeric && o.field >= 0) {
                const QVariant v = ds->valueAt(r, o.field);
                if (values::isNull(v))
                    continue;
                if (const auto n = values::toNumber(v)) {
                    worksheet_write_number(sheet, row, lxw_col_t(i), n->toDouble(), o.format);
                    continue;
                }
            }
            const QString text = model->displayText(r, columns[i]);
            if (!text.isEmpty())
                worksheet_write_string(sheet, row, lxw_col_t(i), text.toUtf8().constData(), nullptr);
        }
    }
    if (model->hasFooter()) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString text = model->footerText(columns[i]);
            if (text.isEmpty())
                continue;
            // A total is a number in the workbook too, so it adds up there.
            if (const auto n = footerNumber(text)) {
                // A cell takes a single format, so bold and the number format have to be combined
                // in a new one; the shared bold format also serves captions and text totals.
                lxw_format *f = workbook_add_format(book);
                format_set_bold(f);
                const QByteArray numberFormat = excelNumberFormat(model->columns().value(columns[i]).mask);
                if (!numberFormat.isEmpty())
                    format_set_num_format(f, numberFormat.constData());
                worksheet_write_number(sheet, lxw_row_t(rows + 1), lxw_col_t(i), n->toDouble(), f);
                continue;
            }
            worksheet_write_string(sheet, lxw_row_t(rows + 1), lxw_col_t(i), text.toUtf8().constData(), bold);
        }
    }

    // Closing writes the file and frees the workbook with its sheets and formats, so none of those
    // pointers may be used from here on. After an error no incomplete workbook should stay behind.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        QFile::remove(path);
        setError(error, QStringLiteral("无法写入文件：") + path + QStringLiteral("（") +
                            QString::fromUtf8(lxw_strerror(result)) + QStringLiteral("）"));
        return false;
    }
    return true;
}

bool writeGridHtml(const DataGrid &grid, const QString &path, const QString &title, QString *error)
{
    const DataSetModel *model = grid.model();
    const QList<int> columns = exportedColumns(grid);
    QList<bool> right;
    for (int c : columns)
        right << rightAligned(grid, c);

    // Escaping keeps characters such as < and & in the data from being read as markup. The
    // no-break space gives an empty cell some content.
    auto cell = [](const char *tag, const QString &text, bool alignRight) {
        QString s = QLatin1Char('<') + QLatin1String(tag);
        if (alignRight)
            s += QStringLiteral(" align=\"right\"");
        s += QLatin1Char('>') + (text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped()) +
             QStringLiteral("</") + QLatin1String(tag) + QLatin1Char('>');
        return s;
    };

    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + title.toHtmlEscaped() +
            QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead>\n<tr>");
    for (int c : columns)
        html += cell("th", caption(grid, c), false);
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int i = 0; i < columns.size(); ++i)
            html += cell("td", model->displayText(r, columns[i]), right[i]);
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n");
    if (model->hasFooter()) {
        html += QStringLiteral("<tfoot>\n<tr>");
        for (int i = 0; i < columns.size(); ++i)
            html += cell("td", model->footerText(columns[i]), right[i]);
        html += QStringLiteral("</tr>\n</tfoot>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");

    // QSaveFile writes to a temporary file and puts it in place only in commit(), so an existing
    // file at the path survives a failed open or write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit()) {
        setError(error, QStringLiteral("无法写入文件：") + path + QStringLiteral("（") + file.errorString() + QStringLiteral("）"));
        return false;
    }
    return true;
}

}  // namespace tavk
