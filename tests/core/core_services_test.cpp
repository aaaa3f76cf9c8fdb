// What the finance, services and report areas use of the core, one row per
// service: the program-wide values after a start-up and login, the data
// module's lookups and operations, the main window's and the login dialog's
// helpers, the menu handlers that open their screens, the document opener's
// routes, the lookup kinds and the shared dialogs. Each row checks that the
// service is there and does its one thing.
#include "core/shell/document_opener.h"
#include "core/services/data_module.h"
#include "core/dialogs/service_profit_dialog.h"
#include "core/services/login_logic.h"
#include "core/shell/login_dialog.h"
#include "core/services/lookup_kinds.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_table.h"
#include "core/services/paths.h"
#include "core/dialogs/payment_dialog.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "core/dialogs/settings_dialog.h"
#include "core/dialogs/branch_filter_dialog.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/print_device_fake.h"
#include "platform/report_engine.h"
#include "schema/schema.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/test_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <type_traits>

using namespace tavk;

// The values the other areas read have the types they expect.
static_assert(std::is_same_v<decltype(Session::gOperatorName), QString>);
// is_same_v asks for the exact type, so even a change that would convert silently, such as int to
// a wider integer, stops the build here.
static_assert(std::is_same_v<decltype(Session::gOperatorId), int>);
static_assert(std::is_same_v<decltype(Session::gMachineNo), int>);
static_assert(std::is_same_v<decltype(Session::gShopId), int>);
static_assert(std::is_same_v<decltype(Session::gShopIdText), QString>);
static_assert(std::is_same_v<decltype(Session::gShopName), QString>);
// An int used as a switch: the dialog tests set it to 0 for an operator tied to one branch and to
// 1 for all branches.
static_assert(std::is_same_v<decltype(Session::gAllBranches), int>);
static_assert(std::is_same_v<decltype(Session::gShopAndFilter), QString>);
static_assert(std::is_same_v<decltype(Session::gShopWhereFilter), QString>);
static_assert(std::is_same_v<decltype(Session::gCompanyName), QString>);
static_assert(std::is_same_v<decltype(Session::gPrintDir), QString>);
static_assert(std::is_same_v<decltype(Session::gImageDir), QString>);
static_assert(std::is_same_v<decltype(Session::gToday), QDate>);
static_assert(std::is_same_v<decltype(Session::gNowTime), QTime>);
static_assert(std::is_same_v<decltype(Session::gMonthStart), QDate>);
static_assert(std::is_same_v<decltype(Session::gReceivableDays), int>);
static_assert(std::is_same_v<decltype(Session::gRunMode), QString>);
static_assert(std::is_same_v<decltype(Session::gFormMode), int>);
static_assert(std::is_same_v<decltype(Session::gFindKind), int>);
static_assert(std::is_same_v<decltype(Session::gOpenByNo), int>);
static_assert(std::is_same_v<decltype(Session::gOpenNo), QString>);
static_assert(std::is_same_v<decltype(Session::gViewOnly), int>);
// The two amounts must be Money itself; a double would convert in many expressions but fails here.
static_assert(std::is_same_v<decltype(Session::gPayAmount), Money>);
static_assert(std::is_same_v<decltype(Session::gPaidAmount), Money>);
static_assert(std::is_same_v<decltype(Session::gSettleMode), int>);
static_assert(std::is_same_v<decltype(Session::gSettleOpenNo), QString>);
static_assert(std::is_same_v<decltype(Session::gReportShopId), int>);
static_assert(std::is_same_v<decltype(Session::gReportShopCaption), QString>);
static_assert(std::is_same_v<decltype(Session::gAnomalyShopId), int>);
static_assert(std::is_same_v<decltype(Session::gSqlText), QString>);
static_assert(std::is_same_v<decltype(Session::gParamText), QString>);
// A plain pointer to the data set last opened as the shared query; the OpenSharedQuery rows below
// check that it is the very object returned.
static_assert(std::is_same_v<decltype(Session::gQuery), DataSet *>);
static_assert(std::is_same_v<decltype(Session::gRepairNewKind), int>);
static_assert(std::is_same_v<decltype(Session::gRepairPaidLock), int>);

namespace {

// The date is built into expected texts below, such as S07202603141001 and 应收款2026-03-14.xlsx, and
// the time into 09:30:05. A change here has to be carried into those literals.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 5));

// A logged-in core on fresh databases: operator 1 of branch 1 on machine 7.
struct Core {
    // Members are destroyed in reverse order, so the data module and the main window go before
    // these database handles. Keep the handles declared first.
    DbPtr main = test::freshMainDb();
    DbPtr local = test::freshLocalDb();
    MainWindow mainfrm;
    DataModule dm;

    // The order matters. The session is emptied first, so nothing carries over from an earlier
    // row; the two globals and both connections are set before OpenAllLookups needs them; and the
    // branch row gets its test values before the login runs.
    Core()
    {
        resetSession();
        setMainfrm(&mainfrm);
        setDM(&dm);
        dm.Connection1 = main;
        dm.Connection2 = local;
        // The report variables row reads the name, phone and address back from this record.
        main->exec("update 企业体系 set shop='好运商行',phone='0755-1',address='深圳' where autoid=1");
        applyLogin(*main, session(), 1, "系统管理员");
        Session &s = session();
        // Set after applyLogin, so the login can't replace it. The rows see it as 07 inside
        // document numbers and as plain 7 in the report variables.
        s.gMachineNo = 7;
        s.gToday = kNow.date();
        // Written by hand because no clock tick runs in this fixture; the export file name and the
        // report's print date take this text.
        s.gTodayText = "2026-03-14";
        dm.OpenAllLookups();
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while dm
    // still exists.
    ~Core() { setDM(nullptr); }

    // Also used to read one integer field, not just counts. QVariant::toInt gives 0 for a null or
    // a text that isn't a number.
    int count(const QString &sql, const DbParamList &params = {}) { return main->scalar(sql, params).toInt(); }
};

using Check = std::function<void(Core &, test::TestDesktop &)>;
// One row of the operations test: the name becomes the row's tag, and the check gets a Core built
// for that row alone. The checks live in a static list, so they must keep nothing that belongs to
// a single run.
struct Line {
    QString name;
    Check check;
};

// Makes an open, empty table that needs no database. The fields have to be added before open. The
// parent owns the result, so a set made with &f.dm is freed together with the Core.
DataSet *memoryDataSet(QObject *parent, const QList<QPair<QString, FieldType>> &fields)
{
    auto *ds = new DataSet(parent);
    ds->setMode(DataSet::Unconnected);
    for (const auto &f : fields)
        ds->addField(f.first, f.second);
    ds->open();
    return ds;
}

// A lookup of the data module: open after login (or, for the lists that
// grow with the business, where a caller asks for it), with the columns the
// other areas show, bound to its data source.
enum class Opens { AtLogin, OnDemand };
// The query and source are passed as pointers to members because the rows are built before any
// DataModule exists; they are applied to the row's own Core when the check runs. An empty filter
// means that the filter isn't checked, not that there must be none.
Line lookupLine(const char *name, DataSet *DataModule::*query, DataSource *DataModule::*source, QStringList columns,
                QString filter = {}, Opens opens = Opens::AtLogin)
{
    // Everything is captured by value, since the lambda is called long after the arguments of
    // lookupLine are gone.
    return {QString::fromLatin1(name), [=](Core &f, test::TestDesktop &) {
                DataSet *ds = f.dm.*query;
                QVERIFY(ds);
                // Core has already run OpenAllLookups, so an OnDemand lookup must still be closed
                // here. This catches a list that grows with the business being loaded at login by
                // mistake.
                QCOMPARE(ds->isOpen(), opens == Opens::AtLogin);
                // For an AtLogin lookup this is a second open request, and the set must still be
                // open after it.
                f.dm.EnsureOpen(ds);
                QVERIFY(ds->isOpen());
                for (const QString &c : columns)
                    QVERIFY2(ds->fieldIndex(c) >= 0, qPrintable(c));
                // Compares the object, so a source bound to another set with the same columns
                // fails.
                if (source)
                    QCOMPARE((f.dm.*source)->dataSet(), ds);
                if (!filter.isEmpty())
                    QCOMPARE(ds->filter(), filter);
            }};
}

QList<Line> dataModuleLines()
{
    QList<Line> l;
    // The filter is compared as text, so 停用=0 has to match to the character, blanks included.
    l << lookupLine("TDM.Q_Customer", &DataModule::Q_Customer, &DataModule::D_Customer,
                    {"编号", "名称", "联系人", "类别", "电话", "地址", "卡号", "停用"}, "停用=0", Opens::OnDemand);
    l << lookupLine("TDM.Q_Provider", &DataModule::Q_Provider, &DataModule::D_Provider, {"编号", "名称", "停用"}, "停用=0",
                    Opens::OnDemand);
    l << lookupLine("TDM.Q_Product", &DataModule::Q_Product, &DataModule::D_Product,
                    {"商品编号", "条码助记", "条形码", "品名", "规格", "类别", "进价", "平均价", "单位", "报价", "一级价", "二级价",
                     "贵宾价", "现有库存", "上限", "下限"},
                    {}, Opens::OnDemand);
    l << lookupLine("TDM.Q_unit", &DataModule::Q_unit, &DataModule::D_unit, {"编号", "单位"}, {}, Opens::OnDemand);
    // No Opens argument means AtLogin: this list has to be open as soon as Core is ready. shopid
    // is among the columns because warehouses belong to a branch.
    l << lookupLine("TDM.Q_Warehouse", &DataModule::Q_Warehouse, &DataModule::D_Warehouse, {"仓库编号", "仓库名字", "shopid"});
    l << lookupLine("TDM.Q_Bank, D_Bank", &DataModule::Q_Bank, &DataModule::D_Bank, {"账户编号", "账户名称"});
    // The same filter text is expected again in the FilterEmployees row; the two have to change
    // together.
    l << lookupLine("TDM.Q_Employee, D_Employee", &DataModule::Q_Employee, &DataModule::D_Employee, {"编号", "名字", "shopid"},
                    "标志<>0 and 离职=0", Opens::OnDemand);
    l << lookupLine("TDM.Q_Department, D_Department", &DataModule::Q_Department, &DataModule::D_Department,
                    {"编号", "部门名称", "所属部门", "shopid"});
    l << lookupLine("TDM.Q_user, D_user", &DataModule::Q_user, &DataModule::D_user, {"编号", "操作员"});
    l << lookupLine("TDM.Q_qyjg, D_qyjg", &DataModule::Q_qyjg, &DataModule::D_qyjg, {"autoid", "shop"});
    l << lookupLine("TDM.Q_Phone", &DataModule::Q_Phone, &DataModule::D_Phone, {"编号", "公司", "类别", "shopid"}, {},
                    Opens::OnDemand);
    l << lookupLine("TDM.Q_Inctype", &DataModule::Q_Inctype, &DataModule::D_Inctype, {"排列编号", "类别名字"});
    l << lookupLine("TDM.Q_Paytype, D_paytype", &DataModule::Q_Paytype, &DataModule::D_paytype, {"类别名字"});
    l << lookupLine("TDM.Q_Subject", &DataModule::Q_Subject, &DataModule::D_Subject, {"科目编号", "科目名称", "所属科目"});
    l << lookupLine("TDM.Q_Loanout", &DataModule::Q_Loanout, &DataModule::D_Loanout, {"科目编号", "科目名称"});
    l << lookupLine("TDM.Q_Loanin", &DataModule::Q_Loanin, &DataModule::D_Loanin, {"科目编号", "科目名称"});
    l << lookupLine("TDM.Q_Gzjw", &DataModule::Q_Gzjw, &DataModule::D_Gzjw, {"编号", "部门", "职务"});
    // The empty column list leaves just the open state and the binding to the source to be
    // checked.
    l << lookupLine("TDM.Q_gzgz", &DataModule::Q_gzgz, &DataModule::D_gzgz, {});
    l << lookupLine("TDM.Q_Gzkflb, D_Gzkflb", &DataModule::Q_Gzkflb, &DataModule::D_Gzkflb, {"编号", "类别", "奖罚"});
    l << lookupLine("TDM.Q_Gzjjlb, D_Gzjjlb", &DataModule::Q_Gzjjlb, &DataModule::D_Gzjjlb, {"编号", "类别", "奖罚"});

    // Looking for 502 in the expenses as well shows that the set is restricted to its own subjects
    // and doesn't simply hold the whole subject table.
    l << Line{"TDM.Q_Expenses / Q_Incom: the 508 and 502 subjects", [](Core &f, test::TestDesktop &) {
                  QVERIFY(f.dm.Q_Expenses->locate("科目编号", 508));
                  QVERIFY(!f.dm.Q_Expenses->locate("科目编号", 502));
                  QVERIFY(f.dm.Q_Incom->locate("科目编号", 502));
                  QCOMPARE(f.dm.D_Expenses->dataSet(), f.dm.Q_Expenses);
                  QCOMPARE(f.dm.D_Incom->dataSet(), f.dm.Q_Incom);
              }};
    // The statement is given without a connection, so OpenSQL has to put the set on the main
    // database, Connection1.
    l << Line{"TDM.Q1, D1, Query", [](Core &f, test::TestDesktop &) {
                  QCOMPARE(f.dm.D1->dataSet(), f.dm.Q1);
                  f.dm.OpenSQL(f.dm.Query, "select count(*) as n from 操作员");
                  QVERIFY(f.dm.Query->db() == f.main);
              }};
    // The parameter is named "a" in the list and :a in the statement; the colon belongs to the SQL
    // alone.
    l << Line{"TDM.OpenSQL", [](Core &f, test::TestDesktop &) {
                  f.dm.OpenSQL(f.dm.Query, "select shop from 企业体系 where autoid=:a", {{"a", 1}});
                  QCOMPARE(f.dm.Query->value("shop").toString(), QString("好运商行"));
              }};
    // Here the value comes before the statement and is bound to :a, the name the statement has to
    // use.
    l << Line{"TDM.OpenSQLParam", [](Core &f, test::TestDesktop &) {
                  f.dm.OpenSQLParam(f.dm.Query, "好运商行", "select autoid from 企业体系 where shop=:a");
                  QCOMPARE(f.dm.Query->value("autoid").toInt(), 1);
              }};
    l << Line{"TDM.OpenSharedQuery", [](Core &f, test::TestDesktop &) {
                  // The caller gets the same object that is stored in gQuery, so code that reads
                  // either of them sees the same rows.
                  DataSet *q = f.dm.OpenSharedQuery("select * from 操作员");
                  QVERIFY(q->isOpen());
                  QCOMPARE(session().gQuery, q);
              }};
    l << Line{"TDM.OpenSharedQueryParam", [](Core &f, test::TestDesktop &) {
                  DataSet *q = f.dm.OpenSharedQueryParam("系统管理员", "select 编号 from 操作员 where 操作员=:a");
                  QCOMPARE(session().gQuery, q);
                  QCOMPARE(q->value("编号").toInt(), 1);
              }};
    l << Line{"TDM.ExecLocalSQL: on the local file", [](Core &f, test::TestDesktop &) {
                  // Written through the data module and read back through f.local, which shows
                  // that the statement ran on Connection2 and not on the main database.
                  f.dm.ExecLocalSQL("update 一般数据表 set web6='本机'");
                  QCOMPARE(f.local->scalar("select web6 from 一般数据表 where 编号=1").toString(), QString("本机"));
              }};
    // The writer passed in notes the file name and creates no file, so /tmp/清单.xlsx is never
    // written. It doesn't use its grid either, which is why a null grid will do here.
    l << Line{"TDM.SaveGridToFile: nothing when cancelled", [](Core &f, test::TestDesktop &desk) {
                  QStringList written;
                  const auto proc = [&](DataGrid *, const QString &file, bool) { written << file; };
                  // An empty name stands for a cancelled dialog. Each answer is queued before the
                  // call that asks for it.
                  desk.fileDialogs().answerSave("");
                  f.dm.SaveGridToFile("xlsx", "Excel (*.xlsx)|*.xlsx", "清单.xlsx", nullptr, proc);
                  QVERIFY(written.isEmpty());
                  desk.fileDialogs().answerSave("/tmp/清单.xlsx");
                  f.dm.SaveGridToFile("xlsx", "Excel (*.xlsx)|*.xlsx", "清单.xlsx", nullptr, proc);
                  QCOMPARE(written, QStringList{"/tmp/清单.xlsx"});
              }};
    // The arguments are the wanted column, the table, the key column and the key value. 操作员 is
    // both a table and a column in it, hence the repeated word.
    l << Line{"TDM.LookupInt: 0 without a row", [](Core &f, test::TestDesktop &) {
                  QCOMPARE(f.dm.LookupInt("编号", "操作员", "操作员", QString("系统管理员")), 1);
                  QCOMPARE(f.dm.LookupInt("编号", "操作员", "操作员", QString("无此人")), 0);
              }};
    l << Line{"TDM.LookupText: \"-\" without a row", [](Core &f, test::TestDesktop &) {
                  QCOMPARE(f.dm.LookupText("操作员", "操作员", "编号", 1), QString("系统管理员"));
                  // The result is the text "-" and not an empty string, so a caller that tests for
                  // emptiness won't notice a number that isn't there.
                  QCOMPARE(f.dm.LookupText("操作员", "操作员", "编号", 99), QString("-"));
              }};
    l << Line{"TDM.ClearTable", [](Core &f, test::TestDesktop &) {
                  f.main->exec("insert into 联系记录 (编号,公司) values (1,'甲')");
                  f.dm.ClearTable("联系记录");
                  QCOMPARE(f.count("select count(*) from 联系记录"), 0);
              }};
    // The method is given a select, and the rows it returns are the ones deleted. With 甲 bound to
    // :a, record 1 goes and 乙 stays, so the count drops from 2 to 1.
    l << Line{"TDM.DeleteQueryRows: the rows the select finds", [](Core &f, test::TestDesktop &) {
                  f.main->exec("insert into 联系记录 (编号,公司) values (1,'甲')");
                  f.main->exec("insert into 联系记录 (编号,公司) values (2,'乙')");
                  f.dm.DeleteQueryRows("select * from 联系记录 where 公司=:a", {{"a", "甲"}});
                  QCOMPARE(f.count("select count(*) from 联系记录"), 1);
              }};
    // The same record is put into both databases, so a delete on the wrong connection shows up in
    // one of the two counts.
    l << Line{"TDM.ClearScratchTable: the local copy only", [](Core &f, test::TestDesktop &) {
                  f.main->exec("insert into 财_收支明细 (单号,类别,金额) values ('Z1',502,1)");
                  f.local->exec("insert into 财_收支明细 (单号,类别,金额) values ('Z1',502,1)");
                  f.dm.ClearScratchTable("财_收支明细");
                  QCOMPARE(f.local->scalar("select count(*) from 财_收支明细").toInt(), 0);
                  QCOMPARE(f.count("select count(*) from 财_收支明细"), 1);
              }};
    // The first count shows that 乙 is gone and the second that 甲 is still there; a delete without
    // its condition would pass the first and fail the second.
    l << Line{"TDM.DeleteWhere", [](Core &f, test::TestDesktop &) {
                  f.main->exec("insert into 联系记录 (编号,公司) values (1,'甲')");
                  f.main->exec("insert into 联系记录 (编号,公司) values (2,'乙')");
                  f.dm.DeleteWhere("联系记录", "公司", QString("乙"));
                  QCOMPARE(f.count("select count(*) from 联系记录 where 公司='乙'"), 0);
                  QCOMPARE(f.count("select count(*) from 联系记录"), 1);
              }};
    l << Line{"TDM.RowExists", [](Core &f, test::TestDesktop &) {
                  QVERIFY(f.dm.RowExists("操作员", "编号", 1));
                  QVERIFY(!f.dm.RowExists("操作员", "编号", 99));
              }};
    // The sixth argument is the switch and the seventh the amount. With the switch at zero the
    // call returns false and adds nothing, though the amount is 5. With the switch at 1 the calls
    // for 5 and 8 share the number W1, so the second replaces the first: one row, 借款 = 8.
    l << Line{"TDM.SaveOpenBill: a zero switch writes nothing, else one row per number", [](Core &f, test::TestDesktop &) {
                  const QDate d = kNow.date();
                  QVERIFY(!f.dm.SaveOpenBill(d, d, "借", "W1", "", Money(), test::M("5"), Money(), 1, -1, 90500));
                  QCOMPARE(f.count("select count(*) from 财_借贷表"), 0);
                  for (const char *amount : {"5", "8"})
                      QVERIFY(f.dm.SaveOpenBill(d, d.addDays(30), "借", "W1", "", test::M("1"),
                                                Money::fromString(amount), Money(), 1, -1, 90500));
                  QCOMPARE(f.count("select count(*) from 财_借贷表 where 单号='W1'"), 1);
                  // Needs no condition, because the check before it has shown that W1 has a single
                  // row and no other number was saved.
                  QCOMPARE(Money::fromVariant(f.main->scalar("select 借款 from 财_借贷表")), test::M("8"));
              }};
    // The row is marked as settled between two saves of S1. The second save must change the amount
    // from 10 to 12 in the same row without resetting 结算; deleting and inserting anew would lose
    // the mark.
    l << Line{"TDM.SaveCashFlow: one row per number, 结算 kept", [](Core &f, test::TestDesktop &) {
                  f.dm.SaveCashFlow("S1", "维护收费", "甲", kNow.date(), "系统管理员", 10902, 7, 1, 1, test::M("10"), Money());
                  f.main->exec("update 财_现金流量表 set 结算=1");
                  f.dm.SaveCashFlow("S1", "维护收费", "甲", kNow.date(), "系统管理员", 10902, 7, 1, 1, test::M("12"), Money());
                  QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号='S1'"), 1);
                  // Tests for non-zero because a true value may be stored as 1 or as -1.
                  QVERIFY(f.count("select 结算 from 财_现金流量表") != 0);
                  QCOMPARE(Money::fromVariant(f.main->scalar("select 收入金额 from 财_现金流量表")), test::M("12"));
              }};
    // The counterpart to SaveCashFlow: two identical calls with the number Y1 must leave two rows,
    // since here the number is no key.
    l << Line{"TDM.AddCashFlow: always a new row", [](Core &f, test::TestDesktop &) {
                  for (int i = 0; i < 2; ++i)
                      f.dm.AddCashFlow("Y1", "预付款", "甲", kNow.date(), "系统管理员", 10101, 7, 1, 1, test::M("1"), Money());
                  QCOMPARE(f.count("select count(*) from 财_现金流量表 where 单号='Y1'"), 2);
              }};
    l << Line{"TDM.SaveAuditRecord: new rows unaudited in the operator's branch", [](Core &f, test::TestDesktop &) {
                  f.dm.SaveAuditRecord("V1", "借贷借出收款", kNow.date(), 90303, 1, test::M("3"));
                  // Number, audit mark and branch are tested in one condition, so a count of 1
                  // means that a single row meets all three.
                  QCOMPARE(f.count("select count(*) from 财_审核 where 单号='V1' and 审核=0 and shopid=1"), 1);
              }};
    l << Line{"TDM.CopyDetailRowsWithCost: from the current row on, with cost and note", [](Core &f, test::TestDesktop &) {
                  // Source and target are built from the same field list, so each field can be
                  // found by name on both sides.
                  const QList<QPair<QString, FieldType>> fields{{"单号", FieldType::String},      {"商品编号", FieldType::Integer},
                                                                {"数量", FieldType::Money},       {"单位编号", FieldType::Integer},
                                                                {"商品价格", FieldType::Money},   {"进价", FieldType::Money},
                                                                {"商品备注", FieldType::String}};
                  DataSet *source = memoryDataSet(&f.dm, fields);
                  DataSet *target = memoryDataSet(&f.dm, fields);
                  for (int i = 1; i <= 2; ++i) {
                      source->append();
                      source->setValue("商品编号", i);
                      source->setValue("进价", test::moneyValue("2.5"));
                      source->setValue("商品备注", "保修1年");
                      source->post();
                  }
                  // Moves the cursor to the second row. Copying starts there, so just product 2
                  // arrives; a copy that went back to the top would give two rows.
                  source->first();
                  source->next();
                  f.dm.CopyDetailRowsWithCost(source, target);
                  QCOMPARE(target->recordCount(), 1);
                  QCOMPARE(target->value("商品编号").toInt(), 2);
                  QCOMPARE(target->fieldByName("进价").asMoney(), test::M("2.5"));
                  QCOMPARE(target->value("商品备注").toString(), QString("保修1年"));
              }};
    // The row's shopid is compared with the operator's branch, which is 1 in Core. True means that
    // the operator is refused, and the box belongs to that case alone.
    l << Line{"TDM.CheckOtherBranch", [](Core &f, test::TestDesktop &desk) {
                  DataSet *row = memoryDataSet(&f.dm, {{"shopid", FieldType::Integer}});
                  row->append();
                  row->setValue("shopid", 1);
                  row->post();
                  QVERIFY(!f.dm.CheckOtherBranch(row));
                  row->setValue("shopid", 2);
                  row->post();
                  desk.messages().expectInformation("当前操作人员不能操作非所属机构业务单据");
                  QVERIFY(f.dm.CheckOtherBranch(row));
              }};
    // True means blocked. A number with no audit row at all is blocked too, so the first call
    // shows the box; once SaveAuditRecord has added an unaudited row, the same number is free.
    // Code that creates a document therefore has to save its audit row, or the document can't be
    // changed later.
    l << Line{"TDM.CheckAudited: only an unaudited row lets the document change", [](Core &f, test::TestDesktop &desk) {
                  desk.messages().expectInformation("业务已审核,不能更改或删除");
                  QVERIFY(f.dm.CheckAudited("J1"));
                  f.dm.SaveAuditRecord("J1", "", kNow.date(), 90101, 1, Money());
                  QVERIFY(!f.dm.CheckAudited("J1"));
              }};
    // Works the other way round from CheckAudited: with no matching row the document is free. The
    // match is on 单据号, the settled document, and not on 单号, the settlement's own number.
    l << Line{"TDM.CheckSettled", [](Core &f, test::TestDesktop &desk) {
                  QVERIFY(!f.dm.CheckSettled("X1"));
                  f.main->exec("insert into 财_结算明细 (单号,单据号) values ('S1','X1')");
                  desk.messages().expectInformation("本单据已收或付款,不能更改或删除,请与上级联系!");
                  QVERIFY(f.dm.CheckSettled("X1"));
              }};
    // An empty search returns false. Both products contain 苹果, but the second has 停用=1, so
    // Q_foundpro, where the hits are left, holds product 1 alone.
    l << Line{"TDM.FindProducts: active products by barcode, mnemonic or name", [](Core &f, test::TestDesktop &) {
                  f.main->exec("insert into 商品资料 (商品编号,品名,条码助记,停用) values (1,'红苹果','HPG',0)");
                  f.main->exec("insert into 商品资料 (商品编号,品名,条码助记,停用) values (2,'青苹果','QPG',1)");
                  QVERIFY(!f.dm.FindProducts(""));
                  QVERIFY(f.dm.FindProducts("苹果"));
                  QCOMPARE(f.dm.Q_foundpro->recordCount(), 1);
                  QCOMPARE(f.dm.Q_foundpro->value("商品编号").toInt(), 1);
              }};
    l << Line{"TDM.EnsureOpen", [](Core &f, test::TestDesktop &) {
                  // The bank list is open after login, so it is closed first; otherwise EnsureOpen
                  // would have nothing to do.
                  f.dm.Q_Bank->close();
                  f.dm.EnsureOpen(f.dm.Q_Bank);
                  QVERIFY(f.dm.Q_Bank->isOpen());
              }};
    // Note the direction: 0 switches the filter on and 1 switches it off. For the employees the
    // condition itself is checked as well, since the lookup row above relies on the same text.
    l << Line{"TDM.FilterBanks, FilterEmployees: 0 on, 1 off", [](Core &f, test::TestDesktop &) {
                  f.dm.FilterBanks(0);
                  QVERIFY(f.dm.Q_Bank->isFiltered());
                  f.dm.FilterBanks(1);
                  QVERIFY(!f.dm.Q_Bank->isFiltered());
                  f.dm.FilterEmployees(0);
                  QVERIFY(f.dm.Q_Employee->isFiltered());
                  QCOMPARE(f.dm.Q_Employee->filter(), QString("标志<>0 and 离职=0"));
                  f.dm.FilterEmployees(1);
                  QVERIFY(!f.dm.Q_Employee->isFiltered());
              }};
    return l;
}

// The static helpers are given no connection, though several read or write tables. They depend on
// the globals and session values that Core sets up, so they can't be called before that.
QList<Line> mainWindowLines()
{
    QList<Line> l;
    l << Line{"TMainfrm.ShowInfo", [](Core &, test::TestDesktop &desk) {
                  // The blank at the end of the title 温馨提示 is part of the expected text.
                  desk.messages().expect(MessageKind::Information, "提示内容", MessageAnswer::Ok, "温馨提示 ");
                  MainWindow::ShowInfo("提示内容");
              }};
    // Yes gives false here, the reverse of ConfirmDelete. Swapping one call for the other without
    // turning the condition round would act on the wrong answer.
    l << Line{"TMainfrm.AskDeclined: true on No", [](Core &, test::TestDesktop &desk) {
                  desk.messages().expect(MessageKind::Question, "继续吗", MessageAnswer::No, "操作提示");
                  QVERIFY(MainWindow::AskDeclined("继续吗"));
                  desk.messages().expect(MessageKind::Question, "继续吗", MessageAnswer::Yes, "操作提示");
                  QVERIFY(!MainWindow::AskDeclined("继续吗"));
              }};
    l << Line{"TMainfrm.ConfirmDelete: true on Yes", [](Core &, test::TestDesktop &desk) {
                  desk.messages().expect(MessageKind::Question, "数据被删除后将不能恢复,你是否确实删除该记录!",
                                         MessageAnswer::Yes, "警告!");
                  QVERIFY(MainWindow::ConfirmDelete());
              }};
    const QList<QPair<QString, std::function<void()>>> fixed = {
        {"业务正在进行中,请先保存单据!", &MainWindow::ShowSaveFirst},
        {"本条记录已产生数据,不能更改或删除!", &MainWindow::ShowRecordInUse},
        {"业务已审核,不能更改或删除,如要继续操作,请先执行反审核~!", &MainWindow::ShowAuditedLocked},
        {"系统数据,不能删除或修改！", &MainWindow::ShowSystemData},
        {"数据删除成功！", &MainWindow::ShowDeleted},
    };
    // Text and function are copied into locals and captured by value, because the row runs after
    // this loop and its list are gone.
    for (const auto &box : fixed) {
        const QString text = box.first;
        const std::function<void()> show = box.second;
        l << Line{"TMainfrm fixed box " + text, [text, show](Core &, test::TestDesktop &desk) {
                      desk.messages().expect(MessageKind::Information, text, MessageAnswer::Ok, "温馨提示 ");
                      show();
                  }};
    }
    // A closed set gives false and shows no box. False therefore doesn't mean that there are rows,
    // only that the set isn't both open and empty.
    l << Line{"TMainfrm.CheckEmpty: open and empty only", [](Core &f, test::TestDesktop &desk) {
                  DataSet *ds = memoryDataSet(&f.dm, {{"编号", FieldType::Integer}});
                  desk.messages().expectInformation("没有数据可以进行操作,请先输入数据!");
                  QVERIFY(MainWindow::CheckEmpty(ds));
                  ds->close();
                  QVERIFY(!MainWindow::CheckEmpty(ds));
              }};
    // S, machine 7 as 07, the date 20260314 and 1001 make S07202603141001. Once that number is
    // stored in the table, the next one ends in 1002, so the sequence follows the stored
    // documents.
    l << Line{"TMainfrm.NewDocumentNo: prefix, machine, date, daily sequence from 1001", [](Core &f, test::TestDesktop &) {
                  QCOMPARE(MainWindow::NewDocumentNo("S", "财_结账主表", "单号"), QString("S07202603141001"));
                  f.main->exec("insert into 财_结账主表 (单号,输入日期) values ('S07202603141001','2026-03-14')");
                  QCOMPARE(MainWindow::NewDocumentNo("S", "财_结账主表", "单号"), QString("S07202603141002"));
              }};
    // This form has no date: PB, 07 and 10000001 give PB0710000001.
    l << Line{"TMainfrm.NewSequenceNo: two letters, machine, sequence from 10000001", [](Core &, test::TestDesktop &) {
                  QCOMPARE(MainWindow::NewSequenceNo("PB", "财_结账主表", "单号"), QString("PB0710000001"));
              }};
    // One above the highest stored number, not the number of rows plus one: with the single record
    // 41 the next is 42.
    l << Line{"TMainfrm.NextId: 1 on an empty table", [](Core &f, test::TestDesktop &) {
                  QCOMPARE(MainWindow::NextId("联系记录", "编号"), 1);
                  f.main->exec("insert into 联系记录 (编号,公司) values (41,'甲')");
                  QCOMPARE(MainWindow::NextId("联系记录", "编号"), 42);
              }};
    // The limit counts bytes in GBK, where this character takes two: 40 / 2 = 20 characters stay
    // of the 25. The operator's name isn't passed in; it comes from the session.
    l << Line{"TMainfrm.LogOperation: the first 40 bytes", [](Core &f, test::TestDesktop &) {
                  MainWindow::LogOperation(QString(25, QChar(0x6536)));  // 25 × 收: 50 GBK bytes
                  QCOMPARE(f.main->scalar("select 操作流程 from 操作流程").toString(), QString(20, QChar(0x6536)));
                  QCOMPARE(f.main->scalar("select 操作员 from 操作流程").toString(), QString("系统管理员"));
              }};
    // The entry 旧 must be gone, so the box is emptied before it is filled. The schema brings two
    // rows of 类别 6; the added one, with 排列编号 3, comes last. That gives three entries, with 现金 at
    // positions 0 and 2.
    l << Line{"TMainfrm.FillComboBox: every row in order, duplicates kept", [](Core &f, test::TestDesktop &) {
                  f.main->exec("insert into 公共数据表 (编号,类别,类别名字,排列编号,删除) values (30,6,'现金',3,0)");
                  QComboBox box;
                  box.addItem("旧");
                  MainWindow::FillComboBox(&box, "select 类别名字 from 公共数据表 where 类别=6 order by 排列编号", "类别名字");
                  QCOMPARE(box.count(), 3);
                  QCOMPARE(box.itemText(0), QString("现金"));
                  QCOMPARE(box.itemText(2), QString("现金"));
              }};
    // A count of exactly 6 shows that 旧变量 was thrown away and not kept beside the new values. The
    // machine number is 7 here, without the leading zero it has in document numbers.
    l << Line{"TMainfrm.SetReportVariables, Report1", [](Core &f, test::TestDesktop &) {
                  f.mainfrm.Report1().setVariable("旧变量", "x");
                  f.mainfrm.SetReportVariables();
                  ReportEngine &r = f.mainfrm.Report1();
                  QCOMPARE(r.variables().size(), 6);
                  QCOMPARE(r.variable("机器号"), QString("7"));
                  QCOMPARE(r.variable("操作员"), QString("系统管理员"));
                  QCOMPARE(r.variable("公司名称"), QString("好运商行"));
                  QCOMPARE(r.variable("单据电话"), QString("0755-1"));
                  QCOMPARE(r.variable("单据地址"), QString("深圳"));
                  QCOMPARE(r.variable("打印日期"), QString("2026-03-14"));
              }};
    l << Line{"TMainfrm.CheckDesignRight: right 42 is granted", [](Core &, test::TestDesktop &) {
                  QCheckBox box;
                  // Ticked beforehand, so that the check below shows that a granted right leaves
                  // the box as it was.
                  box.setChecked(true);
                  MainWindow::CheckDesignRight(&box);
                  QVERIFY(box.isChecked());
              }};
    // Both methods leave the print folder in gSqlText as a side effect. It is cleared before each
    // call, so the second result can't be left over from the first. Code that keeps a statement in
    // gSqlText loses it by calling either method.
    l << Line{"TMainfrm.ShowAuditStamp, ShowSettledStamp: pictures of the print folder", [](Core &, test::TestDesktop &) {
                  QToolButton stamp;
                  session().gSqlText.clear();
                  MainWindow::ShowAuditStamp(&stamp, "J1");
                  QCOMPARE(session().gSqlText, printDir());
                  session().gSqlText.clear();
                  MainWindow::ShowSettledStamp(&stamp, "J1");
                  QCOMPARE(session().gSqlText, printDir());
              }};
    // Mode 0 turns the first two buttons into 确定 and 取消 and disables the others. The same buttons
    // are used throughout, so in mode 1 the caption 新增 proves a change back, and so do a and b
    // being enabled again.
    l << Line{"TMainfrm.SetEditButtons1/2/4: by gFormMode", [](Core &, test::TestDesktop &) {
                  QPushButton add("新增"), modify("修改"), a, b, c, d;
                  session().gFormMode = 0;
                  MainWindow::SetEditButtons4(&add, &modify, &a, &b, &c, &d);
                  QCOMPARE(add.text(), QString("确定"));
                  QCOMPARE(modify.text(), QString("取消"));
                  QVERIFY(!a.isEnabled() && !d.isEnabled());
                  session().gFormMode = 1;
                  MainWindow::SetEditButtons2(&add, &modify, &a, &b);
                  QCOMPARE(add.text(), QString("新增"));
                  QVERIFY(a.isEnabled() && b.isEnabled());
                  // A mode other than 0 and 1, which must keep the normal caption as well.
                  session().gFormMode = 5;
                  MainWindow::SetEditButtons1(&add, &modify, &a);
                  QCOMPARE(add.text(), QString("新增"));
              }};
    // The step from record 1 to 2 shows no box. The next step finds no further record and shows
    // the first expected box; after going back to the start, PriorRecord shows the second. The
    // boxes are queued in the order in which they come.
    l << Line{"TMainfrm.NextRecord, PriorRecord: a box at the ends", [](Core &f, test::TestDesktop &desk) {
                  DataSet *ds = memoryDataSet(&f.dm, {{"编号", FieldType::Integer}});
                  for (int i = 1; i <= 2; ++i) {
                      ds->append();
                      ds->setValue("编号", i);
                      ds->post();
                  }
                  ds->first();
                  MainWindow::NextRecord(ds);
                  QCOMPARE(ds->recNo(), 2);
                  desk.messages().expectInformation("已经是最后一条记录~!").expectInformation("已经是最上一条记录~!");
                  MainWindow::NextRecord(ds);
                  ds->first();
                  MainWindow::PriorRecord(ds);
              }};
    l << Line{"TMainfrm.ActivateOpenForm: false when none is open", [](Core &f, test::TestDesktop &) {
                  // The screen is looked for by its class name, and none has been opened in this
                  // Core.
                  QVERIFY(!f.mainfrm.ActivateOpenForm("TYkzmxfrm"));
              }};
    l << Line{"TMainfrm.ShowBranchFilter: mode into gFormMode, modal result", [](Core &, test::TestDesktop &) {
                  bool seen = false;
                  // Has to be scheduled before ShowBranchFilter, which doesn't return until the
                  // dialog is closed. The flag checked afterwards shows that the steps really ran
                  // and that mode 100 had disabled the warehouse box.
                  test::whenModal<BranchFilterDialog>([&](BranchFilterDialog *dlg) {
                      seen = !dlg->cb2->isEnabled();
                      dlg->BtnCancel->click();
                  });
                  QCOMPARE(MainWindow::ShowBranchFilter(100), int(QDialog::Rejected));
                  QVERIFY(seen);
                  QCOMPARE(session().gFormMode, 100);
              }};
    // The area covers x 5 to 29 and y 5 to 19, which is two and a half tiles by one and a half.
    // The last pixel inside, (29,19), has to be red, so the cut tiles at the edges are drawn too,
    // while (4,4), just outside, stays white.
    l << Line{"TMainfrm.TileGraphic: copies from the top-left corner", [](Core &, test::TestDesktop &) {
                  QImage image(40, 30, QImage::Format_RGB32);
                  image.fill(Qt::white);
                  QPixmap tile(10, 10);
                  tile.fill(Qt::red);
                  {
                      // The painter lives in its own block, so it has finished with the image
                      // before the pixels are read.
                      QPainter p(&image);
                      MainWindow::TileGraphic(p, QRect(5, 5, 25, 15), tile);
                  }
                  QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
                  QCOMPARE(image.pixelColor(29, 19), QColor(Qt::red));
                  QCOMPARE(image.pixelColor(4, 4), QColor(Qt::white));
              }};
    // FF D8 are the two bytes that open a JPEG; after "ab" they stand at offset 2. In the literal
    // the x that follows \xD8 ends the escape, whereas a digit or a letter from a to f in its
    // place would be read as part of it.
    l << Line{"TMainfrm.FindJpegStart", [](Core &, test::TestDesktop &) {
                  QCOMPARE(MainWindow::FindJpegStart(QByteArray("ab\xFF\xD8xy")), 2);
                  QCOMPARE(MainWindow::FindJpegStart(QByteArray("abc")), -1);
              }};
    // The empty answer stands for cancel. The set must not be left in edit state either, or a
    // later step could save a record the user never meant to change.
    l << Line{"TMainfrm.LoadPictureField: a cancelled dialog writes nothing", [](Core &f, test::TestDesktop &desk) {
                  DataSet *ds = memoryDataSet(&f.dm, {{"编号", FieldType::Integer}, {"pic", FieldType::Blob}});
                  ds->append();
                  ds->setValue("编号", 1);
                  ds->post();
                  desk.fileDialogs().answerOpen("");
                  MainWindow::LoadPictureField(ds);
                  QVERIFY(!ds->isEditing());
                  QVERIFY(ds->value("pic").toByteArray().isEmpty());
              }};
    l << Line{"TMainfrm.StyleToolbar, LoadButtonImage", [](Core &, test::TestDesktop &) {
                  QWidget bar;
                  MainWindow::StyleToolbar(&bar);
                  QCOMPARE(bar.font().family(), QString("宋体"));
                  QCOMPARE(bar.font().pointSize(), 10);
                  QToolButton button;
                  MainWindow::LoadButtonImage(&button, "没有这个图片.bmp");
                  // A file that can't be found leaves the button without an icon and raises no
                  // box.
                  QVERIFY(button.icon().isNull());
              }};
    return l;
}

QList<Line> loginDialogLines()
{
    QList<Line> l;
    // The list mixes numbers from the menu table, such as 11, 45 and 234, with 0 and 99999, which
    // stand in no row of it; all must be granted.
    l << Line{"TLoginFrm.HasRight: every number", [](Core &, test::TestDesktop &) {
                  for (int right : {0, 11, 45, 57, 234, 99999})
                      QVERIFY(LoginDialog::HasRight(right));
              }};
    l << Line{"TLoginFrm.LoadTexture/1/2, LoadImage: a missing picture is skipped", [](Core &, test::TestDesktop &) {
                  // The calls on the panel pass if they simply return without a box; the label can
                  // be checked further, as its pixmap has to stay null.
                  QWidget panel;
                  QLabel image;
                  LoginDialog::LoadTexture(&panel);
                  LoginDialog::LoadTexture1(&panel);
                  LoginDialog::LoadTexture2(&panel);
                  LoginDialog::LoadImage(&image, "没有这个图片.bmp");
                  QVERIFY(image.pixmap().isNull());
              }};
    // J1 has no row in 财_审核, since nothing in this Core has saved one. The method has to say so,
    // because there is no audit mark to turn round.
    l << Line{"TLoginFrm.ToggleAudit: a document without audit row", [](Core &, test::TestDesktop &desk) {
                  QPushButton stamp, add("新增");
                  desk.messages().expectInformation("审核单库没有本业务单据资料，请检查~~！");
                  LoginDialog::ToggleAudit("J1", &stamp, &add);
              }};
    // The proposed name joins the title, gTodayText and the extension that goes with kind 1.
    // Cancelling returns false. The recorded calls are checked before kind 3 is tried, so the
    // count of 1 covers the first export alone.
    l << Line{"TLoginFrm.ExportGrid: title + gTodayText proposed", [](Core &, test::TestDesktop &desk) {
                  DataGrid grid;
                  desk.fileDialogs().answerSave("");
                  QVERIFY(!LoginDialog::ExportGrid(1, "应收款", &grid));
                  QCOMPARE(desk.fileDialogs().calls().size(), 1);
                  QCOMPARE(desk.fileDialogs().calls().first().request.fileName, QString("应收款2026-03-14.xlsx"));
                  QVERIFY(!LoginDialog::ExportGrid(3, "应收款", &grid));
              }};
    // The two methods are given no printer and use the one set on the main window that Core has
    // registered. Replace it before printing, or the jobs won't reach the fake.
    l << Line{"TLoginFrm.PrintForm, PrintGrid: previews on the main window's device", [](Core &f, test::TestDesktop &) {
                  auto device = std::make_shared<FakePrintDevice>();
                  f.mainfrm.setPrintDevice(device);
                  QWidget form;
                  form.resize(200, 100);
                  LoginDialog::PrintForm(&form);
                  DataGrid grid;
                  grid.setDataSet(memoryDataSet(&f.dm, {{"编号", FieldType::Integer}}));
                  LoginDialog::PrintGrid(&grid);
                  // Checked before the jobs are indexed; a failed comparison leaves the lambda, so
                  // jobs[1] isn't read when it doesn't exist.
                  QCOMPARE(device->jobs.size(), 2);
                  QVERIFY(device->jobs[0].mode == PrintMode::Preview);
                  QVERIFY(device->jobs[1].mode == PrintMode::Preview);
              }};
    return l;
}

QList<Line> sharedDialogLines()
{
    QList<Line> l;
    // A J number leads to TIn_profrm, whose edit state is set to 1, so the opening is refused.
    // gOpenByNo and gOpenNo are filled all the same: they are set before the check, and a caller
    // can't take them as a sign that a screen was opened.
    l << Line{"TBmsrfrm.OpenDocument: refused while the screen edits", [](Core &, test::TestDesktop &desk) {
                  session().setEditState("TIn_profrm", 1);
                  desk.messages().expectInformation("业务正在进行中,请先保存单据!");
                  QVERIFY(!DocumentOpener::OpenDocument("J07202603141001"));
                  QCOMPARE(session().gOpenByNo, 10);
                  QCOMPARE(session().gOpenNo, QString("J07202603141001"));
              }};
    // None of the first nine prefixes is in the route table. The last number begins with X, which
    // is, but it has 11 characters instead of 15, so the first letter alone isn't enough to open a
    // screen.
    l << Line{"TBmsrfrm.OpenDocument: other kinds open nothing, silently", [](Core &, test::TestDesktop &) {
                  for (const char *no : {"P07202603141001", "A07202603141001", "U07202603141001", "Z07202603141001",
                                         "N07202603141001", "O07202603141001", "C07202603141001", "R07202603141001",
                                         "107202603141001", "X0720260314"})
                      QVERIFY2(!DocumentOpener::OpenDocument(no), no);
              }};
    l << Line{"TSGsellfrm.ResetSelection", [](Core &, test::TestDesktop &) {
                  // Set to another value first, so that 0 must come from the call. The result is
                  // "all branches" because the operator logged in by Core isn't tied to one;
                  // otherwise it would be the operator's own branch.
                  session().gReportShopId = 2;
                  BranchFilterDialog::ResetSelection();
                  QCOMPARE(session().gReportShopId, 0);
                  QCOMPARE(session().gReportShopCaption, QString("【所有机构】"));
              }};
    // The dialog asks its caller for the document through a callback and takes mode and amounts
    // from the session, so all of these are set before it is shown. Its own number is then V,
    // machine 07 and the date: V0720260314 and a sequence.
    l << Line{"TPayfrm mode 8: new V number, account preset to the default", [](Core &, test::TestDesktop &) {
                  // Declared before the dialog, which is given its address, so it is destroyed
                  // after it.
                  BasicPayCaller caller;
                  caller.document = [] {
                      PayDocument d;
                      d.no = "JC072026031410";
                      d.partnerName = "张三";
                      d.businessDate = kNow.date();
                      return d;
                  };
                  session().gFormMode = 8;
                  session().gPayAmount = test::M("100");
                  session().gPaidAmount = test::M("30");
                  PaymentDialog dlg;
                  dlg.setCaller(&caller);
                  dlg.show();
                  QVERIFY(dlg.l2->text().startsWith("V0720260314"));
                  QCOMPARE(dlg.e0->currentText(), QString("现金"));
                  dlg.reject();
              }};
    // One page serves both modes: 3 lists the expenses, 2 the income. The mode is set before the
    // dialog is built, and each pass makes a new one, so nothing carries over from the pass
    // before.
    l << Line{"TGdatafrm modes 2 and 3: the subject page only", [](Core &, test::TestDesktop &) {
                  for (int mode : {2, 3}) {
                      session().gFormMode = mode;
                      SettingsDialog dlg;
                      dlg.show();
                      QVERIFY(!dlg.pages->isTabVisible(dlg.pages->indexOf(dlg.pageSettings)));
                      QCOMPARE(dlg.pages->currentWidget(), dlg.pageSubjects);
                      QCOMPARE(dlg.showingExpenses(), mode == 3);
                  }
              }};
    l << Line{"TGProchangefrm", [](Core &f, test::TestDesktop &) {
                  // Building the dialog must not show it; that is left to the caller.
                  ServiceProfitDialog dlg(&f.mainfrm);
                  QVERIFY(!dlg.isVisible());
              }};
    return l;
}

// The menu handlers that open the screens of the finance, services and
// report areas: entry, rights in order, screen, how it is shown and the
// value set before.
struct Handler {
    // The entry's object name, used to find it in the menu table and as the tag of the test row.
    const char *item;
    // Compared in full, so blanks count: k6_5 has one at the end.
    const char *caption;
    // Compared as a list, so the order counts too: {156, 234} isn't the same as {234, 156}. An
    // empty list, as for 日常公告, means that the entry asks for no right.
    QList<int> rights;
    const char *screen;
    ScreenHow how;
    // Since 0 means "not set", a handler that sets the mode to 0 couldn't be described here. -1 is
    // an ordinary value that has to arrive, as for MenuItem20.
    int formMode = 0;    // 0: gFormMode not set
    int settleMode = 0;  // 0: gSettleMode not set
};

// The list is built on the first call and then kept, so the reference stays valid and an index
// given out by handlers_data means the same entry in handlers.
const QList<Handler> &handlerTable()
{
    using H = ScreenHow;
    // Some entries share a screen and differ just in the value set before: k4_1 and k4_2 open
    // Tkfskfrm with settle mode 2 and 3, k4_4 and k4_5 open TM_inoutfrm with form mode 1 and 2.
    static const QList<Handler> list = {
        {"k4_1", "销售收款业务", {57}, "Tkfskfrm", H::Modal, 0, 2},
        {"k4_2", "采购付款业务", {58}, "Tkfskfrm", H::Modal, 0, 3},
        {"k4_6", "借贷欠款查询", {87}, "TMLoanfrm", H::Child},
        {"k4_3", "外部借贷", {94}, "TMLoanworkfrm", H::Modal},
        {"MenuItem88", "资金变动/流水明细", {59}, "TMCashfrm", H::Child},
        {"k2_11", "账户资料", {55}, "TMBankfrm", H::Child},
        {"k4_7", "银行转账业务", {122}, "TMTurnbankfrm", H::Modal},
        {"k4_4", "其它开支", {105}, "TM_inoutfrm", H::Modal, 1},
        {"k4_5", "其它收入", {110}, "TM_inoutfrm", H::Modal, 2},
        {"MenuItem51", "雇员资料", {52}, "TEmpfrm", H::Child},
        {"MenuItem99", "工资项目分类", {131}, "TGzflfrm", H::Window},
        {"MenuItem94", "员工考勤/工资输入", {132}, "TJjsjfrm", H::Window},
        {"MenuItem95", "生成工资表报表", {134}, "TYgzbfrm", H::Child},
        {"MenuItem13", "员工计件汇总分析", {134}, "TYyfkyzbfrm", H::Child},
        {"MenuItem69", "雇员出勤报表", {133}, "TYgycqfrm", H::Child},
        {"k9_1", "上下班制度管理", {129}, "TWorktimefrm", H::Modal},
        {"k9_2", "考勤业务管理", {130}, "TJjgzfrm", H::Modal},
        {"k6_4", "报障维护管理", {142}, "TZServicefrm", H::Child},
        {"k6_3", "品牌商品资料库", {147}, "TZNewComfrm", H::Modal},
        {"k6_5", "客户业务跟进工作 ", {149}, "TZVisitfrm", H::Child},
        {"k6_6", "商品返修业务", {148}, "TZGobackfrm", H::Child},
        {"MenuItem55", "维护资料数据分析", {151}, "TZWhzlcsfrm", H::Child},
        {"MenuItem77", "维护利润统计表", {152}, "TZWhlrtjfrm", H::Child},
        {"MenuItem71", "业务报价管理", {140}, "TZhcbjfrm", H::Child},
        {"k6_1", "组装DIY报价", {141}, "TZComputerfrm", H::Child},
        {"MenuItem106", "企业工程档案管理", {138}, "TZswapfrm", H::Child},
        {"MenuItem1", "软件网站档案管理", {206}, "Tzkjhlfrm", H::Child},
        {"k2_4", "常用联系人", {45}, "TPhofrm", H::Child},
        {"MenuItem73", "日常管理", {135}, "TZNotefrm", H::Child},
        {"MenuItem74", "日常公告", {}, "TGGfrm", H::Child},
        {"MenuItem75", "投递意见", {}, "TYJfrm", H::Modal},
        {"MenuItem76", "意见箱管理", {137}, "TZGetProfrm", H::Child},
        {"MenuItem103", "文件档案库", {227}, "TComIdfrm", H::Child},
        {"MenuItem18", "销售订单一览表", {170}, "TYxsdjhzfrm", H::Child},
        {"MenuItem70", "销售订单明细分析", {170}, "TGzlcfrm", H::Child, -1},
        {"MenuItem7", "销售业务明细分析", {170}, "TYkfxshmxfrm", H::Child},
        {"MenuItem66", "销售商品明细分析", {170}, "Tkfspxsmxfrm", H::Child},
        {"MenuItem22", "商品销售利润分析", {170}, "Tckxslrmsbfrm", H::Child},
        {"MenuItem8", "商品销售数据汇总分析", {170}, "TYspxshzfrm", H::Child},
        {"MenuItem6", "客户销售数据汇总分析", {170}, "TYkfxshzbfrm", H::Child},
        {"MenuItem12", "仓库销售数据汇总分析", {170}, "TYckxshzfrm", H::Child},
        {"MenuItem10", "业务员销售数据汇总分析", {170}, "TYwrxshzfrm", H::Child},
        {"MenuItem14", "销售明细数据收款分析", {170}, "TYsxmlhzfrm", H::Child},
        {"MenuItem9", "销售退货商品明细分析", {170}, "TYspxsmxfrm", H::Child},
        {"MenuItem19", "销售、退货综合统计报表", {170}, "TYxsndhzfrm", H::Child},
        {"MenuItem36", "采购订单一览表", {156}, "TYckxsmxfrm", H::Child},
        {"MenuItem40", "采购订单明细分析", {156}, "TYwrxsmxfrm", H::Child, -1},
        {"MenuItem39", "采购业务明细分析", {156}, "Tghscgfxfrm", H::Child},
        {"MenuItem31", "采购商品明细分析", {156}, "TYjhghsmxfrm", H::Child},
        {"MenuItem37", "供应商采购销售数据分析", {156, 234}, "Tspcgxsfrm", H::Child},
        {"MenuItem30", "供应商采购数据汇总分析", {156}, "TYjhghshzfrm", H::Child},
        {"MenuItem32", "商品采购数据汇总分析", {156}, "Tspcghzbbfrm", H::Child},
        {"k3_15", "进销商品查询", {208}, "TPinoutfrm", H::Child},
        {"MenuItem43", "库存商品汇总报表", {171}, "TYkchzfrm", H::Child},
        {"MenuItem44", "库存商品分仓明细报表", {171}, "TYkcmxfrm", H::Child},
        {"MenuItem45", "分仓库存汇总报表", {171}, "TYfckchzfrm", H::Child},
        {"MenuItem48", "库存变动/商品流通明细分析", {171}, "TYkcldhw", H::Child},
        {"MenuItem47", "总机构库存报警/上限下限", {171, 234}, "TYkcbjhzfrm", H::Child},
        {"MenuItem20", "客户未收款统计", {173}, "TYxswskfrm", H::Child, -1},
        {"MenuItem23", "供应商未付款统计", {173}, "TYjhwffrm", H::Child, -1},
        {"MenuItem67", "客户已结算明细分析", {173}, "TYkfjzfkmxfrm", H::Child},
        {"MenuItem107", "供应商已结算明细分析", {173}, "TYgysfkmxfrm", H::Child},
        {"MenuItem15", "应收应付汇总报表", {194}, "TYysyffrm", H::Child},
        {"MenuItem24", "借出业务未收款统计", {195}, "TYjcwsfrm", H::Child},
        {"MenuItem25", "借入业务未付款统计", {196}, "TYjrwfkfrm", H::Child},
        {"MenuItem93", "其它收支明细报表", {174}, "TYkzmxfrm", H::Child},
        {"MenuItem96", "其它收支汇总统计", {174}, "TYkzhzfrm", H::Child},
        {"MenuItem65", "业务/财务总结报表", {}, "TYywzjfrm", H::Child},
        {"MenuItem3", "Pos业务流水报表", {172}, "TXposlsfrm", H::Child},
        {"MenuItem4", "POS商品销售统计分析", {172}, "TXposprotjfrm", H::Child},
        {"MenuItem98", "Pos商品销售明细分析", {172}, "Tposmxfrm", H::Child},
        {"b6", "经营决策", {11}, "TZHhglfrm", H::Child},
    };
    return list;
}

// Document prefixes and the screens they open.
struct Route {
    // A whole sample number and not just its prefix, because the length matters for the route as
    // well.
    const char *no;
    const char *screen;
    // Here 0 is compared as it stands: a route without a settle mode has to report 0. This differs
    // from Handler, where 0 means that the value is left alone.
    int settleMode = 0;
};

const QList<Route> &routeTable()
{
    // JC must win over J: JC0710000001 goes to TInWarefrm and J07202603141001 to TIn_profrm. S and
    // F share a screen and are told apart by settle mode 4 and 5.
    static const QList<Route> list = {
        {"K07202603141001", "TPur_DJfrm"},   {"J07202603141001", "TIn_profrm"},
        {"L07202603141001", "Tinprobackfrm"}, {"D07202603141001", "TSell_Djfrm"},
        {"X07202603141001", "TSell_frm"},     {"T07202603141001", "TSellbackfrm"},
        {"G07202603141001", "TWareGLfrm"},    {"JC0710000001", "TInWarefrm"},
        {"H07202603141001", "TPurTrunfrm"},   {"E07202603141001", "TLoanprofrm"},
        {"Y07202603141001", "Tcktlfrm"},      {"M07202603141001", "TWarebmlyfrm"},
        {"Q07202603141001", "TSellPF_frm"},   {"V07202603141001", "TYsellpffrm"},
        {"S07202603141001", "Tkfskfrm", 4},   {"F07202603141001", "Tkfskfrm", 5},
        {"407202603141001", "TKfgzfrm"},      {"W07202603141001", "TZServicefrm"},
    };
    return list;
}

// Lookup kinds the finance, services and report screens pass.
struct Kind {
    // The number a screen passes to choose the lookup. It is also the tag of the test row, so it
    // should appear once in the table.
    int kind;
    const char *caller;
    // Which rows are offered. One screen may use several groups: Tkfskfrm has a customer list for
    // 36 and 50 and a supplier list for 37 and 51.
    LookupGroup group;
};

const QList<Kind> &kindTable()
{
    using G = LookupGroup;
    // Screens and groups are checked against what findLookupKind returns, so a kind that is
    // renumbered or given to another screen fails in its own row.
    static const QList<Kind> list = {
        {5, "TMLoanworkfrm", G::Contact},       {6, "TMLoanworkfrm", G::Contact},
        {8, "TYspxshzfrm", G::CustomerA},       {11, "TYspxshzfrm", G::ProductWithPrice},
        {36, "Tkfskfrm", G::CustomerB},         {37, "Tkfskfrm", G::Supplier},
        {40, "TZNewComfrm", G::EarlierSale},    {41, "Tkfspxsmxfrm", G::CustomerA},
        {48, "Tkfspxsmxfrm", G::ProductWithPrice}, {50, "Tkfskfrm", G::CustomerC},
        {51, "Tkfskfrm", G::Supplier},          {56, "Tspcgxsfrm", G::Supplier},
        {57, "Tspcgxsfrm", G::ProductWithPrice}, {58, "TYckxsmxfrm", G::Supplier},
        {59, "TYxsdjhzfrm", G::CustomerC},      {60, "TYwrxsmxfrm", G::Supplier},
        {61, "TXposprotjfrm", G::ProductWithStock}, {62, "TXposlsfrm", G::CustomerC},
        {63, "TYkchzfrm", G::ProductWithStock}, {64, "TYkcmxfrm", G::ProductWithStock},
        {65, "TYkcbjhzfrm", G::ProductWithStock}, {66, "TZGobackfrm", G::CustomerB},
        {67, "TZGobackfrm", G::ProductWithPrice}, {68, "TZhcbjfrm", G::CustomerC},
        {69, "TZNewComfrm", G::ProductWithStock}, {70, "TZNewComfrm", G::CustomerB},
        {71, "TZComputerfrm", G::CustomerA},
    };
    return list;
}

// The four lists are joined once and kept. operations_data hands out positions in this list and
// operations looks them up again, so both have to see the same list in the same order.
QList<Line> &allLines()
{
    static QList<Line> lines = dataModuleLines() + mainWindowLines() + loginDialogLines() + sharedDialogLines();
    return lines;
}

}  // namespace

// One long test goes through start-up and login step by step and then reads the session. The
// others are driven by tables: each _data method adds one row per entry, carrying just its index,
// and the test of the same name fetches the entry and checks it. The operations build a full Core
// for each row, while handlers, routes and lookup kinds need no database of their own. To cover
// another service, add an entry to the matching table.
class CoreServicesTest : public QObject {
    Q_OBJECT

    QString m_home;

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a table, so a row can't
    // see session values left by another.
    void init() { resetSession(); }
    // Runs after a failed test too. Without it the home folder set by the start-up test would
    // still apply to the tests after it.
    void cleanup() { qunsetenv("TAVK_HOME"); }

    // The values after a start-up and a login, made by the core's own
    // steps: the main window's show, the data module, the login dialog and
    // the clock.
    void valuesAfterStartAndLogin()
    {
        test::TestDesktop desk;
        // The clock is set before the main window is made, so every time read during start-up is
        // the fixed one.
        desk.clock().setNow(kNow);
        const QString home = test::tempDir() + "/core-services-home";
        QVERIFY(QDir().mkpath(home + "/data"));
        {
            // Prepares the local database the program expects below its home folder. The block
            // lets go of the handle before start-up works with the same file. The schema is
            // created only if the table isn't there yet, so a file left by an earlier run can be
            // used again.
            auto local = Db::open("core_services_local", DbParams::sqlite(home + "/data/local.db"));
            if (!local->tableExists("一般数据表"))
                schema::create(*local, schema::Target::Local);
        }
        // Has to come before FormShow: the print and image folders and the local database checked
        // below all lie under this home.
        qputenv("TAVK_HOME", home.toLocal8Bit());

        MainWindow mainfrm;
        setMainfrm(&mainfrm);
        mainfrm.FormShow();
        DataModule dm;
        setDM(&dm);
        dm.DataModuleCreate();
        DbPtr main = test::freshMainDb();
        // Put in after DataModuleCreate, so that the login works on the test database whatever
        // connection that step has made.
        dm.Connection1 = main;
        // Three different numbers, so that a mix-up shows: skqx 20 comes back as gReceivableDays,
        // fkqx 25 as gPayableDays and empid 4 as gDefaultEmployeeId.
        main->exec("update 企业体系 set shop='好运商行',skqx=20,fkqx=25,empid=4 where autoid=1");
        // Leaves one known workstation, pc-test with number 7. The login finds it by the key that
        // the provider returns, and 7 becomes gMachineNo.
        main->exec("delete from jywjh");
        main->exec("insert into jywjh (jqname,autoid,kr) values ('pc-test',7,-1)");
        // The table holds the digest, while the login below types the plain text. Number 5 differs
        // from operator 1 of the schema, so gOperatorId = 5 can only come from this login.
        main->exec("insert into 操作员 (编号,操作员,密码,代码,停用,shopid) values (5,'收银员',:d,'4321',0,1)",
                   {{"d", passwordDigest("abc")}});
        {
            LoginDialog login(&mainfrm);
            // Replaces the real key of the computer, which would differ from one machine to the
            // next. Set before the dialog is shown and the login button is used.
            login.workstationKeyProvider = [] { return QStringLiteral("pc-test"); };
            login.show();
            // If the name weren't in the list, findText would give -1 and clear the selection, and
            // the login check below would fail.
            login.e_username->setCurrentIndex(login.e_username->findText("收银员"));
            login.e_password->setText("abc");
            login.Button2Click();
            QVERIFY(login.loginSucceeded());
        }
        // One tick made by hand, so the test doesn't wait for a timer. It takes the time from the
        // fake clock.
        mainfrm.Timer1Timer();
        setDM(nullptr);

        const Session &s = session();
        // Each entry holds a name, the actual value and the expected one. gShopAndFilter and
        // gShopWhereFilter are a single blank for an operator with all branches, so they can be
        // added to a statement without changing it. The amount is compared as text, because a
        // QVariant can't hold and compare Money without further help.
        const QList<std::tuple<const char *, QVariant, QVariant>> rows = {
            {"gOperatorName", s.gOperatorName, "收银员"},
            {"gOperatorId", s.gOperatorId, 5},
            {"gMachineNo", s.gMachineNo, 7},
            {"gShopId", s.gShopId, 1},
            {"gShopIdText (stays empty)", s.gShopIdText, ""},
            {"gShopName", s.gShopName, "好运商行"},
            {"gAllBranches", s.gAllBranches, 1},
            {"gShopAndFilter", s.gShopAndFilter, " "},
            {"gShopWhereFilter", s.gShopWhereFilter, " "},
            {"gCompanyName", s.gCompanyName, "好运商行"},
            {"gPrintDir", s.gPrintDir, home + "/PritFiles/"},
            {"gImageDir", s.gImageDir, home + "/Images/"},
            {"gToday", s.gToday, kNow.date()},
            {"gTodayText", s.gTodayText, "2026-03-14"},
            {"gNowTime", s.gNowTime, kNow.time()},
            {"gNowTimeText", s.gNowTimeText, "09:30:05"},
            {"gMonthStart", s.gMonthStart, QDate(2026, 3, 1)},
            {"gDefaultAccountId", s.gDefaultAccountId, 1},
            {"gDefaultEmployeeId", s.gDefaultEmployeeId, 4},
            {"gDefaultWarehouseId", s.gDefaultWarehouseId, 1},
            {"gDefaultCustomerId", s.gDefaultCustomerId, 1},
            {"gReceivableDays", s.gReceivableDays, 20},
            {"gPayableDays", s.gPayableDays, 25},
            {"gRunMode", s.gRunMode, "单机"},
            {"gGroupPanelHint", s.gGroupPanelHint, "拖动表格列到这里可进行多项分组排列"},
            {"gHomeUrl is an address", s.gHomeUrl.startsWith("http"), true},
            {"gLocalConnStr", s.gLocalConnStr, home + "/data/local.db"},
            {"gCatalogConnStr", s.gCatalogConnStr, home + "/data/local.db"},
            {"gFormMode", s.gFormMode, 0},
            {"gOpenByNo", s.gOpenByNo, 0},
            {"gViewOnly", s.gViewOnly, 0},
            {"gPayAmount", s.gPayAmount.toString(), Money().toString()},
            {"gReportShopId", s.gReportShopId, 0},
            {"EditState", s.editState("Tkfskfrm"), 0},
            {"gRepairNewKind", s.gRepairNewKind, 0},
            {"gRepairPaidLock", s.gRepairPaidLock, 0},
        };
        // Stops at the first difference, and the message gives the name with both values. Later
        // entries aren't looked at until that one is right.
        for (const auto &[name, actual, expected] : rows)
            QVERIFY2(actual == expected, qPrintable(QString("%1: %2, expected %3")
                                                        .arg(QLatin1String(name), actual.toString(), expected.toString())));
    }

    // The data module's, the main window's and the login dialog's
    // operations and the shared dialogs, one row each.
    void operations_data()
    {
        // The column holds an index, since a Line with its std::function isn't a type that Qt Test
        // can store in a column as it is.
        QTest::addColumn<int>("index");
        const QList<Line> &lines = allLines();
        for (int i = 0; i < lines.size(); ++i)
            QTest::newRow(qPrintable(lines[i].name)) << i;
    }
    void operations()
    {
        QFETCH(int, index);
        // Made before Core, so that the windows are built under the test desktop, and destroyed
        // after it.
        test::TestDesktop desk;
        desk.clock().setNow(kNow);
        Core core;
        // A failed check leaves just the lambda. Nothing follows it here, so the row ends there
        // all the same; any step added after this call would still run after a failure.
        allLines()[index].check(core, desk);
    }

    // Every handler: its entry, rights, screen, how it is shown and the
    // value it sets before.
    void handlers_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < handlerTable().size(); ++i)
            QTest::newRow(handlerTable()[i].item) << i;
    }
    void handlers()
    {
        QFETCH(int, index);
        const Handler &h = handlerTable()[index];
        // Found by name, and checked for null before anything is read from it.
        const MenuEntry *e = findMenuEntry(QLatin1String(h.item));
        QVERIFY(e);
        QCOMPARE(QString::fromUtf8(e->caption), QString::fromUtf8(h.caption));
        QCOMPARE(QString::fromLatin1(e->screen), QString::fromLatin1(h.screen));
        QVERIFY(e->how == h.how);
        // Turns the table entry into what happens on a click: the rights to ask for and, for some
        // entries, a step to run before the screen opens. No screen is opened by this test.
        const ScreenOpening o = openingOf(*e);
        QCOMPARE(o.rights, h.rights);
        resetSession();
        // 99 marks both modes as untouched. It appears in no row of the table, so a value that was
        // set can't be mistaken for it.
        session().gFormMode = 99;
        session().gSettleMode = 99;
        // Many entries have no such step, and calling an empty std::function would throw.
        if (o.setBefore)
            o.setBefore();
        // For k4_1 the form mode is 0 in the table, so 99 must still be there, while the settle
        // mode must be 2. For MenuItem20 the form mode must be -1.
        QCOMPARE(session().gFormMode, h.formMode ? h.formMode : 99);
        QCOMPARE(session().gSettleMode, h.settleMode ? h.settleMode : 99);
    }

    // The document opener's prefixes.
    void routes_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < routeTable().size(); ++i)
            QTest::newRow(routeTable()[i].no) << i;
    }
    void routes()
    {
        QFETCH(int, index);
        const Route &r = routeTable()[index];
        // Pinned to false so that the expected screens don't depend on a setting left by an
        // earlier test.
        setPieceEntrySales(false);
        const auto route = DocumentOpener::routeOf(QLatin1String(r.no));
        // A number without a route gives an empty result, so this has to hold before the fields
        // are read.
        QVERIFY(route);
        QCOMPARE(route->formClass, QString::fromLatin1(r.screen));
        QCOMPARE(route->settleMode, r.settleMode);
        // TZServicefrm, the W route, is the one screen in this table that may be opened while it
        // is being edited. For the others OpenDocument first looks at the edit state and refuses,
        // as the J row above shows.
        QCOMPARE(route->checkEditState, QLatin1String(r.screen) != QLatin1String("TZServicefrm"));
    }

    // The lookup kinds: who calls them and which rows they list.
    void lookupKinds_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < kindTable().size(); ++i)
            QTest::newRow(qPrintable(QString::number(kindTable()[i].kind))) << i;
    }
    void lookupKinds()
    {
        QFETCH(int, index);
        const Kind &k = kindTable()[index];
        // Null for a number that isn't known, so it is checked before the fields are read.
        const LookupKind *found = findLookupKind(k.kind);
        QVERIFY(found);
        QCOMPARE(found->caller, QString::fromLatin1(k.caller));
        QVERIFY(found->group == k.group);
        // A kind that writes nothing back would let the user pick a row without any effect on the
        // calling screen.
        QVERIFY(!found->writes.isEmpty());
    }
};
// The class is declared in a .cpp file with Q_OBJECT, so the generated .moc file has to be
// included here, after the class.
TAVK_DB_TEST_CLASS(CoreServicesTest)

#include "core_services_test.moc"
