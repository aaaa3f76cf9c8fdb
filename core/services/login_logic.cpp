/*
 * Holds the decisions behind a login: checking a password against its stored digest, filling the
 * session, and giving this computer its machine number. checkPassword yields the operator's id,
 * which applyLogin then puts into the session together with the company settings. The workstation
 * side is separate: workstationKey derives a stable key and registerWorkstation looks it up or
 * adds it, reporting an outcome for the caller to act on.
 */
#include "core/services/login_logic.h"

#include "core/services/numbering.h"
#include "core/services/paths.h"
#include "core/services/session.h"
#include "platform/gbk.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QSysInfo>

namespace tavk {

QString defaultPasswordSalt() { return QStringLiteral("503917"); }

QString passwordSalt()
{
    QSettings ini(programDir() + QStringLiteral("/tavk.ini"), QSettings::IniFormat);
    const QString v = ini.value(QStringLiteral("login/passwordSalt")).toString();
    return v.isEmpty() ? defaultPasswordSalt() : v;
}

QString passwordDigest(const QString &password, const QString &salt)
{
    // The digest is taken over GBK bytes, so another encoding here would stop every stored digest
    // of a password with Chinese characters from matching.
    QString text = salt + (password.isEmpty() ? QStringLiteral("0") : password);
    return QString::fromLatin1(QCryptographicHash::hash(toGbk(text), QCryptographicHash::Md5).toHex());
}

QString passwordDigest(const QString &password) { return passwordDigest(password, passwordSalt()); }

QString passwordProblem(const QString &password)
{
    // A round trip finds the trouble: a character GBK lacks comes back as something else, so the
    // two texts differ.
    if (fromGbk(toGbk(password)) != password)
        return QStringLiteral("密码中含有系统不能保存的字符(如表情符号或生僻字),请只用字母、数字、符号或常用汉字!");
    return QString();
}

std::optional<int> checkPassword(Db &main, const QString &name, const QString &password)
{
    const QString n = name.trimmed();
    // Refused before any query, because a password that can't be stored has no digest worth
    // comparing.
    if (n.isEmpty() || !passwordProblem(password).isEmpty())
        return std::nullopt;
    const QString digest = passwordDigest(password);
    DbRows r = main.select(QStringLiteral("select 编号,密码 from 操作员 where 操作员=:name "), {{QStringLiteral("name"), n}});
    if (r.isEmpty())
        return std::nullopt;
    // Trimming drops blanks padding the stored column; the computed digest never has any.
    if (r.value(0, QStringLiteral("密码")).toString().trimmed() != digest)
        return std::nullopt;
    return r.value(0, QStringLiteral("编号")).toInt();
}

std::optional<QString> operatorByPassCode(Db &main, const QString &code)
{
    DbRows r = main.select(QStringLiteral("select 操作员 from 操作员 where 代码=:a"), {{QStringLiteral("a"), code}});
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0, QStringLiteral("操作员")).toString();
}

void readCompanySettings(Db &main, Session &s)
{
    DbRows r = main.select(QStringLiteral("select * from 企业体系 where autoid=1"));
    auto text = [&](const char *f) { return r.value(0, QLatin1String(f)).toString().trimmed(); };
    auto num = [&](const char *f) { return r.value(0, QLatin1String(f)).toInt(); };
    // Without the row the session keeps its earlier values, but the filters below are still
    // cleared.
    if (!r.isEmpty()) {
        s.gReceivableDays = num("skqx");
        s.gPayableDays = num("fkqx");
        s.gAllowNegativeStock = num("fssellint");
        s.gAutoMnemonic = num("spzjmint");
        s.gDefaultWarehouseId = num("wareid");
        s.gBarcodePrefix = text("zdtm");
        s.gDefaultAccountId = num("bankid");
        s.gDefaultEmployeeId = num("empid");
        s.gDefaultCustomerId = num("cusid");
        s.gShopName = text("shop");
        s.gCompanyName = text("shop");
        s.gDocPhone = text("phone");
        s.gDocAddress = text("address");
    }
    // These texts are appended to the lookup selects, so empty ones mean no restriction by branch.
    s.gCustomerShopFilter.clear();
    s.gProductShopFilter.clear();
    s.gSupplierShopFilter.clear();
}

// Checks nothing itself: the id must be the one a passed check returned. The company settings are
// read here too, so the caller needs no separate call.
void applyLogin(Db &main, Session &s, int operatorId, const QString &operatorName)
{
    s.gOperatorName = operatorName.trimmed();
    s.gOperatorId = operatorId;
    s.setSingleBranch();
    readCompanySettings(main, s);
    s.gPrintDir = printDir();
}

QString workstationKey()
{
    QByteArray id = QSysInfo::machineUniqueId();
    // Some systems give no machine id; the host name then stands in, and renaming the computer
    // changes its key.
    if (id.isEmpty())
        id = QSysInfo::machineHostName().toUtf8();
    // Keeps 24 of the 32 hex digits. Another length or hash would make every registered computer
    // look new.
    return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Md5).toHex().left(24));
}

// Each pass first looks for the key and returns if it is there; otherwise it tries to insert it.
// Errors of the lookup itself go straight to the caller, since only the insert is retried.
WorkstationResult registerWorkstation(Db &main, const QString &key, int operatorId, int machineCheck)
{
    WorkstationResult res;
    const DbParamList byKey{{QStringLiteral("a"), key}};
    // Drawing the number inside the transaction serialises registrations;
    // should two still collide, the unique keys of the registry refuse one
    // of them, which then reads again and takes the next number.
    for (int attempt = 0; attempt < 5; ++attempt) {
        DbRows r = main.select(QStringLiteral("select autoid,kr from jywjh where jqname=:a"), byKey);
        if (!r.isEmpty()) {
            res.machineNo = r.value(0, QStringLiteral("autoid")).toInt();
            if (res.machineNo >= 100) {
                // Clears the unconfirmed rows but keeps number 1. This computer's own row goes too
                // when its kr is 0, so its next start registers it afresh.
                main.exec(QStringLiteral("delete from jywjh where kr=0 and autoid<>1"));
                res.outcome = WorkstationOutcome::TooMany;
                return res;
            }
            const int kr = r.value(0, QStringLiteral("kr")).toInt();
            // Three ways past this test: operator 1, the check switched off, or a row whose kr is
            // -1.
            if (operatorId != 1 && machineCheck != 0 && kr != -1) {
                res.outcome = WorkstationOutcome::Unconfirmed;
                return res;
            }
            res.outcome = WorkstationOutcome::Registered;
            return res;
        }
        try {
            Transaction tr(main);
            const int next = NextId(main, QStringLiteral("jywjh"), QStringLiteral("autoid"));
            main.exec(QStringLiteral("insert into jywjh(jqname,autoid)values(:a,:b)"), {{QStringLiteral("a"), key}, {QStringLiteral("b"), next}});
            tr.commit();
            res.outcome = WorkstationOutcome::NewlyAdded;
            res.machineNo = next;
            return res;
        } catch (const DbError &) {
            // Attempt 4 is the fifth and last, so its error reaches the caller; earlier ones lead
            // back to the lookup.
            if (attempt == 4)
                throw;
        }
    }
    // Not reached in practice: a pass returns, throws or goes round again, and the fifth can't go
    // round. It gives the function a return on every path.
    return res;
}

}  // namespace tavk
