#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/field_links.h"
#include "platform/keyed_combo.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

using namespace tavk;

namespace {

// 450 customers and 450 suppliers: names repeat (so the key must order
// ties), companies and private persons mixed, every seventh disabled.
// More rows than two windows.
constexpr int kKeyedPartners = 450;

void fillKeyedPartners(Db &db)
{
    QVector<QVariantList> rows;
    for (int i = 1; i <= kKeyedPartners; ++i) {
        rows.append({i, QStringLiteral("客户%1").arg(i % 150, 3, 10, QLatin1Char('0')), i % 3 == 0 ? 1 : 0, i % 7 == 0 ? 1 : 0});
    }
    db.exec("delete from Quenda_客户资料");
    db.exec("delete from 供货商资料");
    db.insertRows("Quenda_客户资料", {"编号", "名称", "公私", "停用"}, rows);
    for (QVariantList &r : rows) {
        r[1] = QStringLiteral("Supplier %1").arg((kKeyedPartners - r[0].toInt()) % 200);
        r.removeAt(2);
    }
    db.insertRows("供货商资料", {"编号", "名称", "停用"}, rows);
}

// A header row with one key field, as a document screen binds it.
struct KeyedHeader {
    DataSet ds;
    DataSource source{&ds};
    KeyedHeader()
    {
        ds.setMode(DataSet::Unconnected);
        ds.addField("单位", FieldType::Integer);
        ds.open();
        ds.append();
        ds.post();
    }
    void show(const QVariant &key)
    {
        ds.edit();
        ds.fieldByName("单位").setValue(key);
        ds.post();
    }
};

struct ComboItem {
    QString key;
    QString name;
    bool operator==(const ComboItem &o) const { return key == o.key && name == o.name; }
};

QList<ComboItem> comboItemsOf(QComboBox &c)
{
    QList<ComboItem> out;
    for (int i = 0; i < c.count(); ++i)
        out.append({c.itemData(i).toString(), c.itemText(i)});
    return out;
}

// Every name in list order, and for each name the keys it holds; the
// whole list has no order among rows of one name, the window orders them
// by key.
QList<QPair<QString, QStringList>> itemsByName(const QList<ComboItem> &l)
{
    QList<QPair<QString, QStringList>> out;
    for (const ComboItem &i : l) {
        if (out.isEmpty() || out.last().first != i.name)
            out.append({i.name, {}});
        out.last().second << i.key;
    }
    for (auto &p : out)
        std::sort(p.second.begin(), p.second.end());
    return out;
}

struct KeyedListsFixture {
    DataModule dm;
    DbPtr db;
    KeyedListsFixture()
    {
        resetSession();
        db = test::freshMainDb();
        dm.Connection1 = db;
        setDM(&dm);
        fillKeyedPartners(*db);
    }
};

}  // namespace

// Customers and suppliers read by key and a window at a time give the rows,
// order, names and stored keys the whole lists gave.
class KeyedListsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsGiveTheWholeListsRows()
    {
        KeyedListsFixture f;
        struct Case {
            const char *what;
            DataSet *whole;
            std::function<void(int)> filter;  // the whole list's toggle
            KeyedList keyed;
            bool active;
        };
        const QList<Case> cases = {
            {"customers", f.dm.Q_Customer, [&](int a) { f.dm.FilterCustomers(a); }, f.dm.customerList(), false},
            {"active customers", f.dm.Q_Customer, [&](int a) { f.dm.FilterCustomers(a); }, f.dm.customerList(), true},
            {"suppliers", f.dm.Q_Provider, [&](int a) { f.dm.FilterProviders(a); }, f.dm.supplierList(), false},
            {"active suppliers", f.dm.Q_Provider, [&](int a) { f.dm.FilterProviders(a); }, f.dm.supplierList(), true},
        };
        for (const Case &c : cases) {
            f.dm.EnsureOpen(c.whole);
            KeyedHeader h;
            QComboBox oldBox, newBox;
            bindLookupCombo(&h.source, &oldBox, "单位", c.whole, "编号", "名称");
            KeyedComboLink *link = f.dm.BindKeyedCombo(&h.source, &newBox, "单位", c.keyed);
            c.filter(c.active ? 0 : 1);
            DataModule::FilterKeyedList(link, c.active ? 0 : 1);
            // The first window only: the rest is read as the list scrolls.
            QCOMPARE(newBox.count(), KeyedComboLink::kWindow);
            QVERIFY(link->hasMore());
            // Scrolled to its end (once the open list has laid its rows
            // out), the list reads on.
            newBox.showPopup();
            QTRY_VERIFY2((newBox.view()->scrollToBottom(), newBox.count() > KeyedComboLink::kWindow), c.what);
            newBox.hidePopup();
            while (link->readMore()) {
            }
            const QList<ComboItem> whole = comboItemsOf(oldBox), windowed = comboItemsOf(newBox);
            QVERIFY2(whole.size() == (c.active ? kKeyedPartners - kKeyedPartners / 7 : kKeyedPartners), c.what);
            QCOMPARE(windowed.size(), whole.size());
            QCOMPARE(itemsByName(windowed), itemsByName(whole));
            QSet<QString> keys;
            for (const ComboItem &i : windowed)
                keys.insert(i.key);
            QCOMPARE(keys.size(), windowed.size());  // no row twice across windows
            c.filter(1);
            c.whole->close();
        }
    }

    void namesByKeyAsTheWholeList()
    {
        KeyedListsFixture f;
        f.dm.EnsureOpen(f.dm.Q_Customer);
        f.dm.EnsureOpen(f.dm.Q_Provider);
        struct Case {
            const char *what;
            QVariant key;
        };
        // 1: in the first window; 400: further down; 7 and 420: disabled;
        // 9999: no such row; 0 and null: no partner.
        const QList<Case> cases = {{"first window", 1}, {"further down", 400}, {"disabled", 7}, {"disabled, far", 420},
                                   {"missing", 9999},   {"zero", 0},           {"null", QVariant()}};
        for (bool suppliers : {false, true}) {
            DataSet *whole = suppliers ? f.dm.Q_Provider : f.dm.Q_Customer;
            KeyedHeader h;
            QComboBox oldBox, newBox;
            bindLookupCombo(&h.source, &oldBox, "单位", whole, "编号", "名称");
            KeyedComboLink *link =
                f.dm.BindKeyedCombo(&h.source, &newBox, "单位", suppliers ? f.dm.supplierList() : f.dm.customerList());
            for (int active : {1, 0}) {
                (suppliers ? f.dm.FilterProviders(active) : f.dm.FilterCustomers(active));
                DataModule::FilterKeyedList(link, active);
                for (const Case &c : cases) {
                    h.show(c.key);
                    const QString expected = whole->lookupValue("编号", c.key, "名称").toString();
                    QVERIFY2(shownText(&newBox) == expected, c.what);
                    QVERIFY2(shownText(&oldBox) == expected, c.what);
                    const int id = c.key.toInt();
                    QCOMPARE(suppliers ? f.dm.SupplierName(id) : f.dm.CustomerName(id), expected);
                }
            }
            (suppliers ? f.dm.FilterProviders(1) : f.dm.FilterCustomers(1));
        }
        // The names of several keys in one read.
        const QHash<QString, QVariant> names = keyedNames(f.dm.customerList(), {1, 400, 9999, QVariant(), 1});
        QCOMPARE(names.size(), 2);
        QCOMPARE(names.value("400").toString(), f.dm.CustomerName(400));
    }

    void choiceStoresTheKeyAndTheListFollowsCommits()
    {
        KeyedListsFixture f;
        KeyedHeader h;
        QComboBox box;
        f.dm.BindKeyedCombo(&h.source, &box, "单位", f.dm.customerList());
        const int i = box.count() - 1;
        const QString key = box.itemData(i).toString();
        box.setCurrentIndex(i);
        Q_EMIT box.activated(i);
        QCOMPARE(h.ds.fieldByName("单位").asString(), key);
        // The last item chosen by the keys reads the next window.
        QCOMPARE(box.count(), 2 * KeyedComboLink::kWindow);
        QCOMPARE(box.currentIndex(), i);

        // A customer added (committed) elsewhere is offered once the action
        // is over; a rolled-back one is not.
        f.db->begin();
        f.db->exec("insert into Quenda_客户资料 (编号,名称,公私,停用) values (900,'撤回客户',1,0)");
        f.db->rollback();
        f.db->exec("insert into Quenda_客户资料 (编号,名称,公私,停用) values (901,'新客户',1,0)");
        QTRY_VERIFY_WITH_TIMEOUT(box.findText("新客户") >= 0, 5000);
        QVERIFY(box.findText("撤回客户") < 0);
        QCOMPARE(shownText(&box), f.dm.CustomerName(key.toInt()));
    }

    // A window of the customers walks an index in the list's order: no
    // sort of every customer before the first row.
    void customerWindowReadsTheIndexInOrder()
    {
        KeyedListsFixture f;
        Db &db = *f.db;
        for (const QString &where : {QString(), QStringLiteral(" where 停用=0")}) {
            const QString sql = QStringLiteral("select 编号,名称 from Quenda_客户资料") + where +
                                QStringLiteral(" order by 公私 desc,名称,编号 limit 200 offset 200");
            QStringList plan;
            if (db.isSqlite()) {
                for (const QVariantList &r : db.select("explain query plan " + sql).rows)
                    plan << r.last().toString();
                QVERIFY2(!plan.join('\n').contains("TEMP B-TREE"), qPrintable(plan.join('\n')));
            } else {
                // Told to avoid a scan of the table where it can, the
                // planner must find the order in an index.
                Transaction tx(db);
                db.exec("set local enable_seqscan=off");
                for (const QVariantList &r : db.select("explain " + sql).rows)
                    plan << r.value(0).toString();
                QVERIFY2(!plan.join('\n').contains("Sort"), qPrintable(plan.join('\n')));
            }
        }
    }

    void nameSearchAsTheWholeList()
    {
        KeyedListsFixture f;
        f.db->exec("update Quenda_客户资料 set 名称='Shop abc_1' where 编号=5");
        f.db->exec("update Quenda_客户资料 set 名称='ABC店' where 编号=6");
        QStringList all;
        for (const QVariantList &r : f.db->select("select 名称 from Quenda_客户资料 order by 公私 desc,名称,编号").rows)
            all << r.value(0).toString();
        QLineEdit edit;
        f.dm.CompleteCustomerNames(&edit);
        auto *model = qobject_cast<QStringListModel *>(edit.completer()->model());
        QVERIFY(model);
        for (const QString &typed : {QStringLiteral("客户01"), QStringLiteral("abc"), QStringLiteral("c_1"),
                                     QStringLiteral("%"), QStringLiteral("户"), QStringLiteral("无此名")}) {
            QStringList expected;
            for (const QString &n : all)
                if (n.contains(typed, Qt::CaseInsensitive) && expected.size() < 100)
                    expected << n;
            edit.setText(typed);
            Q_EMIT edit.textEdited(typed);
            QCOMPARE(model->stringList(), expected);
        }

        // An editable search box offers every name in list order, a window
        // at a time, and typing completes from the names that start with
        // the text, in list order, as the box holding every name did.
        QComboBox box;
        box.setEditable(true);
        f.dm.OfferCustomerNames(&box);
        QCOMPARE(box.count(), KeyedComboLink::kWindow);
        box.showPopup();
        QTRY_VERIFY((box.view()->scrollToBottom(), box.count() == all.size()));
        box.hidePopup();
        QStringList offered;
        for (int i = 0; i < box.count(); ++i)
            offered << box.itemText(i);
        QCOMPARE(offered, all);
        auto *names = qobject_cast<QStringListModel *>(box.completer()->model());
        QVERIFY(names);
        QCOMPARE(box.completer()->completionMode(), QCompleter::InlineCompletion);
        for (const QString &typed : {QStringLiteral("客户14"), QStringLiteral("客户00"), QStringLiteral("shop")}) {
            QStringList expected;
            for (const QString &n : all)
                if (n.startsWith(typed, Qt::CaseInsensitive) && expected.size() < 100)
                    expected << n;
            box.setEditText(typed);
            Q_EMIT box.lineEdit()->textEdited(typed);
            QCOMPARE(names->stringList(), expected);
        }
    }

    // A column's distinct values, walked through its index or read whole,
    // are those of "select distinct ... order by" in its order: nulls left
    // out, or one empty text where that select puts the null.
    void distinctValuesAsTheWholeColumn_data()
    {
        QTest::addColumn<QVariantList>("values");
        const QVariant null;
        QTest::newRow("texts, case, spaces, digits") << QVariantList{"酒水", "零食", "", "abc", "ABC", "a b", "abc ", "10",
                                                                      "9", "零食", "酒水", "a_%", "Z", "Ω"};
        QTest::newRow("with nulls") << QVariantList{null, "酒水", "", null, "零食", "酒水"};
        QTest::newRow("only nulls") << QVariantList{null, null};
        QTest::newRow("one value") << QVariantList{"零食", "零食", "零食"};
        QTest::newRow("none") << QVariantList{};
    }
    void distinctValuesAsTheWholeColumn()
    {
        QFETCH(QVariantList, values);
        KeyedListsFixture f;
        Db &db = *f.db;
        for (int i = 0; i < values.size(); ++i)
            db.exec("insert into 商品资料 (商品编号,品名,类别) values (:a,:b,:c)",
                    {{"a", i + 1}, {"b", QString("品%1").arg(i)}, {"c", values[i]}});
        QStringList withNull, withoutNull;
        const DbRows whole = db.select("select distinct 类别 from 商品资料 order by 类别");
        for (const QVariantList &row : whole.rows) {
            withNull << row.value(0).toString();
            if (!row.value(0).isNull())
                withoutNull << row.value(0).toString();
        }
        // The walk's select for a dataset: the same rows, the null one kept.
        const DbRows walked = db.select(indexedDistinctSelect(db, "商品资料", "类别"));
        QCOMPARE(walked.columnIndex("类别"), 0);
        QCOMPARE(walked.size(), whole.size());
        for (int i = 0; i < whole.size(); ++i) {
            QCOMPARE(walked.rows[i].value(0).isNull(), whole.rows[i].value(0).isNull());
            QCOMPARE(walked.rows[i].value(0).toString(), whole.rows[i].value(0).toString());
        }
        for (const bool walk : {true, false}) {
            QCOMPARE(distinctValues(db, "商品资料", "类别", walk), withoutNull);
            QCOMPARE(distinctValues(db, "商品资料", "类别", walk, NullValue::AsEmptyText), withNull);
        }
    }

    // A column may be walked only where a whole index leads with it.
    void columnLeadsIndexAsTheSchemaMadeIt()
    {
        KeyedListsFixture f;
        Db &db = *f.db;
        db.exec("create index 测试_部分 on 商品资料 (规格) where 停用=0");
        const QList<std::pair<QString, bool>> columns = {
            {"类别", true}, {"品名", true}, {"单位", true}, {"散单位", true}, {"保修备注", true},
            {"规格", false}, {"产地", false}, {"停用", false}};
        for (const auto &[column, leads] : columns)
            QVERIFY2(columnLeadsIndex(db, "商品资料", column) == leads, qPrintable(column));
        db.exec("drop index ix_商品资料_单位");
        QVERIFY(!columnLeadsIndex(db, "商品资料", "单位"));
        QVERIFY(!columnLeadsIndex(db, "没有的表", "单位"));
    }
};

TAVK_DB_TEST_CLASS(KeyedListsTest)
#include "keyed_lists_test.moc"
