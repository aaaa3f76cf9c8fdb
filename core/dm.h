// The data module: the two connections of the program and the shared data
// helpers every screen calls. Connection1 is the main database (the SQLite
// file in 单机 mode, the PostgreSQL catalog in 局域网 and 互联网 mode);
// Connection2 is always the local file with the settings and the scratch
// copies of documents being edited.
#pragma once

#include "platform/db.h"

#include <QObject>

namespace tavk {

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Works out where both connections go from the run mode in the session.
    // Nothing is connected yet.
    void DataModuleCreate();
    // Connects Connection1 (the login dialog does this before it reads the
    // operators) and Connection2. Throws DbError when a database can't be
    // reached.
    void connectMain();
    void connectLocal();
    bool isMainConnected() const { return bool(Connection1); }

    // Where each connection goes.
    const DbParams &mainParams() const { return m_mainParams; }
    const DbParams &localParams() const { return m_localParams; }

    // The connections (null until connected).
    DbPtr Connection1;
    DbPtr Connection2;

    // The main and local database; connect on first use.
    Db &main();
    Db &local();

private:
    DbParams m_mainParams;
    DbParams m_localParams;
};

// The one data module of the run (created by the start-up).
TDM *DM();
void setDM(TDM *dm);

// Parses the server field of the local settings: "host", "host:port" or
// "host,port".
void parseServerAddress(const QString &text, QString *host, int *port);

}  // namespace tavk
