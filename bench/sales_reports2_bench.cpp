#include "bench/sales_reports2_bench.h"

#include "bench/floor.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/desktop_fake.h"
#include "reports/report_screen.h"
#include "reports/report_spec.h"

#include <QDateEdit>
#include <QRadioButton>
#include <cstdio>

namespace tavk::bench {

void runSalesReport2Timings(Db &db)
{
    FakeDesktop desktop;
    Session &s = session();
    s.gToday = QDate(2026, 12, 31);
    s.gMonthStart = QDate(2026, 12, 1);
    s.gMachineNo = 1;
    // The POS desk's bills and lines, as many as the sales bills: the
    // generated sales copied under P numbers with the amounts the desk
    // writes per line.
    if (db.scalar(QStringLiteral("select count(*) as n from 销售POS明细")).toInt() == 0) {
        Transaction tr(db);
        db.exec(QStringLiteral(
            "insert into 销售POS主表(销售单号,输入日期,销售日期,客户编号,销售仓库,折扣金额,销售总额,收款员,实收金额,机号,shopid) "
            "select 'P'||substr(销售单号,2),输入日期,销售日期,客户编号,销售仓库,0,销售总额,1,销售总额,1,shopid from 销售主表"));
        db.exec(QStringLiteral(
            "insert into 销售POS明细(单号,商品编号,单位编号,数量,商品价格,进价,销售金额,进货金额) "
            "select 'P'||substr(单号,2),商品编号,单位编号,数量,商品价格,进价,round(数量*商品价格,4),round(数量*进价,4) "
            "from 销售明细"));
        if (db.scalar(QStringLiteral("select count(*) as n from 操作员 where 编号=1")).toInt() == 0)
            db.exec(QStringLiteral("insert into 操作员(编号,操作员) values (1,'收银员')"));
        tr.commit();
    }
    const int lines = db.scalar(QStringLiteral("select count(*) as n from 销售明细")).toInt();
    auto day = [&db](const char *sql) {
        return QDate::fromString(db.scalar(QString::fromUtf8(sql)).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    };
    const QDate first = day("select min(销售日期) as d from 销售主表");
    const QDate last = day("select max(销售日期) as d from 销售主表");
    struct Range {
        const char *name;
        QDate from, to;
    };
    const Range ranges[] = {{"one month", first, first.addMonths(1).addDays(-1)}, {"every day", first, last}};
    for (const char *form : {"TYxsndhzfrm", "TYsxmlhzfrm", "TGzlcfrm", "TYxsdjhzfrm", "TXposprotjfrm", "TXposlsfrm",
                             "Tposmxfrm"}) {
        const ReportSpec *spec = findReportSpec(QString::fromLatin1(form));
        if (!spec)
            continue;
        ReportScreen screen(*spec);
        screen.resize(1200, 700);
        if (!screen.stateButtons.isEmpty())
            screen.stateButtons.last()->setChecked(spec->formName != QLatin1String("TYxsndhzfrm"));
        for (const Range &r : ranges) {
            screen.dt1->setDate(r.from);
            screen.dt2->setDate(r.to);
            int rows = 0;
            const double ms = medianOf(3, [&] {
                screen.b1Click();
                rows = screen.q1->isOpen() ? screen.q1->recordCount() : 0;
            });
            std::printf("report %s %s, %s, over %d sales lines (%d rows): median %.1f ms (limit 2000 ms)\n", form,
                        spec->caption.toUtf8().constData(), r.name, lines, rows, ms);
            std::fflush(stdout);
        }
    }
}

}  // namespace tavk::bench
