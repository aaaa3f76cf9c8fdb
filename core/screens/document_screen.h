// The common frame of every document screen (orders, receipts, bills,
// returns, stock and production documents, settlements, quotations): the
// latest documents in a header query, the current document's lines, a
// button bar that switches between browsing and editing, the guard chain
// before a change, the audit and settled stamps, the product entry box and
// printing. A document type derives from DocumentScreen, describes itself in
// a DocumentSpec and fills in the hooks for its own fields, checks and
// postings.
//
// Saving and deleting run in one transaction on the main database, side
// records (audit row, open bill, stock movements) included: a failure
// anywhere rolls everything back and says so, and "No" at the confirmation
// writes nothing at all.
#pragma once

#include "core/shell/document_opener.h"
#include "core/shell/screen_opening.h"
#include "platform/db.h"
#include "platform/money.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavk {

class DataGrid;
class DataSet;

struct DocumentSpec {
    // How a document keeps its lines while it is added or modified.
    enum class LineMode {
        ScratchCopy,  // a scratch copy of the line table in the local file
        DirectBatch,  // the main line table, changes held and sent at save
        InMemory      // a dataset without connection, written at save
    };

    QString formClass;      // the screen's form name (formName<Class>()): edit state, opener
    QString screenName;     // as the close refusal names it
    QString headerTable;    // 主表
    QString numberColumn;   // its number column
    QString prefix;         // "K", "JC", ...; two letters: undated numbers
    QString lineTable;      // 明细
    QString lineNumberColumn = QStringLiteral("单号");
    QString lineCounterColumn = QStringLiteral("自动编号");  // never copied; empty when none
    LineMode lineMode = LineMode::ScratchCopy;
    int rightAdd = 0;
    int rightModify = 0;
    int rightDelete = 0;
    bool isBill = false;       // settled guard and settled stamp
    bool hasSerials = false;   // serial-number guard before delete
    bool hasStock = false;     // its stock movements are taken back on modify and delete
    // The unaudited 财_审核 row every saved document gets (0 = none).
    int auditCode = 0;
    // Modify and delete need that unaudited row (off for documents that
    // write none, such as the purchase receipt).
    bool auditGuard = true;
    // Modify and delete refuse another branch's document.
    bool branchGuard = true;
    // A delete writes no operation-log line and shows no box.
    bool quietDelete = false;
    QString templateName;      // print template (without ".apt")

    // What a save and a delete say. "%1" stands for the document's number
    // (a text without it names none); an empty text takes the generic form
    // made of screenName.
    struct Texts {
        QString confirmAdd;     // the question before saving a new document
        QString confirmModify;  // ... a changed one
        QString logAdd;         // the operation log's line
        QString logModify;
        QString logDelete;
        QString savedAdd;       // the box after the save
        QString savedModify;
    } texts;

    // Object names of the base's widgets and datasets: the shared dialogs,
    // the lookup and the other screens find them by these names, which
    // differ between the documents.
    struct Names {
        QString header = QStringLiteral("q1");
        QString lines = QStringLiteral("q2");
        QString addButton = QStringLiteral("AddButton");
        QString modifyButton = QStringLiteral("ModifyButton");
        QString deleteButton = QStringLiteral("DeleteButton");
        QString printButton = QStringLiteral("PrintButton");
        QString priorButton = QStringLiteral("PriorButton");
        QString nextButton = QStringLiteral("NextButton");
        QString searchBox = QStringLiteral("SearchBox");
        QString searchButton = QStringLiteral("SearchButton");
        QString designBox = QStringLiteral("DesignBox");
        QString auditStamp = QStringLiteral("AuditStamp");
        QString settledStamp = QStringLiteral("SettledStamp");
        QString lineGrid = QStringLiteral("lineGrid");
        QString entryPanel = QStringLiteral("entryPanel");
    } names;
};

class DocumentScreen : public QWidget, public OpenableByNumber {
    Q_OBJECT
public:
    DocumentScreen(const DocumentSpec &spec, QWidget *parent = nullptr);
    ~DocumentScreen() override;

    const DocumentSpec &spec() const { return m_spec; }

    // 0 browsing, 1 adding, 2 modifying (also in the session under the
    // screen's class name, where the document opener reads it).
    int editState() const;
    bool isEditing() const { return editState() != 0; }
    // The current document's number ("" when none).
    QString currentNumber() const;

    // The queries: the latest documents, and the current document's lines.
    DataSet *headerQuery() const { return m_header; }
    DataSet *lineQuery() const { return m_lines; }

    // Events of every document screen.
    void FormShow();
    void numberChanged();
    // The standard buttons and the product box are connected once, here, to
    // these handlers. A document that handles one of them its own way
    // overrides the handler (calling the base's where it only adds to it);
    // it never disconnects the button.
    virtual void AddButtonClick();      // "新增" starts a document, "确定" saves it
    virtual void ModifyButtonClick();   // "修改" starts a change, "取消" drops it
    virtual void DeleteButtonClick();
    virtual void PriorButtonClick();
    virtual void NextButtonClick();
    virtual void SearchButtonClick();
    virtual void AuditStampClick();
    virtual void SettledStampClick();
    // A document whose print button opens a menu overrides this with
    // nothing: the menu's entries print.
    virtual void PrintButtonClick();
    // Typing in the product box (not text set by code) and Enter in it.
    virtual void productBoxEdited();
    virtual void productBoxEnter();
    // Loads only the document of this number (the document opener).
    void showDocument(const QString &no);
    void openByNumber(const QString &no) override { showDocument(no); }

    // The button bar and the shared widgets (laid out by the base).
    QPushButton *AddButton = nullptr;
    QPushButton *ModifyButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *PriorButton = nullptr;
    QPushButton *NextButton = nullptr;
    QLineEdit *SearchBox = nullptr;
    QPushButton *SearchButton = nullptr;
    QPushButton *AuditStamp = nullptr;
    QPushButton *SettledStamp = nullptr;
    QCheckBox *DesignBox = nullptr;
    QLineEdit *E_tm = nullptr;     // product entry box
    DataGrid *g3 = nullptr;         // its hits
    DataGrid *lineGrid = nullptr;
    QWidget *headerArea = nullptr;  // the document type lays out its header fields here
    QWidget *entryPanel = nullptr;  // the line-entry panel, shown while editing
    QVBoxLayout *headerLayout = nullptr;
    QHBoxLayout *entryLayout = nullptr;

protected:
    // ---- Hooks of the document type ----
    // Defaults of a new header row (number, dates, operator and shopid are
    // already set).
    virtual void fillDefaults(DataSet &header) { Q_UNUSED(header); }
    // The document's own checks before the confirmation; show a message and
    // return false to stop.
    virtual bool validate() { return true; }
    // The confirmation question before a save (DocumentSpec::texts); a
    // document whose question depends on what was typed overrides it.
    virtual QString confirmSaveText(bool adding, const QString &no) const;
    // The log lines and the box after a save (DocumentSpec::texts), for a
    // document whose wording depends on what was typed.
    virtual QString saveLogText(bool adding, const QString &no) const;
    virtual QString deleteLogText(const QString &no) const;
    virtual QString savedText(bool adding, const QString &no) const;
    // Header totals from the lines, before the header is written.
    virtual void computeTotals(DataSet &header, DataSet &lines) { Q_UNUSED(header); Q_UNUSED(lines); }
    // Side records inside the saving transaction, after lines and header
    // (stock movements, open bill, ...). The audit row of auditCode is
    // written by the base.
    virtual void writeSideRecords(Db &main, const QString &no) { Q_UNUSED(main); Q_UNUSED(no); }
    // What the audit row says and counts.
    virtual QString auditNote() const { return m_spec.screenName; }
    virtual Money auditAmount() const { return Money(); }
    // Side records of the document to drop inside the deleting transaction
    // (the base already takes back stock movements, the open bill and the
    // audit row).
    virtual void deleteSideRecords(Db &main, const QString &no) { Q_UNUSED(main); Q_UNUSED(no); }
    // A product chosen in the entry box (its row is current in the hits).
    virtual void productChosen(DataSet &hit) { Q_UNUSED(hit); }
    // The settled stamp of a bill: the receive/pay dialog.
    virtual void openPayment() {}
    // Variables and datasets of the print.
    virtual QList<QPair<QString, QString>> printVariables() const { return {}; }
    // The lines' fields were dropped for a new binding (browsing or editing):
    // declare calculated and lookup fields here, before the lines open.
    virtual void declareLineFields(DataSet &lines, bool editing) { Q_UNUSED(lines); Q_UNUSED(editing); }
    // Opens the lines for browsing, their select and the number (no) set:
    // a screen that reads what the lines show with the lines opens them on
    // the rows it read (DataSet::openWithRows).
    virtual void openBrowsingLines(DataSet &lines, const QString &no);
    // The document's own refusals after the shared guard chain passed
    // (before the delete confirmation); show a message and return false.
    virtual bool allowChange(bool forDelete) { Q_UNUSED(forDelete); return true; }
    // The same refusals again inside the saving or deleting transaction,
    // after the base has locked the document's header row and checked the
    // shared guards: a text stops the change (nothing written, the input
    // kept). A document whose allowChange reads what another workstation
    // may change meanwhile answers here too.
    virtual QString refusalInsideChange(Db &main, const QString &no, bool forDelete)
    {
        Q_UNUSED(main); Q_UNUSED(no); Q_UNUSED(forDelete);
        return QString();
    }

    // The whole write of a save and of a delete, inside the transaction the
    // base has begun (and commits after). The base's own write runs the
    // guards again, draws the number, writes lines, header, audit row and
    // the hooks above; a document whose writes live in a writer without
    // widgets overrides these to hand it the input (no: the proposed number
    // of a new document, set to the one stored; on modify the document's).
    // A refusal goes through refuseChange.
    virtual void writeSave(Db &main, bool adding, QString &no);
    virtual void writeDelete(Db &main, const QString &no);

    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    // The search box offers this month's documents ("yyyyMM") once the
    // screen has shown for the first time.
    bool m_searchThisMonthOnShow = false;

    // Switches the bar and the entry panel between browsing and editing.
    void setEditing(int state);
    // The lines' connection and mode for the current state.
    void bindLinesForBrowsing();
    void bindLinesForEditing(bool copySavedLines);
    // Searches the products for the entry box's text and shows the hits
    // (hidden when there are none); false when nothing was searched (an
    // empty box, no data module, or an error already said).
    bool findProducts();
    // Enter in the product box ran the search and it found nothing (outside
    // internet mode): the product may be new, the quick new-product dialog is next.
    bool enterFoundNothing(QObject *watched, int key);

    // Inside writeSideRecords: the stock of the product in the warehouse as
    // it stood before this save began (before the document's earlier
    // movements were taken back). Call it before posting the new ones.
    Money stockBeforeChange(Db &main, int product, int warehouse) const;
    // Inside writeSideRecords: stops the save with this message (an
    // information box, not a failure); everything is rolled back and the
    // document stays in editing.
    [[noreturn]] static void refuseChange(const QString &text);

private:
    bool runGuards(bool forDelete);
    // The guard chain again, inside the transaction, under a lock of the
    // rows it reads; throws ChangeRefused with the guard's message.
    void guardInsideChange(Db &main, const QString &no, bool forDelete);
    void save();
    // The proposed number, or the next free one when it was taken meanwhile.
    QString freeNumber(Db &main, const QString &proposed) const;
    void cancelEdit();
    void writeLines(Db &main, const QString &no, bool replacing);
    void reloadHeader(const QString &sql, const DbParamList &params);
    // After a save (deleted empty) shows the list again on the saved
    // document; after a delete on no, the deleted one's neighbour.
    void showAfterChange(const QString &no, const QString &deleted);
    bool textsFitColumns();

    DocumentSpec m_spec;
    DataSet *m_header = nullptr;
    DataSet *m_lines = nullptr;
    QString m_editNumber;  // the number of the document being added or changed
    bool m_shown = false;
    bool m_holdNumberChanged = false;  // set while a save re-reads the list
    // Stock of the products and warehouses the changed document had moved,
    // as it stood before its movements were taken back.
    QHash<QPair<int, int>, Money> m_stockBefore;
};

}  // namespace tavk
