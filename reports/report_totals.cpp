#include "reports/report_totals.h"

#include "platform/background_select.h"
#include "platform/dataset_values.h"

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

ResultTotals readReportTotals(const DbPtr &db, const QString &sql, const DbParamList &params, const ReportSpec &spec,
                              const std::function<void(qint64 read)> &progress)
{
    // The fields any footer or totals box shows.
    QStringList fields;
    for (const GridColumn &c : spec.columns)
        if (c.footer == FooterKind::Sum || c.footer == FooterKind::Min || c.footer == FooterKind::Max)
            fields << c.field.toLower();
    for (const ReportTotal &t : spec.totals)
        fields << t.column.toLower();
    fields.removeDuplicates();

    ResultTotals totals;
    std::unique_ptr<ReadRowAccess> access;
    QStringList present;
    BackgroundSelect::run(db, sql, params, [&](DbRows &&rows) {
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
    }, 20000, 20000);
    return totals;
}

}  // namespace tavk
