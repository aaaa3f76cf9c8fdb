/*
 * Sets up the return of purchased goods to a supplier purely by configuration: one function
 * describes the document's tables, rights and texts, the other the rules that set this return
 * apart. Both results go to the ReturnScreen base, which is given them at construction, and this
 * class adds only the window title and search hint.
 */
#include "stock/purchase_return_screen.h"

#include "core/services/movement_kinds.h"
#include "core/shell/screen_registry.h"

#include <QLineEdit>

namespace tavk {

DocumentSpec PurchaseReturnScreen::makeSpec()
{
    // Designated initializers must follow the order in which DocumentSpec declares its fields, so
    // a new entry goes at its declared place and not simply at the end. Fields not named keep
    // their defaults.
    return {
        .formClass = formName<PurchaseReturnScreen>(),
        .screenName = QStringLiteral("采购商品退回"),
        .headerTable = QStringLiteral("进货退货主表"),
        .numberColumn = QStringLiteral("单号"),
        .prefix = QStringLiteral("L"),
        .lineTable = QStringLiteral("进货退货明细"),
        .lineMode = DocumentSpec::LineMode::DirectBatch,
        .rightAdd = 27,
        .rightModify = 28,
        .rightDelete = 29,
        .isBill = true,
        .hasSerials = true,
        .hasStock = true,
        .auditCode = 0,  // written with the return date by the return screen
        .templateName = QStringLiteral("商品采购退货单"),
        .texts = {.confirmAdd = QStringLiteral("是否新增进货商品退货单!"),
                  .confirmModify = QStringLiteral("是否修改进货商品退货单!"),
                  .logAdd = QStringLiteral("新增进货商品退货单-%1"),
                  .logModify = QStringLiteral("修改进货商品退货单-%1"),
                  .logDelete = QStringLiteral("删除进货退货单-%1"),
                  .savedAdd = QStringLiteral("进货商品退货单新增成功"),
                  .savedModify = QStringLiteral("进货商品退货单据修改成功")},
        .names = {.searchBox = QStringLiteral("f1"),
                  .designBox = QStringLiteral("c2"),
                  .auditStamp = QStringLiteral("skpic"),
                  .settledStamp = QStringLiteral("jspic"),
                  .lineGrid = QStringLiteral("G_1"),
                  .entryPanel = QStringLiteral("P_1")},
    };
}

ReturnRules PurchaseReturnScreen::makeRules()
{
    // Starts from the defaults of ReturnRules, so a rule not assigned below keeps its default
    // value.
    ReturnRules r;
    r.toSupplier = true;
    // A return is money to collect, so the term column is 收款期限, where the purchase receipt stores
    // 付款期限.
    r.termColumn = QStringLiteral("收款期限");
    r.partnerCaption = QStringLiteral("退回供应商:");
    r.choosePartner = QStringLiteral("请选择退回供应商!");
    r.priceColumn = QStringLiteral("进价");
    r.priceCaption = QStringLiteral("退回价格");
    r.remarkCaption = QStringLiteral("退货备注");
    r.serialColumn = QStringLiteral("销售单号");
    r.serialMode = 6;
    r.pickerMode = 5;
    r.quickNewCode = 7;
    // Taken from the shared movement kinds rather than typed as text, so code that uses the same
    // function agrees on the kind.
    r.movementKind = movement::purchaseReturn();
    r.auditNote = QStringLiteral("采购退货录入");
    r.billNote = QStringLiteral("退货未收款项");
    // Equal to quickNewCode above, but a separate setting; changing one must not change the other.
    r.payMode = 7;
    r.payRight = 57;
    r.paidOff = QStringLiteral("采购退货单已结清款项，操作取消~！");
    r.emptyLines = QStringLiteral("没有数据可以进行操作,请先输入数据!");
    r.noPartner = QStringLiteral("退货供货商不能为空,请重新输入!");
    r.noWarehouse = QStringLiteral("商品所在仓库不能为空,请重新输入!");
    r.noHandler = QStringLiteral("经手人不能为空,请重新输入!");
    r.noDate = QStringLiteral("退货日期不能为空,请重新输入!");
    r.noTerm = QStringLiteral("退货收款期限不能为空,请重新输入!");
    // Differs from the line table, which makeSpec names 进货退货明细, so the two cannot be swapped.
    r.linesDataset = QStringLiteral("进货明细");
    r.partnerVariable = QStringLiteral("供货商名称");
    r.warehouseVariable = QStringLiteral("出库仓库");
    r.titleSuffix = QStringLiteral("采购退货单");
    r.serialTitleSuffix = QStringLiteral("出仓商品序列号条码明细表");
    return r;
}

// Both functions run before the base is constructed and must not depend on any state of the
// screen.
PurchaseReturnScreen::PurchaseReturnScreen(QWidget *parent) : ReturnScreen(makeSpec(), makeRules(), parent)
{
    setWindowTitle(QStringLiteral("采购退货 - 将采购的商品退回给供应商录入开单并进行库存扣减（退货单可执行收款、不结算挂账）"));
    // SearchBox is used without a check, so it has to exist by the time the ReturnScreen
    // constructor returns.
    SearchBox->setPlaceholderText(QStringLiteral("输入采购单号或供应商名称可查询其所有采购进仓单据"));
}

}  // namespace tavk

#include "moc_purchase_return_screen.cpp"
