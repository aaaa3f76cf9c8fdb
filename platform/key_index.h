// A hash of one column's values to the rows holding them, giving the same
// answer as walking the rows with values::equal: a number meets the same
// number written as text, a date the same date as ISO text. Each value is
// filed under every form it can be equal in; a probe looks in its own
// forms' buckets and checks each candidate with values::equal, so the hash
// only narrows and never decides on its own.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

namespace tavk {

class KeyIndex {
public:
    // Files value under position pos. Positions must be added in rising
    // order; null values are left out (they never match).
    void add(int pos, const QVariant &value);
    // The lowest position whose value equals key, -1 when none (or key is null).
    int find(const QVariant &key) const;
    void clear() { m_buckets.clear(); }
    bool isEmpty() const { return m_buckets.isEmpty(); }

private:
    struct Entry {
        int pos;
        QVariant value;
    };
    QHash<QString, QVector<Entry>> m_buckets;
};

}  // namespace tavk
