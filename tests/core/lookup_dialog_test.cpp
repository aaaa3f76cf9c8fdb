#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/services/lookup_kinds.h"
#include "core/dialogs/lookup_target.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/dataset_values.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"
#include "tests/common/test_values.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tavk;

namespace {

// One row of each kind of partner, product and document the lookups list.
void seedLookupRows(Db &db)
{
    test::insertRow(db, test::ProductRow{.id = 101,
                                         .name = "蓝色圆珠笔",
                                         .mnemonic = "lsyzb",
                                         .category = "文具",
                                         .spec = "0.5mm",
                                         .origin = "上海",
                                         .unit = "支",
                                         .barcode = "6901234567890",
                                         .price = test::M("2.5"),
                                         .average = test::M("1.25"),
                                         .stock = test::M("40"),
                                         .stopped = 0});
    db.exec("insert into Quenda_客户资料 (编号,名称,拼音助记,联系人,电话,地址,卡号,所属业务员,公私,身份证号,停用) "
            "values (21,'华兴商贸','hxsm','王明','13800000001','北京路8号',8801,3,1,'110101199001011234',0)");
    test::insertRow(db, test::SupplierRow{.id = 31,
                                          .name = "宏达文具厂",
                                          .mnemonic = "hdwjc",
                                          .contact = "李强",
                                          .phone = "020-1234",
                                          .address = "广州",
                                          .stopped = 0});
    db.exec("insert into 联系记录 (编号,公司,名字,停用) values (41,'远大贸易','赵六',0)");
    db.exec("insert into 雇员资料 (编号,名字,部门代码,离职,shopid) values (51,'张三丰',2,0,1)");
    db.exec("insert into 销售订单主表 (订单号,客户,客户订单号,交货日期,订单金额,完成,终止,shopid) "
            "values ('SD0001',21,'KH-9','2024-05-01 00:00:00',300,0,0,1)");
    db.exec("insert into 进货订单主表 (订单号,客户,交货日期,订单金额,完成,终止,shopid) "
            "values ('PD0001',31,'2024-05-02 00:00:00',200,0,0,1)");
    db.exec("insert into 成品配方 (配方编号,商品编号,配方名称,配制数量,商品图号,输入日期,停用) "
            "values ('PF001',101,'笔芯配方',10,'TH-1','2024-03-01 00:00:00',0)");
    // Kind 40 takes its bill number and date from this row. Kind 70, with the same customer,
    // expects an empty bill number instead.
    db.exec("insert into 销售主表 (销售单号,客户编号,销售日期,实收金额) values ('XS0001',21,'2024-04-02 00:00:00',99)");
    // 300 points for 4 pieces: kind 47 expects the points per piece, 300 / 4 = 75.
    db.exec("insert into pos积分活动表 (编号,品名,积分,数量,单位,停用) values (61,'保温杯',300,4,'个',0)");
}

// A data module on a fresh main database with the rows above, and the dialog.
struct LookupDialogFixture : test::DocumentDb {
    LookupDialog dlg;

    LookupDialogFixture() { seedLookupRows(*db); }

    // Shows the dialog for a kind without blocking, as a caller's button does.
    void show(int kind, LookupTarget *caller)
    {
        // The kind reaches the dialog through the session and the caller through setCaller();
        // show() itself carries neither, so both are set before it.
        session().gFindKind = kind;
        dlg.setCaller(caller);
        dlg.show();
    }
    QStringList column(const QString &field)
    {
        QStringList out;
        const int f = dlg.query1->fieldIndex(field);
        for (int r = 0; r < dlg.query1->recordCount(); ++r)
            out << values::toText(dlg.query1->valueAt(r, f));
        return out;
    }
    void key(int k) { QTest::keyClick(dlg.E_found, Qt::Key(k)); }
};

// The real form target over a stand-in form; it records, in order, every
// field and control change, focus, disable, caller value and step.
class RecordingTarget : public FormLookupTarget {
public:
    RecordingTarget(QWidget *form, QStringList *log) : FormLookupTarget(form), m_log(log) {}
    void focusControl(const QString &name) override
    {
        FormLookupTarget::focusControl(name);
        *m_log << "focus=" + name;
    }
    void disableControl(const QString &name) override
    {
        FormLookupTarget::disableControl(name);
        *m_log << "disabled=" + name;
    }

private:
    // Shared with the lambdas of StandIn, so focus changes and field writes fall into one ordered
    // list. It is borrowed and must outlive this object.
    QStringList *m_log;
};

// A stand-in caller holding exactly the datasets and controls the expected
// writes name: "ds.field=v" a field of the row being edited, "name=v" a
// control, "focus=", "disabled=", "value name=v", "step=".
struct StandIn {
    // The order of the members matters: the initialiser of target takes the addresses of form and
    // log, which therefore stand above it and are destroyed after it.
    QWidget form;
    QStringList log;
    QList<DataSet *> dataSets;
    RecordingTarget target{&form, &log};

    // Builds the caller from the left-hand sides of the expected strings: "q1.单位编号=41" gives a
    // dataset q1 with a field 单位编号, "f1=..." a line edit f1. The right-hand side is ignored,
    // except after focus, disabled and step, where it names the control or step. Tests may
    // therefore write "f1=x" when they just need the control to exist.
    explicit StandIn(const QStringList &expected)
    {
        QHash<QString, QStringList> fields;
        QStringList controls;
        for (const QString &e : expected) {
            const QString lhs = e.section('=', 0, 0);
            if (lhs.startsWith("value ")) {
                continue;
            } else if (lhs == "step") {
                const QString step = e.section('=', 1);
                // The step is captured by value, as the handler runs long after this loop turn has
                // ended.
                target.onStep(step, [this, step] { log << "step=" + step; });
            } else if (lhs == "focus" || lhs == "disabled") {
                controls << e.section('=', 1);
            } else if (lhs.contains('.')) {
                fields[lhs.section('.', 0, 0)] << lhs.section('.', 1);
            } else {
                controls << lhs;
            }
        }
        target.onValue([this](const QString &name, const QVariant &v) { log << "value " + name + "=" + values::toText(v); });
        // A control can be both written and focused: "f1=..." with "focus=f1" lists f1 twice. Two
        // edits of one name would leave it open which of them the target addresses.
        controls.removeDuplicates();
        for (const QString &name : controls) {
            auto *edit = new QLineEdit(&form);
            edit->setObjectName(name);
            // textChanged comes only on a real change, so writing the text a control already holds
            // leaves no entry.
            QObject::connect(edit, &QLineEdit::textChanged, [this, name](const QString &t) { log << name + "=" + t; });
        }
        // The hash has no fixed order, so dataSets.value(0) is definite only when the expected
        // strings name a single dataset.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            auto *ds = new DataSet(&form);
            ds->setObjectName(it.key());
            ds->setMode(DataSet::Unconnected);
            QStringList names = it.value();
            names.removeDuplicates();
            for (const QString &f : names)
                ds->addField(f, typeOf(f));
            // The fields have to exist before the set is opened. append() then leaves a row in
            // Insert state, which the dialog accepts for writing; a post() by the test ends that
            // state.
            ds->open();
            ds->append();
            const QString dsName = it.key();
            // Connected after append(), so setting up the row logs nothing. The value is read back
            // through the field, so the log shows the text its type gives it.
            QObject::connect(ds, &DataSet::fieldChanged, [this, ds, dsName](const QString &f) {
                log << dsName + "." + f + "=" + ds->fieldByName(f).asString();
            });
            dataSets << ds;
        }
    }
    // The type decides the text that asString() puts in the log: money gives 1.25, a date with
    // time 2024-04-02 00:00:00. A new field in kindCases() that must not be treated as plain text
    // needs its type here, as the fallback is String.
    static FieldType typeOf(const QString &field)
    {
        if (field == "成本价格")
            return FieldType::Money;
        if (field == "销售日期")
            return FieldType::DateTime;
        if (field == "客户编号")
            return FieldType::Integer;
        return FieldType::String;
    }
};

// One lookup kind with the text that finds its row. lands serves twice: StandIn builds the caller
// from it, and it is then the exact log to compare with, so its order counts.
struct KindCase {
    int kind;
    QString search;
    QStringList lands;
};

const QString kCustomer = "华兴商贸", kSupplier = "宏达文具厂", kProduct = "蓝色圆珠笔";

// One case per kind, in the order of lookupKinds(): everyKindWritesIntoItsCaller() compares the
// two lists of numbers as they stand, so a missing, repeated or swapped kind fails there.
QList<KindCase> kindCases()
{
    // Kinds 45 and 46 write the same product data and differ in the first field. The entry at
    // index 0 is a placeholder that both copies replace before use.
    const QStringList product45 = {"拆分商品=101", "s1=文具", "s2=0.5mm", "s6=支", "Q1.成本价格=1.25", "s5=上海", "s4=40",
                                   "focus=a10"};
    QStringList splitting = product45, assembly = product45;
    splitting[0] = "Q1.拆分商品=101";
    assembly[0] = "Q1.组装商品=101";
    // Some results are put together rather than copied. Kind 9 joins contact and phone with a
    // slash, kind 71 phone and address. Kind 70 expects an empty 销售单号, so that write must be
    // logged even though it brings no text. Kind 26 finds employee 51 by the text (机构)总机构, which
    // does not occur in the seeded employee row.
    return {
        {0, "宏达", {"q1.进货商编号=31", "focus=e4"}},
        {1, "宏达", {"q1.订单编号=PD0001", "q1.进货商编号=31", "focus=e5"}},
        {3, "KH-9", {"q1.订单编号=SD0001", "q1.客户编号=21", "focus=a5"}},
        {5, "远大", {"q1.单位名称=远大贸易", "q1.单位编号=41", "focus=e4"}},
        {6, "赵六", {"q2.单位名称=远大贸易", "q2.单位编号=41", "focus=a4"}},
        {7, "hdwjc", {"Q1.客户=31", "focus=E_tm"}},
        {8, "华兴", {"f1=" + kCustomer, "focus=f1"}},
        {9, "王明", {"q1.联系=华兴商贸", "q1.单位编号=21", "q1.电话=王明/13800000001", "focus=a1"}},
        {10, "13800000001", {"q1.客户编号=21", "q1.销售员=3", "q1.贵宾号=8801", "focus=a5"}},
        {11, "圆珠笔", {"f2=" + kProduct, "focus=f2"}},
        {15, "lsyzb", {"value gGiftProductId=101", "a1=" + kProduct, "a2=支", "focus=a3"}},
        {17, "圆珠笔", {"Qpro.关联商品=101"}},
        {18, "张三", {"q1.领料人=51"}},
        {19, "张三", {"q1.经手人=51"}},
        {22, "华兴", {"q1.编号=21"}},
        {23, "华兴", {"Q1.客户=21", "step=FillCustomerInfo"}},
        {25, "张三", {"q1.经手人=51"}},
        {26, "(机构)总机构", {"q1.退料人=51"}},
        {27, "6901234567890", {"q1.商品编号=101"}},
        {29, "TH-1", {"q1.配方编号=PF001", "q1.产品编号=101", "q1.图号=TH-1", "focus=a5"}},
        {30, "华兴",
         {"q1.客户编号=21", "q1.送货电话=13800000001", "q1.送货地址=北京路8号", "q1.联系人=王明", "q1.销售员=3",
          "focus=a12"}},
        {31, "华兴", {"q1.订单编号=SD0001", "q1.客户编号=21", "disabled=a3", "disabled=SB1", "focus=a5"}},
        {32, "华兴", {"q1.单位编号=21", "focus=e4"}},
        {33, "101", {"q1.产品号=101", "focus=w6"}},
        {34, "华兴", {"cb1=" + kCustomer, "focus=cb1"}},
        {35, "8801", {"q1.客户编号=21", "focus=e2"}},
        {36, "华兴", {"q1.单位=21", "step=LoadCustomerBills", "focus=a2"}},
        {37, "李强", {"q1.单位=31", "step=LoadSupplierBills", "focus=e2"}},
        {38, "华兴", {"k5=" + kCustomer, "k9=21", "k1=8801", "focus=a1"}},
        {40, "华兴",
         {"Q1.销售单号=XS0001", "Q1.客户编号=21", "Q1.电话=13800000001", "Q1.联系人=王明", "Q1.地址=北京路8号",
          "Q1.公司企业=1", "Q1.销售日期=2024-04-02 00:00:00"}},
        {41, "华兴", {"f1=" + kCustomer, "focus=f1"}},
        {45, "圆珠笔", splitting},
        {46, "圆珠笔", assembly},
        {47, "保温", {"e2=保温杯", "value gGiftPoints=75", "e5=75", "value gGiftId=61", "focus=e4"}},
        {48, "圆珠笔", {"f2=" + kProduct, "focus=f2"}},
        {49, "圆珠笔", {"Qpro.关联商品=101"}},
        {50, "华兴", {"f1=" + kCustomer}},
        {51, "宏达", {"f2=" + kSupplier}},
        {52, "110101199001011234", {"f1=" + kCustomer}},
        {53, "华兴", {"f1=" + kCustomer}},
        {54, "宏达", {"f2=" + kSupplier}},
        {55, "华兴", {"f1=" + kCustomer}},
        {56, "宏达", {"f1=" + kSupplier}},
        {57, "圆珠笔", {"f2=" + kProduct}},
        {58, "宏达", {"f1=" + kSupplier}},
        {59, "华兴", {"f1=" + kCustomer}},
        {60, "宏达", {"f1=" + kSupplier}},
        {61, "圆珠笔", {"f1=" + kProduct}},
        {62, "华兴", {"cb1=" + kCustomer}},
        {63, "圆珠笔", {"f2=" + kProduct}},
        {64, "圆珠笔", {"f2=" + kProduct}},
        {65, "圆珠笔", {"f1=" + kProduct}},
        {66, "华兴", {"a4=" + kCustomer, "a5=王明", "a6=13800000001", "a7=北京路8号"}},
        {67, "圆珠笔", {"a8=" + kProduct}},
        {68, "华兴", {"q1.单位编号=21", "q1.联系人=王明", "q1.电话=13800000001", "q1.联系=北京路8号"}},
        {69, "圆珠笔", {"Q1.销售型号=101"}},
        {70, "华兴",
         {"Q1.销售单号=", "Q1.客户编号=21", "Q1.电话=13800000001", "Q1.联系人=王明", "Q1.地址=北京路8号",
          "Q1.公司企业=1"}},
        {71, "华兴", {"Q1.型号=华兴商贸", "Q1.联系电话=13800000001/北京路8号"}},
        {72, "华兴", {"Q4.编号=21"}},
        {73, "张三", {"q1.仓管员=51"}},
        {74, "张三", {"q1.送料员=51"}},
    };
}

}  // namespace

// Each slot builds its own desktop and fixture, the desktop first so that it outlives the dialog.
// A message that a step should raise is announced to the desktop before the step.
class LookupDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every kind: search, choose the row, and exactly the kind's writes land
    // in the caller, in order; the caller's rows stay unposted.
    void everyKindWritesIntoItsCaller()
    {
        test::TestDesktop desk;
        LookupDialogFixture f;
        QList<int> covered;
        for (const KindCase &c : kindCases()) {
            covered << c.kind;
            StandIn caller(c.lands);
            f.show(c.kind, &caller.target);
            // Setting the text searches at once in this run mode, so the count can be checked
            // right after. In 互联网 mode it would not; see rowLimits().
            f.dlg.E_found->setText(c.search);
            QVERIFY2(f.dlg.query1->recordCount() >= 1, qPrintable(QString("kind %1 found nothing").arg(c.kind)));
            f.dlg.BtnOKClick();
            QVERIFY2(!f.dlg.isVisible(), qPrintable(QString("kind %1 stayed open").arg(c.kind)));
            QCOMPARE(caller.log, c.lands);
            for (DataSet *ds : caller.dataSets)
                QCOMPARE(ds->state(), DataSet::Insert);
            // Closing empties the search box for the next caller.
            QVERIFY(f.dlg.E_found->text().isEmpty());
        }
        QList<int> all;
        for (const LookupKind &k : lookupKinds())
            all << k.kind;
        QCOMPARE(covered, all);
    }

    // Kinds 10 and 30 refuse customer 0: nothing is written, the dialog stays.
    void customerZeroIsRefused()
    {
        test::TestDesktop desk;
        LookupDialogFixture f;
        f.db->exec("insert into Quenda_客户资料 (编号,名称,停用) values (0,'零号散客',0)");
        for (int kind : {10, 30}) {
            // The caller offers the focus targets of both kinds, a5 for 10 and a12 for 30, so a
            // choice that went through would have somewhere to leave an entry.
            StandIn caller({"q1.客户编号=0", "focus=a5", "focus=a12"});
            f.show(kind, &caller.target);
            f.dlg.E_found->setText("零号");
            // Proves that the row was found; an empty result would keep the dialog open too and
            // look like a refusal.
            QCOMPARE(f.dlg.query1->recordCount(), 1);
            f.dlg.BtnOKClick();
            QVERIFY(f.dlg.isVisible());
            QVERIFY(caller.log.isEmpty());
            // Despite its name this button leaves the dialog without choosing; the tests use it to
            // end a show.
            f.dlg.BtnPostClick();
            QVERIFY(!f.dlg.isVisible());
        }
    }

    // The search text is a value: a quote, % or _ find what they say; a
    // barcode must be typed whole.
    void searchTextIsMatchedLiterally()
    {
        test::TestDesktop desk;
        LookupDialogFixture f;
        // The ids run from 201 to 205 in the order of the names: 203 is A_B笔, 204 AXB笔, 205 axb笔.
        int id = 201;
        for (const char *name : {"满50%'折扣笔", "满500折扣笔", "A_B笔", "AXB笔", "axb笔"})
            test::insertRow(*f.db, test::ProductRow{.id = id++, .name = name, .category = "文具", .stopped = 0});
        StandIn caller({"f2=x"});
        f.show(11, &caller.target);
        // As wildcards, % would let "50%" find 202 as well, and _ would let "A_B" find 204. "AXB"
        // finds 204 but not 205, so letter case counts. The first eight digits of the barcode find
        // nothing, while "20" finds five products through part of their number.
        const QList<QPair<QString, QStringList>> cases = {
            {"50%'", {"201"}},
            {"50%", {"201"}},
            {"'", {"201"}},
            {"A_B", {"203"}},
            {"AXB", {"204"}},
            {"6901234567890", {"101"}},
            {"69012345", {}},
            {"20", {"201", "202", "203", "204", "205"}},
        };
        for (const auto &[text, ids] : cases) {
            f.dlg.E_found->setText(text);
            QStringList found = f.column("商品编号");
            found.sort();
            QVERIFY2(found == ids, qPrintable(text + " found " + found.join(',')));
        }
        // Choosing the quoted name writes it unchanged.
        f.dlg.E_found->setText("50%'");
        f.dlg.BtnOKClick();
        QCOMPARE(caller.log, (QStringList{"f2=满50%'折扣笔", "focus=f2"}));
    }

    // 500 rows while the box is empty, 50 in 互联网 mode, none once text is
    // typed; 互联网 searches only on Enter or the search button.
    void rowLimits()
    {
        test::TestDesktop desk;
        LookupDialogFixture f;
        {
            Transaction t(*f.db);
            // 505 rows are more than the limit of 500, so the cut shows. The names run from
            // 批量供应商000 to 批量供应商504.
            for (int i = 0; i < 505; ++i)
                f.db->exec("insert into 供货商资料 (名称,停用) values (:a,0)", {{"a", QString("批量供应商%1").arg(i, 3, 10, QChar('0'))}});
            t.commit();
        }
        StandIn caller({"f1=x"});
        for (const QString &mode : {QString("单机"), QString("局域网")}) {
            session().gRunMode = mode;
            f.show(56, &caller.target);
            QCOMPARE(f.dlg.query1->recordCount(), 500);
            f.dlg.E_found->setText("批量");  // live search, no limit
            QCOMPARE(f.dlg.query1->recordCount(), 505);
            f.dlg.BtnPostClick();
        }
        session().gRunMode = "互联网";
        f.show(56, &caller.target);
        QCOMPARE(f.dlg.query1->recordCount(), 50);
        f.dlg.E_found->setText("批量");
        QCOMPARE(f.dlg.query1->recordCount(), 50);  // typing alone runs nothing
        f.key(Qt::Key_Return);
        QCOMPARE(f.dlg.query1->recordCount(), 505);
        QVERIFY(f.dlg.isVisible());  // Enter only searched
        f.dlg.E_found->setText("宏达");
        f.dlg.di2->click();
        QCOMPARE(f.column("名称"), QStringList{kSupplier});
        f.dlg.BtnPostClick();
    }

    // Enter in the search box: no rows → back to the first rows; rows →
    // choose. Down moves into the grid, where Enter chooses too.
    void searchBoxKeys()
    {
        test::TestDesktop desk;
        LookupDialogFixture f;
        StandIn caller({"f1=x"});
        f.show(56, &caller.target);
        const int all = f.dlg.query1->recordCount();
        f.dlg.E_found->setText("没有这个供应商");
        QCOMPARE(f.dlg.query1->recordCount(), 0);
        // OK on an empty result gives this message and stays open. Enter on the same empty result,
        // just below, clears the box instead and brings the first rows back.
        desk.messages().expectInformation("没有数据可以进行操作,请先输入数据!");
        f.dlg.BtnOKClick();
        QVERIFY(f.dlg.isVisible());
        f.key(Qt::Key_Return);
        QVERIFY(f.dlg.E_found->text().isEmpty());
        QCOMPARE(f.dlg.query1->recordCount(), all);
        QVERIFY(f.dlg.isVisible());

        f.dlg.E_found->setText("宏达");
        f.key(Qt::Key_Return);
        QVERIFY(!f.dlg.isVisible());
        QCOMPARE(caller.log, QStringList{"f1=" + kSupplier});

        StandIn second({"f1=x"});
        f.show(56, &second.target);
        f.dlg.E_found->setText("宏达");
        QTest::keyClick(f.dlg.G_found->view(), Qt::Key_Return);
        QVERIFY(!f.dlg.isVisible());
        QCOMPARE(second.log, QStringList{"f1=" + kSupplier});
    }

    // "过滤停用" hides stopped rows while checked; order lookups have no such
    // column and switch it off; employees list active staff of the branch.
    void filters()
    {
        test::TestDesktop desk;
        LookupDialogFixture f;
        // Each added row fails one condition: customer 22 is stopped, employee 52 has left,
        // employee 53 belongs to branch 2. Their names match the searches below, so the filter
        // alone keeps them out.
        f.db->exec("insert into Quenda_客户资料 (编号,名称,停用) values (22,'华兴旧店',1)");
        f.db->exec("insert into 雇员资料 (编号,名字,离职,shopid) values (52,'张三离职',1,1)");
        f.db->exec("insert into 雇员资料 (编号,名字,离职,shopid) values (53,'张三分店',0,2)");
        StandIn caller({"f1=x", "cb1=x"});

        f.show(8, &caller.target);
        f.dlg.E_found->setText("华兴");
        QCOMPARE(f.column("名称"), QStringList{kCustomer});
        f.dlg.C_all->click();
        QCOMPARE(f.dlg.query1->recordCount(), 2);
        QTest::keyClick(f.dlg.E_found, Qt::Key_F1);  // F1 checks it again
        QVERIFY(f.dlg.C_all->isChecked());
        QCOMPARE(f.column("名称"), QStringList{kCustomer});
        f.dlg.BtnPostClick();

        f.show(3, &caller.target);
        QVERIFY(!f.dlg.C_all->isEnabled());
        QVERIFY(!f.dlg.query1->isFiltered());
        QCOMPARE(f.column("订单号"), QStringList{"SD0001"});
        f.dlg.BtnPostClick();

        f.show(34, &caller.target);
        QVERIFY(f.dlg.C_all->isEnabled());
        f.dlg.E_found->setText("华兴");
        QCOMPARE(f.column("名称"), QStringList{kCustomer});
        f.dlg.BtnPostClick();

        f.show(18, &caller.target);
        f.dlg.E_found->setText("张三");
        QCOMPARE(f.column("编号"), QStringList{"51"});
        QCOMPARE(f.dlg.query1->filter(), QString("离职=0 and shopid=1"));
        f.dlg.BtnPostClick();

        // The employee filter holds for that show only.
        f.show(50, &caller.target);
        QCOMPARE(f.dlg.query1->filter(), QString("停用=0"));
        f.dlg.BtnPostClick();
    }

    // The dialog writes only into rows being edited; a caller row in browse
    // state is refused with a message, untouched, and the dialog stays.
    void refusesRowNotBeingEdited()
    {
        test::TestDesktop desk;
        LookupDialogFixture f;
        StandIn caller({"q1.订单编号=x", "q1.进货商编号=x", "focus=e5"});
        DataSet *q1 = caller.dataSets.value(0);
        // Fills the row and posts it, which takes it from Insert to Browse. Kind 1 would write
        // 订单编号, so the old value PD0000 tells whether the row was touched.
        q1->fieldByName("订单编号").setValue("PD0000");
        q1->post();
        // Setting the value above was logged as well; without this the check for an empty log
        // would fail.
        caller.log.clear();
        f.show(1, &caller.target);
        desk.messages().expectError("不在编辑或新增状态");
        f.dlg.BtnOKClick();
        QVERIFY(f.dlg.isVisible());
        QVERIFY(caller.log.isEmpty());
        QCOMPARE(q1->state(), DataSet::Browse);
        QCOMPARE(q1->fieldByName("订单编号").asString(), QString("PD0000"));
        f.dlg.BtnPostClick();
    }

    // "新增" shows for kinds 0, 15, 17, 49 only; it closes the dialog and asks
    // for the right of the screen it opens.
    void newButton()
    {
        test::TestDesktop desk;
        LookupDialogFixture f;
        QList<int> asked;
        // Refusing the rights keeps the screens from opening; the test needs just the numbers
        // asked for.
        screenRegistry().setRightCheck([&asked](int right) {
            asked << right;
            return false;
        });
        StandIn caller({"f1=x"});
        // The kinds that have the button, with the rights it asks for; for kind 49 the check is
        // not asked at all.
        const QList<QPair<int, QList<int>>> cases = {{0, {50}}, {15, {47}}, {17, {47}}, {49, {}}};
        for (const LookupKind &k : lookupKinds()) {
            f.show(k.kind, &caller.target);
            const auto it = std::find_if(cases.begin(), cases.end(), [&](const auto &c) { return c.first == k.kind; });
            QCOMPARE(f.dlg.b1->isVisible(), it != cases.end());
            if (it == cases.end()) {
                f.dlg.BtnPostClick();
                continue;
            }
            asked.clear();
            f.dlg.b1->click();
            QVERIFY(!f.dlg.isVisible());
            QCOMPARE(asked, it->second);
        }
        // The check refers to the local list asked while the registry lives on, so it has to go
        // before the test returns.
        screenRegistry().setRightCheck(nullptr);
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this .cpp and the
// generated code needs its definition.
TAVK_DB_TEST_CLASS(LookupDialogTest)
#include "lookup_dialog_test.moc"
