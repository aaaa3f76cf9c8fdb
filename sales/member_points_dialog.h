// "会员/积分管理": the member-points desk, four pages: redeeming points for
// gifts, changing a member's points by hand (both written by
// MemberPointsBook), the gift catalogue (POS积分活动表) and the members'
// birthdays (会员资料) for the reminder.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"
#include "platform/money.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tavk {

class DataGrid;
class DataSet;

class MemberPointsDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZCusPZfrm")
public:
    explicit MemberPointsDialog(QWidget *parent = nullptr);

    void FormShow() override;

    // Redemption page.
    void redeemCardEnter();    // "输入"
    void giftLookup();         // "选择": lookup kind 47
    void redeemClick();        // "换领"
    void printRedemptions();   // "打印客户换领回执"
    // Change page.
    void changeCardEnter();
    void changeClick();        // "录入"
    // Gift page.
    void giftNew();
    void giftSave();
    void giftModify();
    void giftCancel();
    void giftDelete();
    void giftProductLookup();  // "查找": lookup kind 15
    // Birthday page.
    void birthdayNew();
    void birthdaySave();
    void birthdayModify();
    void birthdayCancel();
    void birthdayDelete();
    void birthdayCustomerLookup();  // "选择": lookup kind 72
    void birthdaySearch();

    int gGiftId = 0;
    int gGiftPoints = 0;
    int gGiftProductId = 0;
    int redeemMember = 0;  // customer 编号 of the redemption page
    int changeMember = 0;
    int giftEditState = 0;  // 1 adding, 2 modifying
    bool birthdayModifying = false;

    QTabWidget *pages = nullptr;
    // Redemption.
    QLineEdit *e1 = nullptr;  // VIP card
    QLineEdit *e3 = nullptr;  // customer name
    QLineEdit *e6 = nullptr;  // 尚有积分
    QLineEdit *e2 = nullptr;  // 换领商品
    QLineEdit *e5 = nullptr;  // 需要积分 (per piece)
    QLineEdit *e4 = nullptr;  // 换领数量
    QLabel *l_warehouse = nullptr;
    DataSet *Q1 = nullptr;  // redemptions
    DataGrid *g1 = nullptr;
    // Change.
    QLineEdit *v1 = nullptr;  // VIP card
    QLineEdit *v2 = nullptr;  // customer name
    QLineEdit *v3 = nullptr;  // 尚有积分
    QComboBox *v4 = nullptr;  // type
    QLineEdit *v5 = nullptr;  // 变动说明
    QLineEdit *v6 = nullptr;  // points
    DataSet *Q2 = nullptr;    // changes
    DataGrid *g2 = nullptr;
    // Gifts.
    QLineEdit *a1 = nullptr;  // 品名
    QLineEdit *a2 = nullptr;  // 单位
    QLineEdit *a3 = nullptr;  // 数量
    QLineEdit *a4 = nullptr;  // 积分
    QCheckBox *a5 = nullptr;  // 停用 (shown only)
    QPushButton *gAdd = nullptr;     // 新增 / 确定
    QPushButton *gModify = nullptr;  // 修改 / 取消
    QPushButton *gDelete = nullptr;
    DataSet *Q3 = nullptr;  // gift catalogue
    DataGrid *g3 = nullptr;
    // Birthdays.
    QComboBox *bMonth = nullptr;
    QComboBox *bDay = nullptr;
    QComboBox *bRemind = nullptr;
    QLineEdit *bName = nullptr;
    QLineEdit *bCard = nullptr;
    QLineEdit *bPoints = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bModify = nullptr;
    QPushButton *bDelete = nullptr;
    QPushButton *bChoose = nullptr;
    QLineEdit *bSearch = nullptr;
    QComboBox *bSearchKind = nullptr;
    QComboBox *bSearchMonth = nullptr;
    DataSet *Q4 = nullptr;  // birthdays
    DataGrid *g4 = nullptr;

private:
    QWidget *redemptionPage();
    QWidget *changePage();
    QWidget *giftPage();
    QWidget *birthdayPage();
    void openRedemptions();
    void openChanges();
    void openGifts();
    void openBirthdays(const QString &where = QString(), const DbParamList &params = {});
    void giftRowShown();
    void birthdayRowShown();
    void setGiftEditing(bool on);
    void setBirthdayEditing(bool on);
    // Card entry of either page: fills name and points, returns the member.
    int cardEnter(QLineEdit *card, QLineEdit *name, QLineEdit *points, QWidget *next);
};

}  // namespace tavk
