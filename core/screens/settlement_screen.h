// The screen behind the settlements of many open bills of one partner in one
// document: two sheets (the receiving one and the paying one), only the
// sheet of the chosen kind shows, the other tab is hidden.
//
// Browsing lists the recent documents of the kind with their lines; "新增"
// and the choice of the partner load its open bills into an in-memory entry
// copy where the amount of each bill is typed (or filled in full), and "确定"
// hands the entry to the derived screen's writer, which posts it in one
// transaction. A failed posting keeps everything the operator entered.
// Documents are only added and deleted, never changed.
//
// What differs between the settlement screens (texts, the kind stored in
// 收付, partners, which bills load, the writer) comes from SettlementTexts
// and a few virtuals.
#pragma once

#include "core/services/ledger_service.h"
#include "platform/db.h"
#include "platform/keyed_lookup.h"
#include "platform/money.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;
class KeyedComboLink;

// The texts and choices of one sheet.
struct SettlementSheetTexts {
    QString tab;               // the tab's caption
    int kind = 0;              // 收付 of its documents
    bool customers = true;     // the partners are customers (else suppliers)
    QStringList searchFields;  // the search field list
    const char *searchBox = "f1";
    int searchLookupKind = 0;  // the lookup dialog's kind for the search box
    QString accountLabel;      // the caption of 账户
    QString partnerEmpty;      // refusal: no partner
    QString askSuffix;         // "是否新增 <partner>" + this
    QString saveFailed;        // posting failed, before the reason
    QString added;             // posted; on the paying sheet after the partner's name
    QString printTitle;        // after the company name
    QString printTemplate;
    // The print variables' names: partner, handler, method, account,
    // number, date.
    QStringList printLabels;
};

struct SettlementTexts {
    QString formKey;     // the edit state's key and the grids' layout keys
    QString objectName;
    QString title;
    QString listFailed;  // reading the documents failed, before the reason
    SettlementSheetTexts sheet[2];
    bool billFilters = false;        // the partner lookup button and the bills' date range
    bool openBillOnFirstSheet = true;  // double-click on a line of the first sheet opens its bill
    bool rightBeforeBranch = false;  // deleting checks the right before the branch
};

// One entry as the operator left it, for the writer.
struct SettlementEntry {
    bool first = true;  // the first (receiving) sheet
    QString no;
    QDate date;
    int partnerId = 0;
    QString partnerName;
    int handlerId = 0;
    int method = 0;
    QString methodName;
    int account = 0;
    QString remark;
    QVector<SettlementLine> lines;
};

class SettlementScreen : public QDialog {
    Q_OBJECT
public:
    ~SettlementScreen() override;

    // The boxes of one sheet; the first sheet's names start with "a", the
    // second's with "e" (the lookup dialog finds a2, e2, f1, f2).
    struct Sheet {
        QWidget *page = nullptr;
        QComboBox *partner = nullptr;   // 单位
        KeyedComboLink *partnerLink = nullptr;
        QComboBox *handler = nullptr;   // 经手人 (operators)
        QComboBox *method = nullptr;    // 方式
        QComboBox *account = nullptr;   // 账户
        QLineEdit *remark = nullptr;    // 备注
        QLineEdit *number = nullptr;    // 单号
        QDateEdit *date = nullptr;      // 日期
        QToolButton *partnerLookup = nullptr;  // (with bill filters)
        QToolButton *addButton = nullptr;     // 新增 / 确定
        QToolButton *deleteButton = nullptr;  // 删除 / 取消
        QToolButton *printButton = nullptr;
        QToolButton *priorButton = nullptr;
        QToolButton *nextButton = nullptr;
        QToolButton *auditStamp = nullptr;
        QCheckBox *designBox = nullptr;       // 打印设计
        QComboBox *searchField = nullptr;
        QLineEdit *searchBox = nullptr;       // f1 / f2
        QToolButton *searchLookup = nullptr;
        QToolButton *searchButton = nullptr;  // 查询
        QWidget *datePanel = nullptr;         // (with bill filters)
        QCheckBox *dateBox = nullptr;
        QDateEdit *dateFrom = nullptr;
        QDateEdit *dateTo = nullptr;
        QToolButton *dateButton = nullptr;
        DataGrid *grid = nullptr;
        QLabel *totalAmount = nullptr;   // 收款金额 / 付款金额
        QLabel *totalOpen = nullptr;     // 合共未收金额 / 合共未付金额
        QCheckBox *prepaidBox = nullptr;      // (a derived screen's totals extras)
        QLineEdit *prepaidBalance = nullptr;
    };

    // Events and steps (their names are the ones the shared dialogs call).
    void FormShow();
    void AddClick();      // 新增, or 确定 while entering
    void DeleteClick();   // 删除, or 取消 while entering
    void PrintClick();
    void SearchClick();
    void AutoFill();      // 自动填入金额
    void OpenBill();      // double-click on a line
    void SearchLookupClick();

    int editState() const;
    Sheet &sheet() { return m_receipt ? m_in : m_out; }
    Sheet receiptSheet() const { return m_in; }
    Sheet paymentSheet() const { return m_out; }
    QTabWidget *tabs() const { return m_tabs; }
    DataSet *q1 = nullptr;  // header list (财_结账主表)
    DataSet *q2 = nullptr;  // lines of the document shown
    DataSet *q3 = nullptr;  // entry copy while a document is entered

protected:
    SettlementScreen(const SettlementTexts &texts, QWidget *parent);
    // Builds the sheets; the derived constructor calls it, so that the
    // hooks below are its own.
    void build();

    // Which sheet FormShow shows.
    virtual bool firstSheetChosen() const = 0;
    // A single document to show instead of the recent ones (empty: none).
    virtual QString documentToShow() const { return QString(); }
    // The chosen partner's open bills into the entry copy.
    virtual void loadPartnerBills() = 0;
    // The partners with open bills on the sheet.
    virtual QList<int> partnersWithOpenBills(bool first) = 0;
    // Writes the entry; returns the number it was saved under, throws when
    // nothing was written.
    virtual QString postEntry(const SettlementEntry &entry) = 0;
    virtual void deleteDocument(const QString &no) = 0;
    virtual QString deleteQuestion(const QString &no) const = 0;
    // Whether the document shown can be printed (says why not).
    virtual bool printable() = 0;
    // More refusals before the entry is posted, after its total is known.
    virtual bool entryAllowed(const Money &total) { Q_UNUSED(total); return true; }
    // Extras of a sheet: its totals line, entering on or off, the totals
    // shown, a new entry and the end of one.
    virtual void addTotalsExtras(Sheet &s, bool first, QHBoxLayout *totals) { Q_UNUSED(s); Q_UNUSED(first); Q_UNUSED(totals); }
    virtual void enteringChanged(Sheet &s, bool on) { Q_UNUSED(s); Q_UNUSED(on); }
    virtual void totalsUpdated(Sheet &s) { Q_UNUSED(s); }
    virtual void entryStarting(Sheet &s) { Q_UNUSED(s); }
    virtual void entryReset() {}
    virtual void partnerLookupClicked() {}

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

    const SettlementTexts &texts() const { return m_texts; }
    const SettlementSheetTexts &sheetTexts() const { return m_texts.sheet[m_receipt ? 0 : 1]; }
    // The sheet's partners (customers or suppliers), read by key.
    KeyedList partnerList(bool first) const;
    void fillEntryCopy(const DbRows &bills, const QString &no);
    void updateTotals();
    QString partnerName(int id) const;
    void info(const QString &text);

    bool m_receipt = true;  // the first sheet shows

private:
    void buildSheet(Sheet &s, bool first);
    void openHeaderList();
    void headerChanged();
    void setEntering(bool on);
    void checkEntryRow(bool *abort);
    bool confirmEntry();
    void dropEntry();
    bool refuse(const QString &text, QWidget *focus);
    void loadBills(bool first);
    // While the partner list is open it offers only the partners with
    // open bills (showAll 0); closing it offers every partner again.
    void narrowPartners(bool first, int showAll);
    QString currentNumber() const;

    SettlementTexts m_texts;
    QTabWidget *m_tabs = nullptr;
    Sheet m_in;
    Sheet m_out;
    DataSource *ds1 = nullptr;
    DataSource *ds3 = nullptr;
    bool m_shown = false;
    // While the entry grid is filled the totals wait for the last row
    // (adding them up at every row would grow with the square of the bills).
    bool m_filling = false;
    QString m_shownNo;
};

}  // namespace tavk
