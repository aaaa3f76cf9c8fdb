/*
 * Fills the database with orders, audited stock documents, stock-takings, stock rows and repair
 * jobs, then times the alert counters of the navigation pages. Rows gathers the generated rows and
 * hands them to the Db in batches, and one transaction commits them all before the counters are
 * timed. States and shops follow from remainders of the row number, not from chance, so the same
 * product count gives the same rows. Each page is then timed for shop 0 and shop 1, and its eight
 * counts are printed beside the median.
 */
#include "bench/navigation_bench.h"

#include "bench/floor.h"

#include "core/services/data_module.h"
#include "core/services/ledger_codes.h"
#include "core/services/navigation_counters.h"

#include <QElapsedTimer>
#include <cstdio>

namespace tavk::bench {

namespace {

// Rows in batches of one multi-row insert each; flush() writes the rest.
class Rows {
public:
    // Holds the Db by reference, so the Db must outlive the object. Nothing is written on
    // destruction: rows added since the last full batch are lost unless the caller ends with
    // flush().
    Rows(Db &db, const char *table, QStringList columns) : m_db(db), m_table(QString::fromUtf8(table)), m_columns(std::move(columns)) {}
    void add(QVariantList row)
    {
        m_rows.append(std::move(row));
        if (m_rows.size() == 4096)
            flush();
    }
    void flush()
    {
        if (!m_rows.isEmpty())
            m_db.insertRows(m_table, m_columns, m_rows);
        m_rows.clear();
    }

private:
    Db &m_db;
    QString m_table;
    QStringList m_columns;
    QVector<QVariantList> m_rows;
};

// numberColumn is kept per kind because 仓库进仓主表 calls its number 进仓单号 where the other tables use
// 单号.
struct AuditedKind {
    const char *header;
    const char *numberColumn;
    const char *prefix;
    int code;
};

}  // namespace

void runNavigationCounterTimings(Db &db, int products)
{
    using namespace ledger;
    // The minimum of ten keeps some rows in a small catalogue; 1,000 products give 50 orders and
    // 100 documents of each kind.
    const int orders = std::max(10, products / 20);
    const int documents = std::max(10, products / 10);
    QElapsedTimer t;
    t.start();
    {
        Transaction tx(db);
        // Orders of five lines, one in ten still open.
        for (const auto &[header, lines, prefix] :
             {std::tuple{"进货订单主表", "进货订单明细", "K"}, std::tuple{"销售订单主表", "销售订单明细", "D"}}) {
            Rows h(db, header, {QStringLiteral("订单号"), QStringLiteral("完成"), QStringLiteral("终止"), QStringLiteral("shopid")});
            Rows l(db, lines, {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("数量"), QStringLiteral("完成")});
            for (int i = 0; i < orders; ++i) {
                const QString no = QString::fromUtf8(prefix) + QStringLiteral("B%1").arg(i, 10, 10, QLatin1Char('0'));
                // Open orders have an even i, so 1 + i % 2 puts all of them in shop 1.
                const bool open = i % 10 == 0;
                h.add({no, open ? 0 : -1, 0, 1 + i % 2});
                for (int j = 0; j < 5; ++j)
                    l.add({no, 1 + (i * 5 + j) % products, 3, open && j % 2 == 0 ? 0 : -1});
            }
            h.flush();
            l.flush();
        }
        // Stock documents of every audited kind, one in twenty unaudited.
        const AuditedKind kinds[] = {
            {"仓库进仓主表", "进仓单号", "JC", audit::WarehousingReceipt},
            {"仓库调拨主表", "单号", "H", audit::StockTransfer},
            {"仓库领料主表", "单号", "E", audit::MaterialRequisition},
            {"仓库退料主表", "单号", "Y", audit::MaterialReturn},
            {"产品组装主表", "单号", "V", audit::Assembly},
            {"产品拆分主表", "单号", "Q", audit::ProductSplit},
            {"产品报损溢主表", "单号", "M", audit::LossOverage},
        };
        // One audit writer serves all the kinds and is flushed after the loop, while each kind's
        // header writer must be flushed before it goes out of scope.
        Rows a(db, "财_审核", {QStringLiteral("单号"), QStringLiteral("业务编号"), QStringLiteral("审核"), QStringLiteral("shopid")});
        for (const AuditedKind &k : kinds) {
            Rows h(db, k.header, {QString::fromUtf8(k.numberColumn), QStringLiteral("shopid")});
            for (int i = 0; i < documents; ++i) {
                const QString no = QString::fromUtf8(k.prefix) + QStringLiteral("B%1").arg(i, 10, 10, QLatin1Char('0'));
                h.add({no, 1 + i % 2});
                // The audit row repeats the header's number and shop and adds the kind's code. The
                // unaudited ones have an even i, so they too all fall in shop 1.
                a.add({no, k.code, i % 20 == 0 ? 0 : -1, 1 + i % 2});
            }
            h.flush();
        }
        a.flush();
        {
            Rows g(db, "仓库盘点主表", {QStringLiteral("盘点单号"), QStringLiteral("更新"), QStringLiteral("shopid")});
            for (int i = 0; i < orders; ++i)
                g.add({QStringLiteral("GB%1").arg(i, 10, 10, QLatin1Char('0')), i % 50 == 0 ? 0 : -1, 1 + i % 2});
            g.flush();
        }
        // Every product in two more warehouses, one row in a hundred below zero.
        db.exec(QStringLiteral("insert into 仓库资料(仓库编号,仓库名字,shopid) values(901,'分店一仓',1),(902,'分店二仓',2)"));
        {
            Rows s(db, "仓库库存", {QStringLiteral("商品编号"), QStringLiteral("仓库编号"), QStringLiteral("数量")});
            // Adding w puts the negative rows on different products: 99, 199 and so on in
            // warehouse 901, 98, 198 and so on in 902. The other rows hold 10 to 16.
            for (int p = 1; p <= products; ++p)
                for (int w : {901, 902})
                    s.add({p, w, (p + w) % 100 == 0 ? -3 : 10 + p % 7});
            s.flush();
        }
        {
            Rows r(db, "Quenda_维护资料", {QStringLiteral("报障单号"), QStringLiteral("完成"), QStringLiteral("收款"), QStringLiteral("shopid")});
            Rows f(db, "Quenda_业务跟进", {QStringLiteral("业务单号"), QStringLiteral("完成"), QStringLiteral("shopid")});
            for (int i = 0; i < orders; ++i) {
                const QString no = QStringLiteral("BB%1").arg(i, 10, 10, QLatin1Char('0'));
                // Job 0 has both flags open; job 5 has only 收款 open and lies in shop 2.
                r.add({no, i % 10 == 0 ? 0 : -1, i % 5 == 0 ? 0 : -1, 1 + i % 2});
                f.add({no, i % 3 == 0 ? 0 : -1, 1 + i % 2});
            }
            r.flush();
            f.flush();
        }
        tx.commit();
    }
    // Renews the statistics the query planner works from, after the commit and before the counters
    // are timed, so that plans suit the filled tables. Its time is part of the generation figure
    // printed next.
    db.execScript(QStringLiteral("ANALYZE;"));
    std::printf("generate %d orders of 5 lines per side, %d documents of each audited stock kind, stock rows in 2 more "
                "warehouses: %.1f ms\n",
                orders, documents, t.nsecsElapsed() / 1e6);

    // What a page's showing costs: the request, its counts and the row,
    // as the page runs it.
    for (int page = navpage::Purchasing; page <= navpage::ComputerShop; ++page)
        for (int shop : {0, 1}) {
            // Only the request is timed. The counts on the printed line come from a separate call
            // after it, so that call does not weigh on the median.
            const double ms = medianOf(9, [&] {
                DM()->insertRequest(QStringLiteral("showrunning"),
                                    {{QStringLiteral("showid"), page}, {QStringLiteral("shopid"), shop}});
            });
            const NavigationCounts c = countNavigationAlerts(db, page, shop);
            std::printf("navigation counters page %d, %s (%d %d %d %d %d %d %d %d): median %.1f ms (limit 100 ms)\n", page,
                        shop == 0 ? "all branches" : "branch 1", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], ms);
        }
    std::fflush(stdout);
}

}  // namespace tavk::bench
