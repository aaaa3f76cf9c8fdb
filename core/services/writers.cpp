// The shared writers of the data module: stock rows, the cash-flow journal,
// audit rows, open bills, copies of document lines and pictures. Each runs
// on the main database and joins the transaction the calling screen has
// open; none begins one.
#include "core/services/data_module.h"

#include "core/services/ledger_codes.h"
#include "core/services/ledger_service.h"
#include "core/services/session.h"
#include "core/services/stock_posting.h"

#include "platform/dataset.h"
#include "platform/desktop.h"

namespace tavk {

namespace {

// Starts at the row source stands on and leaves source at its end, so rows before that position
// are not copied, and a second call adds nothing until source is moved back. With an empty source
// target is not touched.
void copyLines(DataSet *source, DataSet *target, const QStringList &fields)
{
    while (!source->eof()) {
        target->append();
        // Just the listed fields are set; whatever else the target row has stays as append left
        // it.
        for (const QString &name : fields)
            target->fieldByName(name).setValue(source->fieldByName(name).value());
        // Each row is posted before source moves on, so a failure part way leaves the earlier rows
        // already posted in target.
        target->post();
        source->next();
    }
}

}  // namespace

// ---- Stock -----------------------------------------------------------------

bool DataModule::AddStock(int productId, int warehouseId, const Money &qty)
{
    // The result is passed on from adjustWarehouseStock, so a caller has to look at it to know how
    // the change went.
    return adjustWarehouseStock(main(), productId, warehouseId, qty);
}

// Takes the same path as AddStock with the sign turned: a qty of 3 is posted as -3, and a qty of
// -2 adds 2.
bool DataModule::SubtractStock(int productId, int warehouseId, const Money &qty)
{
    return adjustWarehouseStock(main(), productId, warehouseId, -qty);
}

// ---- Ledger rows: through the ledger service ---------------------------------

namespace {

// The one place where the long argument list becomes named fields, for both SaveCashFlow and
// AddCashFlow. Four ints and two Money values stand side by side, so the compiler does not notice
// two of them swapped; keep the order here and in both callers the same.
CashFlow cashFlowRow(const QString &no, const QString &kind, const QString &note, const QVariant &bizDate,
                     const QString &operatorName, int categoryNo, int machineNo, int operatorId, int accountId,
                     const Money &income, const Money &expense)
{
    CashFlow r;
    r.no = no;
    r.kind = kind;
    r.note = note;
    r.bizDate = bizDate;
    r.operatorName = operatorName;
    r.category = categoryNo;
    r.machineNo = machineNo;
    r.operatorId = operatorId;
    r.account = accountId;
    r.income = income;
    r.expense = expense;
    return r;
}

}  // namespace

void DataModule::SaveCashFlow(const QString &no, const QString &kind, const QString &note, const QVariant &bizDate,
                       const QString &operatorName, int categoryNo, int machineNo, int operatorId, int accountId,
                       const Money &income, const Money &expense)
{
    LedgerService(main()).saveCashFlow(
        cashFlowRow(no, kind, note, bizDate, operatorName, categoryNo, machineNo, operatorId, accountId, income, expense));
}

// Builds the same row as SaveCashFlow; the two differ only in the service call that receives it.
void DataModule::AddCashFlow(const QString &no, const QString &kind, const QString &note, const QVariant &bizDate,
                      const QString &operatorName, int categoryNo, int machineNo, int operatorId, int accountId,
                      const Money &income, const Money &expense)
{
    LedgerService(main()).addCashFlow(
        cashFlowRow(no, kind, note, bizDate, operatorName, categoryNo, machineNo, operatorId, accountId, income, expense));
}

void DataModule::SaveAuditRecord(const QString &no, const QString &note, const QVariant &bizTime, int bizCode, int operatorId,
                          const Money &amount)
{
    LedgerService(main()).saveAudit(no, note, bizTime, bizCode, operatorId, amount);
}

// flag only decides whether a bill is opened: at zero nothing is written and false comes back. Its
// value goes nowhere else, so a flag of 1 and one of 500 open the same bill.
bool DataModule::SaveOpenBill(const QVariant &bizDate, const QVariant &dueDate, const QString &kind, const QString &no,
                       const QString &note, const Money &flag, const Money &debit, const Money &credit, int partnerId,
                       int partnerId1, int item)
{
    if (flag.isZero())
        return false;
    OpenBill bill;
    bill.no = no;
    bill.side = kind;
    bill.item = item;
    bill.bizDate = bizDate;
    bill.dueDate = dueDate;
    bill.note = note;
    // One of the two amounts is used and the other dropped. With debit 120 and credit 30, kind
    // kOwedToUs opens a bill of 120 and any other kind one of 30.
    bill.amount = kind == QString::fromUtf8(ledger::kOwedToUs) ? debit : credit;
    // Both partner numbers are handed over whatever the side is; no choice between them is made
    // here.
    bill.customerId = partnerId;
    bill.supplierId = partnerId1;
    LedgerService(main()).openBill(bill);
    return true;
}

// ---- Copies of document lines ----------------------------------------------

void DataModule::CopyDetailRows(DataSet *source, DataSet *target)
{
    // 单号 is among the copied fields, so the new lines carry the source's document number unless
    // the caller changes it afterwards.
    copyLines(source, target,
              {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("数量"), QStringLiteral("单位编号"),
               QStringLiteral("商品价格")});
}

void DataModule::CopyDetailRowsWithCost(DataSet *source, DataSet *target)
{
    // The five fields of CopyDetailRows plus 进价 and 商品备注; source and target are both asked for
    // each of them by name.
    copyLines(source, target,
              {QStringLiteral("单号"), QStringLiteral("商品编号"), QStringLiteral("数量"), QStringLiteral("单位编号"),
               QStringLiteral("商品价格"), QStringLiteral("进价"), QStringLiteral("商品备注")});
}

// ---- Pictures --------------------------------------------------------------

void DataModule::DeletePictures(const QString &category, const QString &pictureNo)
{
    // 图片编号 is a number; a text that is none names no picture.
    bool ok = false;
    // The whole text has to be a number that fits an int: " 12 " gives 12, while "", "12a" or too
    // many digits leave ok false.
    const int id = pictureNo.trimmed().toInt(&ok);
    // Without this return a failed conversion would go on as picture number 0.
    if (!ok)
        return;
    main().exec(QStringLiteral("delete from 图片库 where 类别=:a and 图片编号=:b"),
                {{QStringLiteral("a"), category}, {QStringLiteral("b"), id}});
}

}  // namespace tavk
