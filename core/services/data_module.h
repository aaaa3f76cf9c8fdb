// The data module: the two connections of the program, the statement
// queries and the lookup datasets every screen binds to, the product
// search, and the small runners with which screens open and execute SQL.
// Connection1 is the main database (the SQLite file in 单机 mode, the
// PostgreSQL catalog in 局域网 and 互联网 mode); Connection2 is always the
// local file with the settings and the scratch copies of documents being
// edited.
//
// No helper here begins or commits a transaction: a helper called between a
// screen's begin and commit on Connection1 is part of that transaction.
// Database errors are not caught; they reach the calling screen as DbError.
// Table and column names handed to the helpers must be plain names
// (checkSqlName); every value is a bound parameter.
#pragma once

#include "platform/db.h"
#include "platform/keyed_lookup.h"
#include "platform/money.h"

#include <QObject>
#include <functional>

class QComboBox;
class QLineEdit;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;
class KeyedComboLink;

class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject *parent = nullptr);
    ~DataModule() override;

    // Works out where both connections go from the run mode in the session.
    // Nothing is connected yet.
    void DataModuleCreate();
    // Connects Connection1 (the login dialog does this before it reads the
    // operators) and Connection2. Throws DbError when a database can't be
    // reached.
    void connectMain();
    // Reads the local file's settings again (an installer may have changed
    // them since the start) and works out the connections anew; a main
    // connection that goes elsewhere now is dropped, the next use opens the
    // new one.
    void rereadConnectionSettings();
    void connectLocal();
    bool isMainConnected() const { return bool(Connection1); }

    // Where each connection goes.
    const DbParams &mainParams() const { return m_mainParams; }
    const DbParams &localParams() const { return m_localParams; }

    // The connections (null until connected).
    DbPtr Connection1;
    DbPtr Connection2;

    // The main and local database; connect on first use.
    Db &main();
    Db &local();
    // How often the shared lists were read again after the server's
    // connection had been opened anew.
    int lookupRereads() const { return m_reconnects; }

    // ---- Statement queries. The helpers below replace their SQL before use.
    DataSet *Query = nullptr;   // main database
    DataSet *Query2 = nullptr;  // local file
    // A spare query with no connection of its own; a screen that uses it
    // sets one (OpenSQL gives it Connection1 when it has none).
    DataSet *Q1 = nullptr;
    DataSource *D1 = nullptr;

    // ---- Lookup datasets (main database; read-only snapshots opened once
    // per login by OpenAllLookups, except the lists that grow with the
    // business: the product list, its units, the contact records, the
    // customers, suppliers and employees and Q_MCustomer open only where a
    // caller asks for them). Each carries its design filter text; filtering
    // is off until a Filter* toggle switches it on.
    DataSet *Q_Customer = nullptr;
    DataSet *Q_MCustomer = nullptr;
    DataSet *Q_Product = nullptr;
    DataSet *Q_foundpro = nullptr;  // the hit list of FindProducts
    DataSet *Q_unit = nullptr;
    DataSet *Q_Employee = nullptr;
    DataSet *Q_Department = nullptr;
    DataSet *Q_Provider = nullptr;
    DataSet *Q_Warehouse = nullptr;
    DataSet *Q_Bank = nullptr;
    DataSet *Q_user = nullptr;
    DataSet *Q_qyjg = nullptr;
    DataSet *Q_Phone = nullptr;
    DataSet *Q_Billtype = nullptr;
    DataSet *Q_Gather = nullptr;
    DataSet *Q_Paytype = nullptr;
    DataSet *Q_Inctype = nullptr;
    DataSet *Q_Bjlb = nullptr;
    DataSet *Q_Custype = nullptr;
    DataSet *Q_Yhk = nullptr;
    DataSet *Q_Subject = nullptr;
    DataSet *Q_Expenses = nullptr;
    DataSet *Q_Incom = nullptr;
    DataSet *Q_Loanout = nullptr;
    DataSet *Q_Loanin = nullptr;
    DataSet *Q_Gz = nullptr;
    DataSet *Q_Gzjw = nullptr;
    DataSet *Q_gzgz = nullptr;
    DataSet *Q_Gzkflb = nullptr;
    DataSet *Q_Gzjjlb = nullptr;

    // Data sources for binding widgets and grids to the lookups.
    DataSource *D_Customer = nullptr;
    DataSource *D_MCustomer = nullptr;
    DataSource *D_Product = nullptr;
    DataSource *D_foundpro = nullptr;
    DataSource *D_unit = nullptr;
    DataSource *D_Employee = nullptr;
    DataSource *D_Department = nullptr;
    DataSource *D_Provider = nullptr;
    DataSource *D_Warehouse = nullptr;
    DataSource *D_Bank = nullptr;
    DataSource *D_user = nullptr;
    DataSource *D_qyjg = nullptr;
    DataSource *D_Phone = nullptr;
    DataSource *D_Billtype = nullptr;
    DataSource *D_Gather = nullptr;
    DataSource *D_paytype = nullptr;
    DataSource *D_Inctype = nullptr;
    DataSource *D_Bjlb = nullptr;
    DataSource *D_Custype = nullptr;
    DataSource *D_Yhk = nullptr;
    DataSource *D_Subject = nullptr;
    DataSource *D_Expenses = nullptr;
    DataSource *D_Incom = nullptr;
    DataSource *D_Loanout = nullptr;
    DataSource *D_Loanin = nullptr;
    DataSource *D_Gz = nullptr;
    DataSource *D_Gzjw = nullptr;
    DataSource *D_gzgz = nullptr;
    DataSource *D_Gzkflb = nullptr;
    DataSource *D_Gzjjlb = nullptr;

    // ---- Query runners. Parameters are named :a, :b, ... in the SQL.
    // Closes the query, replaces its SQL and parameters, opens it. A query
    // without a connection gets Connection1.
    void OpenSQL(DataSet *query, const QString &sql, const DbParamList &params = {});
    // The same with :a bound to value.
    void OpenSQLParam(DataSet *query, const QString &value, const QString &sql);
    // A new query on Connection1, owned by the data module, opened and left
    // in session().gQuery (also returned). The caller may delete it.
    DataSet *OpenSharedQuery(const QString &sql, const DbParamList &params = {});
    DataSet *OpenSharedQueryParam(const QString &value, const QString &sql);
    // Executes a statement on the local file (Connection2) in every mode.
    void ExecLocalSQL(const QString &sql, const DbParamList &params = {});
    // Re-reads Q_Employee, Q_Customer, Q_Provider and Q_Product where they
    // are open, then opens query (when closed) and moves to its last row.
    void RefreshLookupsAndOpen(DataSet *query);
    // Asks for a file name (filter and proposed name as given, defaultExt
    // added to a name typed without one); when the user confirms, calls
    // saveProc(grid, chosen file, true). Nothing happens on cancel.
    using GridSaveProc = std::function<void(DataGrid *grid, const QString &fileName, bool withFormat)>;
    void SaveGridToFile(const QString &defaultExt, const QString &filter, const QString &fileName, DataGrid *grid,
                        const GridSaveProc &saveProc);
    // Opens the query when it is closed (a lookup of the data module is
    // re-bound to the current Connection1 first).
    void EnsureOpen(DataSet *query);
    // Q_user, Q_Billtype, Q_Warehouse, Q_Bank, Q_qyjg, Q_Department.
    void OpenCoreLookups();
    // The core lookups, then the other lookups but the ones that grow with
    // the business (see above); run once after a login.
    void OpenAllLookups();

    // ---- Customers and suppliers by key: screens show their names and
    // offer them in drop-downs without reading the whole list.
    // Quenda_客户资料 in the order of Q_Customer (公私 desc, 名称), and
    // 供货商资料 by 名称; activeOnly offers only the rows not 停用.
    KeyedList customerList(bool activeOnly = false);
    KeyedList supplierList(bool activeOnly = false);
    // 名称 of the customer or supplier, "" when there is none.
    QString CustomerName(int id);
    QString SupplierName(int id);
    // The combo offers the list's rows a window at a time; it reads its
    // first window again after a commit wrote the list's table.
    KeyedComboLink *BindKeyedCombo(DataSource *source, QComboBox *combo, const QString &field, const KeyedList &list,
                                   bool readOnly = false);
    // The edit completes customer names containing what is typed (the first
    // 100 in list order), read as the user types.
    void CompleteCustomerNames(QLineEdit *edit);
    // The same for supplier names starting with what is typed, in its case.
    void CompleteSupplierNames(QLineEdit *edit);
    // An editable search box of customer names: its list offers the names
    // a window at a time; typing completes the first name, in list order,
    // that starts with the text (as a box holding every name did).
    void OfferCustomerNames(QComboBox *box);

    // ---- Key lookups through Query.
    // "select <field> from <table> where <keyField>=:a": the field of the
    // first row as a whole number, 0 when there is no row. Query is closed.
    int LookupInt(const QString &field, const QString &table, const QString &keyField, const QVariant &keyValue);
    // The same with an integer key: the field as text, "-" when no row.
    QString LookupText(const QString &field, const QString &table, const QString &keyField, int keyValue);
    // True when a row of table has keyField = keyValue; Query is left open
    // on that row for the caller to read at once.
    bool RowExists(const QString &table, const QString &keyField, int keyValue);
    // The unit row of the product with 默认单位 = defaultUnit (callers pass
    // 1, the main unit): sets gUnitPrice (销售价), gParamText (单位),
    // gUnitId (编号) and gUnitRatio (比例) when the row exists. False at once
    // for product 0; otherwise true, row or not. Query is left open.
    bool LoadUnitPrice(int productId, int defaultUnit);
    // gCostPrice := 进价 of the product (0 when the product is missing).
    // False at once for product 0; otherwise true.
    bool LoadProductCost(int productId);

    // ---- Product search.
    // Fills Q_foundpro with the active products whose 条形码 equals text or
    // whose 条码助记 or 品名 contains it (a typed % or _ matches itself),
    // ordered by 类别, 品名; gRelatedProductId := 关联商品 of the first hit
    // when there is one. False, and nothing changed, for an empty text.
    bool FindProducts(const QString &text);

    // ---- Filter toggles: callers pass 0 when a drop-down opens (only usable
    // rows) and 1 when it closes (names of every row still resolve).
    void FilterWarehouses(int showAll);
    void FilterBanks(int showAll);
    void FilterEmployees(int showAll);
    void FilterDepartments(int showAll);
    void FilterProviders(int showAll);
    void FilterCustomers(int showAll);
    // The same toggle for a customer or supplier combo bound by
    // BindKeyedCombo: 0 offers only the rows not 停用, 1 every row.
    static void FilterKeyedList(KeyedComboLink *link, int showAll);

    // ---- Deletes.
    // "delete from <table>" on the main database.
    void ClearTable(const QString &table);
    // "delete from <table> where <keyField>=:a" on the main database.
    void DeleteWhere(const QString &table, const QString &keyField, const QVariant &keyValue);
    // Deletes the rows that "select * from <table> [where ...]" finds on the
    // main database (one statement with the same condition and parameters;
    // 商品流通表 rows go through the stock posting, which also takes their
    // stock back). Any other form of SQL is refused with DbError.
    void DeleteQueryRows(const QString &sql, const DbParamList &params = {});
    // Empties the scratch copy <table> of the local file. Only the local
    // file's own table is touched, never a saved line of the main database,
    // also in 单机 mode where the local connection sees the main file; a
    // table the local file lacks is a DbError.
    void ClearScratchTable(const QString &table);

    // ---- Request rows.
    // Inserts a row into a request table of the main database (columns and
    // values as given) and runs the table's request handler
    // (core/requests.h), both in one transaction, joining the caller's.
    void insertRequest(const QString &table, const DbParamList &values);

    // ---- Shared writers and guards (writers.cpp) ----
    // All on the main database with bound values; none begins or commits a
    // transaction of its own, so inside a screen's save they are part of it.
    // Dates: QDate, QDateTime or ISO text, stored in ISO form (see
    // isoDateParam in core/stock_posting.h).

    // Stock of a product in a warehouse, raised or lowered by qty (main
    // unit) without a movement row; the product's 现有库存 follows. False,
    // nothing written, when either id is 0; a missing row is made (with -qty
    // by SubtractStock). Documents post through core/stock_posting.h, which
    // also writes the movement rows.
    bool AddStock(int productId, int warehouseId, const Money &qty);
    bool SubtractStock(int productId, int warehouseId, const Money &qty);

    // The 财_现金流量表 row of the number: updated when there is one (its 结算
    // kept), else inserted. 输入日期 is today.
    void SaveCashFlow(const QString &no, const QString &kind, const QString &note, const QVariant &bizDate,
                      const QString &operatorName, int categoryNo, int machineNo, int operatorId, int accountId,
                      const Money &income, const Money &expense);
    // The same values as a new row, even when the number has one already
    // (one prepayment number may carry several movements).
    void AddCashFlow(const QString &no, const QString &kind, const QString &note, const QVariant &bizDate,
                     const QString &operatorName, int categoryNo, int machineNo, int operatorId, int accountId,
                     const Money &income, const Money &expense);
    // The 财_审核 row of the number: updated when there is one (审核, 审核人
    // and shopid kept), else inserted with shopid = gShopId, not audited.
    void SaveAuditRecord(const QString &no, const QString &note, const QVariant &bizTime, int bizCode, int operatorId,
                         const Money &amount);
    // Replaces the 财_借贷表 rows of the number by one new row (so its
    // settled amount starts again from 0). A zero flag writes nothing and
    // returns false.
    bool SaveOpenBill(const QVariant &bizDate, const QVariant &dueDate, const QString &kind, const QString &no,
                      const QString &note, const Money &flag, const Money &debit, const Money &credit, int partnerId,
                      int partnerId1, int item);
    // From source's current row to its end: appends each row to target with
    // 单号, 商品编号, 数量, 单位编号, 商品价格 (and 进价, 商品备注 for the
    // WithCost form) and posts it there. Source ends past its last row.
    void CopyDetailRows(DataSet *source, DataSet *target);
    void CopyDetailRowsWithCost(DataSet *source, DataSet *target);
    // Deletes the pictures of one owner ("商品", "雇员", ... and its id).
    void DeletePictures(const QString &category, const QString &pictureNo);

    // Guards of the document screens: each returns true when the action
    // must stop, after showing its message ("温馨提示 ").
    // The current row of dataSet belongs to another branch than gShopId.
    bool CheckOtherBranch(DataSet *dataSet);
    // The document has no unaudited 财_审核 row (audited, or no row at all).
    bool CheckAudited(const QString &no);
    // Some settlement line (财_结算明细.单据号) names the document.
    bool CheckSettled(const QString &no);
    // Serial numbers were recorded under the document.
    bool CheckDocumentSerials(const QString &no);
    // Serial numbers of the product were recorded under the document.
    bool CheckProductSerials(const QString &no, int productId);
    // ---- end of shared writers and guards ----

Q_SIGNALS:
    // Tables (in lower case) that commits on Connection1 wrote, told once
    // the action that wrote them is over.
    void tablesWritten(const QSet<QString> &tables);

private:
    DataSet *makeLookup(const QString &name, const QString &sql, const QString &filter, DataSource **source);
    // Points a main-database dataset at the current Connection1 (closing it
    // when it was open on another connection).
    void bindMain(DataSet *query);
    void bindLocal(DataSet *query);
    // Query2 → Connection2; Q1 and the screens' own queries keep their
    // connection (Connection1 when they have none); the rest → Connection1.
    void bindDefault(DataSet *query);
    void setFilterToggle(DataSet *lookup, const QString &filter, int showAll);

    void reopenLookupsAfterReconnect();
    // The shared lists that read one of the tables a commit changed are read
    // again once the action is over (products, their units and the hit list
    // excepted: every stock movement writes 商品资料, and those lists are
    // re-read where the screens ask for it).
    void noteCommittedWrites(const QSet<QString> &tables);
    void rereadStaleLookups();

    DbParams m_mainParams;
    DbParams m_localParams;
    int m_reconnects = 0;
    QSet<QString> m_staleTables;  // lower case
    bool m_rereadQueued = false;
    const Db *m_watched = nullptr;
};

// The one data module of the run (created by the start-up).
DataModule *DM();
void setDM(DataModule *dm);

// Parses the server field of the local settings: "host", "host:port" or
// "host,port".
void parseServerAddress(const QString &text, QString *host, int *port);

// The LIKE pattern "%text%" in which a % or _ typed by the user matches
// itself; use it with "like :x escape '!'" (the same on both engines).
QString containsPattern(const QString &text);

// The LIKE pattern for a mnemonic column: the mnemonics are kept in capital
// letters and users type them in small ones, so the Latin letters of the
// text are raised (the same on both engines, unlike upper() over the column).
// Used beside containsPattern(text), so a mnemonic typed as stored matches
// too.
QString mnemonicPattern(const QString &text);

}  // namespace tavk
