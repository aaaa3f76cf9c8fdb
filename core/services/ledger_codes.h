// The numeric codes that classify the rows of the finance ledgers, in one
// place for every writer and reader: the item of an open bill, the kind of
// a settlement document, the cash-flow category, the audit business code,
// the statement entry code and the kind of a prepayment row. Reports select
// by these numbers, so a writer never spells one out by hand.
#pragma once

namespace tavk::ledger {

// 财_借贷表.类别: the side of an open bill.
inline constexpr const char *kOwedToUs = "借";   // receivable: the partner owes the company
inline constexpr const char *kOwedByUs = "贷";   // payable: the company owes the partner

// 财_借贷表.项目: what created the open bill.
namespace item {
inline constexpr int SalesBill = 10901;        // "销售未收款项", customer owes
inline constexpr int RepairJob = 10902;        // "维护未收款", customer owes
inline constexpr int PurchaseReturn = 10903;   // "退货未收款项", supplier owes
inline constexpr int PurchaseReceipt = 20301;  // "采购未付款项", owed to the supplier
inline constexpr int SalesReturn = 20302;      // "退货未付款项", owed to the customer
inline constexpr int MoneyLent = 40301;        // read by the report of money lent
inline constexpr int MoneyBorrowed = 40401;    // read by the report of money borrowed
}  // namespace item

// 财_结账主表.收付: the kind of a settlement document (none for a repair fee).
namespace settlement {
inline constexpr int CustomerReceipt = 0;   // S, money from a customer
inline constexpr int SupplierPayment = 1;   // F, money to a supplier
inline constexpr int SupplierRefund = 2;    // S, money back from a supplier (purchase return)
inline constexpr int CustomerRefund = 3;    // F, money back to a customer (sales return)
}  // namespace settlement

// 财_现金流量表.类别编号: the category of a movement of money.
namespace cash {
inline constexpr int SalesReceipt = 10901;           // income
inline constexpr int RepairFee = 10902;              // income
inline constexpr int PurchaseReturnReceipt = 10903;  // income
inline constexpr int LoanCollected = 10904;          // income
inline constexpr int PosSale = 10905;                // income
inline constexpr int PurchasePayment = 20301;        // expense
inline constexpr int SalesReturnPayment = 20302;     // expense
inline constexpr int LoanRepaid = 20303;             // expense
inline constexpr int Transfer = 104;                 // expense on the source, income on the target
inline constexpr int PrepaidOffset = 113;            // expense: a receipt paid from the prepaid balance
inline constexpr int Prepayment = 204;               // income, expense for a refund
inline constexpr int OtherIncome = 90306;            // income
inline constexpr int OtherExpense = 90307;           // expense
}  // namespace cash

// 财_审核.业务编号: the business code of an audit row.
namespace audit {
inline constexpr int PurchaseReturn = 90103;
inline constexpr int SalesBill = 90202;
inline constexpr int SalesReturn = 90204;
inline constexpr int LoanCollected = 90303;
inline constexpr int LoanRepaid = 90304;
inline constexpr int Transfer = 90305;
inline constexpr int OtherIncome = 90306;    // other-income document (O)
inline constexpr int OtherExpense = 90307;   // expense document (N)
// A saved loan's own row, so the audit guard and stamp have one to read:
// the subjects the loans hang under (借出款项 / 借入款项).
inline constexpr int MoneyLent = 11001;      // loan lent out (C)
inline constexpr int MoneyBorrowed = 21501;  // loan borrowed (R)
inline constexpr int MoneyReceived = 90502;  // S documents
inline constexpr int MoneyPaid = 90503;      // F documents
inline constexpr int Prepayment = 90505;
inline constexpr int PrepaidOffset = 90506;
inline constexpr int SalesOrder = 90201;
inline constexpr int LossOverage = 90401;
inline constexpr int StockTransfer = 90402;
inline constexpr int WarehousingReceipt = 90403;
inline constexpr int ProductSplit = 90404;
inline constexpr int StockTaking = 90405;
inline constexpr int ProductionOrder = 90601;
inline constexpr int MaterialRequisition = 90602;
inline constexpr int MaterialReturn = 90603;
inline constexpr int Assembly = 90604;
}  // namespace audit

// 财_客户对账表.业务编号: statement entries no document table holds.
namespace statement {
inline constexpr int RepairFee = 90500;
inline constexpr int PosMemberAccount = 90203;
inline constexpr int PrepaidOffset = 90506;
}  // namespace statement

// 财_客户预收.类别.
namespace prepaid {
inline constexpr int Deposit = 0;        // a prepayment document (YF)
inline constexpr int ReceiptOffset = 1;  // taken by a receipt
}  // namespace prepaid

}  // namespace tavk::ledger
