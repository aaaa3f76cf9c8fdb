/*
 * Checks a data grid, its grouped rows and the links between form boxes and fields by driving a
 * real dataset and reading back what the view, the footers and the database hold. Most tests start
 * from the same three order lines in a fresh database, open them as a dataset ordered by id and
 * attach a grid with a fixed set of columns. Changes then go in through the dataset, the grid's
 * model, mouse clicks or bound boxes, and must show up at the other ends. The expected figures are
 * worked out from those three lines, so changing the sample data or the column order breaks many
 * tests at once.
 */
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/field_links.h"
#include "platform/grouped_rows_model.h"
#include "platform/number_format.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace tavk;

namespace {

using test::M;

// Gives three lines with ids 1 to 3 and quantities 0.1, 0.2 and 0.3, all in warehouse 1, so they
// add up to 0.6. Gift falls back to its default 0, while date and memo stay null. Warehouse 3 is
// the one marked as stopped, which the lookup test needs.
DbPtr linesDb()
{
    auto db = test::freshEmptyDb();
    db->exec("create table 单据明细 (id integer primary key, 品名 varchar(20), 数量 numeric(19,4) not null default 0, "
             "仓库 integer, 赠品 smallint not null default 0, 日期 timestamp, 备注 text)");
    db->exec("create table 仓库资料 (编号 integer primary key, 名称 varchar(20), 停用 smallint not null default 0)");
    db->exec("insert into 仓库资料 values (1, '总仓', 0)");
    db->exec("insert into 仓库资料 values (2, '门店', 0)");
    db->exec("insert into 仓库资料 values (3, '旧仓', 1)");
    const char *const names[] = {"甲", "乙", "丙"};
    // The amounts stay text until M turns them into values, so no double such as 0.1 is written in
    // the sample data or can blur the exact sums compared later.
    const char *const qty[] = {"0.1", "0.2", "0.3"};
    for (int i = 0; i < 3; ++i)
        db->exec("insert into 单据明细 (id,品名,数量,仓库) values (:a,:b,:c,1)",
                 {{"a", i + 1}, {"b", QString::fromUtf8(names[i])}, {"c", M(qty[i]).toVariant()}});
    return db;
}

// Opens the lines ready for editing: the update table and key field say where a post writes and
// which row it means. Ordering by id puts the line with id n at row n - 1, and the tests count on
// that.
std::unique_ptr<DataSet> lines(const DbPtr &db)
{
    auto ds = std::make_unique<DataSet>(db);
    ds->setSql("select * from 单据明细 order by id");
    ds->setUpdateTable("单据明细");
    ds->setKeyFields("id");
    ds->open();
    return ds;
}

// The tests address these columns by position: 0 is the name, 1 the quantity with its sum, 2 the
// id with a row count and 3 the quantity again with its maximum. Two columns share one field on
// purpose, so a footer belongs to the column and not to the field.
QVector<GridColumn> columns()
{
    GridColumn name = GridColumn::text("品名", 120);
    name.footer = FooterKind::Text;
    name.footerText = "合计";
    GridColumn qty = GridColumn::number("数量", "0.00", 90, FooterKind::Sum);
    GridColumn count = GridColumn::number("id", "行数", "", 60, FooterKind::Count);
    GridColumn most = GridColumn::number("数量", "最多", "", 60, FooterKind::Max);
    return {name, qty, count, most};
}

// The lines in a grid grouped by warehouse, after moving some (update).
struct LinesByWarehouse {
    DbPtr db = linesDb();
    // Declared before the grid so that it is destroyed after it: members go in reverse order, and
    // the grid holds a plain pointer to this dataset.
    std::unique_ptr<DataSet> ds;
    DataGrid grid;
    GroupedRowsModel *g = nullptr;
    explicit LinesByWarehouse(const char *update)
    {
        // The update has to run before the dataset is opened, since the rows are read at that
        // point and a later change in the database would not reach them.
        db->exec(update);
        ds = lines(db);
        grid.setColumns(columns() << GridColumn::number("仓库", "0", 60));
        grid.setDataSet(ds.get());
        grid.groupBy({"仓库"});
        g = grid.groupedRows();
    }
};

// The result of save is not checked here. A format Qt has no writer for leaves the array empty,
// which picturesFromBlobs catches with its first check.
QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format);
    return bytes;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. As the class has Q_OBJECT and lives in a .cpp file, the .moc include at
// the end is needed for it to link.
class DataGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Row colours follow the dataset's row, not the view's: grouped (rows
    // reordered, header rows between them) each row keeps its colour, and
    // the group headers keep their own look.
    void rowColoursStayOnTheirRowsWhenGrouped()
    {
        auto db = linesDb();
        // Puts 甲, the dataset's first row, into the second group, so grouping shows it below 乙 and
        // 丙. A colour looked up by view row would then land on the wrong line.
        db->exec("update 单据明细 set 仓库=2 where id=1");
        auto ds = lines(db);
        DataGrid grid;
        grid.setDataSet(ds.get());
        grid.setColumns({GridColumn::text("品名", 120), GridColumn::number("数量", "0.00", 90),
                         GridColumn::number("仓库", "0", 60)});
        const int nameField = ds->fieldIndex("品名");
        // The row passed in counts in the dataset, the column in the grid: column 1 here is the
        // quantity, while field 1 of the table is the name. The first colour is for the text, the
        // second for the background, and an invalid QColor leaves the cell as it was.
        grid.setRowColours([&](int row, int column) {
            const bool first = ds->valueAt(row, nameField).toString() == "甲";
            return RowColours{first ? QColor(Qt::red) : QColor(), first && column == 1 ? QColor(Qt::green) : QColor()};
        });
        for (const bool grouped : {false, true}) {
            if (grouped)
                grid.groupBy({"仓库"});
            // Fetched again on each pass, so the check reads whatever model the view uses after
            // groupBy.
            QAbstractItemModel *m = grid.view()->model();
            int reds = 0, headers = 0;
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString name = m->index(r, 0).data().toString();
                const QVariant text = m->index(r, 0).data(Qt::ForegroundRole);
                const QVariant back = m->index(r, 1).data(Qt::BackgroundRole);
                // Testing canConvert first keeps a cell without a colour apart from one with a
                // brush, as value() would otherwise hand back a default brush.
                const bool red = text.canConvert<QBrush>() && text.value<QBrush>().color() == QColor(Qt::red);
                if (grid.groupedRows()->kindOf(r) != GroupedRowsModel::DataRow) {  // a group's own row
                    ++headers;
                    QVERIFY(!red);
                    continue;
                }
                QCOMPARE(red, name == "甲");
                QCOMPARE(back.canConvert<QBrush>() && back.value<QBrush>().color() == QColor(Qt::green), name == "甲");
                reds += red;
            }
            // Exactly one red row per pass also proves that the loop saw the data; with an empty
            // model the checks inside it would pass without testing anything.
            QCOMPARE(reds, 1);
            // Ungrouped, kindOf must call every row a data row, so no headers are counted;
            // grouped, there must be at least one.
            QCOMPARE(headers > 0, grouped);
        }
    }

    // A group's sums, in its header and its footer, follow its rows: an
    // edited value, a new row, rows read on and held until shown (not
    // counted before), rows held when the read fails (never counted).
    void groupSumsFollowTheRows()
    {
        LinesByWarehouse f("update 单据明细 set 仓库=2 where id=1");  // 2: 甲 0.1; 1: 乙 0.2, 丙 0.3
        const DbPtr &db = f.db;
        DataSet *ds = f.ds.get();
        GroupedRowsModel *g = f.g;
        // Boils each group down to "value:rows=sum". From a header whose part after the colon
        // reads "1（2 项）…", the cut at the bracket leaves "1", giving "1:2=0.5". Sorting makes the
        // comparison independent of the order of the groups.
        const auto sums = [&] {
            QStringList out;
            for (int i = 0; i < g->groupCount(); ++i)
                out << QStringLiteral("%1:%2=%3").arg(g->groupText(i).section("：", 1).section("（", 0, 0))
                           .arg(g->groupRowCount(i))
                           .arg(g->groupSum(i, 1).toPlainString());
            out.sort();
            return out;
        };
        // Reads the footers as the view shows them, formatted and in display order, so a right sum
        // in the model with a stale footer cell is still caught.
        const auto footers = [&] {
            QStringList out;
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->kindOf(r) == GroupedRowsModel::GroupFooter)
                    out << g->index(r, 1).data().toString();
            return out;
        };
        QCOMPARE(sums(), (QStringList{"1:2=0.5", "2:1=0.1"}));
        QCOMPARE(footers(), (QStringList{formatNumber(M("0.5"), "0.00"), formatNumber(M("0.1"), "0.00")}));

        ds->first();
        QVERIFY(ds->locate("id", 2));
        ds->edit();
        ds->setValue("数量", "1.2");
        ds->post();
        QCOMPARE(sums(), (QStringList{"1:2=1.5", "2:1=0.1"}));
        QCOMPARE(footers().value(0), formatNumber(M("1.5"), "0.00"));

        DbRows more = db->select("select * from 单据明细 where id=1");
        more.rows[0][0] = 7;
        more.rows[0][2] = M("2").toVariant();
        // Passes a copy, because the same rows are held a second time further down.
        ds->holdRows(DbRows(more));
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(sums(), (QStringList{"1:2=1.5", "2:1=0.1"}));
        ds->showHeldRows();
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(sums(), (QStringList{"1:2=1.5", "2:2=2.1"}));

        ds->holdRows(DbRows(more));
        ds->dropHeldRows();
        // With the held rows dropped there is nothing left to show. Had they been counted after
        // all, group 2 would read 3 rows and 4.1.
        ds->showHeldRows();
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(sums(), (QStringList{"1:2=1.5", "2:2=2.1"}));
    }

    // An open last group with its figures from elsewhere: shown with the
    // rows read so far, headed by the whole group's count and sums once
    // they are in, and saying they are being added up until then (no
    // footer sums). Without such figures it stays hidden.
    void openGroupShowsFiguresFromElsewhere()
    {
        LinesByWarehouse f("update 单据明细 set 仓库=2 where id=3");  // 1: 甲 0.1, 乙 0.2; 2: 丙 0.3 (more unread)
        GroupedRowsModel *g = f.g;
        // Lists the grid from top to bottom: headers by their text after the colon, footers as "="
        // and the quantity sum, lines by name. A lone "=" therefore means a footer that shows no
        // sum.
        const auto shown = [&] {
            QStringList out;
            for (int r = 0; r < g->rowCount(); ++r) {
                if (g->kindOf(r) == GroupedRowsModel::GroupHeader)
                    out << g->groupText(g->groupOf(r)).section("：", 1);
                else if (g->kindOf(r) == GroupedRowsModel::GroupFooter)
                    out << "=" + g->index(r, 1).data().toString();
                else
                    out << g->index(r, 0).data().toString();
            }
            return out;
        };
        g->setLastGroupOpen(true);
        QCOMPARE(shown(), (QStringList{"1（2 项）  数量=0.30", "甲", "乙", "=0.30"}));
        // An empty set of figures is not the same as none: it says figures are on their way, so
        // the open group appears with its rows but without a total. std::nullopt, as used below,
        // hides it again.
        g->setOuterGroupFigures(QHash<QString, ResultTotals>());
        QCOMPARE(shown(), (QStringList{"1（2 项）  数量=0.30", "甲", "乙", "=0.30", "2（已读取 1 项，正在合计……）", "丙", "="}));
        // The last row is the footer of the open group, so groupOf leads to that group whatever
        // its index.
        QVERIFY(g->groupFiguresPending(g->groupOf(g->rowCount() - 1)));
        ResultTotals two;
        // 40 rows and 12.5 differ plainly from the one row of 0.3 read so far, so the expected
        // text shows which source was used. The figures are found by the group's value as text,
        // "2", and the sum by the field name.
        two.rows = 40;
        two.columns["数量"].add(M("12.5"));
        g->setOuterGroupFigures(QHash<QString, ResultTotals>{{"2", two}});
        QCOMPARE(shown(), (QStringList{"1（2 项）  数量=0.30", "甲", "乙", "=0.30", "2（40 项）  数量=12.50", "丙", "=12.50"}));
        g->setOuterGroupFigures(std::nullopt);
        QCOMPARE(shown(), (QStringList{"1（2 项）  数量=0.30", "甲", "乙", "=0.30"}));
        g->setLastGroupOpen(false);
        // Once closed, the last group counts its own rows again: 1 row and 0.3. mid(4) skips the
        // four entries of group 1, which have not changed.
        QCOMPARE(shown().mid(4), (QStringList{"2（1 项）  数量=0.30", "丙", "=0.30"}));
    }

    // Follows the footers through a new row, a filter and figures set from outside. Columns 1 to 3
    // hold a sum, a count and a maximum, and column 0 a fixed text that must not change.
    void footerTotalsFollowTheRows()
    {
        auto db = linesDb();
        auto ds = lines(db);
        DataGrid grid;
        grid.setColumns(columns());
        grid.setDataSet(ds.get());
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.footerText(0), QString("合计"));
        QCOMPARE(grid.footerText(1), formatNumber(M("0.6"), "0.00"));
        QCOMPARE(grid.footerText(2), QString("3"));
        // This column has an empty mask, so the maximum shows as 0.3 and not as 0.30.
        QCOMPARE(grid.footerText(3), QString("0.3"));
        QCOMPARE(grid.model()->displayText(0, 1), formatNumber(M("0.1"), "0.00"));
        QCOMPARE(grid.model()->data(grid.model()->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);

        ds->append();
        ds->setValue("id", 4);
        ds->setValue("数量", "0.1");
        ds->post();
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.footerText(1), formatNumber(M("0.7"), "0.00"));
        QCOMPARE(grid.footerText(2), QString("4"));
        // The filter drops the line of 0.3 and leaves 0.1, 0.2 and the new 0.1: three rows, a sum
        // of 0.4 and a maximum of 0.2.
        ds->setFilter("数量<0.3");
        ds->setFiltered(true);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.footerText(1), formatNumber(M("0.4"), "0.00"));
        QCOMPARE(grid.footerText(3), QString("0.2"));

        // While the whole result's figures are worked out, no count or sum
        // of the rows read so far stands in for them.
        grid.model()->setWholeTotalsPending();
        QCOMPARE(grid.footerText(0), QString("合计"));
        for (int c : {1, 2, 3})
            QCOMPARE(grid.footerText(c), QString());
        ResultTotals whole;
        whole.rows = 40;
        whole.columns["数量"].add(M("12.5"));
        // Figures for the whole result take the place of those from the visible rows, filter or
        // not: 12.5 and 40 instead of 0.4 and 3. Taking them away with std::nullopt brings the row
        // figures back.
        grid.model()->setWholeTotals(whole);
        QCOMPARE(grid.footerText(1), formatNumber(M("12.5"), "0.00"));
        QCOMPARE(grid.footerText(2), QString("40"));
        grid.model()->setWholeTotals(std::nullopt);
        QCOMPARE(grid.footerText(1), formatNumber(M("0.4"), "0.00"));
    }

    // Number columns are as wide as their widest value and their footer,
    // also after an edit, and a user can't make them narrower than that;
    // text columns keep the width given.
    // The forms without a caption must not take the mask or width for one.
    void columnsWithoutCaptionAreHeadedByTheirField()
    {
        // The forms differ in the number of texts before the width: columns() uses number() with
        // field, caption and mask, here there are only field and mask. The caption must then come
        // from the field.
        const GridColumn text = GridColumn::text("品名", 120);
        QCOMPARE(text.caption, "品名");
        QCOMPARE(text.width, 120);
        const GridColumn number = GridColumn::number("数量", "0.00", 90, FooterKind::Sum);
        QCOMPARE(number.caption, "数量");
        QCOMPARE(number.mask, "0.00");
        QCOMPARE(number.width, 90);
        QCOMPARE(number.footer, FooterKind::Sum);
        // The two numbers are told apart by position alone: 40 is the width and -1 the checked
        // value.
        const GridColumn tick = GridColumn::checkBox("停用", 40, -1);
        QCOMPARE(tick.caption, "停用");
        QVERIFY(tick.check);
        QCOMPARE(tick.width, 40);
        QCOMPARE(tick.checkedValue, -1);
    }

    void numberColumnsFitTheirWidestValue()
    {
        auto db = linesDb();
        // Makes the sum 0.1 + 99999970 + 0.3 = 99999970.40, far too wide for the declared 90 and
        // 60 pixels to be relied on.
        db->exec("update 单据明细 set 数量=99999970 where id=2");
        auto ds = lines(db);
        DataGrid grid;
        grid.setColumns(columns());
        grid.setDataSet(ds.get());
        grid.resize(600, 300);
        grid.show();
        QHeaderView *header = grid.view()->horizontalHeader();
        // Eight pixels more than the bare text are asked for, so that it does not touch the cell's
        // edges.
        auto fits = [&](int column, const QString &text) {
            return header->sectionSize(column) >= grid.view()->fontMetrics().horizontalAdvance(text) + 8;
        };
        QCOMPARE(grid.footerText(1), QString("99999970.40"));
        QVERIFY(fits(1, "99999970.40"));
        QVERIFY(fits(3, grid.model()->displayText(1, 3)));
        QCOMPARE(header->sectionSize(0), 120);  // text: as declared

        ds->first();
        ds->edit();
        // The total is now 123556788982.80, so the column has to grow for its footer as well as
        // for the edited cell.
        ds->setValue("数量", "123456789012.5");
        ds->post();
        // The new width may be set only once events have been processed, so the check is repeated
        // until it holds or times out.
        QTRY_VERIFY(fits(1, grid.footerText(1)));
        QTRY_VERIFY(fits(1, grid.model()->displayText(0, 1)));

        header->resizeSection(1, 20);  // the user drags it narrow
        QTRY_VERIFY(fits(1, grid.footerText(1)));
    }

    // The widest text of a column, found from its extremes where the mask
    // allows, is the widest of every row's text.
    void longestTextIsTheWidestRow_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("amounts");
        // An empty text stands for null. The lists mix signs, zero and values beside a rounding
        // step: with two decimals 9.994 and 9.995 can differ in length, 9.99 against 10.00.
        const QStringList mixed{"0.1", "-0.2", "9.999", "-12.5", "0", "1234.5", "", "-0.001", "99.995", "7"};
        const QStringList positive{"0.5", "9.994", "9.995", "10", "0", "3.14159"};
        // Masks with sections can shape negative numbers and zero in their own way, so the longest
        // text need not belong to the largest number.
        for (const char *mask : {",0.00;-,0.00", "0.00", "￥,0.00", "0", "0.##", "0.00;-0.00;''", "0%", "#,##0.0"}) {
            QTest::newRow(QByteArray(mask).append(", mixed").constData()) << QString::fromUtf8(mask) << mixed;
            QTest::newRow(QByteArray(mask).append(", positive").constData()) << QString::fromUtf8(mask) << positive;
        }
    }
    void longestTextIsTheWidestRow()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, amounts);
        auto db = test::freshEmptyDb();
        db->exec("create table 金额行 (id integer primary key, 金额 numeric(19,4))");
        for (int i = 0; i < amounts.size(); ++i)
            db->exec("insert into 金额行 (id,金额) values (:a,:b)",
                     {{"a", i + 1}, {"b", amounts[i].isEmpty() ? QVariant() : Money::fromString(amounts[i]).toVariant()}});
        DataSet ds(db);
        ds.setSql("select * from 金额行 order by id");
        ds.open();
        DataGrid grid;
        grid.setColumns({GridColumn::number("金额", mask, 80)});
        grid.setDataSet(&ds);
        // Finds the answer the slow way, by formatting every row. Just the lengths are compared,
        // because several rows can share the greatest length and either text would do.
        QString widest;
        for (int r = 0; r < ds.recordCount(); ++r)
            if (grid.model()->displayText(r, 0).size() > widest.size())
                widest = grid.model()->displayText(r, 0);
        QCOMPARE(grid.model()->longestText(0, ds.recordCount()).size(), widest.size());
    }

    void currentRowAndInPlaceEdits()
    {
        auto db = linesDb();
        auto ds = lines(db);
        DataGrid grid;
        grid.setColumns(columns());
        grid.setDataSet(ds.get());
        QTableView *view = grid.view();

        // Record numbers start at 1 and view rows at 0, so record 2 is row 1, and selecting row 2
        // gives record 3.
        ds->setRecNo(2);
        QCOMPARE(view->currentIndex().row(), 1);
        view->setCurrentIndex(grid.model()->index(2, 0));
        QCOMPARE(ds->recNo(), 3);

        // Read-only: nothing is edited.
        const QModelIndex qty = grid.model()->index(0, 1);
        QVERIFY(!(grid.model()->flags(qty) & Qt::ItemIsEditable));
        QVERIFY(!grid.model()->setData(qty, "5"));

        grid.setReadOnly(false);
        QVERIFY(grid.model()->flags(qty) & Qt::ItemIsEditable);
        // The dataset stands on record 3 when row 0 is edited. The grid has to move it there,
        // change the value and post, all within setData, as the state, record number and database
        // show.
        QVERIFY(grid.model()->setData(qty, "5.5"));
        QCOMPARE(ds->state(), DataSet::Browse);
        QCOMPARE(ds->recNo(), 1);
        QCOMPARE(Money::fromVariant(db->scalar("select 数量 from 单据明细 where id=1")), M("5.5"));
        QCOMPARE(view->currentIndex().row(), 0);

        // A bad number is refused with a message and nothing changes.
        QSignalSpy errors(&grid, &DataGrid::errorOccurred);
        QVERIFY(!grid.model()->setData(grid.model()->index(1, 1), "abc"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(ds->state(), DataSet::Browse);
        QCOMPARE(Money::fromVariant(db->scalar("select 数量 from 单据明细 where id=2")), M("0.2"));

        // A vetoed post is cancelled quietly.
        connect(ds.get(), &DataSet::beforePost, this, [](bool *abort) { *abort = true; });
        QVERIFY(!grid.model()->setData(grid.model()->index(2, 1), "9"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(ds->fieldByName("数量").asMoney(), M("0.3"));
    }

    // A row being added or edited through a screen's boxes is never posted
    // by a click on another row of a read-only grid: the grid stays on it.
    // An editable grid is the editor itself, and moving on posts its edit.
    void movingOffARowBeingEdited_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("adding, read-only grid") << true << true;
        QTest::newRow("editing, read-only grid") << false << true;
        QTest::newRow("adding, editable grid") << true << false;
        QTest::newRow("editing, editable grid") << false << false;
    }

    // Runs four cases: a new or a changed row, in a read-only or an editable grid. The name 丁
    // occurs nowhere else in the data, so counting it in the database tells whether the row was
    // written.
    void movingOffARowBeingEdited()
    {
        QFETCH(bool, adding);
        QFETCH(bool, readOnly);
        auto db = linesDb();
        auto ds = lines(db);
        DataGrid grid;
        grid.setColumns(columns());
        grid.setDataSet(ds.get());
        grid.setReadOnly(readOnly);
        grid.resize(500, 300);
        grid.show();
        QSignalSpy doubleClicks(&grid, &DataGrid::recordDoubleClicked);
        if (adding) {
            ds->append();
            ds->setValue("id", 9);
        } else {
            ds->setRecNo(3);
            ds->edit();
        }
        ds->setValue("品名", "丁");
        const int editedRow = ds->currentRow();
        QTableView *view = grid.view();
        // The grid must be sized and shown before this, or the cell has no real position to click.
        // Row 0 is never the edited one: a new line is at row 3, and the changed one at row 2.
        const QPoint other = view->visualRect(view->model()->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, other);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, other);
        if (readOnly) {
            QVERIFY(ds->isEditing());
            QCOMPARE(ds->currentRow(), editedRow);
            QCOMPARE(view->currentIndex().row(), editedRow);
            QCOMPARE(db->scalar("select count(*) from 单据明细 where 品名='丁'").toInt(), 0);
            QCOMPARE(doubleClicks.count(), 0);  // the dataset is not on the clicked row
            ds->post();  // the screen's own save still posts it
        } else {
            QCOMPARE(ds->state(), DataSet::Browse);
            // The click posted the edit and then took the dataset to the clicked row.
            QCOMPARE(ds->recNo(), 1);
        }
        QCOMPARE(db->scalar("select count(*) from 单据明细 where 品名='丁'").toInt(), 1);
    }

    // Cancelling a new row the grid shows as current: the view moves to a
    // neighbour while the row goes, and that move must not post it.
    void cancelledNewRowIsNotWritten()
    {
        auto db = linesDb();
        auto ds = lines(db);
        DataGrid grid;
        grid.setColumns(columns());
        grid.setDataSet(ds.get());
        ds->append();
        ds->setValue("id", 9);
        ds->setValue("品名", "丁");
        // The new row must be the view's current one, otherwise removing it would not make the
        // view move and the case would go untested.
        QCOMPARE(grid.view()->currentIndex().row(), 3);
        ds->cancel();
        QCOMPARE(ds->state(), DataSet::Browse);
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(db->scalar("select count(*) from 单据明细").toInt(), 3);
        QCOMPARE(grid.model()->rowCount(), 3);
    }

    // Undeclared columns show a long value whole; columns declared after the
    // data was shown take their declared order.
    void undeclaredColumnsFitAndDeclaredOnesKeepTheirOrder()
    {
        auto db = linesDb();
        db->exec("update 单据明细 set 品名='K01202612141001广州电子' where id=1");
        auto ds = lines(db);
        DataGrid grid;
        grid.setDataSet(ds.get());
        QHeaderView *h = grid.view()->horizontalHeader();
        const int name = ds->fieldIndex("品名");
        // Without declared columns the grid shows the dataset's fields in order, so the field
        // index also serves as the section index.
        QVERIFY(h->sectionSize(name) >= grid.view()->fontMetrics().horizontalAdvance("K01202612141001广州电子"));
        grid.setColumns({GridColumn::text("备注"), GridColumn::text("品名"), GridColumn::number("id", "")});
        // logicalIndex(n) tells which column stands at visual place n. The declared order differs
        // from the table's, where id comes first, so a place left over from the earlier columns
        // would show up here.
        QCOMPARE(h->logicalIndex(0), 0);
        QCOMPARE(h->logicalIndex(1), 1);
        QCOMPARE(h->logicalIndex(2), 2);
    }

    void columnLayoutIsKeptPerUser()
    {
        auto db = linesDb();
        auto ds = lines(db);
        const QString file = test::tempDir() + "/layout.ini";
        {
            // The inner block ends the first grid and its settings object, which writes to disk
            // when destroyed, before the second grid reads the file.
            DataGrid grid;
            grid.setColumns(columns());
            grid.setDataSet(ds.get());
            QHeaderView *h = grid.view()->horizontalHeader();
            QCOMPARE(h->sectionSize(0), 120);
            h->moveSection(1, 0);  // 数量 first
            // moveSection takes visual places but resizeSection takes the column itself, so 0 is
            // still the name column although it now stands second.
            h->resizeSection(0, 150);
            QSettings s(file, QSettings::IniFormat);
            grid.saveLayout(s, "grids/单据明细");
        }
        DataGrid grid;
        grid.setColumns(columns());
        grid.setDataSet(ds.get());
        QSettings s(file, QSettings::IniFormat);
        grid.restoreLayout(s, "grids/单据明细");
        QHeaderView *h = grid.view()->horizontalHeader();
        QCOMPARE(h->logicalIndex(0), 1);
        QCOMPARE(h->logicalIndex(1), 0);
        QCOMPARE(h->sectionSize(0), 150);
        QCOMPARE(h->sectionSize(1), 90);
        // The layout survives the dataset being reopened.
        ds->refresh();
        QCOMPARE(h->sectionSize(0), 150);
        QCOMPARE(h->logicalIndex(0), 1);
    }

    void bindersDriveTheDataSet()
    {
        auto db = linesDb();
        auto ds = lines(db);
        auto stores = std::make_unique<DataSet>(db);
        stores->setSql("select * from 仓库资料 order by 编号");
        stores->open();
        // Leaves warehouses 1 and 2 to choose from. Warehouse 3 is filtered out, not gone, and its
        // name is needed further down.
        stores->setFilter("停用=0");
        stores->setFiltered(true);

        DataSource source(ds.get());
        // Owns the boxes created below and, being declared after the source and the datasets, is
        // destroyed before them.
        QWidget form;
        auto *name = new QLineEdit(&form);
        auto *qty = new QLineEdit(&form);
        auto *store = new QComboBox(&form);
        auto *gift = new QCheckBox(&form);
        auto *date = new QDateEdit(&form);
        auto *memo = new QPlainTextEdit(&form);
        auto *idEdit = new QLineEdit(&form);
        bindLineEdit(&source, name, "品名");
        bindLineEdit(&source, qty, "数量");
        bindLookupCombo(&source, store, "仓库", stores.get(), "编号", "名称");
        bindCheckBox(&source, gift, "赠品");
        bindDateEdit(&source, date, "日期");
        bindMemo(&source, memo, "备注");
        bindLineEdit(&source, idEdit, "id", true);
        QCOMPARE(name->text(), QString("甲"));
        QCOMPARE(qty->text(), QString("0.1"));
        QCOMPARE(store->count(), 2);
        QCOMPARE(store->currentText(), QString("总仓"));
        QVERIFY(idEdit->isReadOnly());

        // Typing starts the edit; leaving the box stores the value.
        QTest::keyClicks(name, "B");
        QCOMPARE(ds->state(), DataSet::Edit);
        QCOMPARE(ds->fieldByName("品名").asString(), QString("甲"));
        // The form is not shown, so no focus change ends the typing; the signal is sent by hand in
        // its place.
        Q_EMIT name->editingFinished();
        QCOMPARE(ds->fieldByName("品名").asString(), QString("甲B"));
        // A box still holding typed text is stored by the post itself.
        qty->selectAll();
        QTest::keyClicks(qty, "2.50");
        store->setCurrentIndex(1);
        // Qt sends activated when the user picks an entry, not on setCurrentIndex, so the pick has
        // to be signalled here.
        Q_EMIT store->activated(1);
        gift->click();
        date->setDate(QDate(2026, 4, 30));
        memo->setPlainText("备注一行");
        ds->post();
        QCOMPARE(ds->state(), DataSet::Browse);
        auto row = db->select("select 品名,数量,仓库,赠品,日期,备注 from 单据明细 where id=1");
        QCOMPARE(row.value(0, "品名").toString(), QString("甲B"));
        QCOMPARE(Money::fromVariant(row.value(0, "数量")), M("2.5"));
        QCOMPARE(row.value(0, "仓库").toInt(), 2);
        QCOMPARE(row.value(0, "赠品").toInt(), 1);
        QCOMPARE(row.value(0, "日期").toDate(), QDate(2026, 4, 30));
        QCOMPARE(row.value(0, "备注").toString(), QString("备注一行"));
        // The box was typed as 2.50 and now shows the stored value in its normal form.
        QCOMPARE(qty->text(), QString("2.5"));

        // Scrolling shows the next row; cancel brings back what was stored.
        ds->next();
        QCOMPARE(name->text(), QString("乙"));
        QVERIFY(!gift->isChecked());
        QTest::keyClicks(name, "X");
        ds->cancel();
        QCOMPARE(name->text(), QString("乙"));

        // A stopped warehouse is not offered, yet its name still shows.
        db->exec("update 单据明细 set 仓库=3 where id=3");
        ds->refresh();
        ds->last();
        // With no entry for warehouse 3 the combo has no current index, and the name appears as
        // placeholder text instead.
        QCOMPARE(store->currentIndex(), -1);
        QCOMPARE(store->placeholderText(), QString("旧仓"));

        // Text that is not a number makes the post fail and keeps the edit.
        qty->selectAll();
        QTest::keyClicks(qty, "abc");
        // The post first takes over what the boxes hold, and "abc" fails there. The edit stays
        // open so the user can correct it; cancel then restores 0.3.
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds->post());
        QCOMPARE(ds->state(), DataSet::Edit);
        ds->cancel();
        QCOMPARE(qty->text(), QString("0.3"));

        // Read-only boxes never start an edit.
        QTest::keyClicks(idEdit, "9");
        QCOMPARE(ds->state(), DataSet::Browse);
    }

    void picturesFromBlobs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QTest::newRow("bmp") << encode(image, "BMP");
        QTest::newRow("jpeg") << encode(image, "JPG");
        QTest::newRow("ico") << encode(image, "ICO");
        // A 1×1 GIF (Qt reads GIF but does not write it).
        QTest::newRow("gif") << QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    }
    void picturesFromBlobs()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        DataSet ds;
        // No database is involved: the dataset keeps its rows itself, so the field has to be added
        // before it is opened.
        ds.setMode(DataSet::Unconnected);
        ds.addField("图片", FieldType::Blob);
        ds.open();
        ds.append();
        ds.setValue("图片", bytes);
        ds.post();
        DataSource source(&ds);
        QLabel label;
        auto *link = static_cast<PictureLink *>(bindPicture(&source, &label, "图片"));
        QVERIFY(!link->image().isNull());
        QVERIFY(!label.pixmap().isNull());
        // Bytes that cannot be read as a picture must clear both the link's image and the label,
        // or the previous picture would stay on screen for the wrong value.
        ds.setValue("图片", QByteArray("not a picture"));
        QVERIFY(link->image().isNull());
        QVERIFY(label.pixmap().isNull());
    }
};

TAVK_DB_TEST_CLASS(DataGridTest)

#include "data_grid_test.moc"
