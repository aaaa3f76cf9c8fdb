// Settlements of the open bills that returns leave: "采购退货收款业务"
// (money back from a supplier, S numbers) or "销售退货付款业务" (money paid
// back to a customer, F numbers); gReturnSettleKind (2 or 3) picks the page,
// the other page's tab is hidden.
//
// The settlement screen kit (core/screens/settlement_screen.h) does the
// browsing and entering; the choice of the partner loads its open return
// bills, and "确定" posts the settlement in one transaction through
// sales/return_settlement_writer.h. Settlements are only added and deleted,
// never changed.
#pragma once

#include "core/screens/settlement_screen.h"

namespace tavk {

class ReturnSettlementScreen : public SettlementScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TThsfkfrm")
public:
    explicit ReturnSettlementScreen(QWidget *parent = nullptr);

    // The chosen partner's open return bills into the entry copy.
    void LoadBills();

    bool isPurchase() const { return m_receipt; }

protected:
    bool firstSheetChosen() const override;
    void loadPartnerBills() override { LoadBills(); }
    QList<int> partnersWithOpenBills(bool first) override;
    QString postEntry(const SettlementEntry &entry) override;
    void deleteDocument(const QString &no) override;
    QString deleteQuestion(const QString &no) const override;
    bool printable() override;
    void entryStarting(Sheet &s) override;
};

}  // namespace tavk
