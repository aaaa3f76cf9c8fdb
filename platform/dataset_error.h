// Errors of the dataset layer that are not the database's own (those stay
// DbError): a missing field, a bad filter text, a post with no table.
#pragma once

#include <QString>
#include <stdexcept>

namespace tavk {

class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A post or delete stopped by a beforePost/beforeDelete handler. The handler
// has already told the user why, so error handlers show nothing for it.
class DataSetAbort : public DataSetError {
public:
    DataSetAbort() : DataSetError(QStringLiteral("操作已取消")) {}
};

}  // namespace tavk
