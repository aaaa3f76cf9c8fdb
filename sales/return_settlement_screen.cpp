/*
 * Settles the bills that returns leave open, on one of two pages: money received from a supplier
 * or money paid back to a customer. returnSettlementTexts gives the shared settlement screen its
 * wording, and the overrides supply what differs between the two directions. Choosing a partner
 * runs LoadBills, which fills the entry copy with that partner's open bills; the finished entry
 * goes through postEntry to the writer. m_receipt tells the directions apart and is true for the
 * supplier page.
 */
#include "sales/return_settlement_screen.h"

#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "sales/return_settlement_writer.h"

#include <QComboBox>

namespace tavk {

namespace {

SettlementTexts returnSettlementTexts()
{
    SettlementTexts t;
    t.formKey = QStringLiteral("TThsfkfrm");
    t.objectName = QStringLiteral("Thsfkfrm");
    t.title = QStringLiteral("退货收付款结算");
    t.listFailed = QStringLiteral("读取退货收付款单据失败：");
    t.billFilters = false;
    t.openBillOnFirstSheet = false;
    t.rightBeforeBranch = true;
    // Index 0 is the supplier page and index 1 the customer page. firstSheetChosen and the first
    // flag in partnersWithOpenBills and postEntry rely on this order, so the two blocks can't
    // change places.
    SettlementSheetTexts &in = t.sheet[0];
    in.tab = QStringLiteral("采购退货收款业务");
    in.kind = 2;
    in.customers = false;
    in.searchFields = {QStringLiteral("收款单号"), QStringLiteral("明细单号"), QStringLiteral("供应商名称")};
    in.searchBox = "f2";
    in.searchLookupKind = 54;
    in.accountLabel = QStringLiteral("收款去向:");
    in.partnerEmpty = QStringLiteral("借款单位不能为空,请重新输入！");
    in.askSuffix = QStringLiteral(" 退货收款单据?");
    in.saveFailed = QStringLiteral("单据没有保存，数据没有改变：");
    in.added = QStringLiteral("退货收款单据新增成功！");
    in.printTitle = QStringLiteral("供货商退货收款凭证");
    in.printTemplate = QStringLiteral("供货商退货收款表");
    in.printLabels = {QStringLiteral("借款单位"), QStringLiteral("收款员"), QStringLiteral("收款方式"),
                      QStringLiteral("收款去向"), QStringLiteral("收款单号"), QStringLiteral("收款日期")};
    SettlementSheetTexts &out = t.sheet[1];
    out.tab = QStringLiteral("销售退货付款业务");
    out.kind = 3;
    out.customers = true;
    out.searchFields = {QStringLiteral("付款单号"), QStringLiteral("明细单号"), QStringLiteral("客户名称")};
    out.searchBox = "f1";
    out.searchLookupKind = 53;
    out.accountLabel = QStringLiteral("付款来源:");
    out.partnerEmpty = QStringLiteral("客户单位不能为空,请重新输入!");
    out.askSuffix = QStringLiteral(" 销售退货付款单据?");
    out.saveFailed = QStringLiteral("单据没有保存，数据没有改变：");
    out.added = QStringLiteral("销售退货付款单据新增成功！");
    out.printTitle = QStringLiteral("客户退货付款凭证");
    out.printTemplate = QStringLiteral("客户退货付款表");
    out.printLabels = {QStringLiteral("退款单位"), QStringLiteral("退款员"), QStringLiteral("退款方式"),
                       QStringLiteral("退款去向"), QStringLiteral("退款单号"), QStringLiteral("退款日期")};
    return t;
}

}  // namespace

ReturnSettlementScreen::ReturnSettlementScreen(QWidget *parent) : SettlementScreen(returnSettlementTexts(), parent)
{
    // Called here because a virtual call made while the base constructor runs would not reach this
    // class's overrides, such as firstSheetChosen.
    build();
}

// Kind 3 opens the customer page; any other value falls to the supplier page.
bool ReturnSettlementScreen::firstSheetChosen() const { return session().gReturnSettleKind != 3; }

// The handler stays the operator who enters the settlement.
void ReturnSettlementScreen::entryStarting(Sheet &s) { s.handler->setEnabled(false); }

void ReturnSettlementScreen::LoadBills()
{
    // Entry state 1 goes with the supplier page and 2 with the customer page. In another state a
    // change of partner must not touch the entry copy.
    if (editState() != (m_receipt ? 1 : 2))
        return;
    const int partner = q1->fieldByName(QStringLiteral("单位")).asInt();
    if (partner == 0)
        return;
    try {
        const DbRows bills = openReturnBills(DM()->main(), m_receipt, partner);
        if (bills.isEmpty()) {
            const QString shop = session().gShopName;
            info(m_receipt ? QStringLiteral("本供货商在机构 [") + shop + QStringLiteral("] 没有退货欠款！")
                           : QStringLiteral("本客户在本机购 [") + shop + QStringLiteral("] 没有退货款项！"));
            return;
        }
        fillEntryCopy(bills, q1->value(QStringLiteral("单号")).toString());
        // Replaces the remark that stood there, so it names the partner chosen now.
        q1->setValue(QStringLiteral("备注"),
                     partnerName(partner) + (m_receipt ? QStringLiteral("-退货收款结算") : QStringLiteral("-退货付款结算")));
    } catch (const std::exception &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), QStringLiteral("读取退货欠款单据失败：") + errorMessage(e));
    }
    updateTotals();
}

// Uses the same conditions as openReturnBills: suppliers stand in 单位编号1 on 借 rows, customers in
// 单位编号 on 贷 rows. Change both together, or the list offers partners for whom LoadBills finds
// nothing.
QList<int> ReturnSettlementScreen::partnersWithOpenBills(bool first)
{
    const DbRows rows = DM()->main().select(
        first ? QStringLiteral("select distinct 单位编号1 as 编号 from 财_借贷表 where 结算=0 and 类别='借'")
              : QStringLiteral("select distinct 单位编号 as 编号 from 财_借贷表 where 结算=0 and 类别='贷'"));
    QList<int> ids;
    for (int i = 0; i < rows.size(); ++i)
        ids << rows.value(i, QStringLiteral("编号")).toInt();
    return ids;
}

// The returned number can differ from entry.no, so the caller has to go on with the returned one.
QString ReturnSettlementScreen::postEntry(const SettlementEntry &entry)
{
    ReturnSettlement doc;
    doc.purchase = entry.first;
    doc.no = entry.no;
    doc.date = entry.date;
    doc.partnerId = entry.partnerId;
    doc.partnerName = entry.partnerName;
    doc.handlerId = entry.handlerId;
    doc.method = entry.method;
    doc.account = entry.account;
    doc.remark = entry.remark;
    doc.lines = entry.lines;
    return postReturnSettlement(DM()->main(), doc);
}

void ReturnSettlementScreen::deleteDocument(const QString &no) { deleteReturnSettlement(DM()->main(), no, m_receipt); }

QString ReturnSettlementScreen::deleteQuestion(const QString &no) const
{
    return m_receipt ? QStringLiteral("是否删除退货收款单据!")
                     : QStringLiteral("是否删除付 ") + no + QStringLiteral(" 销售退货付款单据!");
}

bool ReturnSettlementScreen::printable()
{
    if (!q2->isOpen() || q2->isEmpty()) {
        info(QStringLiteral("没有数据可以打印，操作取消!"));
        return false;
    }
    return true;
}

}  // namespace tavk

#include "moc_return_settlement_screen.cpp"
