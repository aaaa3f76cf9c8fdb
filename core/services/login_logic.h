// What the login dialog decides, apart from its widgets: the password
// digest, the password check, the company settings copied at login and the
// workstation registry that gives this computer its machine number.
#pragma once

#include "platform/db.h"

#include <QString>
#include <optional>

namespace tavk {

struct Session;

// The salt placed before every password. Stored digests depend on it, so
// it is a setting of the installation (tavk.ini beside the program,
// [login] passwordSalt), defaulting to the value the data files ship with.
QString passwordSalt();
QString defaultPasswordSalt();

// 32 lowercase hex digits of MD5(salt + password) over the GBK bytes; an
// empty password counts as "0".
QString passwordDigest(const QString &password, const QString &salt);
QString passwordDigest(const QString &password);

// GBK holds every character a password may have: the digest is taken over
// the GBK bytes, where any other character would become "?" and two
// different passwords would share one digest. Empty when the password can
// be stored, else the message that refuses it; the screens that set or
// change a password ask this first.
QString passwordProblem(const QString &password);

// The operator's id when name and password match an operator row, else
// nullopt. A password GBK can't hold matches no one (none can be set). The name is trimmed; the stored digest is compared with blanks
// trimmed, letter case exact.
std::optional<int> checkPassword(Db &main, const QString &name, const QString &password);

// The operator name whose pass code is code, if any.
std::optional<QString> operatorByPassCode(Db &main, const QString &code);

// Fills the login state and the company settings copies after a passed
// check (branch 1, all branches; 企业体系 row autoid = 1).
void applyLogin(Db &main, Session &s, int operatorId, const QString &operatorName);
// Copies the company settings row into the session (also after the
// settings screen saves).
void readCompanySettings(Db &main, Session &s);

// This computer's key in the workstation registry: stable across runs,
// different between computers.
QString workstationKey();

enum class WorkstationOutcome {
    Registered,   // found; machineNo is set and the program goes on
    TooMany,      // machine number 100 or more: unconfirmed rows cleared, the program ends
    Unconfirmed,  // the check is on and this computer is not confirmed: the program ends
    NewlyAdded    // registered just now, unconfirmed: the program ends
};

struct WorkstationResult {
    WorkstationOutcome outcome = WorkstationOutcome::Registered;
    int machineNo = 0;
};

// Looks the key up and registers it when new. Two workstations registering
// at the same moment get different numbers.
WorkstationResult registerWorkstation(Db &main, const QString &key, int operatorId, int machineCheck);

}  // namespace tavk
