#include "reports/report_totals.h"

#include "platform/background_select.h"
#include "platform/dataset_values.h"
#include "platform/reader_lanes.h"
#include "platform/sqlite_rows.h"

#include <QSet>

#include <algorithm>
#include <limits>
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
// figures are added up from without loading the rows into a dataset. Each
// field's place is looked up once, and each column read as a number at most
// once per row (a million rows of decimal text otherwise parse every value
// several times).
class ReadRowAccess : public ReportRowAccess {
public:
    struct Slot {
        int calc = -1;
        int column = -1;
    };

    ReadRowAccess(const QList<ReportCalc> &calcs, const QStringList &columns)
    {
        for (int i = 0; i < columns.size(); ++i)
            m_columns.insert(columns[i].toLower(), i);
        for (int i = 0; i < calcs.size(); ++i)
            m_calcIndex.insert(calcs[i].field.toLower(), i);
        m_calcValues.resize(calcs.size());
        m_columnValues.resize(columns.size());
        m_columnRead.resize(columns.size());
    }
    void setRow(const QVariantList *row)
    {
        m_row = row;
        std::fill(m_calcValues.begin(), m_calcValues.end(), std::nullopt);
        std::fill(m_columnRead.begin(), m_columnRead.end(), char(0));
    }
    Slot slot(const QString &field) const
    {
        if (auto known = m_slots.constFind(field); known != m_slots.cend())
            return *known;
        const QString lower = field.toLower();
        Slot s;
        if (auto c = m_calcIndex.constFind(lower); c != m_calcIndex.cend())
            s.calc = *c;
        else
            s.column = m_columns.value(lower, -1);
        m_slots.insert(field, s);
        return s;
    }
    // The value a field shows in this row (calculated fields first, as in
    // the dataset); nullopt for an empty or non-numeric value.
    std::optional<Money> number(Slot s) const
    {
        if (s.calc >= 0)
            return m_calcValues[s.calc];
        if (s.column < 0 || s.column >= m_row->size())
            return std::nullopt;
        if (!m_columnRead[s.column]) {
            m_columnValues[s.column] = values::toNumber(m_row->at(s.column));
            m_columnRead[s.column] = 1;
        }
        return m_columnValues[s.column];
    }
    bool has(const QString &field) const
    {
        const Slot s = slot(field);
        return s.calc >= 0 || s.column >= 0;
    }
    Money money(const QString &field) const override { return number(slot(field)).value_or(Money()); }
    QString text(const QString &field) const override
    {
        const Slot s = slot(field);
        if (s.calc >= 0)
            return m_calcValues[s.calc] ? m_calcValues[s.calc]->toPlainString() : QString();
        return s.column >= 0 && s.column < m_row->size() ? values::toText(m_row->at(s.column)) : QString();
    }
    void set(const QString &field, std::optional<Money> value) override
    {
        if (const Slot s = slot(field); s.calc >= 0)
            m_calcValues[s.calc] = value;
    }

private:
    QHash<QString, int> m_columns;
    QHash<QString, int> m_calcIndex;
    mutable QHash<QString, Slot> m_slots;
    QVector<std::optional<Money>> m_calcValues;
    mutable QVector<std::optional<Money>> m_columnValues;
    mutable QVector<char> m_columnRead;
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

namespace {

// Each shown figure as an expression that gives, row by row, what the rows
// show: numbers rounded to four places half away from zero, and for the
// calculations what applyReportCalcs gives (empty inputs 0, their own
// rounding). Only the kinds exact numeric arithmetic repeats; nullopt when
// any figure is of another kind (the rows are then added up as read). A
// column that is no number to the server (text, a float) makes the
// statement fail, and the caller falls back the same way.
struct ServerFigures {
    QList<std::pair<QString, QString>> figures;  // field → expression over `rows`
    QString rows;                                // the select the figures read, given the report's
};

std::optional<ServerFigures> serverFigures(const ReportSpec &spec, const QStringList &fields,
                                           const QStringList &resultColumns, const QString &sql)
{
    QHash<QString, QString> columns;  // lower-case name → quoted column
    for (const QString &column : resultColumns)
        if (!columns.contains(column.toLower()))
            columns.insert(column.toLower(), quotedName(column));
    QHash<int, QString> calcIndexName;
    QHash<QString, int> calcIndex;
    for (int i = 0; i < spec.calcs.size(); ++i) {
        if (calcIndex.contains(spec.calcs[i].field.toLower()))
            return std::nullopt;
        calcIndex.insert(spec.calcs[i].field.toLower(), i);
    }
    // A calculation is worked out once per row, in the layer after those it
    // builds on, and named there; later ones read it by that name. Pasting
    // its text into each later one would work a chain out again and again.
    struct Calc {
        QString expression;
        int layer = 0;
        QList<int> inputs;    // calculations it reads
        QStringList columns;  // columns it reads
    };
    QHash<int, Calc> calcs;
    const auto calcName = [](int i) { return QStringLiteral("\"·calc%1\"").arg(i); };
    for (int i = 0; i < spec.calcs.size(); ++i) {
        const ReportCalc &c = spec.calcs[i];
        // An input as a number: a calculation earlier in the list, a column,
        // or 0 (empty, missing, or a calculation not yet made on the row).
        // One that builds on a calculation the server cannot repeat cannot
        // be repeated either.
        bool builtOnUnrepeatable = false;
        Calc made;
        const auto in = [&](const QString &name) -> QString {
            const QString lower = name.toLower();
            if (auto k = calcIndex.constFind(lower); k != calcIndex.cend()) {
                if (*k >= i)
                    return QStringLiteral("0");
                if (!calcs.contains(*k)) {
                    builtOnUnrepeatable = true;
                    return QStringLiteral("0");
                }
                made.inputs << *k;
                made.layer = std::max(made.layer, calcs.value(*k).layer + 1);
                return QStringLiteral("coalesce(%1,0)").arg(calcName(*k));
            }
            if (auto q = columns.constFind(lower); !name.isEmpty() && q != columns.cend()) {
                made.columns << *q;
                return QStringLiteral("round(coalesce(%1,0),4)").arg(*q);
            }
            return QStringLiteral("0");
        };
        const QString a = in(c.a), b = in(c.b), cc = in(c.c);
        QString e;
        switch (c.kind) {
        case ReportCalcKind::Minus: e = QStringLiteral("(%1-%2)").arg(a, b); break;
        case ReportCalcKind::Times: e = QStringLiteral("round(%1*%2,4)").arg(a, b); break;
        case ReportCalcKind::Over:
            // Money's division: the quotient rounded half away from zero at
            // the fourth place, worked out on whole ten-thousandths (the
            // server's own division would round at its sixteenth digit
            // first), 0 where b is 0.
            e = QStringLiteral("(case when %2=0 then 0 else sign(%1)*sign(%2)*"
                               "div(abs(%1)*100000000+div(abs(%2)*10000,2),abs(%2)*10000)*0.0001 end)")
                    .arg(a, b);
            break;
        case ReportCalcKind::MinusTimes: e = QStringLiteral("round((%1-%2)*%3,4)").arg(a, b, cc); break;
        case ReportCalcKind::Discounted: e = QStringLiteral("round(%1*(100-%2)/100,4)").arg(a, b); break;
        case ReportCalcKind::IfPositive: e = QStringLiteral("(case when %1>0 then %2 end)").arg(b, a); break;
        case ReportCalcKind::IfNegative: e = QStringLiteral("(case when %1<0 then %2 end)").arg(b, a); break;
        case ReportCalcKind::SideSettled:
            e = QStringLiteral("(case when %1<>0 and %2<>0 then null when %1=0 then -%3 else %3 end)").arg(a, b, cc);
            break;
        case ReportCalcKind::SideBalance:
            e = QStringLiteral("(case when %1<>0 and %2<>0 then null when %1=0 then -(%2-%3) else %1-%3 end)")
                    .arg(a, b, cc);
            break;
        default: continue;  // not repeated: stands in the way only when a shown figure needs it
        }
        if (builtOnUnrepeatable)
            continue;
        made.expression = e;
        calcs.insert(i, made);
    }
    // The figures, and what they need: calculations (with those they build
    // on) and columns.
    ServerFigures out;
    QSet<int> needed;
    QStringList neededColumns;
    std::function<void(int)> need = [&](int k) {
        if (needed.contains(k))
            return;
        needed << k;
        const Calc &c = calcs[k];
        for (const QString &q : c.columns)
            if (!neededColumns.contains(q))
                neededColumns << q;
        for (int input : c.inputs)
            need(input);
    };
    for (const QString &f : fields) {
        if (auto k = calcIndex.constFind(f); k != calcIndex.cend()) {
            if (!calcs.contains(*k))
                return std::nullopt;
            need(*k);
            out.figures.append({f, calcName(*k)});
        } else if (auto q = columns.constFind(f); q != columns.cend()) {
            if (!neededColumns.contains(*q))
                neededColumns << *q;
            out.figures.append({f, QStringLiteral("round(%1,4)").arg(*q)});
        }
    }
    // Layer by layer: the columns and the calculations made so far carried
    // on, each layer's own added, kept apart by an offset so that the server
    // does not fold the layers and paste the expressions back in.
    out.rows = withoutClosingOrder(sql);
    int layers = -1;
    for (int k : std::as_const(needed))
        layers = std::max(layers, calcs[k].layer);
    QList<int> order = needed.values();
    std::sort(order.begin(), order.end());
    for (int layer = 0; layer <= layers; ++layer) {
        QStringList shown = neededColumns;
        if (shown.isEmpty())
            shown << QStringLiteral("1 as \"·row\"");
        for (int k : std::as_const(order)) {
            const Calc &c = calcs[k];
            if (c.layer < layer)
                shown << calcName(k);
            else if (c.layer == layer)
                shown << QStringLiteral("%1 as %2").arg(c.expression, calcName(k));
        }
        out.rows = QStringLiteral("select %1 from (%2) t%3 offset 0")
                       .arg(shown.join(QLatin1Char(',')), out.rows)
                       .arg(layer);
    }
    return out;
}

}  // namespace

namespace {

// Runs a select and hands its rows over in pieces of the sizes given.
using TotalsSelect = std::function<void(const QString &sql, const DbParamList &params,
                                        const BackgroundSelect::PieceHandler &onPiece, int first, int piece)>;

// The fields any footer or totals box shows, lower case, and those a
// footer shows the least or the most of.
struct ShownFields {
    QStringList fields;
    QSet<QString> extremes;
};

ShownFields shownFields(const ReportSpec &spec)
{
    ShownFields out;
    for (const GridColumn &c : spec.columns)
        if (c.footer == FooterKind::Sum || c.footer == FooterKind::Min || c.footer == FooterKind::Max)
            out.fields << c.field.toLower();
    for (const ReportTotal &t : spec.totals)
        out.fields << t.column.toLower();
    out.fields.removeDuplicates();
    for (const GridColumn &c : spec.columns)
        if (c.footer == FooterKind::Min || c.footer == FooterKind::Max)
            out.extremes << c.field.toLower();
    return out;
}

// The names the figures read, lower case: the shown fields and the
// calculations' inputs.
QSet<QString> wantedNames(const ReportSpec &spec, const QStringList &fields)
{
    QSet<QString> wanted(fields.cbegin(), fields.cend());
    for (const ReportCalc &c : spec.calcs)
        for (const QString &input : {c.a, c.b, c.kind == ReportCalcKind::MinusWhere ? c.c.section(QLatin1Char('='), 0, 0) : c.c})
            if (!input.isEmpty())
                wanted << input.toLower();
    return wanted;
}

// Whether two result columns share a name the figures read (the wrapping
// select could not tell them apart).
bool clashingColumns(const ReportSpec &spec, const QStringList &fields, const QStringList &resultColumns)
{
    const QSet<QString> wanted = wantedNames(spec, fields);
    QSet<QString> seen;
    for (const QString &column : resultColumns) {
        const QString lower = column.toLower();
        if (seen.contains(lower) && wanted.contains(lower))
            return true;
        seen << lower;
    }
    return false;
}

}  // namespace

std::optional<ServerTotals> serverTotalsOf(const ReportSpec &spec, const QString &sql, const QStringList &resultColumns)
{
    const ShownFields shown = shownFields(spec);
    if (resultColumns.isEmpty() || clashingColumns(spec, shown.fields, resultColumns))
        return std::nullopt;
    const std::optional<ServerFigures> figures = serverFigures(spec, shown.fields, resultColumns, sql);
    if (!figures)
        return std::nullopt;
    // Each figure is worked out once per row (the inner select, kept apart
    // by its offset), then added up; the least and the most only where a
    // footer shows them.
    QStringList present, inner, parts{QStringLiteral("count(*) as n")};
    QList<bool> withExtremes;
    for (const auto &[field, expression] : std::as_const(figures->figures)) {
        const QString e = QStringLiteral("e%1").arg(present.size());
        present << field;
        inner << QStringLiteral("%1 as %2").arg(expression, e);
        parts << QStringLiteral("sum(%1)").arg(e) << QStringLiteral("count(%1)").arg(e);
        withExtremes << shown.extremes.contains(field);
        if (withExtremes.last())
            parts << QStringLiteral("min(%1)").arg(e) << QStringLiteral("max(%1)").arg(e);
    }
    if (inner.isEmpty())
        inner << QStringLiteral("1 as e");
    ServerTotals out;
    out.sql = QStringLiteral("select %1 from (select %2 from (%3) t offset 0) u")
                  .arg(parts.join(QLatin1Char(',')), inner.join(QLatin1Char(',')), figures->rows);
    out.read = [present, withExtremes](const DbRows &r) {
        ResultTotals totals;
        if (r.rows.isEmpty())
            return totals;
        const QVariantList &row = r.rows[0];
        totals.rows = row.value(0).toLongLong();
        int at = 1;
        for (int i = 0; i < present.size(); ++i) {
            ColumnTotal t;
            t.sum = values::toNumber(row.value(at++)).value_or(Money());
            t.any = row.value(at++).toLongLong() > 0;
            if (withExtremes[i]) {
                t.min = values::toNumber(row.value(at++)).value_or(Money());
                t.max = values::toNumber(row.value(at++)).value_or(Money());
            }
            totals.columns.insert(present[i], t);
        }
        return totals;
    };
    return out;
}

namespace {

ResultTotals addUpReportTotals(bool postgres, const TotalsSelect &runSelect, const QString &sql,
                               const DbParamList &params, const ReportSpec &spec, const QStringList &resultColumns,
                               const std::function<void(qint64 read)> &progress)
{
    const QStringList fields = shownFields(spec).fields;

    // Only the columns the sums and their calculations read, without the
    // order: the pass builds and sorts no more than it adds up.
    QString totalsSql = sql;
    if (!resultColumns.isEmpty() && !clashingColumns(spec, fields, resultColumns)) {
        QSet<QString> calculated;
        for (const ReportCalc &c : spec.calcs)
            calculated << c.field.toLower();
        const QSet<QString> wanted = wantedNames(spec, fields);
        QStringList picked;
        for (const QString &column : resultColumns)
            if (wanted.contains(column.toLower()) && !calculated.contains(column.toLower()) && !picked.contains(quotedName(column)))
                picked << quotedName(column);
        totalsSql = QStringLiteral("select %1 from (%2) t")
                        .arg(picked.isEmpty() ? QStringLiteral("1 as n") : picked.join(QLatin1Char(',')),
                             withoutClosingOrder(sql));
        // PostgreSQL hands rows over one at a time: where every figure is a
        // plain column or a calculation the server repeats exactly, the
        // server adds them up.
        if (const std::optional<ServerTotals> server = postgres ? serverTotalsOf(spec, sql, resultColumns) : std::nullopt) {
            try {
                DbRows r;
                runSelect(server->sql, params, [&r](DbRows &&got) {
                              if (r.rows.isEmpty())
                                  r = std::move(got);
                          }, 500, 20000);
                ResultTotals totals = server->read(r);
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
    QVector<ReadRowAccess::Slot> presentSlots;
    QVector<ColumnTotal> presentTotals;
    const auto add = [&](DbRows &&rows) {
        if (!access) {
            access = std::make_unique<ReadRowAccess>(spec.calcs, rows.columns);
            for (const QString &f : std::as_const(fields))
                if (access->has(f)) {
                    present << f;
                    presentSlots << access->slot(f);
                }
            presentTotals.resize(present.size());
        }
        for (const QVariantList &row : std::as_const(rows.rows)) {
            access->setRow(&row);
            applyReportCalcs(spec.calcs, *access);
            for (int i = 0; i < presentSlots.size(); ++i)
                if (auto v = access->number(presentSlots[i]))
                    presentTotals[i].add(*v);
        }
        for (int i = 0; i < present.size(); ++i)
            totals.columns.insert(present[i], presentTotals[i]);
        totals.rows += rows.rows.size();
        if (progress)
            progress(totals.rows);
    };
    if (totalsSql != sql) {
        try {
            runSelect(totalsSql, params, add, 20000, 20000);
            return totals;
        } catch (const DbError &) {
            // A select the wrapping does not suit: added up as it stands.
            totals = ResultTotals();
            access.reset();
            present.clear();
            presentSlots.clear();
            presentTotals.clear();
        }
    }
    runSelect(sql, params, add, 20000, 20000);
    return totals;
}

}  // namespace

ResultTotals readReportTotals(const DbPtr &db, const QString &sql, const DbParamList &params, const ReportSpec &spec,
                              const QStringList &resultColumns, const std::function<void(qint64 read)> &progress)
{
    return addUpReportTotals(db->isPostgres(),
                             [&db](const QString &text, const DbParamList &values,
                                   const BackgroundSelect::PieceHandler &onPiece, int first, int piece) {
                                 (void)first;
                                 BackgroundSelect::addUp(db, text, values, onPiece, piece);
                             },
                             sql, params, spec, resultColumns, progress);
}

std::pair<qint64, qint64> productIdSpan(Db &db)
{
    const DbRows ids = db.select(QStringLiteral(
        "select (select min(商品编号) from 商品资料) as a,(select max(商品编号) from 商品资料) as b"));
    return {ids.value(0, QStringLiteral("a")).toLongLong(), ids.value(0, QStringLiteral("b")).toLongLong()};
}

QList<DbParamList> productIdHalves(Db &db, const DbParamList &params)
{
    // The ends are open: figures may name a product gone from the
    // catalogue, whose id lies outside the catalogue's.
    constexpr qint64 kBelowAll = qint64(std::numeric_limits<qint32>::min());
    constexpr qint64 kAboveAll = qint64(std::numeric_limits<qint32>::max()) + 1;
    const auto within = [&params](qint64 from, qint64 to) {
        DbParamList own = params;
        own.append({QStringLiteral("partLow"), from});
        own.append({QStringLiteral("partHigh"), to});
        return own;
    };
    const auto [low, highest] = productIdSpan(db);
    const qint64 high = highest + 1;
    if (high - low < 1000)
        return {within(kBelowAll, kAboveAll)};
    const qint64 middle = low + (high - low) / 2;
    return {within(kBelowAll, middle), within(middle, kAboveAll)};
}

void addReportTotals(ResultTotals &totals, const ResultTotals &more)
{
    totals.rows += more.rows;
    for (auto it = more.columns.cbegin(); it != more.columns.cend(); ++it) {
        ColumnTotal &t = totals.columns[it.key()];
        const ColumnTotal &u = it.value();
        if (!u.any)
            continue;
        t.sum += u.sum;
        t.min = t.any ? std::min(t.min, u.min) : u.min;
        t.max = t.any ? std::max(t.max, u.max) : u.max;
        t.any = true;
    }
}

ResultTotals readReportTotalsInHalves(const DbPtr &db, const QString &sql, const DbParamList &params,
                                      const ReportSpec &spec, const QStringList &resultColumns)
{
    const QList<DbParamList> halves = productIdHalves(*db, params);
    if (!canOpenReaderConnection(db->params()) || halves.size() < 2) {
        ResultTotals totals;
        for (const DbParamList &half : halves)
            addReportTotals(totals, readReportTotals(db, sql, half, spec, resultColumns));
        return totals;
    }
    // The upper half on a reader of its own while the lower one is read as
    // any totals pass is, the window painting meanwhile.
    ResultTotals upper;
    std::exception_ptr upperFailed;
    bool upperRead = false;
    ReaderTask beside = startOnReader(db->params(), [&](const std::shared_ptr<Db> &reader) {
        if (!reader)
            return;  // no session to spare: read after the lower half
        try {
            upper = readReportTotalsHere(*reader, sql, halves[1], spec, resultColumns);
            upperRead = true;
        } catch (...) {
            upperFailed = std::current_exception();
        }
    });
    ResultTotals totals = readReportTotals(db, sql, halves[0], spec, resultColumns);
    beside.join();
    if (upperFailed)
        std::rethrow_exception(upperFailed);
    if (!upperRead)
        upper = readReportTotals(db, sql, halves[1], spec, resultColumns);
    addReportTotals(totals, upper);
    return totals;
}

ResultTotals reportFiguresOf(const DbRows &figures, const ReportSpec &spec)
{
    ResultTotals totals;
    if (figures.rows.isEmpty())
        return totals;
    const QVariantList &row = figures.rows.first();
    QHash<QString, int> at;
    for (int i = 0; i < figures.columns.size(); ++i)
        at.insert(figures.columns[i].toLower(), i);
    totals.rows = row.value(at.value(QStringLiteral("行数"), -1)).toLongLong();
    QStringList fields;
    for (const GridColumn &c : spec.columns)
        if (c.footer == FooterKind::Sum)
            fields << c.field.toLower();
    for (const ReportTotal &t : spec.totals)
        fields << t.column.toLower();
    fields.removeDuplicates();
    for (const QString &field : std::as_const(fields)) {
        const int i = at.value(field, -1);
        if (i < 0)
            continue;
        ColumnTotal t;
        const std::optional<Money> sum = row.value(i).isNull() ? std::nullopt : values::toNumber(row.value(i));
        t.sum = sum.value_or(Money());
        t.any = totals.rows > 0 && sum.has_value();
        totals.columns.insert(field, t);
    }
    return totals;
}

ResultTotals readReportFigures(const DbPtr &db, const QString &sql, const DbParamList &params, const ReportSpec &spec)
{
    DbRows figures;
    BackgroundSelect::addUp(db, sql, params, [&figures](DbRows &&got) {
        if (figures.rows.isEmpty())
            figures = std::move(got);
    }, 500);
    return reportFiguresOf(figures, spec);
}

ResultTotals readReportTotalsHere(Db &db, const QString &sql, const DbParamList &params, const ReportSpec &spec,
                                  const QStringList &resultColumns)
{
    // On the reader's own session, which may hold a work table of its own:
    // PostgreSQL adds the figures up where it repeats them exactly (each
    // worked out once per row), SQLite's rows are added up as read.
    return addUpReportTotals(db.isPostgres(),
                             [&db](const QString &text, const DbParamList &values,
                                   const BackgroundSelect::PieceHandler &onPiece, int first, int piece) {
                                 // SQLite hands a million rows over faster through its own interface.
                                 if (db.isSqlite()) {
                                     selectSqliteRows(db, text, values, piece, onPiece);
                                     return;
                                 }
                                 db.selectInPieces(text, values, first, piece, [&onPiece](DbRows &&rows) {
                                     onPiece(std::move(rows));
                                     return true;
                                 });
                             },
                             sql, params, spec, resultColumns, {});
}

}  // namespace tavk
