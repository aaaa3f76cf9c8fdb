/*
 * Tells whether a kind of starting data has been entered by picking its count query and testing
 * for a count above zero. The conditions in the queries leave out the starter rows, so they must
 * stay in step with the rows a new database is given.
 */
#include "core/services/setup_progress.h"

namespace tavk {

namespace {

// One count per kind; the starter rows' keys are the schema's own.
const char *setupDataQuery(SetupData what)
{
    switch (what) {
    case SetupData::None:
        return nullptr;
    case SetupData::Company:
        return "select count(*) from 企业体系 where name is not null and name<>'' and name<>'-'";
    case SetupData::Operators:
        return "select count(*) from 操作员 where 编号<>1";
    case SetupData::OperatorRights:
        return "select count(*) from gyqxmx where gyno<>1";
    case SetupData::Departments:
        return "select count(*) from 部门资料 where 所属部门>1";
    case SetupData::Employees:
        return "select count(*) from 雇员资料";
    case SetupData::Customers:
        return "select count(*) from Quenda_客户资料 where 编号<>1";
    case SetupData::Suppliers:
        return "select count(*) from 供货商资料 where 编号<>1";
    case SetupData::Contacts:
        return "select count(*) from 联系记录";
    case SetupData::Warehouses:
        return "select count(*) from 仓库资料 where 仓库编号<>1";
    case SetupData::Accounts:
        return "select count(*) from 财_账户 where 账户编号>2";
    case SetupData::Products:
        return "select count(*) from 商品资料";
    case SetupData::OpeningStock:
        return "select count(*) from 仓库库存 where 数量<>0";
    case SetupData::OpeningBalances:
        // An amount on account 1 or 2 counts here, although the Accounts query skips both rows.
        return "select count(*) from 财_账户 where 金额<>0";
    }
    return nullptr;
}

}  // namespace

bool setupDataExists(Db &db, SetupData what)
{
    const char *sql = setupDataQuery(what);
    if (!sql)
        return false;
    try {
        return db.scalar(QString::fromUtf8(sql)).toLongLong() > 0;
    } catch (const DbError &) {
        // A failed query, for example on a missing table, reads as not entered instead of stopping
        // the caller; exceptions of other types still pass through.
        return false;
    }
}

}  // namespace tavk
