// The checks that decide whether a saved document may still be changed or
// deleted, run inside the changing transaction. The buttons ask the same
// questions earlier (DataModule::CheckAudited, CheckSettled, ...), but only
// to spare the user a trip: between the button and the save another
// workstation may audit the document or take money against it. Here the
// rows the checks read are locked first, so whatever commits meanwhile is
// either seen or waits for this transaction.
//
// No widgets; the caller shows the text and rolls back.
#pragma once

#include "platform/db.h"

#include <QString>

namespace tavk {

// The messages of the guards, the same at the button and in the save.
QString otherBranchRefusalText();
QString auditedRefusalText();
QString settledRefusalText();
QString documentSerialsRefusalText();

// Runs sql (a select) with " for update" on PostgreSQL, so the rows it
// reads stay locked until the transaction ends; SQLite's write transaction
// already holds every row.
DbRows selectForUpdate(Db &db, const QString &sql, const DbParamList &params = {});

// What a document's change must pass, as DocumentSpec describes it.
struct DocumentChangeGuards {
    QString headerTable;    // the header row is locked first (never typed text)
    QString numberColumn;
    QString no;
    int shopId = -1;        // the header's shopid must be this (-1: not checked)
    bool audited = true;    // needs an unaudited 财_审核 row
    bool settled = false;   // no settlement line may name it (bills)
    bool serials = false;   // no serial number may be recorded under it
};

// Locks the document's header row, its audit row and its open bill (in
// that order, the same for every document), then checks them. Returns the
// refusal's text, or empty when the change may go on.
QString lockedChangeRefusal(Db &db, const DocumentChangeGuards &guards);

}  // namespace tavk
