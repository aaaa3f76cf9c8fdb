// The guards a document screen runs before it changes or deletes a
// document: each shows why the action must stop and returns true, or
// returns false and shows nothing.
#include "core/services/data_module.h"

#include "core/services/document_guards.h"
#include "core/services/session.h"

#include "platform/dataset.h"
#include "platform/desktop.h"

namespace tavk {

namespace {

bool refuse(const QString &text)
{
    desktop().messages().information(QStringLiteral("温馨提示 "), text);
    return true;
}

}  // namespace

bool DataModule::CheckOtherBranch(DataSet *dataSet)
{
    if (dataSet->fieldByName(QStringLiteral("shopid")).asInt() == session().gShopId)
        return false;
    return refuse(otherBranchRefusalText());
}

bool DataModule::CheckAudited(const QString &no)
{
    // Only an unaudited audit row lets the document change; one without any
    // audit row counts as audited.
    if (!main().select(QStringLiteral("select 单号 from 财_审核 where 单号=:a and 审核=0 limit 1"),
                       {{QStringLiteral("a"), no}})
             .isEmpty())
        return false;
    return refuse(auditedRefusalText());
}

bool DataModule::CheckSettled(const QString &no)
{
    if (main().select(QStringLiteral("select 单据号 from 财_结算明细 where 单据号=:a limit 1"), {{QStringLiteral("a"), no}})
            .isEmpty())
        return false;
    return refuse(settledRefusalText());
}

bool DataModule::CheckDocumentSerials(const QString &no)
{
    if (main().select(QStringLiteral("select 商品编号 from 商品条码库 where 采购单号=:a or 销售单号=:a limit 1"),
                      {{QStringLiteral("a"), no}})
            .isEmpty())
        return false;
    return refuse(documentSerialsRefusalText());
}

bool DataModule::CheckProductSerials(const QString &no, int productId)
{
    if (main().select(QStringLiteral("select 商品编号 from 商品条码库 where (采购单号=:a or 销售单号=:a) and 商品编号=:b limit 1"),
                      {{QStringLiteral("a"), no}, {QStringLiteral("b"), productId}})
            .isEmpty())
        return false;
    return refuse(
        QStringLiteral("本商品已录入序列号条形码,如要删除单据,请先双击进入序列条码库先行删除序列号条码记录~!"));
}

}  // namespace tavk
