// Lays a template out with its datasets and variables into pages of
// positioned items, and paints those pages on a printer, a PDF writer or a
// preview. Laying out apart from painting lets tests read what a page holds.
//
// Texts hold [expressions]:
//   [名称]              a variable (empty when it is not set)
//   [数据集.字段]        a field of the dataset's current row
//   [SUM(数据集.字段)]   the total of a field over the dataset, or over the
//                       group in a group header or footer
//   [COUNT(数据集)]      the rows of the dataset (or of the group)
//   [LINE]              the number of the row being printed, from 1
//   [PAGE] [PAGES]      the page number and the page count
//   [[                  a literal "["
// A mask on the item formats every number the expressions give.
#pragma once

#include "platform/report_data.h"
#include "platform/report_template.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace tavk {

struct ReportDataset {
    QString name;  // the display name the template refers to
    ReportDataPtr data;  // may be null: an empty entry
};

struct ReportVariable {
    QString name;
    QString value;
};

struct ReportBindings {
    QList<ReportDataset> datasets;
    QList<ReportVariable> variables;
    // The print folder: picture files are read from it and from nowhere else.
    QString pictureDir;
};

struct PageItem {
    ReportItemKind kind = ReportItemKind::Text;
    QRectF rect;  // mm from the paper's top-left corner
    QString text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool frame = false;
    QFont font;
    qreal lineWidth = 0.2;  // mm
    QColor color = Qt::black;
    QColor fill;
    QImage image;
};

struct ReportPage {
    QList<PageItem> items;
    // The texts of the page's text items, in the order they were laid out.
    QStringList texts() const;
};

struct ReportDocument {
    QPageLayout pageLayout;  // the page size and orientation (full-page mode)
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    // Paints one page (0-based) with the painter's origin at the paper's corner.
    void paintPage(QPainter &painter, int page) const;
    // Paints pages first..last (1-based, clamped) on an open painter of the
    // device, starting a new sheet between pages.
    void paintPages(QPainter &painter, QPagedPaintDevice &device, int first = 1, int last = -1) const;
};

ReportDocument layoutReport(const ReportTemplate &reportTemplate, const ReportBindings &bindings);

// The [expressions] of a template's texts, each once, in the order met
// (without the brackets).
QStringList reportExpressions(const ReportTemplate &reportTemplate);
// The expressions that name a dataset, a field or a variable the bindings
// do not have (they would print empty): what the designer flags and what
// tests check a shipped template against a screen's print.
QStringList unknownReportExpressions(const ReportTemplate &reportTemplate, const ReportBindings &bindings);

// Writes the pages as a PDF file (the document's title as the PDF's).
// Throws ReportError when the file cannot be written.
void writeReportPdf(const ReportDocument &document, const QString &path, const QString &title);

// A field's value as text with a mask (no mask: reportValueText). Numbers,
// and texts that read as numbers, go through formatNumber.
QString maskedValueText(const QVariant &value, const QString &mask);

}  // namespace tavk
