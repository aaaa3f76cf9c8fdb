// Print templates: our own readable format (JSON, UTF-8) stored under the
// template names the screens load ("商品进货单.apt" in the print folder).
// Measures are millimetres; item positions are relative to their band, x
// from the left margin. docs/ARCHITECTURE.md (Printing) describes the format.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <stdexcept>

namespace tavk {

// A template that cannot be read or written, or a report that cannot be
// output. message() is shown to the user as it stands.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct ReportPageSetup {
    // "A4", "A5", "B5", "Letter", "Legal" or "Custom" (then width and height
    // give the paper, e.g. an 80 mm receipt roll).
    QString paper = QStringLiteral("A4");
    QSizeF customSize;  // mm
    bool landscape = false;
    QMarginsF margins = QMarginsF(10, 10, 10, 10);  // mm

    QPageLayout pageLayout() const;
    // The printable area left inside the margins, in mm.
    QSizeF contentSize() const;
};

// Unset parts (empty family, size 0) come from the template's font.
struct ReportFont {
    QString family;
    qreal size = 0;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ReportItemKind { Text, Line, Box, Picture };

struct ReportItem {
    ReportItemKind kind = ReportItemKind::Text;
    // Within the band. A line runs from the top-left to the bottom-right
    // corner (height 0: horizontal, width 0: vertical).
    QRectF rect;
    // Text: the text with [expressions]. Picture: a file in the print folder
    // (may hold [expressions]).
    QString text;
    // Picture: "数据集.字段" holding the image bytes, instead of a file.
    QString field;
    // Display mask for the numbers in a text ("￥0.00", ",0.00").
    QString mask;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool frame = false;  // a text with a border (table cells)
    ReportFont font;
    qreal lineWidth = 0.2;  // mm
    QColor color = Qt::black;
    QColor fill;            // invalid: no fill
};

enum class ReportBandKind {
    Title,         // once, at the top of the first page
    PageHeader,    // top of every page
    DetailHeader,  // before the rows of a dataset, again on each new page
    GroupHeader,   // when the value of a field changes
    Detail,        // once per row of a dataset
    GroupFooter,   // after the last row of a group; its sums cover the group
    DetailFooter,  // after the rows of a dataset
    Summary,       // once, after all datasets
    PageFooter     // bottom of every page
};

struct ReportBand {
    ReportBandKind kind = ReportBandKind::Detail;
    QString dataset;  // display name: detail, detail header/footer, groups
    QString field;    // groups: the field whose value makes the group
    qreal height = 6; // mm
    // Detail header and footer: left out when their dataset has no rows
    // (a list of serial numbers under a bill that has none).
    bool onlyWithRows = false;
    QList<ReportItem> items;
};

struct ReportTemplate {
    ReportPageSetup page;
    ReportFont font{QStringLiteral("Noto Sans CJK SC"), 10};
    QList<ReportBand> bands;

    // Throws ReportError naming what is wrong.
    static ReportTemplate fromJson(const QByteArray &text);
    QByteArray toJson() const;

    // Throws ReportError: "找不到打印模板：<path>" when the file is missing.
    static ReportTemplate load(const QString &path);
    // Writes the whole file or nothing; throws ReportError.
    void save(const QString &path) const;
};

// The band and item kind names used in the files ("title", "detail", ...).
QString reportBandKindName(ReportBandKind kind);

}  // namespace tavk
