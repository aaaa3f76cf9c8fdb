// The document queries (purchase receipts, sales-out bills, the repair
// desk's parts bills): the report frame's list, and beside it the selected
// document read-only: its header, its lines with their amounts and, for
// the sales documents, the profit panel. Only the current document's lines
// are read, by its number; nothing is written.
#pragma once

#include "platform/money.h"
#include "reports/report_screen.h"

#include <QHash>
#include <QList>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tavk {

class DocumentQueryScreen : public ReportScreen {
    Q_OBJECT
public:
    enum class Kind { PurchaseReceipts, SalesBills, PartsBills };
    DocumentQueryScreen(const ReportSpec &spec, Kind kind, QWidget *parent = nullptr);

    // The kind of document a report's form lists, none for another report.
    static std::optional<Kind> kindOf(const QString &formName);

    // The selected document: its header and lines (again after the list
    // moves or opens); an empty list empties the panes.
    void showCurrent();
    // "利润查询": shows or hides the profit panel (right 60).
    void ProfitClick();

    // A header box's text by its caption ("采购单号:"), an amount box's by
    // its caption ("应付金额:"); empty for none.
    QString headerText(const QString &caption) const;
    QString amountText(const QString &caption) const;

    Money linesTotal() const { return m_linesTotal; }
    Money profit() const { return m_profit; }

    DataSet *q2 = nullptr;  // the current document's lines
    DataGrid *lineGrid = nullptr;
    QToolButton *ProfitButton = nullptr;  // only the sales documents have one
    QWidget *profitPanel = nullptr;
    DataGrid *profitGrid = nullptr;
    QLabel *profitTotal = nullptr;

private:
    void lineCalc();
    void clearPanes();

    Kind m_kind;
    QString m_subtotalField;  // 小计, or 商品小计 on a parts bill
    QString m_linesSql;       // the lines of one document, :a its number
    QList<QPair<QString, QString>> m_headerFields;  // caption, list column
    QHash<QString, QLineEdit *> m_headerBoxes;
    QHash<QString, QLineEdit *> m_amountBoxes;
    Money m_linesTotal, m_profit;
};

}  // namespace tavk
