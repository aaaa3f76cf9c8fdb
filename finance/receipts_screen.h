// "结算时请核对结算金额和收付款账户": customer receipts and supplier payments
// that settle many open bills of one partner in one document. The sheet of
// the mode in gSettleMode shows (2 receipts, 3 payments, 4 / 5 the receipt
// or payment gSettleOpenNo); the other sheet's tab is hidden.
//
// The settlement screen kit (core/screens/settlement_screen.h) does the
// browsing and entering; this screen adds the partner lookup, the bills'
// date range and the offset against the customer's prepaid balance, and
// posts through core/settlement_posting.h.
#pragma once

#include "core/screens/settlement_screen.h"

namespace tavk {

class ReceiptsScreen : public SettlementScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tkfskfrm")
public:
    explicit ReceiptsScreen(QWidget *parent = nullptr);

    void LoadCustomerBills();
    void LoadSupplierBills();
    void PartnerLookupClick();

    bool isReceipt() const { return m_receipt; }
    // The prepaid balance read when the bills were loaded.
    Money prepaid() const { return m_prepaid; }

protected:
    bool firstSheetChosen() const override;
    QString documentToShow() const override;
    void loadPartnerBills() override;
    QList<int> partnersWithOpenBills(bool first) override;
    QString postEntry(const SettlementEntry &entry) override;
    void deleteDocument(const QString &no) override;
    QString deleteQuestion(const QString &no) const override;
    bool printable() override;
    bool entryAllowed(const Money &total) override;
    void addTotalsExtras(Sheet &s, bool first, QHBoxLayout *totals) override;
    void enteringChanged(Sheet &s, bool on) override;
    void totalsUpdated(Sheet &s) override;
    void entryStarting(Sheet &s) override;
    void entryReset() override { m_prepaid = Money(); }
    void partnerLookupClicked() override { PartnerLookupClick(); }

private:
    Money m_prepaid;
};

}  // namespace tavk
