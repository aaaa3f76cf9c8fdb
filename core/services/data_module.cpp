#include "core/services/data_module.h"

#include "core/services/local_settings.h"
#include "core/services/paths.h"
#include "core/services/product_search.h"
#include "core/services/requests.h"
#include "core/services/session.h"
#include "core/services/sql_name.h"
#include "core/services/stock_posting.h"

#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/desktop.h"
#include "platform/keyed_combo.h"
#include "platform/more_rows.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMetaObject>
#include <QStringListModel>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace tavk {

namespace {
DataModule *g_dm = nullptr;
}

DataModule *DM() { return g_dm; }
void setDM(DataModule *dm) { g_dm = dm; }

void parseServerAddress(const QString &text, QString *host, int *port)
{
    QString t = text.trimmed();
    *port = 5432;
    int sep = t.lastIndexOf(QLatin1Char(','));
    if (sep < 0 && t.count(QLatin1Char(':')) == 1)
        sep = t.indexOf(QLatin1Char(':'));
    if (sep > 0) {
        bool ok = false;
        int p = t.mid(sep + 1).trimmed().toInt(&ok);
        if (ok && p > 0 && p < 65536) {
            *port = p;
            t = t.left(sep).trimmed();
        }
    }
    *host = t;
}

DataModule::DataModule(QObject *parent) : QObject(parent)
{
    Query = new DataSet(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query2 = new DataSet(this);
    Query2->setObjectName(QStringLiteral("Query2"));
    Q1 = new DataSet(this);
    Q1->setObjectName(QStringLiteral("Q1"));
    D1 = new DataSource(Q1, this);

    // The SQL texts stand as the screens expect them; two are mended:
    // 科目编号 is a number, cast to text before LIKE (the prefix form
    // '508'+'%' adds numbers on SQLite), and the yes/no filter of the
    // employees tests for not 0.
    Q_Customer = makeLookup(QStringLiteral("Q_Customer"),
                            QStringLiteral("select 编号,名称,联系人,类别,电话,地址,卡号,停用 from Quenda_客户资料 order by 公私 desc,名称"),
                            QStringLiteral("停用=0"), &D_Customer);
    Q_MCustomer = makeLookup(QStringLiteral("Q_MCustomer"),
                             QStringLiteral("Select 编号,名称 from Quenda_客户资料 order by 公私 desc,名称"), {}, &D_MCustomer);
    Q_Product = makeLookup(QStringLiteral("Q_Product"),
                           QStringLiteral("select 商品编号,条码助记,条形码,品名,规格,类别,进价,平均价,单位,报价,一级价,二级价,贵宾价,"
                                          "现有库存,条码库存,上限,下限,报价类别,散比例,散单位 from 商品资料"),
                           QStringLiteral("停用=0"), &D_Product);
    Q_foundpro = makeLookup(QStringLiteral("Q_foundpro"), {}, {}, &D_foundpro);
    Q_unit = makeLookup(QStringLiteral("Q_unit"), QStringLiteral("select * from  商品价格"), {}, &D_unit);
    Q_Employee = makeLookup(QStringLiteral("Q_Employee"), QStringLiteral("select * from 雇员资料 order by shopid,名字"),
                            QStringLiteral("标志<>0 and 离职=0"), &D_Employee);
    Q_Department = makeLookup(QStringLiteral("Q_Department"), QStringLiteral("select * from 部门资料"), {}, &D_Department);
    Q_Provider = makeLookup(QStringLiteral("Q_Provider"), QStringLiteral("select * from 供货商资料 order by 名称"),
                            QStringLiteral("停用=0"), &D_Provider);
    Q_Warehouse = makeLookup(QStringLiteral("Q_Warehouse"), QStringLiteral("select * from  仓库资料 order by shopid"), {},
                             &D_Warehouse);
    Q_Bank = makeLookup(QStringLiteral("Q_Bank"), QStringLiteral("select * from  财_账户  order by shopid"), {}, &D_Bank);
    Q_user = makeLookup(QStringLiteral("Q_user"), QStringLiteral("select * from 操作员 order by shopid"),
                        QStringLiteral("停用=0"), &D_user);
    Q_qyjg = makeLookup(QStringLiteral("Q_qyjg"), QStringLiteral("select * from 企业体系"), {}, &D_qyjg);
    Q_Phone = makeLookup(QStringLiteral("Q_Phone"), QStringLiteral("select * from 联系记录"), {}, &D_Phone);
    Q_Billtype = makeLookup(QStringLiteral("Q_Billtype"), QStringLiteral("select * from  公共数据表  where 类别 =4"), {},
                            &D_Billtype);
    Q_Gather = makeLookup(QStringLiteral("Q_Gather"), QStringLiteral("select * from  公共数据表  where 类别 =5"), {}, &D_Gather);
    Q_Paytype = makeLookup(QStringLiteral("Q_Paytype"), QStringLiteral("select * from  公共数据表  where 类别 =6"), {},
                           &D_paytype);
    Q_Inctype = makeLookup(QStringLiteral("Q_Inctype"), QStringLiteral("select * from  公共数据表  where 类别 =7"), {},
                           &D_Inctype);
    Q_Bjlb = makeLookup(QStringLiteral("Q_Bjlb"), QStringLiteral("select * from  公共数据表  where 类别 = 11"), {}, &D_Bjlb);
    Q_Custype = makeLookup(QStringLiteral("Q_Custype"),
                           QStringLiteral("select * from 公共数据表 where 类别=14 order by 排列编号"), {}, &D_Custype);
    Q_Yhk = makeLookup(QStringLiteral("Q_Yhk"), QStringLiteral("select * from 公共数据表 where 类别=17 order by 排列编号"), {},
                       &D_Yhk);
    Q_Subject = makeLookup(QStringLiteral("Q_Subject"), QStringLiteral("select * from  财_会计科目"), {}, &D_Subject);
    Q_Expenses = makeLookup(QStringLiteral("Q_Expenses"),
                            QStringLiteral("select * from  财_会计科目 where cast(科目编号 as varchar(20)) like '508%'"), {},
                            &D_Expenses);
    Q_Incom = makeLookup(QStringLiteral("Q_Incom"),
                         QStringLiteral("select * from  财_会计科目 where cast(科目编号 as varchar(20)) like '502%'"), {},
                         &D_Incom);
    Q_Loanout = makeLookup(QStringLiteral("Q_Loanout"), QStringLiteral("select * from 财_会计科目 where 所属科目=11001"), {},
                           &D_Loanout);
    Q_Loanin = makeLookup(QStringLiteral("Q_Loanin"), QStringLiteral("select * from 财_会计科目 where  所属科目=21501"), {},
                          &D_Loanin);
    Q_Gz = makeLookup(QStringLiteral("Q_Gz"), QStringLiteral("select * from 工作种类 order by 部门"), {}, &D_Gz);
    Q_Gzjw = makeLookup(QStringLiteral("Q_Gzjw"), QStringLiteral("select * from 工作职务"), {}, &D_Gzjw);
    Q_gzgz = makeLookup(QStringLiteral("Q_gzgz"), QStringLiteral("select * from 工序价格"), {}, &D_gzgz);
    Q_Gzkflb = makeLookup(QStringLiteral("Q_Gzkflb"), QStringLiteral("select * from 工资分类表 where 奖罚=0"), {}, &D_Gzkflb);
    Q_Gzjjlb = makeLookup(QStringLiteral("Q_Gzjjlb"), QStringLiteral("select * from 工资分类表 where 奖罚<>0"), {},
                          &D_Gzjjlb);
}

DataModule::~DataModule()
{
    if (g_dm == this)
        g_dm = nullptr;
}

DataSet *DataModule::makeLookup(const QString &name, const QString &sql, const QString &filter, DataSource **source)
{
    auto *ds = new DataSet(this);
    ds->setObjectName(name);
    ds->setSql(sql);
    if (!filter.isEmpty())
        ds->setFilter(filter);
    *source = new DataSource(ds, this);
    (*source)->setObjectName(QStringLiteral("D_") + name.mid(2));
    return ds;
}

void DataModule::DataModuleCreate()
{
    Session &s = session();
    m_localParams = DbParams::sqlite(s.gLocalConnStr.isEmpty() ? localDataFile() : s.gLocalConnStr);
    // Settings and scratch copies: the attached main file still waits for
    // the disk at every commit.
    m_localParams.durableCommits = false;
    if (s.gRunMode == QStringLiteral("单机")) {
        s.gSqlServer = s.gComputerName;
        s.gMachineNo = 1;
        m_mainParams = DbParams::sqlite(mainDataFile());
        // The local connection sees the main tables too; its own scratch
        // tables of the same names come first.
        m_localParams.attach = {{QStringLiteral("maindb"), mainDataFile()}};
        return;
    }
    // 局域网, 互联网 and any other value: the server of the local settings.
    m_mainParams = DbParams();
    m_mainParams.engine = DbEngine::Postgres;
    parseServerAddress(s.gSqlServer, &m_mainParams.host, &m_mainParams.port);
    m_mainParams.user = s.gSqlUser;
    m_mainParams.password = s.gSqlPassword;
    // Catalogs are made under the folded name (tavk-initdb); older local
    // files may hold the name as typed.
    const QString folded = foldCatalogName(s.gSqlCatalog);
    m_mainParams.database = folded.isEmpty() ? s.gSqlCatalog : folded;
    m_mainParams.connectTimeoutSeconds = connectTimeoutSetting();
}

namespace {
bool sameTarget(const DbParams &a, const DbParams &b)
{
    return a.engine == b.engine && a.file == b.file && a.host == b.host && a.port == b.port && a.user == b.user &&
           a.password == b.password && a.database == b.database && a.connectTimeoutSeconds == b.connectTimeoutSeconds;
}
}  // namespace

void DataModule::rereadConnectionSettings()
{
    Session &s = session();
    readLocalSettingsFile(s.gLocalConnStr.isEmpty() ? localDataFile() : s.gLocalConnStr, s);
    DataModuleCreate();
    if (Connection1 && !sameTarget(Connection1->params(), m_mainParams)) {
        Connection1.reset();
        m_watched = nullptr;
    }
}

void DataModule::connectMain()
{
    if (!Connection1)
        Connection1 = Db::open(QStringLiteral("Connection1"), m_mainParams);
    if (Connection1.get() != m_watched) {
        // After the server came back, the shared lists are read again once
        // the action that noticed it is over (it may be opening one of them).
        m_watched = Connection1.get();
        Connection1->setReconnectHandler([this] {
            QMetaObject::invokeMethod(this, [this] { reopenLookupsAfterReconnect(); }, Qt::QueuedConnection);
        });
        Connection1->setWriteObserver([this](const QSet<QString> &tables) { noteCommittedWrites(tables); });
    }
}

void DataModule::noteCommittedWrites(const QSet<QString> &tables)
{
    for (const QString &t : tables)
        m_staleTables.insert(t.toLower());
    if (m_rereadQueued)
        return;
    m_rereadQueued = true;
    QMetaObject::invokeMethod(this, [this] { rereadStaleLookups(); }, Qt::QueuedConnection);
}

void DataModule::rereadStaleLookups()
{
    m_rereadQueued = false;
    const QSet<QString> stale = std::exchange(m_staleTables, {});
    Q_EMIT tablesWritten(stale);
    static const QRegularExpression fromTable(QStringLiteral(R"(\bfrom\s+([^\s(]+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (DataSet *lookup : findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!lookup->objectName().startsWith(QLatin1String("Q_")) || lookup == Q_foundpro || lookup == Q_Product ||
            lookup == Q_unit || !lookup->isOpen() || lookup->db() != Connection1)
            continue;
        const QRegularExpressionMatch m = fromTable.match(lookup->sql());
        if (!m.hasMatch() || !stale.contains(m.captured(1).toLower()))
            continue;
        try {
            lookup->close();
            lookup->open();
        } catch (const std::exception &) {
            // Read again with the next change or reconnection.
        }
    }
}

void DataModule::reopenLookupsAfterReconnect()
{
    for (DataSet *lookup : findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!lookup->objectName().startsWith(QLatin1String("Q_")) || lookup == Q_foundpro || !lookup->isOpen() ||
            lookup->db() != Connection1)
            continue;
        try {
            lookup->close();
            lookup->open();
        } catch (const std::exception &) {
            // The server went again: the next action reconnects and reads
            // the lists once more.
        }
    }
    ++m_reconnects;
}

void DataModule::connectLocal()
{
    if (!Connection2)
        Connection2 = Db::open(QStringLiteral("Connection2"), m_localParams);
}

Db &DataModule::main()
{
    connectMain();
    return *Connection1;
}

Db &DataModule::local()
{
    connectLocal();
    return *Connection2;
}

// ---- Runners ---------------------------------------------------------------

void DataModule::bindMain(DataSet *query)
{
    connectMain();
    if (query->db() != Connection1) {
        query->close();
        query->setDb(Connection1);
    }
}

void DataModule::bindLocal(DataSet *query)
{
    connectLocal();
    if (query->db() != Connection2) {
        query->close();
        query->setDb(Connection2);
    }
}

void DataModule::bindDefault(DataSet *query)
{
    if (query == Query2) {
        bindLocal(query);
    } else if (query == Q1 || query->parent() != this) {
        // A screen's own query, or Q1 with a connection the screen gave it.
        if (!query->db())
            bindMain(query);
    } else {
        bindMain(query);
    }
}

void DataModule::OpenSQL(DataSet *query, const QString &sql, const DbParamList &params)
{
    bindDefault(query);
    query->close();
    query->setSql(QString());
    query->clearParams();
    query->setSql(sql);
    for (const auto &p : params)
        query->setParam(p.first, p.second);
    query->open();
}

void DataModule::OpenSQLParam(DataSet *query, const QString &value, const QString &sql)
{
    OpenSQL(query, sql, {{QStringLiteral("a"), value}});
}

DataSet *DataModule::OpenSharedQuery(const QString &sql, const DbParamList &params)
{
    auto *query = new DataSet(this);
    try {
        OpenSQL(query, sql, params);
    } catch (...) {
        delete query;
        throw;
    }
    session().gQuery = query;
    return query;
}

DataSet *DataModule::OpenSharedQueryParam(const QString &value, const QString &sql)
{
    return OpenSharedQuery(sql, {{QStringLiteral("a"), value}});
}

void DataModule::ExecLocalSQL(const QString &sql, const DbParamList &params)
{
    local().exec(sql, params);
}

void DataModule::RefreshLookupsAndOpen(DataSet *query)
{
    for (DataSet *lookup : {Q_Product, Q_Employee, Q_Customer, Q_Provider}) {
        // These lists are read only where a screen opened them.
        if (!lookup->isOpen())
            continue;
        bindMain(lookup);
        lookup->close();
        lookup->open();
    }
    EnsureOpen(query);
    query->last();
}

void DataModule::SaveGridToFile(const QString &defaultExt, const QString &filter, const QString &fileName, DataGrid *grid,
                         const GridSaveProc &saveProc)
{
    FileDialogRequest request;
    request.filter = filter;
    request.fileName = fileName;
    request.defaultSuffix = defaultExt;
    const QString chosen = desktop().fileDialogs().saveFileName(request);
    if (chosen.isEmpty() || !saveProc)
        return;
    saveProc(grid, chosen, true);
}

void DataModule::EnsureOpen(DataSet *query)
{
    bindDefault(query);
    if (!query->isOpen())
        query->open();
}

void DataModule::OpenCoreLookups()
{
    for (DataSet *q : {Q_user, Q_Billtype, Q_Warehouse, Q_Bank, Q_qyjg, Q_Department})
        EnsureOpen(q);
}

void DataModule::OpenAllLookups()
{
    OpenCoreLookups();
    // The product list, its units, the contact records, the customers,
    // suppliers and employees and the second customer list are left closed:
    // they grow with the business, and the screens read the rows they show
    // by key, by search or a window at a time, or open a list themselves.
    for (DataSet *q : {Q_Bjlb, Q_Paytype, Q_Inctype, Q_Gather, Q_Department, Q_Expenses,
                       Q_Incom, Q_Subject, Q_Loanout, Q_Loanin, Q_Custype, Q_Yhk, Q_Gzjw, Q_Gz, Q_gzgz, Q_Gzkflb,
                       Q_Gzjjlb})
        EnsureOpen(q);
}

// ---- Customers and suppliers by key ----------------------------------------

KeyedList DataModule::customerList(bool activeOnly)
{
    KeyedList l;
    l.db = [this]() -> Db * { return Connection1 ? &main() : nullptr; };
    l.table = QStringLiteral("Quenda_客户资料");
    l.keyField = QStringLiteral("编号");
    l.displayField = QStringLiteral("名称");
    l.orderBy = QStringLiteral("公私 desc,名称");
    if (activeOnly)
        l.where = QStringLiteral("停用=0");
    return l;
}

KeyedList DataModule::supplierList(bool activeOnly)
{
    KeyedList l = customerList(activeOnly);
    l.table = QStringLiteral("供货商资料");
    l.orderBy = QStringLiteral("名称");
    return l;
}

QString DataModule::CustomerName(int id) { return keyedName(customerList(), id).toString(); }

QString DataModule::SupplierName(int id) { return keyedName(supplierList(), id).toString(); }

KeyedComboLink *DataModule::BindKeyedCombo(DataSource *source, QComboBox *combo, const QString &field,
                                           const KeyedList &list, bool readOnly)
{
    KeyedComboLink *link = bindKeyedCombo(source, combo, field, list, readOnly);
    const QString table = list.table.toLower();
    connect(this, &DataModule::tablesWritten, link, [link, table](const QSet<QString> &tables) {
        if (tables.contains(table))
            link->reloadList();
    });
    return link;
}

namespace {

// The edit's completer proposes the first 100 names of the list, in its
// order, that match what is typed, read as the user types: containing it
// in either case, or starting with it as typed.
void completeNamesAsTyped(QLineEdit *edit, const std::function<KeyedList()> &list, bool startingWith)
{
    auto *names = new QStringListModel(edit);
    auto *c = new QCompleter(names, edit);
    c->setCaseSensitivity(startingWith ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (!startingWith)
        c->setFilterMode(Qt::MatchContains);
    edit->setCompleter(c);
    QObject::connect(edit, &QLineEdit::textEdited, c, [list, startingWith, names, c](const QString &text) {
        QStringList found;
        try {
            const QString typed = startingWith ? text : text.trimmed();
            if (!typed.trimmed().isEmpty())
                found = startingWith ? keyedSearch(list(), containsPattern(typed).mid(1), 100, Qt::CaseSensitive)
                                     : keyedSearch(list(), containsPattern(typed), 100);
        } catch (const std::exception &) {
            // No proposals; the search itself still runs.
        }
        names->setStringList(found);
        c->complete();
    });
}

}  // namespace

void DataModule::CompleteCustomerNames(QLineEdit *edit)
{
    completeNamesAsTyped(edit, [this] { return customerList(); }, false);
}

void DataModule::CompleteSupplierNames(QLineEdit *edit)
{
    completeNamesAsTyped(edit, [this] { return supplierList(); }, true);
}

void DataModule::OfferCustomerNames(QComboBox *box)
{
    offerNamesInWindows(box, customerList());
    if (!box->isEditable())
        return;
    auto *names = new QStringListModel(box);
    auto *c = new QCompleter(names, box);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setCompletionMode(QCompleter::InlineCompletion);
    box->setCompleter(c);
    connect(box->lineEdit(), &QLineEdit::textEdited, c, [this, names](const QString &text) {
        QStringList found;
        try {
            // The first names in list order that start with the text.
            if (!text.isEmpty())
                found = keyedSearch(customerList(), containsPattern(text).mid(1), 100);
        } catch (const std::exception &) {
            // No completion; the typed text still searches.
        }
        names->setStringList(found);
    });
}

// ---- Key lookups -----------------------------------------------------------

int DataModule::LookupInt(const QString &field, const QString &table, const QString &keyField, const QVariant &keyValue)
{
    checkSqlName(field);
    checkSqlName(table);
    checkSqlName(keyField);
    OpenSQL(Query, QStringLiteral("select ") + field + QStringLiteral(" from ") + table + QStringLiteral(" where ") +
                       keyField + QStringLiteral("=:a"),
            {{QStringLiteral("a"), keyValue}});
    const int result = Query->isEmpty() ? 0 : Query->field(0).asInt();
    Query->close();
    return result;
}

QString DataModule::LookupText(const QString &field, const QString &table, const QString &keyField, int keyValue)
{
    checkSqlName(field);
    checkSqlName(table);
    checkSqlName(keyField);
    OpenSQL(Query, QStringLiteral("select ") + field + QStringLiteral(" from ") + table + QStringLiteral(" where ") +
                       keyField + QStringLiteral("=:a"),
            {{QStringLiteral("a"), keyValue}});
    const QString result = Query->isEmpty() ? QStringLiteral("-") : Query->field(0).asString();
    Query->close();
    return result;
}

bool DataModule::RowExists(const QString &table, const QString &keyField, int keyValue)
{
    checkSqlName(table);
    checkSqlName(keyField);
    OpenSQL(Query, QStringLiteral("select * from ") + table + QStringLiteral(" where ") + keyField +
                       QStringLiteral(" =:a limit 1"),
            {{QStringLiteral("a"), keyValue}});
    return !Query->isEmpty();
}

bool DataModule::LoadUnitPrice(int productId, int defaultUnit)
{
    if (productId == 0)
        return false;
    OpenSQL(Query, QStringLiteral("select * from 商品价格 where 商品编号=:a and 默认单位=:b"),
            {{QStringLiteral("a"), productId}, {QStringLiteral("b"), defaultUnit}});
    if (!Query->isEmpty()) {
        Session &s = session();
        s.gUnitPrice = Query->fieldByName(QStringLiteral("销售价")).asMoney();
        s.gParamText = Query->fieldByName(QStringLiteral("单位")).asString();
        s.gUnitId = Query->fieldByName(QStringLiteral("编号")).asInt();
        s.gUnitRatio = Query->fieldByName(QStringLiteral("比例")).asMoney();
    }
    return true;
}

bool DataModule::LoadProductCost(int productId)
{
    if (productId == 0)
        return false;
    OpenSQL(Query, QStringLiteral("select 品名,进价,平均价 from 商品资料 where 商品编号=:a "), {{QStringLiteral("a"), productId}});
    session().gCostPrice = Query->isEmpty() ? Money() : Query->fieldByName(QStringLiteral("进价")).asMoney();
    Query->close();
    return true;
}

// ---- Product search --------------------------------------------------------

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString mnemonicPattern(const QString &text)
{
    return containsPattern(latinCapitals(text));
}

ProductSearchLimits &productSearchLimits()
{
    static ProductSearchLimits limits;
    return limits;
}

QString latinCapitals(const QString &text)
{
    QString raised = text;
    for (QChar &c : raised) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return raised;
}

namespace {

const QString &foundColumns()
{
    static const QString columns = QStringLiteral(
        "select 商品编号,条码助记,品名,类别,规格,产地,停用,进价,平均价,报价,贵宾价,一级价,单位,散单位,散比例,"
        "现有库存,保修备注,关联商品,条形码,打折 from 商品资料 where ");
    return columns;
}

// A fragment's test, the same on both engines: LIKE with %, _ and ! taken
// literally decides, whatever narrowed the rows first.
const QString &foundLike()
{
    static const QString like = QStringLiteral(
        "(条码助记 like :b escape '!' or 条码助记 like :m escape '!' or 品名 like :b escape '!')");
    return like;
}

// Appends the rows of piece whose product (the first column) is not in
// seen yet to rows, taking its columns when rows has none; returns how many.
int appendUnseenProducts(DbRows &rows, DbRows &piece, QSet<int> &seen)
{
    if (rows.columns.isEmpty()) {
        rows.columns = piece.columns;
        rows.types = piece.types;
    }
    int added = 0;
    for (QVariantList &r : piece.rows) {
        if (seen.contains(r.value(0).toInt()))
            continue;
        seen.insert(r.value(0).toInt());
        rows.rows.append(std::move(r));
        ++added;
    }
    return added;
}

// The catalogue walked in list order, a piece at a time, testing each row
// on the covering index (类别, 品名, 商品编号, 条码助记, 停用) and reading
// only the rows that match. Pieces follow one another in the walk, so their
// hits, each piece sorted, come in list order. Pieces grow as the walk goes
// on, so skipping the rows walked before stays a fraction of the walk.
// Given the categories that may hold hits (productBlocks), the walk passes
// only through those, one after the other.
struct ProductWalk {
    DbParamList params;
    qint64 offset = 0;  // within the category walked, or the catalogue
    qint64 step = 0;
    qint64 firstStep = 0;
    qint64 walked = 0;  // rows walked in all
    qint64 total = -1;  // rows of the catalogue, counted when first needed
    qint64 countFrom = 0;  // not counted before the walk has come this far
    bool done = false;
    bool byBlocks = false;
    QVector<ProductBlock> blocks;
    int at = 0;         // the category walked (byBlocks)
    QSet<int> seen;     // a product added meanwhile shifts the walk

    static constexpr qint64 kLargestStep = 32768;

    // The hits of the catalogue's rows :s+1 to :s+:w in list order.
    static const QString &sql()
    {
        static const QString text = foundColumns() + QStringLiteral(
            "商品编号 in (select 商品编号 from (select 商品编号,品名,条码助记,停用 from 商品资料 "
            "order by 类别,品名,商品编号 limit :w offset :s) t where ") + foundLike() +
            QStringLiteral(" and 停用=0) order by 类别,品名,商品编号");
        return text;
    }

    // The hits among rows :s+1 to :s+:w of category :c (none: of the
    // products without one) in list order.
    static QString blockRows(bool none)
    {
        return QStringLiteral("select 商品编号 from (select 商品编号,品名,条码助记,停用 from 商品资料 where ") +
               (none ? QStringLiteral("类别 is null") : QStringLiteral("类别=:c")) +
               QStringLiteral(" order by 品名,商品编号 limit :w offset :s) t where ") + foundLike() + QStringLiteral(" and 停用=0");
    }

    // The select of the hits walked so far, with its parameters beside
    // params: those of the categories walked through, and of the rows
    // walked of the category it is in.
    QString walkedSql(DbParamList &p) const
    {
        if (!byBlocks) {
            p.append({QStringLiteral("w"), offset});
            p.append({QStringLiteral("s"), 0});
            return sql();
        }
        QStringList passed;
        for (int i = 0; i < at && i < blocks.size(); ++i) {
            if (blocks[i].none) {
                passed << QStringLiteral("类别 is null");
            } else {
                passed << QStringLiteral("类别=:p%1").arg(i);
                p.append({QStringLiteral("p%1").arg(i), blocks[i].category});
            }
        }
        QStringList parts;
        if (!passed.isEmpty())
            parts << foundColumns() + QStringLiteral("(") + passed.join(QStringLiteral(" or ")) + QStringLiteral(") and ") +
                         foundLike() + QStringLiteral(" and 停用=0");
        if (at < blocks.size()) {
            const ProductBlock &b = blocks[at];
            if (!b.none)
                p.append({QStringLiteral("c"), b.category});
            p.append({QStringLiteral("w"), offset});
            p.append({QStringLiteral("s"), 0});
            parts << foundColumns() + QStringLiteral("商品编号 in (") + blockRows(b.none) + QLatin1Char(')');
        }
        if (parts.isEmpty())
            parts << foundColumns() + QStringLiteral("1=0");
        return parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 类别,品名,商品编号");
    }

    // Adds the next piece's hits to rows; returns how many.
    int next(Db &db, DbRows &rows)
    {
        if (byBlocks)
            return nextInBlocks(db, rows);
        DbParamList p = params;
        p.append({QStringLiteral("w"), step});
        p.append({QStringLiteral("s"), offset});
        DbRows piece = db.select(sql(), p);
        offset += step;
        walked += step;
        step = std::min(step * 2, kLargestStep);
        const int added = appendUnseenProducts(rows, piece, seen);
        if (total < 0 && offset > countFrom && (added == 0 || piece.rows.size() < step))
            total = db.scalar(QStringLiteral("select count(*) from 商品资料")).toLongLong();
        if (total >= 0 && offset >= total)
            done = true;
        return added;
    }

    int nextInBlocks(Db &db, DbRows &rows)
    {
        if (at >= blocks.size()) {
            done = true;
            return 0;
        }
        const ProductBlock &b = blocks[at];
        DbParamList p = params;
        if (!b.none)
            p.append({QStringLiteral("c"), b.category});
        p.append({QStringLiteral("w"), step});
        p.append({QStringLiteral("s"), offset});
        DbRows piece = db.select(foundColumns() + QStringLiteral("商品编号 in (") + blockRows(b.none) +
                                     QStringLiteral(") order by 类别,品名,商品编号"),
                                 p);
        walked += std::min(step, std::max<qint64>(b.rows - offset, 0));
        offset += step;
        step = std::min(step * 2, kLargestStep);
        if (offset >= b.rows) {
            // The next category from its start, in pieces growing again.
            ++at;
            offset = 0;
            step = firstStep;
        }
        done = at >= blocks.size();
        return appendUnseenProducts(rows, piece, seen);
    }
};

// Hits in list order a page at a time: the keys of a page (the select's
// ordered `limit :w offset :s`), then their rows. Pages grow as the list
// is read on, so skipping the hits read before stays a fraction of the
// reading.
struct ProductPages {
    QString sql;
    DbParamList params;
    qint64 offset = 0;
    bool done = false;
    QSet<int> seen;  // a product added meanwhile shifts the pages

    static constexpr qint64 kLargestPage = 65536;

    // Adds the next count hits (or more) to rows; returns how many.
    int next(Db &db, DbRows &rows, qint64 count)
    {
        count = std::max<qint64>(1, std::min(std::max(count, offset), kLargestPage));
        DbParamList p = params;
        p.append({QStringLiteral("w"), count});
        p.append({QStringLiteral("s"), offset});
        DbRows page = db.select(sql, p);
        offset += count;
        done = page.rows.size() < count;
        return appendUnseenProducts(rows, page, seen);
    }
};

}  // namespace

ProductIndexTerms productIndexTerms(Db &db, const QString &text)
{
    ProductIndexTerms out;
    if (!db.isSqlite() || text.isEmpty() ||
        db.scalar(QStringLiteral("select count(*) from sqlite_master where name='商品资料_检索'")).toInt() == 0)
        return out;
    const ProductSearchLimits limits = productSearchLimits();
    const QString upper = latinCapitals(text);
    QStringList fragments{text};
    if (upper != text)
        fragments << upper;
    auto phrase = [](QString t) {
        return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    // The vocabulary tells how many products hold a trigram: the sum over
    // the trigrams a short fragment begins, the least over those of a
    // longer one, bound the hits.
    QStringList terms;
    for (const QString &f : std::as_const(fragments)) {
        const QList<uint> points = f.toUcs4();
        if (points.size() >= 3) {
            qint64 least = -1;
            for (qsizetype i = 0; i + 3 <= points.size(); ++i) {
                const QString gram = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), 3);
                const qint64 n = db.scalar(QStringLiteral("select coalesce(sum(doc),0) from 商品资料_检索词 where term=:a"),
                                           {{QStringLiteral("a"), gram}})
                                     .toLongLong();
                least = least < 0 ? n : std::min(least, n);
            }
            out.estimate += std::max<qint64>(least, 0);
            terms << phrase(f);
            continue;
        }
        // One or two characters begin the trigrams that hold them (values
        // are indexed with two filler characters after them); a fragment
        // beginning too many is not asked for.
        const char32_t top = 0x10FFFF;
        const DbRows r = db.select(QStringLiteral("select term,doc from 商品资料_检索词 where term>=:a and term<:z limit :n"),
                                   {{QStringLiteral("a"), f},
                                    {QStringLiteral("z"), f + QString::fromUcs4(&top, 1)},
                                    {QStringLiteral("n"), limits.indexTerms + 1}});
        if (r.size() > limits.indexTerms)
            return out;
        for (const QVariantList &row : r.rows) {
            terms << phrase(row.value(0).toString());
            out.estimate += row.value(1).toLongLong();
        }
    }
    out.usable = true;
    out.none = terms.isEmpty();
    out.match = terms.join(QStringLiteral(" OR "));
    return out;
}

ProductBlocks productBlocks(Db &db, const QString &text, bool capitals)
{
    ProductBlocks out;
    static const QString counts = QStringLiteral("商品资料_类别字");
    if (text.isEmpty())
        return out;
    const bool kept = db.isSqlite()
                          ? db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=:a"),
                                      {{QStringLiteral("a"), counts}}).toInt() > 0
                          : db.scalar(QStringLiteral("select case when to_regclass(:a) is null then 0 else 1 end"),
                                      {{QStringLiteral("a"), counts}}).toInt() > 0;
    if (!kept)
        return out;
    out.known = true;
    // Every category holding a hit holds each pair of neighbouring
    // characters of the text (its one character, when it has one), or of
    // its Latin capitals, which the mnemonic is also searched in; a few of
    // them narrow enough.
    const int kLetters = 4;
    QStringList variants{text};
    if (capitals && latinCapitals(text) != text)
        variants << latinCapitals(text);
    DbParamList params;
    QStringList tests;
    for (const QString &v : std::as_const(variants)) {
        const QList<uint> points = v.toUcs4();
        QStringList letters;
        for (qsizetype i = 0; i + 1 < points.size() || (i == 0 && points.size() == 1); ++i) {
            const QString letter = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i),
                                                     std::min<qsizetype>(2, points.size() - i));
            if (!letters.contains(letter) && letters.size() < kLetters)
                letters << letter;
        }
        QStringList names;
        for (const QString &l : std::as_const(letters)) {
            names << QStringLiteral(":l%1").arg(params.size());
            params.append({names.last().mid(1), l});
        }
        tests << QStringLiteral("(select count(*) from 商品资料_类别字 h where h.类别=s.类别 and h.无类别=s.无类别 and h.字 in (") +
                     names.join(QLatin1Char(',')) + QStringLiteral("))=%1").arg(letters.size());
    }
    // A text of one or two characters is itself counted: how many products
    // of the category hold it.
    QString holding = QStringLiteral(",-1");
    if (text.toUcs4().size() <= 2) {
        QStringList names;
        for (const QString &v : std::as_const(variants)) {
            names << QStringLiteral(":h%1").arg(names.size());
            params.append({names.last().mid(1), v});
        }
        holding = QStringLiteral(",(select coalesce(sum(h.件数),0) from 商品资料_类别字 h where h.类别=s.类别 and h.无类别=s.无类别 "
                                 "and h.字 in (") + names.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    // The categories in the list's order, which puts a null category first
    // on SQLite and last on PostgreSQL.
    const DbRows r = db.select(QStringLiteral("select s.类别,s.无类别,s.件数") + holding + QStringLiteral(" from 商品资料_类别字 s where s.字='' and (") +
                                   tests.join(QStringLiteral(" or ")) + QStringLiteral(") order by s.无类别") +
                                   (db.isSqlite() ? QStringLiteral(" desc") : QString()) + QStringLiteral(",s.类别"),
                               params);
    for (const QVariantList &row : r.rows) {
        ProductBlock b;
        b.none = row.value(1).toInt() != 0;
        if (!b.none)
            b.category = row.value(0).toString();
        b.rows = row.value(2).toLongLong();
        b.holding = row.value(3).toLongLong();
        out.list.append(b);
    }
    return out;
}

QString productCandidates()
{
    return QStringLiteral("商品编号 in (select rowid from 商品资料_检索 where 商品资料_检索 match :q)");
}

QString narrowProductIndex(Db &db)
{
    static const QString narrow = QStringLiteral("ix_商品资料_商品编号_类别_品名_条码助记_停用");
    if (!db.isSqlite() || db.scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name=:a"),
                                    {{QStringLiteral("a"), narrow}})
                                  .toInt() == 0)
        return QString();
    return QStringLiteral(" indexed by ") + narrow;
}

namespace {

// PostgreSQL: the keys of a text of one or two characters (its pg_trgm index
// does not serve those), when the categories holding it give the first keys
// within few rows walked: those categories' rows in list order on the index
// (类别, 品名, 商品编号, ...), tested there (类别 in (...) on the index's first
// column keeps its order). Empty when the hits are to be sorted instead: a
// product without a category holds the text (nulls sort last, outside such
// a walk), or a product bearing the text as its barcode lies outside those
// categories.
QString walkedNameKeys(Db &db, const QString &text, const QString &test, const QString &sortedTest, DbParamList &params,
                       int first, bool capitals)
{
    if (text.toUcs4().size() > 2)
        return {};
    const ProductBlocks blocks = productBlocks(db, text, capitals);
    if (!blocks.known)
        return {};
    // The walk reads the categories in list order until the first keys are
    // found.
    QStringList named;
    qint64 walk = 0, found = 0;
    for (const ProductBlock &b : std::as_const(blocks.list)) {
        if (b.holding <= 0)
            continue;
        if (b.none)
            return {};
        if (found < first)
            walk += found + b.holding >= first ? b.rows * (first - found) / b.holding : b.rows;
        found += b.holding;
        named << b.category.toString();
    }
    if (walk > productSearchLimits().listWalkRows)
        return {};
    if (named.isEmpty())  // no name or mnemonic holds it: the barcode's products alone
        return QStringLiteral("select 商品编号 from 商品资料 where 条形码=:t and (") + test +
               QStringLiteral(") order by 类别,品名,商品编号");
    QVariant barcode;
    for (const auto &p : std::as_const(params))
        if (p.first == QLatin1String("t"))
            barcode = p.second;
    for (const QVariantList &row : db.select(QStringLiteral("select 类别 from 商品资料 where 条形码=:t"),
                                             {{QStringLiteral("t"), barcode}}).rows)
        if (row.value(0).isNull() || !named.contains(row.value(0).toString()))
            return {};
    QStringList marks;
    for (const QString &category : std::as_const(named)) {
        const QString name = QStringLiteral("k%1").arg(marks.size());
        params.append({name, category});
        marks << QLatin1Char(':') + name;
    }
    // Only the first page is walked: walking on passes every row of those
    // categories, which costs more than sorting the hits where the table's
    // pages are not yet known to be visible to all (each row walked is then
    // read from the table). The pages after it (and a page read again from
    // the start for more rows) sort the hits as before. One of the two parts
    // runs, as :s and :w tell; the keys are ordered again.
    const QString walked = QStringLiteral(":s=0 and :w<=%1").arg(first);
    return QStringLiteral("select 商品编号 from ((select 商品编号,类别,品名 from 商品资料 where 类别 in (") +
           marks.join(QLatin1Char(',')) + QStringLiteral(") and (") + test + QStringLiteral(") and ") + walked +
           QStringLiteral(" order by 类别,品名,商品编号 limit :w) union all (select 商品编号,类别,品名 from 商品资料 where (") +
           sortedTest + QStringLiteral(") and not (") + walked +
           QStringLiteral(") order by 类别||'',品名,商品编号 limit cast(:w as integer)+cast(:s as integer))) k order by 类别,品名,商品编号");
}

}  // namespace

QString productBarcodeTerm()
{
    return QStringLiteral("商品编号 in (select 商品编号 from 商品资料 where 条形码=:t)");
}

QString productNameKeys(Db &db, const QString &text, const QString &test, DbParamList &params, int first, bool capitals)
{
    if (!db.isSqlite()) {
        // Sorted, the key's subquery, one of the terms, would keep the
        // indexes from serving them together: the table would be scanned.
        QString sorted = test;
        sorted.replace(productBarcodeTerm(), QStringLiteral("条形码=:t"));
        const QString walked = walkedNameKeys(db, text, test, sorted, params, first, capitals);
        if (!walked.isEmpty())
            return walked;
        return QStringLiteral("select 商品编号 from 商品资料 where ") + sorted + QStringLiteral(" order by 类别||'',品名,商品编号");
    }
    const ProductIndexTerms index = productIndexTerms(db, text);
    if (index.usable && index.estimate <= productSearchLimits().listCandidates) {
        // A phrase no value holds when the index has no term for the text.
        params.append({QStringLiteral("q"), index.none ? QStringLiteral("\"\x01\x01\x01\"") : index.match});
        return QStringLiteral("select 商品编号 from 商品资料") + narrowProductIndex(db) +
               QStringLiteral(" where 商品编号 in (select rowid from 商品资料_检索 where 商品资料_检索 match :q "
                              "union select 商品编号 from 商品资料 where 条形码=:t) and ") +
               test + QStringLiteral(" order by 类别,品名,商品编号");
    }
    return QStringLiteral("select 商品编号 from 商品资料 where ") + test + QStringLiteral(" order by 类别,品名,商品编号");
}

QString productPagedRows(const QString &columns, const QString &keys, const QString &order)
{
    return QStringLiteral("select ") + columns + QStringLiteral(" from 商品资料 where 商品编号 in (") + keys +
           QStringLiteral(" limit :w offset :s) order by ") + order;
}

void openInPages(DataSet *ds, const std::function<Db &()> &db, const QString &rowsSql, const DbParamList &params,
                 int first, int more)
{
    auto state = std::make_shared<ProductPages>();
    state->sql = rowsSql;
    state->params = params;
    DbRows rows;
    state->next(db(), rows, std::max(1, first));
    // The dataset's own select is the rows read so far.
    ds->close();
    ds->setSql(QString());
    ds->clearParams();
    ds->setSql(rowsSql);
    for (const auto &p : params)
        ds->setParam(p.first, p.second);
    ds->setParam(QStringLiteral("w"), state->offset);
    ds->setParam(QStringLiteral("s"), 0);
    ds->openWithRows(std::move(rows));
    if (state->done)
        return;
    more = std::max(1, more);
    setMoreRows(*ds, [db, state, more](DataSet &found) {
        DbRows rows;
        state->next(db(), rows, more);
        found.appendRows(std::move(rows));
        return !state->done;
    });
}

void reopenInPages(DataSet *ds, const std::function<Db &()> &db, int first, int more)
{
    const QString sql = ds->sql();
    if (!sql.contains(QLatin1String("limit :w offset :s"))) {
        ds->refresh();  // not a list read in pages
        return;
    }
    DbParamList params;
    for (const auto &p : ds->params())
        if (p.first != QLatin1String("w") && p.first != QLatin1String("s"))
            params.append(p);
    const int had = ds->isOpen() ? ds->recordCount() : 0;
    const int recNo = ds->isOpen() ? ds->recNo() : 0;
    QVariant key;
    if (ds->isOpen() && ds->fieldIndex(QStringLiteral("商品编号")) >= 0 && !ds->isEmpty())
        key = ds->fieldByName(QStringLiteral("商品编号")).value();
    openInPages(ds, db, sql, params, std::max(first, had), more);
    if (key.isNull() || !ds->locate(QStringLiteral("商品编号"), key))
        if (recNo > 0 && !ds->isEmpty())
            ds->setRecNo(std::min(recNo, ds->recordCount()));
}

bool DataModule::FindProducts(const QString &text)
{
    if (text.isEmpty())
        return false;
    // 停用 is tested after the other terms, so that it is read only for the
    // few rows that match, and 类别||'' keeps SQLite from walking the
    // category index row by row to save sorting those few.
    static const QString order = QStringLiteral(" and 停用=0 order by 类别||'',品名,商品编号");
    const ProductSearchLimits limits = productSearchLimits();
    Db &db = main();
    // A scanned barcode: its index, and nothing else when it is known.
    OpenSQL(Q_foundpro, foundColumns() + QStringLiteral("条形码=:a") + order, {{QStringLiteral("a"), text}});
    if (Q_foundpro->isEmpty()) {
        // Typed text: any fragment of the mnemonic (also as capitals) or the
        // name. On SQLite a fragment of few hits is read whole through the
        // FTS5 trigram table; one of many hits by walking, in list order,
        // the categories that hold its characters, which meets the first
        // screenful early however far on they crowd, else a page at a time
        // from the table's candidates in list order. PostgreSQL walks the
        // same way for one or two characters and reads pages in list order
        // for more (its pg_trgm index serves LIKE). The rest is read as the
        // list is scrolled.
        DbParamList params = {{QStringLiteral("b"), containsPattern(text)}, {QStringLiteral("m"), mnemonicPattern(text)}};
        // How the hits are read: whole in one select, by walking the
        // catalogue in list order, or a page at a time in list order.
        enum class Way { Whole, Walk, Pages } way = Way::Walk;
        QString narrowed;  // Whole: the rows' condition
        QString keys;      // Pages: the select of the hits' keys in list order
        // The categories that may hold hits: a walk passes through those
        // alone, which meets hits crowded far on in the list at once.
        const ProductBlocks blocks = productBlocks(db, text);
        if (blocks.known && blocks.list.isEmpty()) {
            way = Way::Whole;
            narrowed = QStringLiteral("1=0");
        } else if (db.isSqlite()) {
            const ProductIndexTerms index = productIndexTerms(db, text);
            if (index.usable && index.none) {
                way = Way::Whole;
                narrowed = QStringLiteral("1=0");
            } else if (index.usable) {
                params.append({QStringLiteral("q"), index.match});
                const QString candidates = productCandidates() + QStringLiteral(" and ") + foundLike();
                if (index.estimate <= limits.denseHits) {
                    way = Way::Whole;
                    narrowed = candidates;
                } else {
                    keys = QStringLiteral("select 商品编号 from 商品资料") + narrowProductIndex(db) + QStringLiteral(" where ") +
                           candidates + QStringLiteral(" and 停用=0 order by 类别,品名,商品编号");
                }
            }
        } else {
            // PostgreSQL: a fragment of three characters or more is narrowed
            // by the pg_trgm index and its candidates sorted. A shorter one
            // is walked through its categories (above). Without their
            // counts, the first walkRows rows of the list order are looked at:
            // holding a page of hits, the hits are read by walking the list
            // order's index; else the table is scanned and the hits sorted
            // (类别||'': walking the index there reads every row it passes
            // from the table where the page is not known to be visible to
            // all, which crowded hits far on in the list make slow).
            way = Way::Pages;
            const QString listed = QStringLiteral("select 商品编号 from 商品资料 where ") + foundLike() + QStringLiteral(" and 停用=0 order by ");
            keys = listed + QStringLiteral("类别||'',品名,商品编号");
            if (text.toUcs4().size() < 3 && blocks.known) {
                // Walked through the categories holding its characters;
                // the pages of sorted hits when its first rows hold too few.
                way = Way::Walk;
            } else if (text.toUcs4().size() < 3) {
                DbParamList window = params;
                window.append({QStringLiteral("v"), std::max(1, limits.walkRows)});
                const qint64 early =
                    db.scalar(QStringLiteral("select count(*) from (select 品名,条码助记,停用 from 商品资料 "
                                             "order by 类别,品名,商品编号 limit :v) t where ") +
                                  foundLike() + QStringLiteral(" and 停用=0"),
                              window)
                        .toLongLong();
                if (early >= limits.firstRows)
                    keys = listed + QStringLiteral("类别,品名,商品编号");
            }
        }
        if (way == Way::Whole) {
            OpenSQL(Q_foundpro, foundColumns() + narrowed + order, params);
        } else {
            if (way == Way::Walk) {
                auto state = std::make_shared<ProductWalk>();
                state->params = params;
                state->step = state->firstStep = std::max(1, limits.firstWalk);
                if (blocks.known) {
                    state->byBlocks = true;
                    state->blocks = blocks.list;
                }
                // Counting the catalogue costs more than the walk's first
                // rows: not before they are walked when the index's
                // candidates can follow.
                if (!keys.isEmpty())
                    state->countFrom = limits.walkRows;
                DbRows rows;
                int hits = 0;
                // With the index's candidates to fall back on, the walk
                // stops after its first rows; else once it has a hit.
                do
                    hits += state->next(db, rows);
                while (!state->done && hits < limits.firstRows &&
                       (state->walked < limits.walkRows || (hits == 0 && keys.isEmpty())));
                if (hits < limits.firstRows && !state->done && !keys.isEmpty()) {
                    way = Way::Pages;
                } else {
                    // The dataset's own select is the rows walked so far.
                    bindDefault(Q_foundpro);
                    Q_foundpro->close();
                    Q_foundpro->setSql(QString());
                    Q_foundpro->clearParams();
                    DbParamList walkedParams = params;
                    Q_foundpro->setSql(state->walkedSql(walkedParams));
                    for (const auto &p : std::as_const(walkedParams))
                        Q_foundpro->setParam(p.first, p.second);
                    Q_foundpro->openWithRows(std::move(rows));
                    if (!state->done) {
                        const int more = std::max(1, limits.moreRows);
                        setMoreRows(*Q_foundpro, [this, state, more](DataSet &found) {
                            Db &db = main();
                            DbRows rows;
                            int hits = 0;
                            while (!state->done && hits < more)
                                hits += state->next(db, rows);
                            found.appendRows(std::move(rows));
                            return !state->done;
                        });
                    }
                }
            }
            if (way == Way::Pages) {
                bindDefault(Q_foundpro);
                openInPages(Q_foundpro, [this]() -> Db & { return main(); },
                            foundColumns() + QStringLiteral("商品编号 in (") + keys +
                                QStringLiteral(" limit :w offset :s) order by 类别,品名,商品编号"),
                            params, limits.firstRows, limits.moreRows);
            }
        }
    }
    if (!Q_foundpro->isEmpty()) {
        Q_foundpro->first();
        session().gRelatedProductId = Q_foundpro->fieldByName(QStringLiteral("关联商品")).asInt();
    }
    return true;
}

// ---- Filter toggles --------------------------------------------------------

void DataModule::setFilterToggle(DataSet *lookup, const QString &filter, int showAll)
{
    lookup->setFilter(filter);
    lookup->setFiltered(showAll == 0);
}

void DataModule::FilterWarehouses(int showAll) { setFilterToggle(Q_Warehouse, QString(), showAll); }
void DataModule::FilterBanks(int showAll) { setFilterToggle(Q_Bank, QString(), showAll); }
void DataModule::FilterEmployees(int showAll) { setFilterToggle(Q_Employee, QStringLiteral("标志<>0 and 离职=0"), showAll); }
void DataModule::FilterDepartments(int showAll) { setFilterToggle(Q_Department, QStringLiteral("编号<>1"), showAll); }
void DataModule::FilterProviders(int showAll) { setFilterToggle(Q_Provider, QStringLiteral("停用=0"), showAll); }
void DataModule::FilterCustomers(int showAll) { setFilterToggle(Q_Customer, QStringLiteral("停用=0"), showAll); }

void DataModule::FilterKeyedList(KeyedComboLink *link, int showAll)
{
    if (link)
        link->setOffer(showAll == 0 ? QStringLiteral("停用=0") : QString());
}

// ---- Deletes ---------------------------------------------------------------

void DataModule::ClearTable(const QString &table)
{
    checkSqlName(table);
    main().exec(QStringLiteral("delete from ") + table);
}

void DataModule::DeleteWhere(const QString &table, const QString &keyField, const QVariant &keyValue)
{
    checkSqlName(table);
    checkSqlName(keyField);
    // Movement rows carry stock: taking them away takes their stock back.
    if (table == QStringLiteral("商品流通表")) {
        reverseStockMovementsWhere(main(), QStringLiteral("where ") + keyField + QStringLiteral("=:a"),
                                   {{QStringLiteral("a"), keyValue}});
        return;
    }
    main().exec(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + keyField + QStringLiteral("=:a"),
                {{QStringLiteral("a"), keyValue}});
}

void DataModule::DeleteQueryRows(const QString &sql, const DbParamList &params)
{
    // Deleting with the select's own condition removes exactly the rows it
    // would list, in one statement instead of one per row.
    static const QRegularExpression form(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(\\S+)(?:\\s+(where\\s.*))?$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QString text = sql.trimmed();
    const auto m = form.match(text);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("无法删除查询的记录：只支持“select * from 表 where 条件”"), sql);
    const QString table = m.captured(1);
    checkSqlName(table);
    // Movement rows carry stock: the stock posting takes their effect back.
    if (table.compare(QStringLiteral("商品流通表"), Qt::CaseInsensitive) == 0) {
        reverseStockMovementsWhere(main(), m.captured(2), params);
        return;
    }
    QString statement = QStringLiteral("delete from ") + table;
    if (m.capturedLength(2) > 0)
        statement += QLatin1Char(' ') + m.captured(2);
    main().exec(statement, params);
}

void DataModule::ClearScratchTable(const QString &table)
{
    checkSqlName(table);
    // "main." is the local file itself on the local connection: in 单机 mode
    // the main database is attached there as maindb, and an unqualified name
    // that the local file lacks would reach its saved lines.
    Db &db = local();
    db.exec(QStringLiteral("delete from ") + (db.isSqlite() ? QStringLiteral("main.") : QString()) + table);
}

// ---- Request rows ----------------------------------------------------------

void DataModule::insertRequest(const QString &table, const DbParamList &values)
{
    checkSqlName(table);
    if (values.isEmpty())
        throw DbError(QStringLiteral("请求记录没有字段：") + table);
    QStringList columns, placeholders;
    DbParamList bound;
    for (int i = 0; i < values.size(); ++i) {
        checkSqlName(values[i].first);
        columns << values[i].first;
        const QString name = QStringLiteral("p%1").arg(i);
        placeholders << QLatin1Char(':') + name;
        bound.append({name, values[i].second});
    }
    Db &db = main();
    Transaction tx(db);
    db.exec(QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                QStringLiteral(") values (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'),
            bound);
    runRequestHandler(db, table, values);
    tx.commit();
}

}  // namespace tavk

#include "moc_data_module.cpp"
