// The navigation pages' alert counters: a showrunning request counts the
// documents of its page in the state each caption names (open, unpaid,
// unaudited, not updated, unfinished), for one branch or all of them, and
// leaves exactly one jdlsb row per page.
#include "core/services/data_module.h"
#include "core/services/ledger_codes.h"
#include "core/services/navigation_counters.h"
#include "core/services/session.h"
#include "tests/common/testdb.h"
#include "tests/common/test_values.h"
#include "tests/common/testmain.h"

#include <QTest>
#include <iterator>

using namespace tavk;

namespace {

struct CountersFixture {
    DataModule dm;
    DbPtr db;
    CountersFixture()
    {
        resetSession();
        db = test::freshMainDb();
        dm.Connection1 = db;
        setDM(&dm);
    }
    ~CountersFixture() { setDM(nullptr); }

    QList<int> request(int showId, const QVariant &shopId)
    {
        dm.insertRequest(QStringLiteral("showrunning"), {{QStringLiteral("showid"), showId}, {QStringLiteral("shopid"), shopId}});
        const DbRows r = db->select(QStringLiteral("select * from jdlsb where showid=:a"), {{QStringLiteral("a"), showId}});
        QList<int> counts;
        for (int i = 1; i <= 8; ++i)
            counts << r.value(0, QStringLiteral("l%1").arg(i)).toInt();
        return counts;
    }
};

void exec(Db &db, const char *sql) { db.exec(QString::fromUtf8(sql)); }

// An open bill (财_借贷表) of a document: amount, settled so far and flag.
void bill(Db &db, const QString &no, int item, const char *side, const char *amount, const char *settled, int flag)
{
    const bool owed = QString::fromUtf8(side) == QStringLiteral("借");
    db.exec(QStringLiteral("insert into 财_借贷表(单号,项目,类别,借款,贷款,结算金额,结算) values(:a,:b,:c,:d,:e,:f,:g)"),
            {{QStringLiteral("a"), no},
             {QStringLiteral("b"), item},
             {QStringLiteral("c"), QString::fromUtf8(side)},
             {QStringLiteral("d"), test::moneyValue(owed ? amount : "0")},
             {QStringLiteral("e"), test::moneyValue(owed ? "0" : amount)},
             {QStringLiteral("f"), test::moneyValue(settled)},
             {QStringLiteral("g"), flag}});
}

// A stock document's header and, unless audited is null, its audit row.
void stockDocument(Db &db, const char *header, const char *numberColumn, const QString &no, int shop, int code,
                   const QVariant &audited)
{
    db.exec(QStringLiteral("insert into ") + QString::fromUtf8(header) + QStringLiteral("(") +
                QString::fromUtf8(numberColumn) + QStringLiteral(",shopid) values(:a,:b)"),
            {{QStringLiteral("a"), no}, {QStringLiteral("b"), shop}});
    if (!audited.isNull())
        db.exec(QStringLiteral("insert into 财_审核(单号,业务编号,审核,shopid) values(:a,:b,:c,:d)"),
                {{QStringLiteral("a"), no}, {QStringLiteral("b"), code}, {QStringLiteral("c"), audited},
                 {QStringLiteral("d"), shop}});
}

struct StockKind {
    const char *header;
    const char *numberColumn;
    int code;
};

// The warehouse page's audited kinds, l2..l8.
const StockKind kStockKinds[] = {
    {"仓库进仓主表", "进仓单号", ledger::audit::WarehousingReceipt},
    {"仓库调拨主表", "单号", ledger::audit::StockTransfer},
    {"仓库领料主表", "单号", ledger::audit::MaterialRequisition},
    {"仓库退料主表", "单号", ledger::audit::MaterialReturn},
    {"产品组装主表", "单号", ledger::audit::Assembly},
    {"产品拆分主表", "单号", ledger::audit::ProductSplit},
    {"产品报损溢主表", "单号", ledger::audit::LossOverage},
};

// Two branches' documents in every state the counters tell apart.
void seedShop(Db &db)
{
    using namespace ledger;
    exec(db, "insert into 仓库资料(仓库编号,仓库名字,shopid) values(2,'二店仓',2)");

    // Purchase orders: open, delivered, stopped (branch 1), open (branch 2);
    // their lines open or delivered.
    exec(db, "insert into 进货订单主表(订单号,完成,终止,shopid) values"
             "('K1',0,0,1),('K2',-1,0,1),('K3',0,1,1),('K4',0,0,2)");
    exec(db, "insert into 进货订单明细(单号,商品编号,数量,完成) values"
             "('K1',1,5,0),('K1',2,5,0),('K1',3,5,-1),('K2',1,5,-1),('K3',1,5,0),('K4',1,5,0)");
    // Purchase receipts: open, paid, open in branch 2, of nothing, part paid.
    exec(db, "insert into 进货主表(进货单号,shopid) values('J1',1),('J2',1),('J3',2),('J4',1),('J5',1)");
    bill(db, "J1", item::PurchaseReceipt, "贷", "100", "0", 0);
    bill(db, "J2", item::PurchaseReceipt, "贷", "100", "100", 1);
    bill(db, "J3", item::PurchaseReceipt, "贷", "50", "0", 0);
    bill(db, "J4", item::PurchaseReceipt, "贷", "0", "0", 0);
    bill(db, "J5", item::PurchaseReceipt, "贷", "100", "40", 0);
    exec(db, "insert into 进货退货主表(单号,shopid) values('L1',1),('L2',2)");
    bill(db, "L1", item::PurchaseReturn, "借", "30", "0", 0);
    bill(db, "L2", item::PurchaseReturn, "借", "20", "20", 1);
    // Stock below zero in each branch's warehouse; zero and above are fine.
    exec(db, "insert into 仓库库存(商品编号,仓库编号,数量) values(1,1,-2),(2,1,5),(3,2,-1),(1,2,0)");

    // Sales orders and bills.
    exec(db, "insert into 销售订单主表(订单号,完成,终止,shopid) values('D1',0,0,1),('D2',0,0,2),('D3',0,1,1)");
    exec(db, "insert into 销售订单明细(单号,商品编号,数量,完成) values"
             "('D1',1,2,0),('D1',2,2,-1),('D2',1,2,0),('D2',2,2,0),('D3',1,2,0)");
    exec(db, "insert into 销售主表(销售单号,shopid) values('X1',1),('X2',1),('X3',2)");
    bill(db, "X1", item::SalesBill, "借", "80", "0", 0);
    bill(db, "X2", item::SalesBill, "借", "80", "80", 1);
    bill(db, "X3", item::SalesBill, "借", "60", "10", 0);
    exec(db, "insert into 销售退货主表(单号,shopid) values('T1',2)");
    bill(db, "T1", item::SalesReturn, "贷", "25", "0", 0);

    // Stock-takings not yet posted to stock, and one that was.
    exec(db, "insert into 仓库盘点主表(盘点单号,更新,shopid) values('G1',0,1),('G2',1,1),('G3',0,2)");
    // Every audited kind: unaudited, audited and without audit row in
    // branch 1; every other kind also unaudited in branch 2.
    for (int k = 0; k < int(std::size(kStockKinds)); ++k) {
        const StockKind &s = kStockKinds[k];
        const QString stem = QStringLiteral("S%1-").arg(k);
        stockDocument(db, s.header, s.numberColumn, stem + QStringLiteral("open"), 1, s.code, 0);
        stockDocument(db, s.header, s.numberColumn, stem + QStringLiteral("done"), 1, s.code, -1);
        stockDocument(db, s.header, s.numberColumn, stem + QStringLiteral("none"), 1, s.code, QVariant());
        if (k % 2 == 0)
            stockDocument(db, s.header, s.numberColumn, stem + QStringLiteral("shop2"), 2, s.code, 0);
    }
    // Another business's unaudited row.
    exec(db, "insert into 财_审核(单号,业务编号,审核) values('X1',90202,0)");

    // Money on customers' accounts and loans.
    exec(db, "insert into 财_客户挂账(单号,借出金额,结算金额,结算,shopid) values"
             "('401',100,0,0,1),('402',100,100,1,1),('403',50,10,0,2)");
    exec(db, "insert into 财_借贷业务(单号,借贷类别,借出金额,借入金额,结算金额,结算,shopid) values"
             "('C1',-1,200,0,0,0,1),('R1',0,0,300,100,0,1),('C2',-1,70,0,70,1,2)");

    // The computer shop: configurations, repair jobs, returns for repair,
    // quotations and follow-ups.
    exec(db, "insert into Quenda_配置(型号,状态,shopid) values"
             "('甲','报价',1),('乙','报价',2),('丙','已装',1),('丁','配置',1),('戊','作废',1)");
    exec(db, "insert into Quenda_维护资料(报障单号,完成,收款,shopid) values"
             "('B1',0,0,1),('B2',-1,0,1),('B3',-1,-1,1),('B4',0,0,2),('B5',-1,0,2)");
    exec(db, "insert into Quenda_返修管理(单号,完成,shopid) values('11',0,1),('12',-1,1)");
    exec(db, "insert into Quenda_业务报价主表(单号,状态,shopid) values"
             "('31','报价中',1),('32','报价中',1),('33','已完成',1),('34','已作废',2),('35','报价中',2)");
    exec(db, "insert into Quenda_业务跟进(业务单号,完成,shopid) values('W1',0,1),('W2',-1,1),('W3',0,2)");
}

}  // namespace

class NavigationCountersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each page's counters for every branch, branch 1 and branch 2; each
    // request leaves one row per page, holding the latest request's figures.
    void countsPerPageAndBranch()
    {
        CountersFixture f;
        seedShop(*f.db);
        struct Case {
            int page;
            QVariant shop;
            QList<int> expected;
        };
        const QVariant all;  // no branch given: every branch, as 0
        const QList<Case> cases = {
            {navpage::Purchasing, 0, {2, 3, 3, 1, 2, 0, 0, 0}},
            {navpage::Purchasing, 1, {1, 2, 2, 1, 1, 0, 0, 0}},
            {navpage::Purchasing, 2, {1, 1, 1, 0, 1, 0, 0, 0}},
            {navpage::Sales, all, {2, 3, 2, 1, 2, 0, 0, 0}},
            {navpage::Sales, 1, {1, 1, 1, 0, 1, 0, 0, 0}},
            {navpage::Sales, 2, {1, 2, 1, 1, 1, 0, 0, 0}},
            {navpage::Warehouse, 0, {2, 2, 1, 2, 1, 2, 1, 2}},
            {navpage::Warehouse, 1, {1, 1, 1, 1, 1, 1, 1, 1}},
            {navpage::Warehouse, 2, {1, 1, 0, 1, 0, 1, 0, 1}},
            {navpage::Finance, 0, {2, 1, 3, 1, 2, 2, 0, 0}},
            {navpage::Finance, 1, {1, 0, 2, 1, 1, 2, 0, 0}},
            {navpage::Finance, 2, {1, 1, 1, 0, 1, 0, 0, 0}},
            {navpage::ComputerShop, 0, {2, 2, 2, 1, 3, 2, 0, 0}},
            {navpage::ComputerShop, 1, {1, 1, 1, 1, 2, 1, 0, 0}},
            {navpage::ComputerShop, 2, {1, 1, 1, 0, 1, 1, 0, 0}},
        };
        for (const Case &c : cases) {
            const QString name = QStringLiteral("page %1, branch %2").arg(c.page).arg(c.shop.toString());
            const QList<int> got = f.request(c.page, c.shop);
            QVERIFY2(got == c.expected, qPrintable(name + QStringLiteral(": ") +
                                                   QString::fromLatin1(QTest::toString(got))));
            QCOMPARE(test::countOf(*f.db, QStringLiteral("select count(*) from jdlsb where showid=:a"),
                                   {{QStringLiteral("a"), c.page}}),
                     1);
            QCOMPARE(f.db->scalar(QStringLiteral("select shopid from jdlsb where showid=:a"), {{QStringLiteral("a"), c.page}})
                         .toInt(),
                     c.shop.toInt());
        }
        // One row per page (and the table's row 0 untouched); every request kept.
        QCOMPARE(test::countOf(*f.db, QStringLiteral("select count(*) from jdlsb")), 6);
        QCOMPARE(test::countOf(*f.db, QStringLiteral("select count(distinct showid) from jdlsb")), 6);
        QCOMPARE(test::countOf(*f.db, QStringLiteral("select count(*) from showrunning")), int(cases.size()));

        // Paying a bill and auditing a document take them off at the next showing.
        f.db->exec(QStringLiteral("update 财_借贷表 set 结算金额=100,结算=1 where 单号='J1'"));
        f.db->exec(QStringLiteral("update 财_审核 set 审核=-1 where 单号='S0-open'"));
        QCOMPARE(f.request(navpage::Purchasing, 1), (QList<int>{1, 2, 1, 1, 1, 0, 0, 0}));
        QCOMPARE(f.request(navpage::Warehouse, 1), (QList<int>{1, 0, 1, 1, 1, 1, 1, 1}));
    }

    // A shop with no documents sees zeros on every page.
    void emptyTablesGiveZeros()
    {
        CountersFixture f;
        for (int page = navpage::Purchasing; page <= navpage::ComputerShop; ++page)
            for (const QVariant &shop : {QVariant(0), QVariant(1)})
                QCOMPARE(f.request(page, shop), QList<int>(8, 0));
        QCOMPARE(test::countOf(*f.db, QStringLiteral("select count(*) from jdlsb")), 6);
    }

    // A request for a page without counters changes nothing; a branch that
    // is no number is refused and leaves no request behind.
    void requestsOutsideThePages()
    {
        CountersFixture f;
        seedShop(*f.db);
        f.dm.insertRequest(QStringLiteral("showrunning"), {{QStringLiteral("showid"), 9}, {QStringLiteral("shopid"), 0}});
        QCOMPARE(test::countOf(*f.db, QStringLiteral("select count(*) from jdlsb")), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, f.dm.insertRequest(QStringLiteral("showrunning"),
                                                               {{QStringLiteral("showid"), 1},
                                                                {QStringLiteral("shopid"), QStringLiteral("1 or 1=1")}}));
        QCOMPARE(test::countOf(*f.db, QStringLiteral("select count(*) from showrunning where showid=1")), 0);
        QCOMPARE(test::countOf(*f.db, QStringLiteral("select count(*) from jdlsb where showid=1")), 0);
        // The counts alone, without a request.
        QCOMPARE(countNavigationAlerts(*f.db, navpage::Finance, 2), (NavigationCounts{1, 1, 1, 0, 1, 0, 0, 0}));
        QCOMPARE(countNavigationAlerts(*f.db, 6, 0), NavigationCounts{});
    }
};

TAVK_DB_TEST_CLASS(NavigationCountersTest)
#include "navigation_counters_test.moc"
