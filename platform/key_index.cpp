#include "platform/key_index.h"

#include "platform/dataset_values.h"

#include <QDateTime>
#include <QVarLengthArray>

namespace tavk {

namespace {

// The forms under which v can compare equal to another value: as a date
// (either side a date, both readable as one), as a number (either side a
// number, both readable as one) and as its plain text (everything else).
QVarLengthArray<QString, 3> keyForms(const QVariant &v)
{
    QVarLengthArray<QString, 3> forms;
    // Date text starts with the year's digits: names and codes skip the
    // date parser.
    const bool text = v.metaType().id() == QMetaType::QString;
    const QString trimmed = text ? v.toString().trimmed() : QString();
    const bool maybeDate = !text || (!trimmed.isEmpty() && trimmed.front().isDigit());
    if (auto dt = maybeDate ? values::toDateTime(v) : std::nullopt)
        forms.append(QLatin1Char('d') + dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (auto n = values::toNumber(v))
        forms.append(QLatin1Char('n') + QString::number(n->raw()));
    forms.append(QLatin1Char('s') + values::toText(v));
    return forms;
}

}  // namespace

void KeyIndex::add(int pos, const QVariant &value)
{
    if (values::isNull(value))
        return;
    for (const QString &form : keyForms(value)) {
        QVector<Entry> &bucket = m_buckets[form];
        // One value filed twice under the same form (a date's text) once.
        if (bucket.isEmpty() || bucket.constLast().pos != pos)
            bucket.append({pos, value});
    }
}

int KeyIndex::find(const QVariant &key) const
{
    if (values::isNull(key))
        return -1;
    int best = -1;
    for (const QString &form : keyForms(key)) {
        auto it = m_buckets.constFind(form);
        if (it == m_buckets.constEnd())
            continue;
        for (const Entry &e : *it) {
            if (best >= 0 && e.pos >= best)
                break;
            if (values::equal(e.value, key)) {
                best = e.pos;
                break;
            }
        }
    }
    return best;
}

}  // namespace tavk
