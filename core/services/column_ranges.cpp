/*
 * Checks document lines against the size of their NUMERIC columns before a save, so the user gets
 * a message naming the line and column. numericColumnRanges reads precision and scale from the
 * schema, NumberRange turns them into a bound and a text for the message, and linesRangeError
 * walks the lines with both. A separate ceiling, MoneyLimit, also caps the column bounds and the
 * product of quantity and price.
 */
#include "core/services/column_ranges.h"

#include "platform/dataset.h"
#include "platform/db.h"
#include "platform/money.h"

#include <QRegularExpression>
#include <cmath>

namespace tavk {

namespace {

// Money keeps four places in 64 bits; leave room for a bill's total of
// many such lines.
constexpr double MoneyLimit = 1e14;

// Sets *ok to false for null, invalid or non-numeric values, so callers must test it before using
// the 0 returned. Grouping commas are removed first: "-1,234.50" gives 1234.5, and the sign is
// dropped so negative values meet the same bound.
double magnitude(const QVariant &v, bool *ok)
{
    // Only a magnitude test: the values stay exact in Money elsewhere.
    *ok = false;
    if (!v.isValid() || v.isNull())
        return 0;
    const QString text = v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toString()
                                                                      : v.toString().trimmed().remove(QLatin1Char(','));
    const double d = text.toDouble(ok);
    return *ok ? std::fabs(d) : 0;
}

}  // namespace

// An exclusive bound: numeric(10,2) has 8 whole digits, so 100000000 is the first value refused.
// With numeric(18,2) the 16 whole digits would exceed MoneyLimit, which then applies instead.
double NumberRange::limit() const
{
    const int whole = precision - scale;
    if (whole <= 0)
        return 1;
    return qMin(std::pow(10.0, whole), MoneyLimit);
}

// For numeric(10,2) this gives 99999999.99: eight nines, the point and two more.
QString NumberRange::maxText() const
{
    const int whole = precision - scale;
    if (std::pow(10.0, whole) > MoneyLimit)
        return QString::number(MoneyLimit, 'f', 0);
    QString text(qMax(whole, 1), QLatin1Char('9'));
    if (scale > 0)
        text += QLatin1Char('.') + QString(scale, QLatin1Char('9'));
    return text;
}

QHash<QString, NumberRange> numericColumnRanges(Db &db, const QString &table)
{
    QHash<QString, NumberRange> out;
    if (db.isSqlite()) {
        // Scale is optional here: numeric(10) captures nothing for it, and the empty text converts
        // to 0, which is the SQL default.
        static const QRegularExpression re(QStringLiteral("^\\s*(?:numeric|decimal)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const DbRows r = db.select(QStringLiteral("select name, type from pragma_table_info(:a)"), {{QStringLiteral("a"), table}});
        for (const auto &row : r.rows) {
            const auto m = re.match(row.value(1).toString());
            if (m.hasMatch())
                out.insert(row.value(0).toString().toLower(), {m.captured(1).toInt(), m.captured(2).toInt()});
        }
    } else {
        // A numeric column declared without a precision has no bound to check, so the query leaves
        // it out.
        const DbRows r = db.select(
            QStringLiteral("select column_name, numeric_precision as p, numeric_scale as s from information_schema.columns "
                           "where table_schema='public' and (table_name=:a or table_name=:b) and data_type='numeric' "
                           "and numeric_precision is not null"),
            {{QStringLiteral("a"), table}, {QStringLiteral("b"), table.toLower()}});
        for (const auto &row : r.rows)
            out.insert(row.value(0).toString().toLower(), {row.value(1).toInt(), row.value(2).toInt()});
    }
    return out;
}

// Returns the message for the first offending value, going line by line, or an empty string when
// the lines pass or the dataset is closed.
QString linesRangeError(const DataSet &lines, const QHash<QString, NumberRange> &ranges)
{
    if (!lines.isOpen())
        return {};
    const QVector<FieldInfo> &fields = lines.fields();
    // The product name is added to the message when either column exists; otherwise the line
    // number stands alone.
    const int nameField = [&] {
        for (const char *f : {"品名", "商品名称"}) {
            const int i = lines.fieldIndex(QString::fromUtf8(f));
            if (i >= 0)
                return i;
        }
        return -1;
    }();
    const int qty = lines.fieldIndex(QStringLiteral("数量"));
    const int price = lines.fieldIndex(QStringLiteral("商品价格"));
    for (int r = 0; r < lines.recordCount(); ++r) {
        QString where = QStringLiteral("第%1行").arg(r + 1);
        if (nameField >= 0) {
            const QString name = lines.valueAt(r, nameField).toString().trimmed();
            if (!name.isEmpty())
                where += QStringLiteral("（") + name + QStringLiteral("）");
        }
        for (int c = 0; c < fields.size(); ++c) {
            const auto it = ranges.constFind(fields.at(c).name.toLower());
            if (it == ranges.constEnd())
                continue;
            bool ok = false;
            const double v = magnitude(lines.valueAt(r, c), &ok);
            if (ok && v >= it->limit())
                return where + QStringLiteral("的“%1”超出范围，最大只能是 %2，请改正后再保存。")
                                   .arg(fields.at(c).name, it->maxText());
        }
        // Two values can each fit their columns while their product does not fit Money: 10,000,000
        // × 10,000,000 reaches 1e14 and is refused. The test is skipped when either column is
        // absent or holds no number.
        if (qty >= 0 && price >= 0) {
            bool okQ = false, okP = false;
            const double q = magnitude(lines.valueAt(r, qty), &okQ);
            const double p = magnitude(lines.valueAt(r, price), &okP);
            if (okQ && okP && q * p >= MoneyLimit)
                return where + QStringLiteral("的金额（数量×商品价格）超出范围，请改正数量或价格后再保存。");
        }
    }
    return {};
}

}  // namespace tavk
