// Program-wide state: who works on which workstation and branch, copies of
// the company and local settings, the business clock, and the parameters one
// screen hands to the next. One instance for the whole run, reached through
// tavk::session(); everything starts empty and nothing is ever saved.
#pragma once

#include "platform/money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <memory>

namespace tavk {

class DataSet;

struct Session {
    // Login state.
    QString gOperatorName;
    int gOperatorId = 0;
    int gMachineNo = 0;
    int gShopId = 0;
    int gAllBranches = 0;
    QString gShopIdText;
    QString gShopAndFilter;
    QString gShopWhereFilter;
    QString gCustomerShopFilter;
    QString gProductShopFilter;
    QString gSupplierShopFilter;
    QString gCompanyName;
    QString gShopName;
    QString gDocPhone;
    QString gDocAddress;
    QString gBarcodePrefix;
    int gPassCodeLogin = 0;
    int gMachineCheck = 0;
    QString gWorkstationKey;

    // Company settings (企业体系 row 1).
    int gReceivableDays = 0;
    int gPayableDays = 0;
    int gAllowNegativeStock = 0;
    int gAutoMnemonic = 0;
    int gDefaultWarehouseId = 0;
    int gDefaultAccountId = 0;
    int gDefaultEmployeeId = 0;
    int gDefaultCustomerId = 0;

    // Local settings (一般数据表 of the local file).
    QString gRunMode;
    QString gSqlServer;
    QString gSqlUser;
    QString gSqlPassword;
    QString gSqlCatalog;
    QString gTitleName;
    QString gHelpBaseUrl;
    int gPosBarcodeInput = 0;
    int gPosAutoPrint = 0;
    int gPosPrintTwice = 0;
    int gPosAccountId = 0;
    int gPosWarehouseId = 0;
    int gPosCustomerId = 0;
    int gPosNoRounding = 0;

    // Environment. The connection strings are the paths of the SQLite files.
    QString gLocalConnStr;
    QString gCatalogConnStr;
    QString gComputerName;
    QString gPrintDir;
    QString gImageDir;
    QString gGroupPanelHint;
    QString gHomeUrl;

    // Business clock.
    QDate gToday;
    QString gTodayText;
    QTime gNowTime;
    QString gNowTimeText;
    QDate gMonthStart;

    // Parameters handed to the next screen or dialog.
    int gFormMode = 0;
    int gOpenByNo = 0;
    QString gOpenNo;
    int gViewOnly = 0;
    int gFindKind = 0;
    Money gPayAmount;
    Money gPaidAmount;
    int gSettleMode = 0;
    QString gSettleOpenNo;
    int gReturnSettleKind = 0;
    int gAnomalyShopId = 0;
    int gNewProductCaller = 0;
    // The average cost (平均价) of the product on the entry line of the
    // sales-out bill and of the piece-entry bill, stored as the line's 进价;
    // set by the bill's own pick and by the product picker.
    Money gSellLineCost;
    Money gQySellLineCost;
    int gReportShopId = 0;
    QString gReportShopCaption;
    // The repair list tells the repair dialog how to start: gRepairNewKind 2
    // a plain new job, 1 a new job copied from the list's current one, 0
    // otherwise; gRepairPaidLock 1 when the job is paid in whole or in part
    // (its charges and parts bill are then read-only).
    int gRepairNewKind = 0;
    int gRepairPaidLock = 0;

    // Results of the data module's lookups.
    Money gUnitPrice;
    int gUnitId = 0;
    Money gUnitRatio;
    Money gCostPrice;
    int gRelatedProductId = 0;
    DataSet *gQuery = nullptr;

    // Scratch texts; valid until the next screen or helper writes them.
    QString gSqlText;
    QString gParamText;
    QString gFilterText;
    QString gCaptionText;

    // The edit state of each document screen by form class name
    // ("TSell_frm", ...): 0 browsing, 1 adding, 2 modifying.
    QHash<QString, int> editStates;
    int editState(const QString &formClass) const { return editStates.value(formClass, 0); }
    void setEditState(const QString &formClass, int state) { editStates[formClass] = state; }

    // Sets the branch state every login ends with: one branch, all visible.
    void setSingleBranch();
};

Session &session();
// Back to the empty start state (tests).
void resetSession();

// The short date and time texts of the business clock.
QString shortDateText(const QDate &d);
QString timeText(const QTime &t);

}  // namespace tavk
