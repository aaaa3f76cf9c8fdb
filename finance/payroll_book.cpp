/*
 * Builds and stores a month's payroll and answers the questions asked before doing so. generate()
 * and regenerate() both run write(), which takes the lock, repeats the month check, reads the
 * employees, sums the month's wage records per employee and inserts one row each before a single
 * commit. The list of fixed parts and the table of sums drive both the reading and the insert, so
 * their order is tied to the column order there. netPay() stores nothing and works on whatever row
 * its caller hands it.
 */
#include "finance/payroll_book.h"

#include "core/services/document_guards.h"
#include "core/services/session.h"

#include <QHash>

namespace tavk {

namespace {

// Each name must exist as a column in both 雇员资料 and 工资表, because the same list builds the select
// and the insert. The position gives the parameter name: 基本工资 is :p0, 其它补贴 is :p5.
const QStringList kPayrollFixedParts = {QStringLiteral("基本工资"), QStringLiteral("特岗补贴"), QStringLiteral("养老补贴"),
                                        QStringLiteral("交通补贴"), QStringLiteral("医疗补贴"), QStringLiteral("其它补贴")};

// A month's sum of one kind of wage record: the table, its employee, rate
// and date columns, and the payroll column it fills.
struct PayrollSum {
    const char *table;
    const char *employee;
    const char *rate;
    const char *date;
    const char *column;
};

// The order must follow the insert in write(): entry 0 fills :s0 (计件工资), entry 3 fills :s3 (奖金).
// Each table also needs a 数量 column, since the shared select reads it by that name.
constexpr PayrollSum kPayrollSums[] = {
    {"计件数据表", "工号", "单件工价", "日期", "计件工资"},
    {"计工数据表", "雇员编号", "工资", "工作日期", "加班工资"},
    {"计罚数据表", "工号", "扣罚", "扣罚日期", "扣发金额"},
    {"计奖数据表", "工号", "奖励", "奖励日期", "奖金"},
};

// A driver may return a date as a date, a date with time, or text. For text the first ten
// characters count, so "2025-03-01 00:00:00" gives 1 March 2025. A null value gives an invalid
// date, which callers must test.
QDate payrollDateOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

const QStringList &PayrollParts::added()
{
    static const QStringList parts = kPayrollFixedParts + QStringList{QStringLiteral("加班工资"), QStringLiteral("计件工资"),
                                                                       QStringLiteral("奖金")};
    return parts;
}

PayrollBook::PayrollBook(Db &db, QDate today) : m_db(db), m_today(today.isValid() ? today : session().gToday) {}

// With today at 10 May 2026, May 2026 passes for generation but is refused for the print, and June
// is refused for both. The start of the books is compared by year and month, so books begun on 20
// March still accept March. Without a readable start date that check is skipped.
std::optional<QString> PayrollBook::monthRefusal(int year, int month, bool forPrint)
{
    const QString notDue = QStringLiteral("所选月份不正确,还未到结算月份!-操作取消");
    if (month < 1 || month > 12 || year > m_today.year())
        return notDue;
    if (year == m_today.year() && (month > m_today.month() || (forPrint && month == m_today.month())))
        return notDue;
    const QDate start = payrollDateOf(m_db.scalar(QStringLiteral("select 建账日期 from 基本资料")));
    if (start.isValid() && (year < start.year() || (year == start.year() && month < start.month())))
        return QStringLiteral("所选月份不能小于建账日期!-操作取消");
    return std::nullopt;
}

bool PayrollBook::generated(int year, int month)
{
    return m_db.scalar(QStringLiteral("select count(*) from 工资表 where 年份=:a and 月份=:b"),
                       {{QStringLiteral("a"), year}, {QStringLiteral("b"), month}})
               .toInt() > 0;
}

int PayrollBook::generate(int year, int month) { return write(year, month, false); }

int PayrollBook::regenerate(int year, int month) { return write(year, month, true); }

int PayrollBook::write(int year, int month, bool replace)
{
    Transaction tr(m_db);
    // One generation at a time: a month that is not there yet has no row
    // to lock. SQLite's write transaction already lets one writer in.
    if (m_db.isPostgres())
        m_db.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('工资表'))"));
    // Checked again under the lock, because a caller's own check may be out of date by the time
    // the user has confirmed.
    if (const auto why = monthRefusal(year, month))
        throw PayrollRefused(*why);
    const DbParamList period = {{QStringLiteral("a"), year}, {QStringLiteral("b"), month}};
    // Replacing does not require the month to exist: with no rows to delete it writes the month
    // just as a first generation would.
    if (replace)
        m_db.exec(QStringLiteral("delete from 工资表 where 年份=:a and 月份=:b"), period);
    else if (generated(year, month))
        throw PayrollRefused(QStringLiteral("所选月份工资数据已统计!-操作取消"));

    // The employees' rows stay locked, so a wage entry or a change of the
    // fixed parts lands wholly before or after this month's snapshot.
    const DbRows staff = selectForUpdate(
        m_db, QStringLiteral("select 编号,") + kPayrollFixedParts.join(QLatin1Char(',')) +
                  QStringLiteral(" from 雇员资料 where 离职=0 order by 编号"));

    const QDate first(year, month, 1);
    // The end is exclusive, so December 2025 runs from 2025-12-01 to before 2026-01-01 and a time
    // of day on the last date is still inside.
    const DbParamList range = {{QStringLiteral("a"), first}, {QStringLiteral("b"), first.addMonths(1)}};
    QHash<QString, QHash<int, Money>> sums;
    for (const PayrollSum &s : kPayrollSums) {
        const QString date = QString::fromUtf8(s.date);
        const DbRows records = m_db.select(QStringLiteral("select %1 as 员工,数量,%2 as 单价 from %3 where %4>=:a and %4<:b")
                                               .arg(QString::fromUtf8(s.employee), QString::fromUtf8(s.rate),
                                                    QString::fromUtf8(s.table), date),
                                           range);
        QHash<int, Money> &column = sums[QString::fromUtf8(s.column)];
        // Multiplied here and not in SQL, so that the rounding is Money's on either database.
        // Records of employees who are not in staff are summed too, but the insert loop never
        // looks them up.
        for (const QVariantList &r : records.rows)
            column[r.value(0).toInt()] += Money::fromVariant(r.value(1)) * Money::fromVariant(r.value(2));
    }

    const QString insert = QStringLiteral("insert into 工资表(员工编号,年份,月份,") + kPayrollFixedParts.join(QLatin1Char(',')) +
                           QStringLiteral(",计件工资,加班工资,扣发金额,奖金) values (:id,:y,:m,:p0,:p1,:p2,:p3,:p4,:p5,"
                                          ":s0,:s1,:s2,:s3)");
    for (int row = 0; row < staff.size(); ++row) {
        const int id = staff.value(row, QStringLiteral("编号")).toInt();
        DbParamList values = {{QStringLiteral("id"), id}, {QStringLiteral("y"), year}, {QStringLiteral("m"), month}};
        for (int i = 0; i < kPayrollFixedParts.size(); ++i) {
            const QVariant v = staff.value(row, kPayrollFixedParts[i]);
            // An empty part stays empty in the payroll row instead of becoming 0; netPay() counts
            // both alike.
            values.append({QStringLiteral("p%1").arg(i), v.isNull() ? QVariant() : Money::fromVariant(v).toVariant()});
        }
        int i = 0;
        for (const PayrollSum &s : kPayrollSums) {
            // Without a record of the kind the column stays empty.
            const QHash<int, Money> &column = sums[QString::fromUtf8(s.column)];
            const auto it = column.constFind(id);
            values.append({QStringLiteral("s%1").arg(i++), it == column.constEnd() ? QVariant() : it->toVariant()});
        }
        m_db.exec(insert, values);
    }
    tr.commit();
    // With no current employees this is 0 and generated() still answers no for the month.
    return staff.size();
}

// The caller supplies the lookup, so any row source works. Additions of 3000 and 200 with a
// deduction of 50 give 3150; larger deductions give a negative result.
Money PayrollBook::netPay(const std::function<QVariant(const QString &)> &column)
{
    Money net;
    for (const QString &part : PayrollParts::added())
        net += Money::fromVariant(column(part));
    return net - Money::fromVariant(column(QString::fromUtf8(PayrollParts::deducted)));
}

// The lock makes the count and the insert one step, so two workstations cannot both find the year
// absent and add it twice. Its key differs from the one in write(), so a running generation does
// not hold it up.
void PayrollBook::ensureYearRow()
{
    const QString year = QString::number(m_today.year()) + QStringLiteral("年");
    Transaction tr(m_db);
    if (m_db.isPostgres())
        m_db.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('公共数据表.16'))"));
    if (m_db.scalar(QStringLiteral("select count(*) from 公共数据表 where 类别=16 and 类别名字=:a"), {{QStringLiteral("a"), year}})
            .toInt() == 0)
        m_db.exec(QStringLiteral("insert into 公共数据表(删除,类别,类别名字)values(1,16,:a)"), {{QStringLiteral("a"), year}});
    tr.commit();
}

}  // namespace tavk
