#include "reports/report_totals.h"

#include "platform/background_select.h"
#include "platform/dataset_values.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace tavk {

void applyReportCalcs(const QList<ReportCalc> &calcs, ReportRowAccess &row)
{
    auto m = [&row](const QString &f) { return f.isEmpty() ? Money() : row.money(f); };
    for (const ReportCalc &c : calcs) {
        Money v;
        if (c.kind == ReportCalcKind::SideSettled || c.kind == ReportCalcKind::SideBalance) {
            const bool own = m(c.b).isZero(), other = m(c.a).isZero();
            if (!own && !other)
                continue;  // stays empty
            if (c.kind == ReportCalcKind::SideSettled)
                v = other ? Money() - m(c.c) : m(c.c);
            else
                v = other ? Money() - (m(c.b) - m(c.c)) : m(c.a) - m(c.c);
            row.set(c.field, v);
            continue;
        }
        if (c.kind == ReportCalcKind::MinusWhere) {
            const QString column = c.c.section(QLatin1Char('='), 0, 0);
            if (row.text(column) != c.c.section(QLatin1Char('='), 1))
                continue;
            row.set(c.field, m(c.a) - m(c.b));
            continue;
        }
        switch (c.kind) {
        case ReportCalcKind::Times: v = m(c.a) * m(c.b); break;
        case ReportCalcKind::Minus: v = m(c.a) - m(c.b); break;
        case ReportCalcKind::Over: v = m(c.a) / m(c.b); break;
        case ReportCalcKind::Discounted: v = m(c.a).percent(Money::fromRaw(100 * Money::Scale) - m(c.b)); break;
        case ReportCalcKind::MinusTimes: v = (m(c.a) - m(c.b)) * m(c.c); break;
        case ReportCalcKind::IfPositive:
        case ReportCalcKind::IfNegative: {
            // The value stands only in the column of the sign's side.
            const Money sign = m(c.b);
            if (c.kind == ReportCalcKind::IfPositive ? sign > Money() : sign < Money())
                row.set(c.field, m(c.a));
            else
                row.set(c.field, std::nullopt);
            continue;
        }
        default: break;
        }
        row.set(c.field, v);
    }
}

namespace {

// A row as read, with the calculated fields beside it: what the whole-result
// figures are added up from without loading the rows into a dataset.
class ReadRowAccess : public ReportRowAccess {
public:
    ReadRowAccess(const QList<ReportCalc> &calcs, const QStringList &columns)
    {
        for (int i = 0; i < columns.size(); ++i)
            m_columns.insert(columns[i].toLower(), i);
        for (int i = 0; i < calcs.size(); ++i)
            m_calcIndex.insert(calcs[i].field.toLower(), i);
        m_calcValues.resize(calcs.size());
    }
    void setRow(const QVariantList *row)
    {
        m_row = row;
        std::fill(m_calcValues.begin(), m_calcValues.end(), std::nullopt);
    }
    // The value a field shows in this row (calculated fields first, as in
    // the dataset); nullopt for an empty or non-numeric value.
    std::optional<Money> number(const QString &lowerField) const
    {
        if (auto c = m_calcIndex.constFind(lowerField); c != m_calcIndex.cend())
            return m_calcValues[*c];
        if (auto i = m_columns.constFind(lowerField); i != m_columns.cend() && *i < m_row->size())
            return values::toNumber(m_row->at(*i));
        return std::nullopt;
    }
    bool has(const QString &lowerField) const { return m_calcIndex.contains(lowerField) || m_columns.contains(lowerField); }
    Money money(const QString &field) const override { return number(field.toLower()).value_or(Money()); }
    QString text(const QString &field) const override
    {
        if (auto c = m_calcIndex.constFind(field.toLower()); c != m_calcIndex.cend())
            return m_calcValues[*c] ? m_calcValues[*c]->toPlainString() : QString();
        const int i = m_columns.value(field.toLower(), -1);
        return i >= 0 && i < m_row->size() ? values::toText(m_row->at(i)) : QString();
    }
    void set(const QString &field, std::optional<Money> value) override
    {
        if (auto c = m_calcIndex.constFind(field.toLower()); c != m_calcIndex.cend())
            m_calcValues[*c] = value;
    }

private:
    QHash<QString, int> m_columns;
    QHash<QString, int> m_calcIndex;
    QVector<std::optional<Money>> m_calcValues;
    const QVariantList *m_row = nullptr;
};

}  // namespace

namespace {

// The select without its closing "order by" (the order changes no sum), or
// as it stands when the order could matter (a limit) or is not plainly the
// outer select's.
QString withoutClosingOrder(const QString &sql)
{
    const int at = sql.lastIndexOf(QLatin1String(" order by "), -1, Qt::CaseInsensitive);
    if (at < 0)
        return sql;
    const QString rest = sql.mid(at);
    if (rest.contains(QLatin1Char(')')) || rest.contains(QLatin1String(" limit "), Qt::CaseInsensitive) ||
        rest.contains(QLatin1Char('\'')))
        return sql;
    return sql.left(at);
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

}  // namespace

ResultTotals readReportTotals(const DbPtr &db, const QString &sql, const DbParamList &params, const ReportSpec &spec,
                              const QStringList &resultColumns, const std::function<void(qint64 read)> &progress)
{
    // The fields any footer or totals box shows.
    QStringList fields;
    for (const GridColumn &c : spec.columns)
        if (c.footer == FooterKind::Sum || c.footer == FooterKind::Min || c.footer == FooterKind::Max)
            fields << c.field.toLower();
    for (const ReportTotal &t : spec.totals)
        fields << t.column.toLower();
    fields.removeDuplicates();

    // Only the columns the sums and their calculations read, without the
    // order: the pass builds and sorts no more than it adds up.
    QString totalsSql = sql;
    if (!resultColumns.isEmpty()) {
        QSet<QString> calculated, wanted;
        for (const ReportCalc &c : spec.calcs)
            calculated << c.field.toLower();
        for (const QString &f : std::as_const(fields))
            wanted << f;
        for (const ReportCalc &c : spec.calcs)
            for (const QString &input : {c.a, c.b, c.kind == ReportCalcKind::MinusWhere ? c.c.section(QLatin1Char('='), 0, 0) : c.c})
                if (!input.isEmpty())
                    wanted << input.toLower();
        QStringList picked;
        QSet<QString> seen;
        bool clash = false;
        for (const QString &column : resultColumns) {
            const QString lower = column.toLower();
            if (seen.contains(lower))
                clash = clash || wanted.contains(lower);
            seen << lower;
            if (wanted.contains(lower) && !calculated.contains(lower))
                picked << quotedName(column);
        }
        if (!clash)
            totalsSql = QStringLiteral("select %1 from (%2) t")
                            .arg(picked.isEmpty() ? QStringLiteral("1 as n") : picked.join(QLatin1Char(',')),
                                 withoutClosingOrder(sql));
        // PostgreSQL hands rows over one at a time: where every figure is a
        // plain column (exact numeric sums), the server adds them up.
        bool plain = db->isPostgres() && !clash;
        for (const QString &f : std::as_const(fields))
            plain = plain && !calculated.contains(f);
        if (plain) {
            QStringList present, parts{QStringLiteral("count(*) as n")};
            for (const QString &column : resultColumns)
                if (fields.contains(column.toLower()) && !present.contains(column.toLower())) {
                    present << column.toLower();
                    const QString q = quotedName(column);
                    parts << QStringLiteral("sum(%1)").arg(q) << QStringLiteral("min(%1)").arg(q)
                          << QStringLiteral("max(%1)").arg(q) << QStringLiteral("count(%1)").arg(q);
                }
            try {
                DbRows r;
                BackgroundSelect::run(db,
                                      QStringLiteral("select %1 from (%2) t")
                                          .arg(parts.join(QLatin1Char(',')), withoutClosingOrder(sql)),
                                      params, [&r](DbRows &&got) {
                                          if (r.rows.isEmpty())
                                              r = std::move(got);
                                      });
                ResultTotals totals;
                if (!r.rows.isEmpty()) {
                    const QVariantList &row = r.rows[0];
                    totals.rows = row.value(0).toLongLong();
                    for (int i = 0; i < present.size(); ++i) {
                        ColumnTotal t;
                        t.any = row.value(4 + 4 * i).toLongLong() > 0;
                        t.sum = values::toNumber(row.value(1 + 4 * i)).value_or(Money());
                        t.min = values::toNumber(row.value(2 + 4 * i)).value_or(Money());
                        t.max = values::toNumber(row.value(3 + 4 * i)).value_or(Money());
                        totals.columns.insert(present[i], t);
                    }
                }
                if (progress)
                    progress(totals.rows);
                return totals;
            } catch (const DbError &) {
                // Not numbers to the server (a text column): added up row by row.
            }
        }
    }

    ResultTotals totals;
    std::unique_ptr<ReadRowAccess> access;
    QStringList present;
    const auto add = [&](DbRows &&rows) {
        if (!access) {
            access = std::make_unique<ReadRowAccess>(spec.calcs, rows.columns);
            for (const QString &f : std::as_const(fields))
                if (access->has(f))
                    present << f;
            for (const QString &f : std::as_const(present))
                totals.columns.insert(f, ColumnTotal());
        }
        for (const QVariantList &row : std::as_const(rows.rows)) {
            access->setRow(&row);
            applyReportCalcs(spec.calcs, *access);
            for (const QString &f : std::as_const(present))
                if (auto v = access->number(f))
                    totals.columns[f].add(*v);
        }
        totals.rows += rows.rows.size();
        if (progress)
            progress(totals.rows);
    };
    if (totalsSql != sql) {
        try {
            BackgroundSelect::run(db, totalsSql, params, add, 20000, 20000);
            return totals;
        } catch (const DbError &) {
            // A select the wrapping does not suit: added up as it stands.
            totals = ResultTotals();
            access.reset();
            present.clear();
        }
    }
    BackgroundSelect::run(db, sql, params, add, 20000, 20000);
    return totals;
}

}  // namespace tavk
