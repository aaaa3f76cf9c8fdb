// In-memory filter texts of the datasets, such as "停用=0 and 标志<>0":
// comparisons (= <> != < > <= >=), lists (编号 in (1, 2)), and / or / not,
// brackets, numbers,
// quoted texts ('it''s'), true/false, null tests (is null, is not null,
// = null), field names in any script (case-insensitive) or in [brackets].
#pragma once

#include "platform/dataset_error.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace tavk {

class FilterExpression {
public:
    // Throws DataSetError naming the position of the first mistake.
    static std::unique_ptr<FilterExpression> parse(const QString &text);
    ~FilterExpression();

    // Resolves the field names to column indexes; throws DataSetError for a
    // name the dataset lacks.
    void bind(const std::function<int(const QString &)> &fieldIndex);
    // The field names the text uses.
    QStringList fieldNames() const;
    // Needs bind() first. Rows where a compared value is null don't match.
    bool matches(const QVariantList &row) const;

    struct Node;

private:
    FilterExpression() = default;
    std::unique_ptr<Node> m_root;
    QString m_text;
};

}  // namespace tavk
