#include "platform/background_select.h"
#include "platform/dataset.h"
#include "platform/money.h"
#include "tests/common/testdb.h"
#include "tests/common/testmain.h"
#include "tests/common/test_values.h"

#include <QTest>
#include <stdexcept>
#include <thread>

using namespace tavk;

namespace {

// 1,234 numbered rows with a name and an amount; every seventh has no amount.
DbPtr numberedRowsDb()
{
    auto db = test::freshEmptyDb();
    db->exec("create table 流水 (编号 integer, 名称 varchar(20), 金额 numeric(19,4))");
    QVector<QVariantList> rows;
    for (int i = 1; i <= 1234; ++i)
        rows << QVariantList{i, QStringLiteral("行%1").arg(i),
                             i % 7 == 0 ? QVariant() : Money::fromString(QStringLiteral("%1.25").arg(i)).toVariant()};
    db->insertRows("流水", {"编号", "名称", "金额"}, rows);
    return db;
}

const char *const kNumberedSelect = "select 编号,名称,金额 from 流水 where 编号 >= :a order by 编号";

}  // namespace

class BackgroundSelectTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every kind of column reads as a plain select reads it: the same
    // declared types, value types and values, nulls included (on
    // PostgreSQL the pieces come through the client library directly).
    void valuesReadAsThePlainSelectReadsThem()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table 样本 (编号 integer, 小号 smallint, 大号 bigint, 名称 varchar(20), 金额 numeric(19,4), "
                 "时间 timestamp, 日子 date, 备注 text)");
        db->exec("insert into 样本 values (1, 2, 3000000000, 'O''Brien 中文', 12.3456, '2026-03-01 13:45:07', "
                 "'2026-03-02', '?:a'), (2, null, null, null, null, null, null, null)");
        const QString sql = "select 编号,小号,大号,名称,金额,时间,日子,备注,金额*2 as 双倍,'?' as 问号 from 样本 "
                            "where 名称 = :n or 编号 = :k or 时间 > :t order by 编号";
        const DbParamList params{{"n", "O'Brien 中文"}, {"k", 2}, {"t", QDateTime(QDate(2030, 1, 1), QTime(0, 0))}};
        const DbRows plain = db->select(sql, params);
        QCOMPARE(plain.size(), 2);
        // In the background, and in pieces of one row on the connection
        // itself (its first row found by the driver, the next stepped on).
        DbRows background, pieces;
        BackgroundSelect::run(db, sql, params, [&](DbRows &&rows) { background = std::move(rows); });
        int calls = 0;
        db->selectInPieces(sql, params, 1, 1, [&](DbRows &&rows) {
            ++calls;
            pieces.append(std::move(rows));
            return true;
        });
        QVERIFY(calls >= 2);
        for (const DbRows *got : {&background, &pieces}) {
            QCOMPARE(got->columns, plain.columns);
            QCOMPARE(got->size(), 2);
            for (int c = 0; c < plain.columns.size(); ++c) {
                QCOMPARE(got->types.value(c), plain.types.value(c));
                for (int r = 0; r < 2; ++r) {
                    const QVariant a = got->rows[r][c], b = plain.rows[r][c];
                    QVERIFY2(a.metaType() == b.metaType() && a.isNull() == b.isNull() && a == b,
                             qPrintable(QString("%1 row %2: %3 (%4) vs %5 (%6)").arg(plain.columns[c]).arg(r)
                                            .arg(a.toString(), a.metaType().name(), b.toString(), b.metaType().name())));
                }
            }
            QCOMPARE(got->rows[0][3].toString(), QString("O'Brien 中文"));
            QCOMPARE(got->rows[0][7].toString(), QString("?:a"));
        }
        // No row: one empty piece that names the columns, read again alike.
        for (int run = 0; run < 2; ++run) {
            QList<DbRows> none;
            db->selectInPieces(sql, {{"n", "没有"}, {"k", 9}, {"t", QDateTime(QDate(2030, 1, 1), QTime(0, 0))}}, 1, 1,
                               [&](DbRows &&rows) {
                                   none << std::move(rows);
                                   return true;
                               });
            QCOMPARE(none.size(), 1);
            QCOMPARE(none[0].size(), 0);
            QCOMPARE(none[0].columns, plain.columns);
        }
    }

    // Texts and numbers that come again and again, among others that never
    // do, read as the plain select reads them, however the rows come: in
    // pieces of a few rows or through the server's cursor. The few hundred
    // texts (prefixes of one another, the empty text beside null, long and
    // Chinese ones) meet in the reader's places for repeated texts, so a
    // text shared by mistake shows as another row's.
    void repeatedTextsReadAsWritten()
    {
        auto db = test::freshEmptyDb();
        db->exec("create table 重复 (编号 integer, 名称 varchar(80), 金额 numeric(19,4), 备注 varchar(40))");
        QStringList names{"", "a", "ab", "abc", "ba", "甲", "甲乙", "乙甲"};
        for (int i = 0; i < 300; ++i)
            names << (i % 3 == 0 ? QStringLiteral("商品%1").arg(i)
                                 : i % 3 == 1 ? QString(50, QLatin1Char('x')) + QString::number(i) : QString::number(i));
        QVector<QVariantList> rows;
        for (int i = 0; i < 3000; ++i) {
            const QVariant name = i % 97 == 0 ? QVariant() : QVariant(names[(i * 7919) % names.size()]);
            const QVariant amount = i % 89 == 0 ? QVariant()
                                                : Money::fromString(QStringLiteral("%1.%2").arg(i % 40).arg(i % 7)).toVariant();
            rows << QVariantList{i, name, amount, QStringLiteral("备注%1").arg(i)};
        }
        db->insertRows("重复", {"编号", "名称", "金额", "备注"}, rows);
        const QString sql = "select 编号,名称,金额,备注 from 重复 order by 编号";
        const DbRows plain = db->select(sql);
        QCOMPARE(plain.size(), 3000);
        for (const bool soon : {false, true}) {
            DbRows read;
            db->selectInPieces(sql, {}, 7, 113, [&](DbRows &&piece) {
                read.append(std::move(piece));
                return true;
            }, soon);
            QCOMPARE(read.size(), plain.size());
            for (int r = 0; r < plain.size(); ++r)
                for (int c = 0; c < 4; ++c) {
                    const QVariant a = read.rows[r][c], b = plain.rows[r][c];
                    QVERIFY2(a.isNull() == b.isNull() && a.toString() == b.toString(),
                             qPrintable(QString("row %1 column %2: %3 vs %4").arg(r).arg(c).arg(a.toString(), b.toString())));
                }
        }
    }

    // Pieces a reader converted beforehand, on its own thread and with room
    // for the calculated field, and pieces as read make the same list as
    // the whole result opened at once: the same values of the same types,
    // the calculated field included.
    void piecesConvertedByTheReader()
    {
        auto db = numberedRowsDb();
        const DbParamList params{{"a", 1}};
        auto prepare = [&](DataSet &ds) {
            ds.setSql(kNumberedSelect);
            for (const auto &[name, value] : params)
                ds.setParam(name, value);
            ds.addCalculatedField("双倍", FieldType::Money);
            connect(&ds, &DataSet::calcFields, &ds,
                    [&ds] { ds.fieldByName("双倍").setMoney(ds.fieldByName("金额").asMoney() * Money(2)); });
        };
        DataSet whole(db), pieced(db);
        prepare(whole);
        prepare(pieced);
        whole.open();
        QList<DbRows> read;
        db->selectInPieces(kNumberedSelect, params, 100, 300, [&](DbRows &&piece) {
            read << std::move(piece);
            return true;
        });
        QCOMPARE(read.size(), 5);
        pieced.openWithRows(std::move(read[0]));
        const DataSet::RowConversion conversion = pieced.rowConversion();
        QCOMPARE(conversion.room, 1);
        std::thread([&] {
            conversion.convert(read[1]);
            conversion.convert(read[3]);
        }).join();
        QVERIFY(read[1].converted && read[3].converted && !read[2].converted);
        QCOMPARE(read[1].rows[0].size(), 4);
        pieced.holdRows(std::move(read[1]));
        pieced.holdRows(std::move(read[2]));
        pieced.showHeldRows();
        pieced.appendRows(std::move(read[3]));
        pieced.appendRows(std::move(read[4]));
        QCOMPARE(pieced.recordCount(), whole.recordCount());
        for (int r = 0; r < whole.recordCount(); ++r)
            for (int f = 0; f < 4; ++f) {
                const QVariant a = pieced.valueAt(r, f), b = whole.valueAt(r, f);
                QVERIFY2(a.metaType() == b.metaType() && a == b,
                         qPrintable(QString("row %1 field %2: %3 (%4) vs %5 (%6)").arg(r).arg(f)
                                        .arg(a.toString(), a.metaType().name(), b.toString(), b.metaType().name())));
            }
        QCOMPARE(Money::fromVariant(pieced.valueAt(1233, 3)), Money::fromString("2468.5"));
    }

    // A read through the server's cursor that stops, or fails in its
    // receiver, while the next piece is already asked for: the connection
    // is left out of the read's transaction and goes on reading and
    // writing.
    void aCursorReadLeftHalfWay()
    {
        auto db = numberedRowsDb();
        int pieces = 0;
        db->selectInPieces(kNumberedSelect, {{"a", 1}}, 10, 100, [&](DbRows &&) { return ++pieces < 3; }, true);
        QCOMPARE(pieces, 3);
        QCOMPARE(db->scalar("select count(*) from 流水").toInt(), 1234);
        pieces = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, db->selectInPieces(kNumberedSelect, {{"a", 1}}, 10, 100, [&](DbRows &&) -> bool {
            if (++pieces == 2)
                throw DbError("收不下", {});
            return true;
        }, true));
        QCOMPARE(pieces, 2);
        {
            Transaction tx(*db);
            db->exec("delete from 流水 where 编号 > 1000");
            tx.commit();
        }
        QCOMPARE(db->scalar("select count(*) from 流水").toInt(), 1000);
        int rows = 0;
        db->selectInPieces(kNumberedSelect, {{"a", 1}}, 10, 100, [&](DbRows &&r) {
            rows += r.size();
            return true;
        }, true);
        QCOMPARE(rows, 1000);
    }

    // A lead select gives the first piece where it finds that many rows,
    // and the cursor reads on after them in the lead's snapshot: a row
    // committed meanwhile before the others neither shifts nor repeats a
    // row. A lead short of rows is read as if there were none. (SQLite
    // has no lead: its rows are read as they stand.)
    void aLeadGivesTheFirstPieceInTheCursorsSnapshot_data()
    {
        QTest::addColumn<QString>("lead");
        QTest::addColumn<bool>("leads");
        // The lead's rows are marked here to tell where the first piece
        // came from.
        QTest::newRow("ten rows") << "select 编号,'领'||名称 as 名称,金额 from 流水 where 编号 >= :a and 编号 <= 10 order by 编号"
                                  << true;
        QTest::newRow("too few") << "select 编号,'领'||名称 as 名称,金额 from 流水 where 编号 < 10 order by 编号" << false;
        QTest::newRow("none") << QString() << false;
    }
    void aLeadGivesTheFirstPieceInTheCursorsSnapshot()
    {
        QFETCH(QString, lead);
        QFETCH(bool, leads);
        auto db = numberedRowsDb();
        if (!db->isPostgres())
            QSKIP("a lead is read by PostgreSQL's cursor alone");
        auto other = test::secondConnection(*db);
        QList<int> read;
        int pieces = 0, marked = 0;
        db->selectInPieces(kNumberedSelect, {{"a", 0}}, 10, 100, [&](DbRows &&r) {
            if (pieces++ == 0)
                other->exec("insert into 流水 (编号,名称,金额) values (0,'新行',1)");
            for (int i = 0; i < r.size(); ++i) {
                read << r.value(i, "编号").toInt();
                marked += r.value(i, "名称").toString().startsWith(QStringLiteral("领"));
            }
            return true;
        }, true, lead);
        QCOMPARE(marked, leads ? 10 : 0);
        QCOMPARE(read.size(), 1234);
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(read[i], i + 1);
        QCOMPARE(pieces, 14);
        // The next read sees the row committed meanwhile.
        int rows = 0;
        db->selectInPieces(kNumberedSelect, {{"a", 0}}, 10, 100, [&](DbRows &&r) {
            rows += r.size();
            return true;
        }, true, lead);
        QCOMPARE(rows, 1235);
    }

    // A lead whose columns are not the list's is refused once the list's
    // rows come, and the connection reads on afterwards.
    void aLeadOfOtherColumnsIsRefused()
    {
        auto db = numberedRowsDb();
        if (!db->isPostgres())
            QSKIP("a lead is read by PostgreSQL's cursor alone");
        for (const char *lead : {"select 编号,名称 from 流水 where 编号 <= 10 order by 编号",
                                 "select 编号,名称,编号 as 金额 from 流水 where 编号 <= 10 order by 编号"}) {
            int pieces = 0;
            QVERIFY_THROWS_EXCEPTION(DbError, db->selectInPieces(kNumberedSelect, {{"a", 0}}, 10, 100, [&](DbRows &&) {
                ++pieces;
                return true;
            }, true, QString::fromUtf8(lead)));
            QCOMPARE(pieces, 1);
        }
        QCOMPARE(db->scalar("select count(*) from 流水").toInt(), 1234);
    }

    // The rows come in a small first piece, then in pieces of the given
    // size, and together are exactly what a plain select reads.
    void piecesAddUpToThePlainSelect()
    {
        auto db = numberedRowsDb();
        const DbParamList params{{"a", 1}};
        QList<int> sizes;
        DbRows all;
        BackgroundSelect::run(db, kNumberedSelect, params, [&](DbRows &&rows) {
            sizes << rows.size();
            if (all.columns.isEmpty())
                all.columns = rows.columns;
            QCOMPARE(rows.columns, all.columns);
            all.rows << rows.rows;
        }, 100, 500);
        QCOMPARE(sizes, (QList<int>{100, 500, 500, 134}));
        const DbRows plain = db->select(kNumberedSelect, params);
        QCOMPARE(all.columns, plain.columns);
        QCOMPARE(all.rows.size(), plain.rows.size());
        for (int r = 0; r < plain.size(); ++r)
            for (int c = 0; c < plain.columns.size(); ++c)
                QCOMPARE(Db::fromDb(all.rows[r][c]), Db::fromDb(plain.rows[r][c]));
    }

    // An empty result still hands over one piece, with the columns; a failing
    // select throws its database error and hands over nothing.
    void emptyAndFailingSelects()
    {
        auto db = numberedRowsDb();
        int calls = 0;
        QStringList columns;
        BackgroundSelect::run(db, kNumberedSelect, {{"a", 5000}}, [&](DbRows &&rows) {
            ++calls;
            columns = rows.columns;
            QVERIFY(rows.isEmpty());
        });
        QCOMPARE(calls, 1);
        QCOMPARE(columns.size(), 3);

        calls = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, BackgroundSelect::run(db, "select * from 没有的表", {},
                                                                [&](DbRows &&) { ++calls; }));
        QCOMPARE(calls, 0);
        // The caller's connection is untouched and still reads.
        QCOMPARE(db->scalar("select count(*) from 流水").toInt(), 1234);
    }

    // Read on the caller's own connection (where no second one can be
    // opened), the pieces follow whatever the connection ran before: a
    // kept select, a half-read one, a write.
    void piecesOnTheSameConnection()
    {
        auto db = numberedRowsDb();
        QCOMPARE(db->select(kNumberedSelect, {{"a", 1200}}).size(), 35);
        db->exec("update 流水 set 名称 = :n where 编号 = 1", {{"n", "第一行"}});
        int rows = 0;
        QString firstName;
        db->selectInPieces(kNumberedSelect, {{"a", 1}}, 10, 1000, [&](DbRows &&r) {
            if (rows == 0 && !r.isEmpty())
                firstName = r.value(0, "名称").toString();
            rows += r.size();
            return rows < 500;  // stops half-way
        });
        QCOMPARE(firstName, QString("第一行"));
        QCOMPARE(rows, 1010);
        // The connection goes on after a stopped read.
        QCOMPARE(db->scalar("select count(*) from 流水").toInt(), 1234);
        rows = 0;
        db->selectInPieces(kNumberedSelect, {{"a", 1}}, 100, 100, [&](DbRows &&r) {
            rows += r.size();
            return true;
        });
        QCOMPARE(rows, 1234);
    }

    // The reader's connection is a fresh one for every select: it keeps
    // the same large page cache as the program's own, or a long report's
    // joins read the same pages from the file over and over.
    void theReaderKeepsALargePageCache()
    {
        auto db = numberedRowsDb();
        if (!db->isSqlite())
            QSKIP("a setting of the file engine");
        const QString sql = "select cache_size from pragma_cache_size()";
        int reader = 0;
        BackgroundSelect::run(db, sql, {}, [&](DbRows &&rows) {
            if (!rows.isEmpty())
                reader = rows.rows[0][0].toInt();
        });
        // Negative: a size in KiB.
        QVERIFY2(db->scalar(sql).toInt() <= -65536, qPrintable(db->scalar(sql).toString()));
        QVERIFY2(reader <= -65536, qPrintable(QString::number(reader)));
    }

    // A piece the caller can't take stops the reading: its exception comes
    // out of run() and no later piece is handed over.
    void aFailingHandlerStopsTheReading()
    {
        auto db = numberedRowsDb();
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BackgroundSelect::run(db, kNumberedSelect, {{"a", 1}}, [&](DbRows &&) {
            if (++calls == 2)
                throw std::runtime_error("满了");
        }, 100, 100));
        QCOMPARE(calls, 2);
    }

    // A dataset opened on the first piece and given the rest gives the same
    // rows, types, calculated values and filtered view as one opened in one
    // go, and keeps its current row while rows are added.
    void datasetTakesItsRowsInPieces()
    {
        auto db = numberedRowsDb();
        const auto make = [&db] {
            auto ds = std::make_unique<DataSet>(db);
            ds->setSql(kNumberedSelect);
            ds->setParam("a", 1);
            ds->addCalculatedField("双倍", FieldType::Money);
            DataSet *raw = ds.get();
            QObject::connect(raw, &DataSet::calcFields, raw, [raw] {
                raw->fieldByName("双倍").setMoney(raw->fieldByName("金额").asMoney() * Money(2));
            });
            ds->setFilter("金额 > 100");
            ds->setFiltered(true);
            return ds;
        };
        auto whole = make();
        whole->open();

        auto pieces = make();
        bool opened = false;
        BackgroundSelect::run(db, kNumberedSelect, {{"a", 1}}, [&](DbRows &&rows) {
            if (!opened) {
                opened = true;
                pieces->openWithRows(std::move(rows));
                QVERIFY(pieces->locate("编号", 150));
            } else {
                pieces->appendRows(std::move(rows));
            }
        }, 200, 300);
        QCOMPARE(pieces->fieldByName("编号").asInt(), 150);
        QCOMPARE(pieces->recordCount(), whole->recordCount());
        QCOMPARE(pieces->fieldByName("金额").type(), FieldType::Money);
        pieces->first();
        whole->first();
        while (!whole->eof()) {
            QCOMPARE(pieces->fieldByName("编号").asInt(), whole->fieldByName("编号").asInt());
            QCOMPARE(pieces->fieldByName("双倍").asMoney(), whole->fieldByName("双倍").asMoney());
            pieces->next();
            whole->next();
        }
        QVERIFY(pieces->eof());
        pieces->last();
        QCOMPARE(pieces->fieldByName("双倍").asMoney(), test::M("2468.5"));

        // Rows of another select don't fit.
        DbRows other;
        other.columns = QStringList{"编号"};
        other.rows << QVariantList{1};
        QVERIFY_THROWS_EXCEPTION(DataSetError, pieces->appendRows(std::move(other)));
    }
};

TAVK_DB_TEST_CLASS(BackgroundSelectTest)
#include "background_select_test.moc"
