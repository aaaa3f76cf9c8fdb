// The shared writers of the data module: stock rows, the cash-flow journal,
// audit rows, open bills, copies of document lines and pictures. Each runs
// on the main database and joins the transaction the calling screen has
// open; none begins one.
#include "core/data_module.h"

#include "core/session.h"
#include "core/stock_posting.h"

#include "platform/dataset.h"
#include "platform/desktop.h"

namespace tavk {

namespace {

// The business day: the main window's clock, or the desktop's clock before
// the first tick.
QDate businessToday()
{
    const QDate today = session().gToday;
    return today.isValid() ? today : desktop().clock().today();
}

// Builds the one parameter list that serves both the insert and the update of a cash-flow row. The
// input date (:f) is always the business day taken here, while the business date (:g) comes from
// the caller.
DbParamList cashFlowParams(const QString &no, const QString &kind, const QString &note, const QVariant &bizDate,
                           const QString &operatorName, int categoryNo, int machineNo, int operatorId, int accountId,
                           const Money &income, const Money &expense)
{
    return {{QStringLiteral("a"), no},
            {QStringLiteral("b"), categoryNo},
            {QStringLiteral("c"), kind},
            {QStringLiteral("d"), note},
            {QStringLiteral("e"), machineNo},
            {QStringLiteral("f"), isoDateParam(businessToday())},
            {QStringLiteral("g"), isoDateParam(bizDate)},
            {QStringLiteral("h"), operatorId},
            {QStringLiteral("i"), operatorName},
            {QStringLiteral("j"), income.toVariant()},
            {QStringLiteral("k"), expense.toVariant()},
            {QStringLiteral("l"), accountId}};
}

// Columns and placeholders pair in order, from 单号 with :a to 账户 with :l. A new column needs its
// letter here, in cashFlowParams and in the update of SaveCashFlow.
const QString kInsertCashFlow = QStringLiteral(
    "insert into 财_现金流量表(单号,类别编号,款项类别,款项说明,机号,输入日期,业务日期,操作员编号,操作员,收入金额,支出金额,账户)"
    "values(:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k,:l)");

// Copies from the source's current row to its end, so a caller who wants all lines must first
// place the source on its first row. Rows already in the target stay, a source at its end adds
// nothing, and the source is left at its end. Each named field must exist in both data sets.
void copyLines(DataSet *source, DataSet *target, const QStringList &fields)
{
    while (!source->eof()) {
        target->append();
        // Only the listed fields are carried over; the others keep what append gave the new row.
        for (const QString &name : fields)
            target->fieldByName(name).setValue(source->fieldByName(name).value());
        target->post();
        source->next();
    }
}

}  // namespace

// ---- Stock -----------------------------------------------------------------

bool DataModule::AddStock(int productId, int warehouseId, const Money &qty)
{
    // Passes on the result of adjustWarehouseStock, so the caller has to look at it. The quantity
    // is signed: adding -3 is the same posting as subtracting 3.
    return adjustWarehouseStock(main(), productId, warehouseId, qty);
}

bool DataModule::SubtractStock(int productId, int warehouseId, const Money &qty)
{
    // The same posting with the sign turned: a quantity of 5 is posted as -5, and a quantity of -2
    // puts 2 back into stock.
    return adjustWarehouseStock(main(), productId, warehouseId, -qty);
}

// ---- Cash flow -------------------------------------------------------------

void DataModule::SaveCashFlow(const QString &no, const QString &kind, const QString &note, const QVariant &bizDate,
                       const QString &operatorName, int categoryNo, int machineNo, int operatorId, int accountId,
                       const Money &income, const Money &expense)
{
    const DbParamList params = cashFlowParams(no, kind, note, bizDate, operatorName, categoryNo, machineNo, operatorId,
                                              accountId, income, expense);
    Db &db = main();
    // Saving again under the same number must not count the money twice, so an existing row is
    // changed instead of a second one being added. One row is enough to decide, hence the limit.
    const bool exists = !db.select(QStringLiteral("select 单号 from 财_现金流量表 where 单号=:a limit 1"),
                                   {{QStringLiteral("a"), no}})
                             .isEmpty();
    if (!exists) {
        db.exec(kInsertCashFlow, params);
        return;
    }
    // Suits documents with a single cash-flow row: the condition names 单号 alone, so every row
    // under that number takes these same values.
    db.exec(QStringLiteral("update 财_现金流量表 set 类别编号=:b,款项类别=:c,款项说明=:d,机号=:e,输入日期=:f,业务日期=:g,"
                           "操作员编号=:h,操作员=:i,收入金额=:j,支出金额=:k,账户=:l where 单号=:a"),
            params);
}

// Inserts without looking for the number, so one document can have several cash-flow rows. Calling
// it twice with the same values records the money twice; SaveCashFlow is the one that can be
// repeated.
void DataModule::AddCashFlow(const QString &no, const QString &kind, const QString &note, const QVariant &bizDate,
                      const QString &operatorName, int categoryNo, int machineNo, int operatorId, int accountId,
                      const Money &income, const Money &expense)
{
    main().exec(kInsertCashFlow, cashFlowParams(no, kind, note, bizDate, operatorName, categoryNo, machineNo,
                                                operatorId, accountId, income, expense));
}

// ---- Audit row -------------------------------------------------------------

void DataModule::SaveAuditRecord(const QString &no, const QString &note, const QVariant &bizTime, int bizCode, int operatorId,
                          const Money &amount)
{
    // One list for both statements below. Only the insert uses :i, the shop, because the update
    // leaves shopid alone.
    const DbParamList params = {{QStringLiteral("a"), no},
                                {QStringLiteral("b"), bizCode},
                                {QStringLiteral("c"), isoDateParam(bizTime)},
                                {QStringLiteral("d"), note},
                                {QStringLiteral("e"), amount.toVariant()},
                                {QStringLiteral("f"), operatorId},
                                {QStringLiteral("i"), session().gShopId}};
    Db &db = main();
    const bool exists =
        !db.select(QStringLiteral("select 单号 from 财_审核 where 单号=:a limit 1"), {{QStringLiteral("a"), no}}).isEmpty();
    if (exists) {
        // 审核, 审核人 and shopid stay: an audited document stays audited.
        db.exec(QStringLiteral("update 财_审核 set 业务编号=:b,业务时间=:c,说明=:d,金额=:e,操作员=:f where 单号=:a"), params);
    } else {
        // 审核 and 审核人 are not named, so a new row starts with the table's own defaults for them.
        db.exec(QStringLiteral("insert into 财_审核(单号,业务编号,业务时间,说明,金额,操作员,shopid)values(:a,:b,:c,:d,:e,:f,:i)"),
                params);
    }
}

// ---- Open bill -------------------------------------------------------------

bool DataModule::SaveOpenBill(const QVariant &bizDate, const QVariant &dueDate, const QString &kind, const QString &no,
                       const QString &note, const Money &flag, const Money &debit, const Money &credit, int partnerId,
                       int partnerId1, int item)
{
    // A zero flag writes nothing and also leaves alone a bill saved earlier under this number. Any
    // other flag, negative ones included, goes on. The flag itself is not stored; the amounts come
    // from debit and credit.
    if (flag.isZero())
        return false;
    // Dates are checked before the old row goes.
    const DbParamList params = {{QStringLiteral("a"), no},
                                {QStringLiteral("b"), partnerId},
                                {QStringLiteral("j"), partnerId1},
                                {QStringLiteral("c"), note},
                                {QStringLiteral("d"), debit.toVariant()},
                                {QStringLiteral("e"), credit.toVariant()},
                                {QStringLiteral("f"), kind},
                                {QStringLiteral("g"), item},
                                {QStringLiteral("h"), isoDateParam(bizDate)},
                                {QStringLiteral("i"), isoDateParam(dueDate)}};
    // Delete and insert together replace the bill, so saving a document twice leaves one row. The
    // two statements rely on the caller's transaction: without it, a failed insert would lose the
    // old bill.
    DeleteWhere(QStringLiteral("财_借贷表"), QStringLiteral("单号"), no);
    // The letters do not follow the column order here: 单位编号1 comes third and takes :j. Check each
    // letter against params, not by position.
    main().exec(QStringLiteral("insert into 财_借贷表(单号,单位编号,单位编号1,备注,借款,贷款,类别,项目,业务日期,期限日期)"
                               "values(:a,:b,:j,:c,:d,:e,:f,:g,:h,:i)"),
                params);
    return true;
}

// ---- Copies of document lines ----------------------------------------------

void DataModule::CopyDetailRows(DataSet *source, DataSet *target)
{
    // Leaves out the purchase price and the line note; CopyDetailRowsWithCost takes those along.
    copyLines(source, target,
              {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("数量"), QStringLiteral("单位编号"),
               QStringLiteral("商品价格")});
}

void DataModule::CopyDetailRowsWithCost(DataSet *source, DataSet *target)
{
    // 进价 and 商品备注 come on top of the five fields of CopyDetailRows, so both data sets must have
    // these two columns as well.
    copyLines(source, target,
              {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("数量"), QStringLiteral("单位编号"),
               QStringLiteral("商品价格"), QStringLiteral("进价"), QStringLiteral("商品备注")});
}

// ---- Pictures --------------------------------------------------------------

void DataModule::DeletePictures(const QString &category, const QString &pictureNo)
{
    // 图片编号 is a number; a text that is none names no picture.
    bool ok = false;
    // " 12 " gives 12, while an empty text, "12a" or a number too large for an int sets ok to
    // false and nothing is deleted.
    const int id = pictureNo.trimmed().toInt(&ok);
    if (!ok)
        return;
    // Both conditions are needed: the number alone would also delete a picture with the same
    // number in another category.
    main().exec(QStringLiteral("delete from 图片库 where 类别=:a and 图片编号=:b"),
                {{QStringLiteral("a"), category}, {QStringLiteral("b"), id}});
}

}  // namespace tavk
