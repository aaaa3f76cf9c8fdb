/*
 * Fills a small table, reads it back through a sorted and filtered DataSet, and hands that to a
 * ReportEngine by addDataset. The dataset is closed before the checks, so the column kinds, the
 * values and the printed page must come from what the engine holds by then. The fake device keeps
 * the printed document, whose texts show which rows and totals reached the paper.
 */
#include "platform/dataset.h"
#include "platform/print_device_fake.h"
#include "platform/report_dataset_adapter.h"
#include "platform/report_engine.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"

#include <QTest>

using namespace tavk;

// A dataset read from either engine prints with its fields' types: dates as
// dates, amounts totalled, ids not.
class ReportDatasetAdapterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void snapshotOfADataSet()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table 进货 (编号 integer, 名称 varchar(20), 金额 numeric(19,4), 日期 timestamp)");
        db->exec("insert into 进货 values (1, '螺丝刀', 3, '2026-03-01 00:00:00')");
        db->exec("insert into 进货 values (2, '扳手', 2.5, '2026-03-02 10:30:00')");
        db->exec("insert into 进货 values (3, '停用', 100, '2026-03-03 00:00:00')");
        DataSet ds(db);
        ds.setSql("select 编号,名称,金额,日期 from 进货 order by 编号");
        ds.setUpdateTable("进货");
        ds.setKeyFields("编号");
        ds.open();
        // Leaves 编号 1 and 2 of the three rows. The row with 100 must then be missing from the row
        // count and from the total: 2 rows and 5.50, not 3 rows and 105.50.
        ds.setFilter("编号<3");
        ds.setFiltered(true);
        ds.last();  // the report reads every row whatever the current one

        auto fake = std::make_shared<FakePrintDevice>();
        ReportEngine engine(fake, [](const QString &, const QString &) {});
        engine.loadOrDefault(test::tempDir() + "/没有这个模板.apt");
        addDataset(engine, ds, "进货明细");
        ds.close();  // the snapshot outlives the screen's dataset

        const ReportDataPtr data = engine.datasets().first().data;
        QCOMPARE(data->columnNames(), QStringList({"编号", "名称", "金额", "日期"}));
        QCOMPARE(data->rowCount(), 2);
        QCOMPARE(data->columnKind(0), ReportColumnKind::Integer);
        QCOMPARE(data->columnKind(2), ReportColumnKind::Decimal);
        QCOMPARE(data->columnKind(3), ReportColumnKind::DateTime);
        // A timestamp at midnight is shown as a bare date, while 10:30:00 keeps its time, although
        // both values come from the same DateTime column.
        QCOMPARE(reportValueText(data->value(0, 3)), QString("2026-03-01"));
        QCOMPARE(reportValueText(data->value(1, 3)), QString("2026-03-02 10:30:00"));

        QVERIFY(engine.printWithoutDialog());
        const QStringList texts = fake->printed().first().document.pages[0].texts();
        QVERIFY(texts.contains("扳手"));
        QVERIFY(!texts.contains("停用"));
        QVERIFY2(texts.contains("5.50"), qPrintable(texts.join(" | ")));  // 3 + 2.5
        QVERIFY(!texts.contains("3"));                                       // 编号 1 + 2 is no total
    }
};

TAVK_DB_TEST_CLASS(ReportDatasetAdapterTest)
#include "report_dataset_adapter_test.moc"
