/*
 * Fills in the hooks of SettlementScreen for settling the open bills of a customer or a supplier.
 * gSettleMode in the session picks the sheet and, for two modes, the document to show. During an
 * entry the partner in q1 decides which bills LedgerService reads; they go into the entry copy,
 * and postEntry hands the finished entry to postManyBillSettlement. LoadCustomerBills sets
 * m_prepaid, which the display and the limit in entryAllowed read afterwards, so the bills have to
 * be loaded before an offset can be judged.
 */
#include "finance/receipts_screen.h"

#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/lookup_target.h"
#include "core/services/data_module.h"
#include "core/services/ledger_service.h"
#include "core/services/session.h"
#include "core/services/settlement_posting.h"
#include "core/shell/main_window.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/form_kit.h"
#include "platform/number_format.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>

namespace tavk {

namespace {

// Sheet 0 is the customer side and sheet 1 the supplier side. Both blocks set the same fields, so
// a field added to one needs its counterpart in the other.
SettlementTexts receiptsTexts()
{
    SettlementTexts t;
    t.formKey = QStringLiteral("Tkfskfrm");
    t.objectName = QStringLiteral("kfskfrm");
    t.title = QStringLiteral("结算时请核对结算金额和收付款账户");
    t.listFailed = QStringLiteral("读取收付款单据失败：");
    t.billFilters = true;
    t.openBillOnFirstSheet = true;
    t.rightBeforeBranch = false;
    SettlementSheetTexts &in = t.sheet[0];
    in.tab = QStringLiteral("客户收款业务");
    in.kind = 0;
    in.customers = true;
    in.searchFields = {QStringLiteral("收款单号"), QStringLiteral("明细单号"), QStringLiteral("客户名称")};
    in.searchBox = "f1";
    in.searchLookupKind = 50;
    in.accountLabel = QStringLiteral("收款去向:");
    in.partnerEmpty = QStringLiteral("借款单位不能为空,请重新输入！");
    in.askSuffix = QStringLiteral(" 收款单据?");
    in.saveFailed = QStringLiteral("收款单据没有保存，数据没有改变：");
    in.added = QStringLiteral("收款单据新增成功！");
    in.printTitle = QStringLiteral("客户应收款明细");
    in.printTemplate = QStringLiteral("收款明细表");
    in.printLabels = {QStringLiteral("借款单位"), QStringLiteral("收款员"), QStringLiteral("收款方式"),
                      QStringLiteral("收款去向"), QStringLiteral("收款单号"), QStringLiteral("收款日期")};
    SettlementSheetTexts &out = t.sheet[1];
    out.tab = QStringLiteral("供应商付款业务");
    out.kind = 1;
    out.customers = false;
    out.searchFields = {QStringLiteral("付款单号"), QStringLiteral("明细单号"), QStringLiteral("供应商名称")};
    out.searchBox = "f2";
    out.searchLookupKind = 51;
    out.accountLabel = QStringLiteral("付款账户:");
    out.partnerEmpty = QStringLiteral("贷款单位不能为空,请重新输入!");
    out.askSuffix = QStringLiteral(" 付款单据?");
    out.saveFailed = QStringLiteral("付款单据没有保存，数据没有改变：");
    out.added = QStringLiteral("付款单据新增成功！");
    out.printTitle = QStringLiteral("供货商应付款明细");
    out.printTemplate = QStringLiteral("付款明细表");
    out.printLabels = {QStringLiteral("付款单位"), QStringLiteral("付款员"), QStringLiteral("付款方式"),
                       QStringLiteral("付款来源"), QStringLiteral("付款单号"), QStringLiteral("付款日期")};
    return t;
}

}  // namespace

// build() is called from this body, where virtual calls already reach the overrides below; during
// the base constructor they would not.
ReceiptsScreen::ReceiptsScreen(QWidget *parent) : SettlementScreen(receiptsTexts(), parent) { build(); }

// Only modes 3 and 5 give the second sheet. 2 and 4 give the first, and so does a mode outside 2
// to 5: 0 is neither 3 nor 5, so the last bracket is true.
bool ReceiptsScreen::firstSheetChosen() const
{
    const int mode = session().gSettleMode;
    return mode == 2 || mode == 4 || (mode != 3 && mode != 5);
}

// Modes 4 and 5 hand over gSettleOpenNo; the others give an empty string, even if the session
// still holds a number.
QString ReceiptsScreen::documentToShow() const
{
    const Session &s = session();
    return (s.gSettleMode == 4 || s.gSettleMode == 5) ? s.gSettleOpenNo : QString();
}

void ReceiptsScreen::addTotalsExtras(Sheet &s, bool first, QHBoxLayout *totals)
{
    // The supplier sheet gets neither widget, so the other hooks test the pointers or the side
    // before using them.
    if (!first)
        return;
    QWidget *p = s.page;
    s.prepaidBox = named<QCheckBox>(p, "c_yfk", QStringLiteral("预付款结账  结余："));
    s.prepaidBalance = named<QLineEdit>(p, "e_yfk");
    s.prepaidBalance->setReadOnly(true);
    s.prepaidBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    s.prepaidBalance->setMaximumWidth(140);
    totals->addWidget(s.prepaidBox);
    totals->addWidget(s.prepaidBalance);
    // toggled also fires when code clears a ticked box, so enteringChanged can start updateTotals
    // through this connection.
    connect(s.prepaidBox, &QCheckBox::toggled, this, [this] { updateTotals(); });
}

void ReceiptsScreen::enteringChanged(Sheet &s, bool on)
{
    if (s.prepaidBox) {
        s.prepaidBox->setEnabled(on);
        // The tick is dropped when entering ends, so an offset chosen for one document does not
        // carry over into the next.
        if (!on)
            s.prepaidBox->setChecked(false);
    }
}

void ReceiptsScreen::totalsUpdated(Sheet &s)
{
    if (s.prepaidBalance) {
        s.prepaidBalance->setText(formatNumber(m_prepaid, QStringLiteral("0.00")));
        // Red marks a balance above zero; zero and a negative balance are maroon.
        const QString colour = (!m_prepaid.isZero() && !m_prepaid.isNegative()) ? QStringLiteral("color: red;") : QStringLiteral("color: maroon;");
        // A style sheet is costly to apply: only when the colour changes.
        if (s.prepaidBalance->styleSheet() != colour)
            s.prepaidBalance->setStyleSheet(colour);
        if (s.prepaidBox->styleSheet() != colour)
            s.prepaidBox->setStyleSheet(colour);
    }
}

void ReceiptsScreen::entryStarting(Sheet &sh)
{
    const Session &s = session();
    // Without a valid gMonthStart the range begins on the first of today's month: on 17 May it is
    // 1 May to 17 May. The box starts unticked, so the dates limit nothing until it is ticked.
    sh.dateFrom->setDate(s.gMonthStart.isValid() ? s.gMonthStart : QDate(s.gToday.year(), s.gToday.month(), 1));
    sh.dateTo->setDate(s.gToday);
    sh.dateBox->setChecked(false);
}

void ReceiptsScreen::loadPartnerBills()
{
    if (m_receipt)
        LoadCustomerBills();
    else
        LoadSupplierBills();
}

void ReceiptsScreen::LoadCustomerBills()
{
    // Customer bills load only in edit state 1 on the receipt side; the supplier version needs
    // state 2 and the payment side. In another state the call does nothing.
    if (editState() != 1 || !m_receipt)
        return;
    Sheet &sh = sheet();
    const int customer = q1->fieldByName(QStringLiteral("单位")).asInt();
    if (customer == 0)
        return;
    try {
        LedgerService ledger(DM()->main());
        m_prepaid = ledger.prepaidBalance(customer);
        const DbRows bills = sh.dateBox->isChecked()
                                 ? ledger.openBillsOf(BillOwner::Customer, customer, sh.dateFrom->date(), sh.dateTo->date())
                                 : ledger.openBillsOf(BillOwner::Customer, customer);
        // There is no return after the message, unlike in the supplier version: the empty list,
        // the remark and the prepaid mark are still set for this customer.
        if (bills.isEmpty())
            info(QStringLiteral("本客户没有欠款！"));
        fillEntryCopy(bills, q1->value(QStringLiteral("单号")).toString());
        q1->setValue(QStringLiteral("备注"), partnerName(customer) + QStringLiteral("-收款结算"));
        // The mark is 1 for a balance other than zero, so also for a negative one; postEntry
        // passes it on as prepaidFlag.
        q1->setValue(QStringLiteral("预付"), m_prepaid.isZero() ? 0 : 1);
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取欠款单据失败：") + errorMessage(e));
    }
    // Outside the try, so the totals are refreshed after a failed read as well.
    updateTotals();
}

void ReceiptsScreen::LoadSupplierBills()
{
    if (editState() != 2 || m_receipt)
        return;
    Sheet &sh = sheet();
    const int supplier = q1->fieldByName(QStringLiteral("单位")).asInt();
    if (supplier == 0)
        return;
    try {
        LedgerService ledger(DM()->main());
        const DbRows bills = sh.dateBox->isChecked()
                                 ? ledger.openBillsOf(BillOwner::Supplier, supplier, sh.dateFrom->date(), sh.dateTo->date())
                                 : ledger.openBillsOf(BillOwner::Supplier, supplier);
        if (bills.isEmpty()) {
            info(QStringLiteral("本供货商没有欠款！"));
            return;
        }
        fillEntryCopy(bills, q1->value(QStringLiteral("单号")).toString());
        q1->setValue(QStringLiteral("备注"), partnerName(supplier) + QStringLiteral("-付款结算"));
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取欠款单据失败：") + errorMessage(e));
    }
}

QList<int> ReceiptsScreen::partnersWithOpenBills(bool first)
{
    return LedgerService(DM()->main()).partnersWithOpenBills(first ? BillOwner::Customer : BillOwner::Supplier);
}

// Limits a receipt only when it is offset against the prepaid balance. Equal amounts pass: with
// 500 prepaid, a total of 500 is allowed and 500.01 is refused. m_receipt is tested first because
// the supplier sheet has no prepaidBox.
bool ReceiptsScreen::entryAllowed(const Money &total)
{
    Sheet &sh = sheet();
    if (m_receipt && sh.prepaidBox->isChecked() && total > m_prepaid) {
        info(QStringLiteral("客户预付款不够抵扣收款金额，操作取消！"));
        sh.prepaidBox->setFocus();
        return false;
    }
    return true;
}

QString ReceiptsScreen::postEntry(const SettlementEntry &entry)
{
    ManyBillSettlement doc;
    doc.receipt = entry.first;
    doc.no = entry.no;
    doc.date = entry.date;
    doc.partnerId = entry.partnerId;
    doc.partnerName = entry.partnerName;
    doc.handlerId = entry.handlerId;
    doc.method = entry.method;
    doc.methodName = entry.methodName;
    doc.account = entry.account;
    doc.remark = entry.remark;
    // Taken from q1, where LoadCustomerBills wrote it, not from the entry. offsetPrepaid is the
    // user's tick, and false for a supplier payment.
    doc.prepaidFlag = q1->fieldByName(QStringLiteral("预付")).asInt();
    doc.offsetPrepaid = entry.first && sheet().prepaidBox->isChecked();
    doc.lines = entry.lines;
    return postManyBillSettlement(DM()->main(), doc);
}

void ReceiptsScreen::deleteDocument(const QString &no) { deleteManyBillSettlement(DM()->main(), no, m_receipt); }

QString ReceiptsScreen::deleteQuestion(const QString &no) const
{
    return m_receipt ? QStringLiteral("是否删除收款单据-") + no + QStringLiteral("?")
                     : QStringLiteral("是否删除付 ") + no + QStringLiteral(" 付款单据!");
}

bool ReceiptsScreen::printable() { return !MainWindow::CheckEmpty(q1); }

void ReceiptsScreen::PartnerLookupClick()
{
    if (editState() == 0)
        return;
    FormLookupTarget target(this);
    target.addDataSet(QStringLiteral("q1"), q1);
    // Both steps are offered by name; the state test at the top of each lets only the one for the
    // current side do its work.
    target.onStep(QStringLiteral("LoadCustomerBills"), [this] { LoadCustomerBills(); });
    target.onStep(QStringLiteral("LoadSupplierBills"), [this] { LoadSupplierBills(); });
    ShowLookup(m_receipt ? 36 : 37, target);
}

}  // namespace tavk

#include "moc_receipts_screen.cpp"
