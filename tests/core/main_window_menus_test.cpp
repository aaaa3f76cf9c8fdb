// The main window's menus and tool bar, and the screen registry behind
// them: every entry with its caption, place, rights, screen and the way the
// screen is shown; one instance per child window; the administrator
// entries; the window menu; the program's end.
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_table.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "platform/dialog_parent.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrlQuery>

using namespace tavk;

namespace {

// What a stub screen saw when it was shown.
struct Shown {
    // The class name as ScreenRegistry::screenClassOf() gives it, not the C++ type, which is
    // StubScreen for all of them.
    QString screen;
    QString how;  // "child", "modal" or "window"
};
// Shared by the tests of a run: a StubScreen appends to it when shown, and StubScreens empties it
// on construction. Tests that check showings one at a time clear it between them.
QList<Shown> g_shown;

// Stands in for every screen: notes how it was shown; shown modally, it
// closes itself again at once. refuseClose makes it behave like a document
// screen that is being edited.
class StubScreen : public QDialog {
public:
    using QDialog::QDialog;
    // Can be switched while the screen is open. It has to be reset before the screen is meant to
    // go, or closing all windows leaves this one behind.
    bool refuseClose = false;

private:
    bool m_seen = false;

protected:
    // Works out how the screen was opened from the state the registry left it in: a QMdiSubWindow
    // as parent means child, a modal window means modal, the rest is window. A modal stub arranges
    // its own closing here, before the event loop of exec() runs; otherwise the test would block
    // in that loop for good.
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        // The work area hides and shows a maximised child again when
        // another one is maximised: only the first showing counts, and
        // every modal one.
        if (m_seen && !isModal())
            return;
        m_seen = true;
        QString how = QStringLiteral("window");
        if (qobject_cast<QMdiSubWindow *>(parentWidget()))
            how = QStringLiteral("child");
        else if (isModal() || windowModality() != Qt::NonModal)
            how = QStringLiteral("modal");
        g_shown.append({ScreenRegistry::screenClassOf(this), how});
        if (how == QLatin1String("modal"))
            test::whenModal<QDialog>(this, [](QDialog *d) { d->reject(); });
    }
    // An ignored close event keeps the window open, which is how the work area and the main window
    // learn of the refusal.
    void closeEvent(QCloseEvent *e) override
    {
        if (refuseClose)
            e->ignore();
        else
            QDialog::closeEvent(e);
    }
};

// A stub factory for every screen the registry knows, and a rights check
// that notes what it is asked.
struct StubScreens {
    QList<int> asked;
    QList<int> refused;

    // Replaces the factories of the declared screens and the registry's rights check for as long
    // as the object lives. The check captures this, so the object must stay where it is and the
    // destructor has to take the check away again.
    StubScreens()
    {
        for (const QString &cls : screenRegistry().declaredClasses())
            screenRegistry().registerFactory(cls, [](QWidget *parent) { return new StubScreen(parent); });
        screenRegistry().setRightCheck([this](int right) {
            asked << right;
            return !refused.contains(right);
        });
        g_shown.clear();
    }
    // Undoes the constructor. The check goes first, as it points into this object. Screens inside
    // a QMdiSubWindow are left to the work area that holds them. The others can still be found in
    // the registry after closing, so they are deleted here, or the next test would get an old
    // screen back instead of a new one.
    ~StubScreens()
    {
        screenRegistry().setRightCheck(nullptr);
        screenRegistry().clearFactories();
        // Modal screens and windows the registry keeps.
        for (const QString &cls : screenRegistry().declaredClasses())
            if (QWidget *w = screenRegistry().findOpen(cls); w && !qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                delete w;
    }
};

// An action can sit in several widgets, a tool bar among them; this returns the first of them that
// is a menu, or null when there is none.
QMenu *menuOf(const QAction *a)
{
    for (QObject *o : a->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o))
            return m;
    return nullptr;
}

QAction *toolButton(MainWindow &w, const QString &caption)
{
    for (QAction *a : w.toolBar1()->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Counts sub-windows by the screen inside them, so minimised ones count too. The tests use it to
// tell a reused screen (1) from a second copy (2).
int childCount(MainWindow &w, const QString &cls)
{
    int n = 0;
    for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
        if (ScreenRegistry::screenClassOf(sub->widget()) == cls)
            ++n;
    return n;
}

// Writes 99 into the four values that menu entries hand over. No row of kMenuRows sets 99, so a
// value still at 99 afterwards was left alone by the entry.
void resetHandedValues()
{
    Session &s = session();
    s.gFormMode = 99;
    s.gSettleMode = 99;
    s.gReturnSettleKind = 99;
    s.gAnomalyShopId = 99;
}

// Maps the name in a row's setBefore to the session field. An unknown name gives -1000 rather than
// -1, because -1 is a value some rows expect, as in gFormMode=-1; a misspelt name therefore fails
// the comparison.
int handedValue(const QString &name)
{
    const Session &s = session();
    if (name == QLatin1String("gFormMode"))
        return s.gFormMode;
    if (name == QLatin1String("gSettleMode"))
        return s.gSettleMode;
    if (name == QLatin1String("gReturnSettleKind"))
        return s.gReturnSettleKind;
    if (name == QLatin1String("gAnomalyShopId"))
        return s.gAnomalyShopId;
    return -1000;
}

// Turns a row's right text into the list the rights check should have seen. "156 and 234" gives
// 156, 234 in that order, and an empty text an empty list. "operator 1" gives an empty list too,
// since those entries test the operator number without asking the check.
QList<int> rightsOf(const QString &text)
{
    QList<int> list;
    for (const QString &part : text.split(QStringLiteral(" and "), Qt::SkipEmptyParts))
        if (part != QLatin1String("operator 1"))
            list << part.toInt();
    return list;
}

// The menus and their entries: menu (or sub-menu) title, component, caption,
// right ("operator 1" for the administrator entries), screen, how it is
// shown, the value set before, hidden, disabled, short cut.
struct MenuRow {
    const char *menu;
    const char *item;
    const char *caption;
    const char *right;
    // Empty when the entry opens no screen of its own; everyEntry() then stops after caption,
    // place, flags and short cut, and the text in how is not looked at.
    const char *screen;
    const char *how;
    // Written as name=value and taken apart by everyEntry(). The value gShopId stands for the
    // session's current branch number instead of a literal. Empty means that the entry must leave
    // the form and settlement modes alone.
    const char *setBefore;
    bool hidden;
    bool disabled;
    const char *shortcut;
};

// Some screens appear under several entries and differ in the value set before: Tkfskfrm is opened
// with gSettleMode=3 by k4_2 and with gSettleMode=2 by k4_1, TM_inoutfrm with gFormMode 1 by k4_4
// and 2 by k4_5. Two rights joined by "and" are asked in the written order. A new menu entry needs
// a row here to be covered, as the test walks this table and not the menus.
const MenuRow kMenuRows[] = {
        {"管理业务", "k1_1", "新增操作员", "", "TLoginChangeFrm", "modal", "gFormMode=2", false, false, ""},
        {"管理业务", "k1_2", "更换操作员", "", "", "modal", "", false, false, ""},
        {"管理业务", "k1_3", "修改登陆密码", "", "TLoginChangeFrm", "modal", "gFormMode=1", false, false, ""},
        {"管理业务", "k1_4", "操作员管理", "25", "Tuserqxfrm", "modal", "", false, false, ""},
        {"管理业务", "k1_10", "操作日志查询", "43", "Tuseractionfrm", "child", "", false, false, ""},
        {"管理业务", "k1_5", "系统备份", "", "", "", "", false, false, ""},
        {"管理业务", "k1_6", "系统恢复", "", "", "", "", false, false, ""},
        {"管理业务", "k1_9", "报表设计", "42", "", "modal", "", false, false, ""},
        {"管理业务", "MenuItem60", "更换背景图像", "", "", "modal", "", false, false, ""},
        {"管理业务", "MU12", "企业基本资料设置", "operator 1", "TMainfilefrm", "window", "", false, false, ""},
        {"管理业务", "MU11", "机构使用机器管理", "operator 1", "TGgbgfrm", "modal", "", false, false, ""},
        {"管理业务", "k1_12", "期初建账/删除数据", "operator 1", "TZQtywfrm", "modal", "", false, false, ""},
        {"管理业务", "k1_13", "退出系统", "", "", "", "", false, false, "Shift+Esc"},
        {"基本资料", "MenuItem52", "部门资料", "51", "TDeparfrm", "child", "", false, false, ""},
        {"基本资料", "MenuItem51", "雇员资料", "52", "TEmpfrm", "child", "", false, false, ""},
        {"基本资料", "k2_3", "商品资料", "47", "Tproglfrm", "child", "", false, false, ""},
        {"基本资料", "k2_5", "客户资料", "49", "TCusfrm", "child", "", false, false, ""},
        {"基本资料", "k2_6", "供应商资料", "50", "TProVfrm", "child", "", false, false, ""},
        {"基本资料", "k2_4", "常用联系人", "45", "TPhofrm", "child", "", false, false, ""},
        {"基本资料", "WareLyfrm", "仓库资料", "54", "TWarefrm", "modal", "", false, false, ""},
        {"基本资料", "k2_11", "账户资料", "55", "TMBankfrm", "child", "", false, false, ""},
        {"基本资料", "k2_12", "会计科目", "56", "TMSubjectfrm", "modal", "", true, false, ""},
        {"基本资料", "k2_13", "系统参数设置", "45", "TGdatafrm", "modal", "gFormMode=1", false, false, ""},
        {"进销管理", "k3_9", "采购订单", "1", "TPur_DJfrm", "child", "", true, false, ""},
        {"进销管理", "k3_10", "采购进仓", "6", "TIn_profrm", "modal", "", false, false, ""},
        {"进销管理", "k3_11", "采购退货", "26", "Tinprobackfrm", "modal", "", false, false, ""},
        {"进销管理", "k3_13", "采购单查询", "6", "TYPurfrm", "child", "", false, false, ""},
        {"进销管理", "MenuItem102", "现金POS销售", "23", "TPossellfrm", "child", "", false, false, "F5"},
        {"进销管理", "k3_3", "销售订单", "13", "TSell_Djfrm", "child", "", true, false, ""},
        {"进销管理", "k3_4", "销售出仓", "18", "TSell_frm", "modal", "", false, false, ""},
        {"进销管理", "k3_6", "销售退货", "31", "TSellbackfrm", "modal", "", false, false, ""},
        {"进销管理", "k3_7", "销售单查询", "13", "TYSellfrm", "child", "", false, false, ""},
        {"进销管理", "k3_15", "进销商品查询", "208", "TPinoutfrm", "child", "", false, false, ""},
        {"业务管理", "k6_1", "组装DIY报价", "141", "TZComputerfrm", "child", "", false, false, ""},
        {"业务管理", "k6_4", "报障维护管理", "142", "TZServicefrm", "child", "", false, false, ""},
        {"业务管理", "k6_6", "商品返修业务", "148", "TZGobackfrm", "child", "", false, false, ""},
        {"业务管理", "MenuItem71", "业务报价管理", "140", "TZhcbjfrm", "child", "", false, false, ""},
        {"业务管理", "k6_3", "品牌商品资料库", "147", "TZNewComfrm", "modal", "", false, false, ""},
        {"业务管理", "MenuItem106", "企业工程档案管理", "138", "TZswapfrm", "child", "", true, false, ""},
        {"业务管理", "MenuItem1", "软件网站档案管理", "206", "Tzkjhlfrm", "child", "", false, false, ""},
        {"业务管理", "MenuItem105", "签约客户管理", "139", "TZQykffrm", "child", "", true, true, ""},
        {"业务管理", "k6_5", "客户业务跟进工作", "149", "TZVisitfrm", "child", "", true, false, ""},
        {"业务管理", "k6_8", "工程部用料统计", "142", "TZSellfrm", "modal", "", true, true, ""},
        {"业务管理", "MenuItem55", "维护资料数据分析", "151", "TZWhzlcsfrm", "child", "", true, false, ""},
        {"业务管理", "MenuItem5", "维护配件销售查询", "150", "TZsellfoundfrm", "child", "", true, true, ""},
        {"业务管理", "MenuItem77", "维护利润统计表", "152", "TZWhlrtjfrm", "child", "", true, true, ""},
        {"业务管理", "k6_10", "打印客户标签", "", "", "", "", true, true, ""},
        {"仓库管理", "MenuItem63", "仓库盘点", "61", "TWareGLfrm", "child", "", false, false, ""},
        {"仓库管理", "MenuItem58", "产品进仓", "82", "TInWarefrm", "child", "", false, false, ""},
        {"仓库管理", "MenuItem56", "仓库领料", "66", "TLoanprofrm", "child", "", false, false, ""},
        {"仓库管理", "MenuItem57", "仓库退料", "72", "Tcktlfrm", "child", "", false, false, ""},
        {"仓库管理", "MenuItem59", "仓库调拨", "77", "TPurTrunfrm", "child", "", false, false, ""},
        {"仓库管理", "MenuItem46", "报溢报损", "203", "TWarebmlyfrm", "child", "", false, false, ""},
        {"仓库管理", "kck_8", "产品拆分", "214", "TSellPF_frm", "child", "", false, false, ""},
        {"仓库管理", "MenuItem90", "产品装配", "218", "TYsellpffrm", "child", "", false, false, ""},
        {"仓库管理", "MenuItem29", "盘点机采集录入", "62", "TYfckcmxfrm", "child", "", false, false, ""},
        {"仓库管理", "MenuItem11", "产品异常查询", "11", "TZQykffrm", "child", "gAnomalyShopId=gShopId", false, false, ""},
        {"财务管理", "k4_6", "借贷欠款查询", "87", "TMLoanfrm", "child", "", false, false, ""},
        {"财务管理", "MenuItem89", "客户挂账", "89", "TKfgzfrm", "child", "", true, false, ""},
        {"财务管理", "k4_3", "外部借贷", "94", "TMLoanworkfrm", "modal", "", true, false, ""},
        {"财务管理", "k4_2", "采购付款业务", "58", "Tkfskfrm", "modal", "gSettleMode=3", false, false, ""},
        {"财务管理", "MenuItem112", "采购退货收款", "57", "TThsfkfrm", "modal", "gReturnSettleKind=2", false, false, ""},
        {"财务管理", "k4_1", "销售收款业务", "57", "Tkfskfrm", "modal", "gSettleMode=2", false, false, ""},
        {"财务管理", "MenuItem113", "销售退货付款", "58", "TThsfkfrm", "modal", "gReturnSettleKind=3", false, false, ""},
        {"财务管理", "k4_4", "其它开支", "105", "TM_inoutfrm", "modal", "gFormMode=1", true, false, ""},
        {"财务管理", "k4_5", "其它收入", "110", "TM_inoutfrm", "modal", "gFormMode=2", true, false, ""},
        {"财务管理", "MenuItem100", "客户预付款", "115", "TKfyfkfrm", "modal", "", true, false, ""},
        {"财务管理", "k4_7", "银行转账业务", "122", "TMTurnbankfrm", "modal", "", true, false, ""},
        {"财务管理", "MenuItem101", "客户来往对账", "120", "TKfdzfrm", "child", "", true, false, ""},
        {"财务管理", "k4_9", "业务审核/反审核管理", "44", "TMskfrm", "child", "", true, false, ""},
        {"财务管理", "MenuItem88", "资金变动/流水明细", "59", "TMCashfrm", "child", "", true, false, ""},
        {"其它管理", "MenuItem54", "工种分类", "53", "TGgbgfrm", "modal", "gFormMode=1", false, false, ""},
        {"其它管理", "MenuItem72", "商品序列号管理", "209", "Txlhjlfrm", "modal", "gFormMode=3", false, false, ""},
        {"其它管理", "k2_2", "会员积分系统管理", "207", "TZCusPZfrm", "modal", "", false, false, ""},
        {"考勤/工资管理", "k9_1", "上下班制度管理", "129", "TWorktimefrm", "modal", "", false, true, ""},
        {"考勤/工资管理", "k9_2", "考勤业务管理", "130", "TJjgzfrm", "modal", "", false, true, ""},
        {"考勤/工资管理", "MenuItem99", "工资项目分类", "131", "TGzflfrm", "window", "", false, false, ""},
        {"考勤/工资管理", "MenuItem94", "员工考勤/工资输入", "132", "TJjsjfrm", "window", "", false, false, ""},
        {"考勤/工资管理", "MenuItem69", "雇员出勤报表", "133", "TYgycqfrm", "child", "", false, false, ""},
        {"考勤/工资管理", "MenuItem95", "生成工资表报表", "134", "TYgzbfrm", "child", "", false, false, ""},
        {"考勤/工资管理", "MenuItem13", "员工计件汇总分析", "134", "TYyfkyzbfrm", "child", "", false, false, ""},
        {"企业管理", "MenuItem78", "生产用料配方", "201", "TCppffrm", "child", "", false, false, ""},
        {"企业管理", "MenuItem79", "生产用料预算", "202", "Tscpljsfrm", "child", "", false, false, ""},
        {"企业管理", "MenuItem84", "生产管理系统", "208", "Tgcgllsfrm", "child", "", false, false, ""},
        {"企业管理", "MenuItem91", "产品加工回收系统", "206", "TGfbhsfrm", "child", "", true, true, ""},
        {"OA办公平台", "MenuItem73", "日常管理", "135", "TZNotefrm", "child", "", false, false, ""},
        {"OA办公平台", "MenuItem74", "日常公告", "", "TGGfrm", "child", "", false, false, ""},
        {"OA办公平台", "MenuItem75", "投递意见", "", "TYJfrm", "modal", "", false, false, ""},
        {"OA办公平台", "MenuItem103", "文件档案库", "227", "TComIdfrm", "child", "", false, false, ""},
        {"OA办公平台", "MenuItem76", "意见箱管理", "137", "TZGetProfrm", "child", "", false, false, ""},
        {"POS业务报表", "MenuItem3", "Pos业务流水报表", "172", "TXposlsfrm", "child", "", false, false, ""},
        {"POS业务报表", "MenuItem98", "Pos商品销售明细分析", "172", "Tposmxfrm", "child", "", false, false, ""},
        {"POS业务报表", "MenuItem4", "POS商品销售统计分析", "172", "TXposprotjfrm", "child", "", false, false, ""},
        {"POS业务报表", "MenuItem110", "会员积分查询明细报表", "172", "TYhyzfcsfrm", "child", "", false, false, ""},
        {"采购业务报表", "MenuItem36", "采购订单一览表", "156", "TYckxsmxfrm", "child", "", false, false, ""},
        {"采购业务报表", "MenuItem40", "采购订单明细分析", "156", "TYwrxsmxfrm", "child", "gFormMode=-1", false, false, ""},
        {"采购业务报表", "MenuItem39", "采购业务明细分析", "156", "Tghscgfxfrm", "child", "", false, false, ""},
        {"采购业务报表", "MenuItem31", "采购商品明细分析", "156", "TYjhghsmxfrm", "child", "", false, false, ""},
        {"采购业务报表", "MenuItem37", "供应商采购销售数据分析", "156 and 234", "Tspcgxsfrm", "child", "", false, false, ""},
        {"采购业务报表", "MenuItem30", "供应商采购数据汇总分析", "156", "TYjhghshzfrm", "child", "", false, false, ""},
        {"采购业务报表", "MenuItem32", "商品采购数据汇总分析", "156", "Tspcghzbbfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem18", "销售订单一览表", "170", "TYxsdjhzfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem70", "销售订单明细分析", "170", "TGzlcfrm", "child", "gFormMode=-1", false, false, ""},
        {"销售业务报表", "MenuItem7", "销售业务明细分析", "170", "TYkfxshmxfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem66", "销售商品明细分析", "170", "Tkfspxsmxfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem22", "商品销售利润分析", "170", "Tckxslrmsbfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem8", "商品销售数据汇总分析", "170", "TYspxshzfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem6", "客户销售数据汇总分析", "170", "TYkfxshzbfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem12", "仓库销售数据汇总分析", "170", "TYckxshzfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem10", "业务员销售数据汇总分析", "170", "TYwrxshzfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem14", "销售明细数据收款分析", "170", "TYsxmlhzfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem9", "销售退货商品明细分析", "170", "TYspxsmxfrm", "child", "", false, false, ""},
        {"销售业务报表", "MenuItem19", "销售、退货综合统计报表", "170", "TYxsndhzfrm", "child", "", false, false, ""},
        {"库存管理报表", "MenuItem43", "库存商品汇总报表", "171", "TYkchzfrm", "child", "", false, false, ""},
        {"库存管理报表", "MenuItem44", "库存商品分仓明细报表", "171", "TYkcmxfrm", "child", "", false, false, ""},
        {"库存管理报表", "MenuItem45", "分仓库存汇总报表", "171", "TYfckchzfrm", "child", "", false, false, ""},
        {"库存管理报表", "MenuItem48", "库存变动/商品流通明细分析", "171", "TYkcldhw", "child", "", false, false, ""},
        {"库存管理报表", "MenuItem47", "总机构库存报警/上限下限", "171 and 234", "TYkcbjhzfrm", "child", "", false, false, ""},
        {"应收应付报表", "MenuItem23", "供应商未付款统计", "173", "TYjhwffrm", "child", "gFormMode=-1", false, false, ""},
        {"应收应付报表", "MenuItem107", "供应商已结算明细分析", "173", "TYgysfkmxfrm", "child", "", false, false, ""},
        {"应收应付报表", "MenuItem20", "客户未收款统计", "173", "TYxswskfrm", "child", "gFormMode=-1", false, false, ""},
        {"应收应付报表", "MenuItem67", "客户已结算明细分析", "173", "TYkfjzfkmxfrm", "child", "", false, false, ""},
        {"应收应付报表", "MenuItem15", "应收应付汇总报表", "194", "TYysyffrm", "child", "", false, true, ""},
        {"应收应付报表", "MenuItem24", "借出业务未收款统计", "195", "TYjcwsfrm", "child", "", false, true, ""},
        {"应收应付报表", "MenuItem25", "借入业务未付款统计", "196", "TYjrwfkfrm", "child", "", false, true, ""},
        {"财务管理报表", "MenuItem96", "其它收支汇总统计", "174", "TYkzhzfrm", "child", "", false, false, ""},
        {"财务管理报表", "MenuItem93", "其它收支明细报表", "174", "TYkzmxfrm", "child", "", false, false, ""},
        {"财务管理报表", "MenuItem65", "业务/财务总结报表", "", "TYywzjfrm", "child", "", false, false, ""},
        {"特别功能", "MenuItem64", "清空数据库", "11", "", "", "", false, false, ""},
        {"系统帮助", "MenuItem62", "建账流程", "", "", "", "", false, false, ""},
        {"系统帮助", "Mzxtw", "在线提问", "", "", "", "", false, false, ""},
        {"系统帮助", "MenuItem27", "联系我们", "", "", "", "", false, false, ""},
};

// Items that open no screen of their own (tested one by one below).
bool opensNoScreen(const MenuRow &r) { return QByteArray(r.screen).isEmpty(); }

// The main window with its menus, a data module on fresh files and a
// program folder of its own.
struct MainWindowFixture {
    // The order of the three members matters: the window is destroyed first, then the data module,
    // and the folder is removed last.
    QTemporaryDir home;
    DataModule dm;
    MainWindow w;

    // dm and w are already constructed when this body starts, so the program folder, the global
    // data module and the connections are in place for createMenus() and show(), but not for the
    // two constructors. Window code that needs them has to run from createMenus() onwards.
    MainWindowFixture()
    {
        qputenv("TAVK_HOME", home.path().toLocal8Bit());
        setDM(&dm);
        dm.Connection1 = test::freshMainDb();
        dm.Connection2 = test::freshLocalDb();
        w.createMenus();
        w.resize(1024, 768);
        w.show();
    }
    // Closes the child windows while the data module and the program folder are still set, then
    // withdraws both. The window itself is destroyed after this body, together with the other
    // members.
    ~MainWindowFixture()
    {
        w.mdiArea()->closeAllSubWindows();
        setDM(nullptr);
        qunsetenv("TAVK_HOME");
    }
};

}  // namespace

// Covers the menus, the tool bar and the opening of screens. A test that uses all three helpers
// sets up TestDesktop, then MainWindowFixture, then StubScreens; destruction runs the other way,
// so the stub screens are dealt with while the window still exists.
class MainMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row. The session and the piece-entry choice live longer
    // than a test, so both are put back here.
    void init()
    {
        resetSession();
        session().gOperatorId = 1;
        session().gShopId = 3;
        setPieceEntrySales(false);
    }

    // Compares the whole bar, order included, then checks that the menus left off it still exist
    // in the window. Their entries remain reachable by component name, which everyEntry() relies
    // on.
    void menuBarOrder()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        QStringList bar;
        for (QAction *a : f.w.menuBar()->actions())
            bar << a->text();
        // 仓库管理, 其它管理, 考勤/工资管理, OA办公平台 and 报表管理 exist
        // but are not on the bar.
        QCOMPARE(bar, QStringList({"管理业务", "基本资料", "进销管理", "业务管理", "财务管理", "企业管理",
                                   "窗口排列", "特别功能", "系统帮助"}));
        for (const char *title : {"仓库管理", "其它管理", "考勤/工资管理", "OA办公平台", "报表管理"}) {
            bool found = false;
            for (QMenu *m : f.w.findChildren<QMenu *>())
                found = found || m->title() == QString::fromUtf8(title);
            QVERIFY2(found, title);
        }
    }

    // The column holds an index into kMenuRows, as an int needs no metatype registration, unlike
    // MenuRow itself. The component name labels the row in the test output.
    void everyEntry_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kMenuRows)); ++i)
            QTest::newRow(kMenuRows[i].item) << i;
    }
    // Caption, menu, flags and short cut of the action; then the entry is
    // chosen (the action when it can be chosen, else the handler as the
    // navigation screens call it) and must ask its rights, set its value
    // and show its screen the way the table says.
    void everyEntry()
    {
        QFETCH(int, row);
        const MenuRow &r = kMenuRows[row];
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;

        QAction *a = f.w.menuAction(r.item);
        QVERIFY(a);
        QCOMPARE(a->objectName(), QString(r.item));
        QCOMPARE(a->text().trimmed(), QString(r.caption));
        QMenu *menu = menuOf(a);
        QVERIFY(menu);
        QCOMPARE(menu->title(), QString(r.menu));
        QCOMPARE(a->isVisible(), !r.hidden);
        // A hidden action counts as disabled; its own state shows once it
        // is made visible.
        a->setVisible(true);
        QCOMPARE(a->isEnabled(), !r.disabled);
        // Restored before the entry is chosen, as the choice below depends on isEnabled(), which a
        // hidden action answers with false.
        a->setVisible(!r.hidden);
        QCOMPARE(a->shortcut(), QKeySequence(QString(r.shortcut)));
        if (opensNoScreen(r))
            return;

        resetHandedValues();
        // trigger() does nothing on a disabled action, and a hidden one counts as disabled, so
        // those entries go through menuClick(), which returns whether it knew the name.
        if (a->isEnabled())
            a->trigger();
        else
            QVERIFY(f.w.menuClick(r.item));
        QCOMPARE(stubs.asked, rightsOf(r.right));
        QCOMPARE(g_shown.size(), 1);
        QCOMPARE(g_shown.at(0).screen, QString(r.screen));
        QCOMPARE(g_shown.at(0).how, QString(r.how));
        if (QByteArray(r.setBefore).isEmpty()) {
            QCOMPARE(session().gFormMode, 99);
            QCOMPARE(session().gSettleMode, 99);
            QCOMPARE(session().gReturnSettleKind, 99);
        } else {
            const QString name = QString(r.setBefore).section('=', 0, 0);
            const QString value = QString(r.setBefore).section('=', 1);
            // For example, "gSettleMode=3" expects the number 3, while "gAnomalyShopId=gShopId"
            // expects the branch that init() set, where resetHandedValues() had left 99.
            const int expected = value == QLatin1String("gShopId") ? session().gShopId : value.toInt();
            QCOMPARE(handedValue(name), expected);
        }
    }

    // Compares the visible captions in order, then clicks the buttons that open a screen. 访问我们 and
    // 操作帮助 are left out of that loop, because they open a page and no stub; their tips are
    // compared at the end, and what they open in contactUs() and helpPages().
    void toolBar()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        QStringList shown;
        for (QAction *a : f.w.toolBar1()->actions())
            if (a->isVisible())
                shown << a->text();
        QCOMPARE(shown, QStringList({"商品查询", "业务管理", "销售出仓", "基本资料", "访问我们", "操作帮助",
                                     "POS销售", "客户查询", "仓库管理", "采购管理", "工资管理", "财务管理",
                                     "销售管理", "经营决策"}));

        struct Button {
            const char *caption;
            // Null skips the tool tip check; it does not mean that the button has no tip.
            const char *hint;
            bool hidden;
            QList<int> rights;
            const char *screen;
            const char *how;
        };
        const Button buttons[] = {
            {"商品查询", "商品的基本信息管理", false, {24}, "Tgndhfrm", "child"},
            {"业务管理", "业务管理导航", false, {}, "TMu7frm", "child"},
            {"销售出仓", "商品出仓开单操作", false, {18}, "TSell_frm", "modal"},
            {"基本资料", "进入管理系统所有基本资料", false, {}, "TMu4frm", "child"},
            {"POS销售", "POS现金销售管理", false, {23}, "TPossellfrm", "child"},
            {"客户查询", "客户信息管理操作", false, {49}, "TCusfrm", "child"},
            {"仓库管理", nullptr, false, {}, "TMu3frm", "child"},
            {"经营决策", nullptr, false, {11}, "TZHhglfrm", "child"},
            {"采购管理", nullptr, false, {}, "TMu1frm", "child"},
            {"工资管理", nullptr, false, {}, "TMu5frm", "child"},
            {"财务管理", nullptr, false, {}, "TMu6frm", "child"},
            {"销售管理", nullptr, false, {}, "TMu2frm", "child"},
        };
        for (const Button &b : buttons) {
            QAction *a = toolButton(f.w, b.caption);
            QVERIFY2(a, b.caption);
            QCOMPARE(a->isVisible(), !b.hidden);
            if (b.hint)
                QCOMPARE(a->toolTip(), QString(b.hint));
            stubs.asked.clear();
            g_shown.clear();
            // Child screens opened by earlier buttons stay open, and a stub child is noted on its
            // first showing only. The buttons lead to different screens, so each click still adds
            // an entry; a second button for an open screen would add none.
            a->trigger();
            QCOMPARE(stubs.asked, b.rights);
            QCOMPARE(g_shown.size(), 1);
            QCOMPARE(g_shown.at(0).screen, QString(b.screen));
            QCOMPARE(g_shown.at(0).how, QString(b.how));
        }
        QCOMPARE(toolButton(f.w, "操作帮助")->toolTip(),
                 QString("本操作页面在线网上帮助，快捷键 F1\n当你想知道打开页面的操作说明，请按我。"));
        QCOMPARE(toolButton(f.w, "访问我们")->toolTip(), QString("我们欢迎您的大驾光临"));
    }

    // The handlers other screens call directly.
    void directHandlers()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        const QList<QPair<std::function<void()>, QString>> calls = {
            {[&] { f.w.k4_1Click(); }, "Tkfskfrm"},   {[&] { f.w.k2_3Click(); }, "Tproglfrm"},
            {[&] { f.w.k3_4Click(); }, "TSell_frm"},  {[&] { f.w.b3Click(); }, "Tgndhfrm"},
            {[&] { f.w.b6Click(); }, "TZHhglfrm"},    {[&] { f.w.openSetupGuide(); }, "TQTJGFRM"},
        };
        for (const auto &c : calls) {
            g_shown.clear();
            c.first();
            QCOMPARE(g_shown.size(), 1);
            QCOMPARE(g_shown.at(0).screen, c.second);
        }
        QCOMPARE(session().gSettleMode, 2);
        QVERIFY(!f.w.menuClick("noSuchItem"));
    }

    // With piece entry on, the same handler and the same right 18 lead to another screen, shown as
    // child; with it off, k3_4 opens TSell_frm modally, as kMenuRows has it.
    void pieceEntrySalesOpensItsBillAsChild()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        // Switched after the fixture created the menus, so the choice has to be made when the
        // entry is used, not when it is built.
        setPieceEntrySales(true);
        f.w.k3_4Click();
        QCOMPARE(stubs.asked, QList<int>({18}));
        QCOMPARE(g_shown.size(), 1);
        QCOMPARE(g_shown.at(0).screen, QString("TSellQY_frm"));
        QCOMPARE(g_shown.at(0).how, QString("child"));
        QCOMPARE(salesOutScreenClass(), QString("TSellQY_frm"));
    }

    // Follows one child screen through its life: created by the first choice, brought forward by a
    // second, restored when minimised, and created anew after it was closed. TProVfrm serves as
    // the other window in front.
    void childWindowOneInstance()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        f.w.menuAction("k2_5")->trigger();
        QCOMPARE(childCount(f.w, "TCusfrm"), 1);
        QWidget *first = screenRegistry().findOpen("TCusfrm");
        QVERIFY(first);
        // Another screen in front, then the customers again.
        f.w.menuAction("k2_6")->trigger();
        QCOMPARE(ScreenRegistry::screenClassOf(f.w.mdiArea()->activeSubWindow()->widget()), QString("TProVfrm"));
        const OpenOutcome again = openScreen("TCusfrm");
        QCOMPARE(again.result, OpenResult::Activated);
        QCOMPARE(again.screen, first);
        QCOMPARE(childCount(f.w, "TCusfrm"), 1);
        QCOMPARE(f.w.mdiArea()->activeSubWindow()->widget(), first);
        QCOMPARE(g_shown.size(), 2);  // shown once each, never created again

        // Minimised, it comes back restored.
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
        sub->showMinimized();
        QVERIFY(sub->isMinimized());
        f.w.menuAction("k2_5")->trigger();
        QVERIFY(!sub->isMinimized());
        QCOMPARE(childCount(f.w, "TCusfrm"), 1);
        QCOMPARE(f.w.mdiArea()->activeSubWindow(), sub);

        // Closed, it is freed with its frame; the next choice creates it anew.
        QPointer<QMdiSubWindow> frame(sub);
        // Deletion comes later through the event loop, hence the retry on the QPointer. After it,
        // first and sub point to freed objects and must not be used again.
        first->close();
        QTRY_VERIFY(frame.isNull());
        QCOMPARE(childCount(f.w, "TCusfrm"), 0);
        f.w.menuAction("k2_5")->trigger();
        QCOMPARE(childCount(f.w, "TCusfrm"), 1);
    }

    // A screen shown as "window" is a top-level window outside the work area. It survives being
    // hidden, and the next choice must show the same object instead of making a second.
    void separateWindowOneInstance()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        f.w.menuClick("MenuItem99");
        QWidget *first = screenRegistry().findOpen("TGzflfrm");
        QVERIFY(first && first->isWindow() && first->isVisible());
        // Hidden when closed, shown again by the next choice.
        first->hide();
        f.w.menuClick("MenuItem99");
        QCOMPARE(screenRegistry().findOpen("TGzflfrm"), first);
        QVERIFY(first->isVisible());
        QCOMPARE(childCount(f.w, "TGzflfrm"), 0);
    }

    // A modal screen that is not a dialog blocks until it is closed, and
    // is shown again by the next choice while it lives.
    void modalScreenWithoutDialog()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        QPointer<QWidget> made;
        int created = 0;
        // A plain QWidget has no exec(), so the blocking has to come from the registry. The
        // factory counts its calls to prove that the second round reuses the screen of the first.
        screenRegistry().registerFactory("TWarefrm", [&](QWidget *parent) {
            ++created;
            made = new QWidget(parent);
            return made.data();
        });
        for (int i = 0; i < 2; ++i) {
            bool blockedWhileShown = false;
            // Acts only once the screen is the active modal widget.
            test::whenModal<QWidget>([&](QWidget *w) {
                // The widget passed in must be the screen the factory made. The flag also proves
                // that this callback ran before openScreen() returned.
                blockedWhileShown = w == made;
                w->close();
            });
            const OpenOutcome out = openScreen("TWarefrm", {.rights = {54}});
            QCOMPARE(out.result, OpenResult::ShownModal);
            QVERIFY(blockedWhileShown);
            QVERIFY(made && !made->isVisible());
        }
        QCOMPARE(created, 1);
        // The factory holds references to local variables and must be gone before they are.
        screenRegistry().clearFactories();
        delete made;
    }

    // A modal screen opened from a bill belongs to the bill (stays in front
    // of it, gives the focus back to it); a dialog kept for the whole run
    // belongs to the bill only while it shows, so closing the bill later
    // does not take it along.
    void dialogsBelongToTheWindowThatOpenedThem()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        QPointer<QWidget> made;
        screenRegistry().registerFactory("TWarefrm", [&](QWidget *parent) {
            made = new QDialog(parent);
            return made.data();
        });
        auto *bill = new QDialog(&f.w);
        bill->setObjectName("bill");
        QPointer<QDialog> kept = new QDialog(&f.w);
        // The parents are noted inside the nested event loops and compared afterwards, because a
        // failing QCOMPARE in a lambda would return from the lambda and not from the test.
        QWidget *parentSeen = nullptr;
        QWidget *keptParentSeen = nullptr;
        // Runs as soon as bill->exec() below starts its event loop. The modal calls inside block,
        // so what ends each of them is queued just before it: a zero timer set now fires in the
        // loop of the dialog that opens next.
        QTimer::singleShot(0, [&] {
            // The bill is on top now: what it opens belongs to it.
            QTimer::singleShot(0, [&] {
                parentSeen = made ? made->parentWidget() : nullptr;
                made->close();
            });
            openScreen("TWarefrm", {.rights = {54}});
            QTimer::singleShot(0, [&] {
                keptParentSeen = kept->parentWidget();
                kept->reject();
            });
            {
                // The inner block ends the scope right after exec(), which gives kept its old
                // parent back before the bill closes.
                const DialogParentScope front(kept);
                kept->exec();
            }
            bill->reject();
        });
        bill->exec();
        QCOMPARE(parentSeen, static_cast<QWidget *>(bill));
        QCOMPARE(keptParentSeen, static_cast<QWidget *>(bill));
        QCOMPARE(kept->parentWidget(), static_cast<QWidget *>(&f.w));
        // Changing the parent can turn a dialog into an embedded widget, as setParent() without
        // flags resets the window flags; kept must still be a window of its own.
        QVERIFY(kept->isWindow());
        // Deletes the bill's child widgets too. Had kept not been given back to the main window,
        // it would be destroyed here.
        delete bill;
        QVERIFY(kept);  // still there for the next bill
        QVERIFY(!made);  // went with the bill that owned it
        screenRegistry().clearFactories();
        delete kept;
    }

    // Without StubScreens the registry has no factory for these screens, so choosing an entry
    // gives a message instead of a window.
    void notAvailableYet()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        desk.messages().expectInformation("该功能尚未提供：客户资料");
        f.w.menuAction("k2_5")->trigger();
        QVERIFY(f.w.mdiArea()->subWindowList().isEmpty());
        // An entry of a screen that is shown under another name says its own.
        desk.messages().expectInformation("该功能尚未提供：其它收入");
        // k4_5 shares TM_inoutfrm with k4_4, so the screen alone could not tell which name to
        // show; the message takes that of the chosen entry.
        QVERIFY(f.w.menuClick("k4_5"));
        QCOMPARE(session().gFormMode, 2);
        QCOMPARE(desk.messages().shown().at(0).title, QString("温馨提示 "));
        QVERIFY(screenRegistry().classesWithoutFactory().contains("TSell_frm"));
    }

    void administratorEntries_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("message");
        QTest::newRow("企业基本资料设置") << "MU12" << "TMainfilefrm" << "本操作须是系统管理员，操作取消！";
        QTest::newRow("机构使用机器管理") << "MU11" << "TGgbgfrm" << "本操作须是系统管理员，操作取消！";
        // This entry has a longer message than the other two, hence the message column.
        QTest::newRow("期初建账/删除数据") << "k1_12" << "TZQtywfrm" << "本操作须是系统管理员才能进入，操作取消！";
    }
    // Tries the entry as operator 2, which gives the message and opens nothing, then as operator
    // 1, which opens the screen. The rights check is not asked for the refusal; the operator
    // number alone decides.
    void administratorEntries()
    {
        QFETCH(QString, item);
        QFETCH(QString, screen);
        QFETCH(QString, message);
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        session().gOperatorId = 2;
        desk.messages().expectInformation(message);
        f.w.menuAction(item)->trigger();
        QVERIFY(g_shown.isEmpty());
        QVERIFY(stubs.asked.isEmpty());
        QCOMPARE(desk.messages().shown().size(), 1);
        QCOMPARE(desk.messages().shown().at(0).text, message);

        session().gOperatorId = 1;
        f.w.menuAction(item)->trigger();
        QCOMPARE(g_shown.size(), 1);
        QCOMPARE(g_shown.at(0).screen, screen);
    }

    // A refused right opens nothing, says nothing and hands nothing over.
    void refusedRight()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        // 57 belongs to k4_1, and 234 is the second right of MenuItem47. Its first, 171, is
        // granted so that the second gets asked.
        stubs.refused = {57, 234};
        resetHandedValues();
        f.w.k4_1Click();
        QCOMPARE(stubs.asked, QList<int>({57}));
        // The marker is still there, so the right is asked before the value is handed over. The
        // other order would leave a mode set for a screen that never opened.
        QCOMPARE(session().gSettleMode, 99);
        // The second right of an entry that asks two.
        stubs.asked.clear();
        f.w.menuClick("MenuItem47");
        QCOMPARE(stubs.asked, QList<int>({171, 234}));
        QVERIFY(g_shown.isEmpty());
        QVERIFY(f.w.mdiArea()->subWindowList().isEmpty());
        // 报表设计 and 清空数据库 ask theirs first too.
        stubs.refused = {42, 11};
        stubs.asked.clear();
        f.w.menuAction("k1_9")->trigger();
        f.w.menuAction("MenuItem64")->trigger();
        QCOMPARE(stubs.asked, QList<int>({42, 11}));
    }

    void windowMenu()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        QMenu *menu = f.w.windowMenu();
        QCOMPARE(menu->title(), QString("窗口排列"));
        // Looks a command up by its full text, including the & that marks the access key. Null
        // means missing, which the loop below checks before a command is used.
        auto command = [&](const char *text) -> QAction * {
            for (QAction *a : menu->actions())
                if (a->text() == QString::fromUtf8(text))
                    return a;
            return nullptr;
        };
        for (const char *text : {"重叠排列(&C)", "水平平铺(&H)", "垂直平铺(&V)", "最小化所有窗口(&M)", "关闭所有MDI子窗口(&L)"})
            QVERIFY2(command(text), text);
        QAction *closeAll = command("关闭所有MDI子窗口(&L)");
        QVERIFY(!closeAll->isEnabled());

        f.w.menuAction("k2_5")->trigger();
        f.w.menuAction("k2_6")->trigger();
        f.w.menuAction("k2_3")->trigger();
        QVERIFY(closeAll->isEnabled());
        // The open windows are listed.
        Q_EMIT menu->aboutToShow();
        // The list is filled on aboutToShow(), so the signal is sent by hand in place of opening
        // the menu. Window entries are told from commands by being checkable; three open windows
        // give 3.
        int listed = 0;
        for (QAction *a : menu->actions())
            listed += a->isCheckable() ? 1 : 0;
        QCOMPARE(listed, 3);

        command("水平平铺(&H)")->trigger();
        const int width = f.w.mdiArea()->viewport()->width();
        // Starts below zero, so the first window may stand at y = 0 and still pass the strict
        // comparison.
        int top = -1;
        for (QMdiSubWindow *sub : f.w.mdiArea()->subWindowList()) {
            // Full width and a growing y together mean strips stacked from top to bottom, in the
            // order of the sub-window list.
            QCOMPARE(sub->width(), width);
            QVERIFY(sub->y() > top);
            top = sub->y();
        }
        command("垂直平铺(&V)")->trigger();
        const int height = f.w.mdiArea()->viewport()->height();
        for (QMdiSubWindow *sub : f.w.mdiArea()->subWindowList())
            QCOMPARE(sub->height(), height);
        command("最小化所有窗口(&M)")->trigger();
        for (QMdiSubWindow *sub : f.w.mdiArea()->subWindowList())
            QVERIFY(sub->isMinimized());

        // A window being edited refuses; the others close.
        static_cast<StubScreen *>(screenRegistry().findOpen("TProVfrm"))->refuseClose = true;
        closeAll->trigger();
        // Closed windows leave the list through the event loop, so the count is polled.
        QTRY_COMPARE(f.w.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(childCount(f.w, "TProVfrm"), 1);
        QVERIFY(closeAll->isEnabled());
        // The cast is valid because StubScreens supplied the factories, so the open widget is a
        // StubScreen.
        static_cast<StubScreen *>(screenRegistry().findOpen("TProVfrm"))->refuseClose = false;
        closeAll->trigger();
        QTRY_VERIFY(f.w.mdiArea()->subWindowList().isEmpty());
        QVERIFY(!closeAll->isEnabled());
    }

    // Closing the main window asks the child windows and one refusal keeps
    // the program running; 退出系统 ends it without asking.
    void closingAndExit()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        StubScreens stubs;
        f.w.menuAction("k2_5")->trigger();
        // This screen stands in the way in both halves: it must stop an ordinary close and must
        // not stop 退出系统.
        static_cast<StubScreen *>(screenRegistry().findOpen("TCusfrm"))->refuseClose = true;
        QAction *exit = f.w.menuAction("k1_13");
        QCOMPARE(exit->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Escape));

        // The guards end the loop only within this test: a guard left
        // pending would end a later test's modal dialog at random.
        {
            QObject guard;
            // Runs inside the event loop, as a user's close would. A QVERIFY that fails in here
            // leaves just the lambda; the exit code below shows separately that the loop went on.
            QTimer::singleShot(0, &f.w, [&] { QVERIFY(!f.w.close()); });
            // Tied to guard, so a timer still pending is dropped when the block ends. 99 differs
            // from the 0 of a regular end; getting it means that nothing else ended the loop
            // within 300 ms.
            QTimer::singleShot(300, &guard, [] { QApplication::exit(99); });
            QCOMPARE(QApplication::exec(), 99);  // still running when the guard ends it
        }
        QVERIFY(f.w.isVisible());
        QCOMPARE(childCount(f.w, "TCusfrm"), 1);

        {
            QObject guard;
            // Queued for the running loop, because exit() has no effect before exec() has started.
            QTimer::singleShot(0, exit, &QAction::trigger);
            QTimer::singleShot(3000, &guard, [] { QApplication::exit(99); });
            // 0 comes from the entry itself; had it not ended the loop, the guard would give 99
            // after 3 seconds.
            QCOMPARE(QApplication::exec(), 0);
        }
        QCOMPARE(childCount(f.w, "TCusfrm"), 1);  // not asked
        // The fixture's destructor closes the child windows, which this screen would otherwise
        // refuse.
        static_cast<StubScreen *>(screenRegistry().findOpen("TCusfrm"))->refuseClose = false;
    }

    // Leaving the program with screens open frees the main window with
    // them: nothing runs on the half-destroyed window (a memory checker
    // shows the window menu rebuilt there otherwise).
    void freedWithScreensOpen()
    {
        // Sets the surroundings up by hand instead of with MainWindowFixture, whose destructor
        // closes the child windows first; here they must be open when the window is deleted.
        test::TestDesktop desk;
        QTemporaryDir home;
        qputenv("TAVK_HOME", home.path().toLocal8Bit());
        DataModule dm;
        setDM(&dm);
        dm.Connection1 = test::freshMainDb();
        dm.Connection2 = test::freshLocalDb();
        {
            // Lives in a block of its own, so its destructor runs after the window is gone and
            // before the data module is withdrawn.
            StubScreens stubs;
            auto *w = new MainWindow;
            w->createMenus();
            w->resize(1024, 768);
            w->show();
            w->menuAction("k2_5")->trigger();
            w->menuAction("k2_6")->trigger();
            QCOMPARE(w->mdiArea()->subWindowList().size(), 2);
            delete w;
        }
        setDM(nullptr);
        qunsetenv("TAVK_HOME");
    }

    // Both entries answer with an instruction. The two messages are announced ahead, in the order
    // in which the entries are chosen.
    void backupAndRestoreSayHow()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        desk.messages().expectInformation("将 data 文件夹复制到其它地方就可以了!");
        desk.messages().expectInformation("将您备份的 data 文件夹复制回本软件内就可以了!");
        f.w.menuAction("k1_5")->trigger();
        f.w.menuAction("k1_6")->trigger();
    }

    // Without a handler the entry reports that it is not available; once one is set, it is called
    // instead. It is set after the menus were built, so the entry has to look for it when chosen.
    void changeOperatorShowsLogin()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        desk.messages().expectInformation("该功能尚未提供：更换操作员");
        f.w.menuAction("k1_2")->trigger();
        int shown = 0;
        f.w.setChangeOperatorHandler([&] { ++shown; });
        f.w.menuAction("k1_2")->trigger();
        QCOMPARE(shown, 1);
    }

    // Three choices in a row on the same folder: cancelled, unreadable, valid. The first two must
    // leave FM.JPG in place, so the old file may go only once the new one has proved readable.
    void changeBackground()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        const QString images = f.home.path() + "/Images/";
        QDir().mkpath(images);
        QImage old(8, 8, QImage::Format_RGB32);
        old.fill(Qt::red);
        QVERIFY(old.save(images + "FM.JPG", "JPG"));
        QImage chosen(40, 30, QImage::Format_RGB32);
        chosen.fill(Qt::blue);
        const QString pick = f.home.path() + "/新背景.jpg";
        QVERIFY(chosen.save(pick, "JPG"));

        // Cancelled: nothing changes.
        desk.fileDialogs().answerOpen(QString());
        f.w.menuAction("MenuItem60")->trigger();
        QVERIFY(QFile::exists(images + "FM.JPG"));
        QCOMPARE(desk.fileDialogs().calls().at(0).request.filter, QString("图像文件|*.jpg"));

        // Not a picture: said so, the old background stays.
        const QString bad = f.home.path() + "/bad.jpg";
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("not a picture");
        b.close();
        desk.fileDialogs().answerOpen(bad);
        desk.messages().expectWarning("无法读取图像文件");
        f.w.menuAction("MenuItem60")->trigger();
        QVERIFY(QFile::exists(images + "FM.JPG"));

        // A picture: it replaces the old one under FM.jpg, kept for the
        // next start.
        desk.fileDialogs().answerOpen(pick);
        f.w.menuAction("MenuItem60")->trigger();
        // The two names differ in case alone. Where the file system keeps them apart, the old file
        // would lie beside the new one unless it is removed.
        QVERIFY(!QFile::exists(images + "FM.JPG"));
        QImage saved(images + "FM.jpg");
        QCOMPARE(saved.size(), QSize(40, 30));
        QVERIFY(QFile::exists(pick));
        // The background is scaled to the work area: its texture has the size of the viewport, not
        // the 40 x 30 of the file.
        QVERIFY(f.w.mdiArea()->background().textureImage().size() == f.w.mdiArea()->viewport()->size());
    }

    // The entry is hidden and disabled, so menuClick() is used. It looks for the file at the
    // moment of the click: when it is missing nothing opens, when it is present its full path goes
    // to the shell.
    void customerLabelFile()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        f.w.menuClick("k6_10");
        QVERIFY(desk.shell().openedPaths().isEmpty());
        const QString folder = f.home.path() + "/条码格式";
        QDir().mkpath(folder);
        QFile file(folder + "/客户标签.agx");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        f.w.menuClick("k6_10");
        QCOMPARE(desk.shell().openedPaths(), QStringList({folder + "/客户标签.agx"}));
    }

    // The pages are recorded in the order of the clicks: Mzxtw, the tool button 操作帮助, MenuItem62.
    // The first two must lead to the same page.
    void helpPages()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        // A blank, &, # and + each have a meaning of their own in a URL, so a name put in
        // unescaped would arrive cut or changed.
        session().gTitleName = "好运&商行 #1+2";
        f.w.menuAction("Mzxtw")->trigger();
        toolButton(f.w, "操作帮助")->trigger();
        f.w.menuAction("MenuItem62")->trigger();
        const QList<QUrl> urls = desk.shell().openedUrls();
        QCOMPARE(urls.size(), 3);
        QCOMPARE(urls.at(0), urls.at(1));
        QVERIFY(urls.at(0).path().endsWith("/rjtw.asp"));
        // The name arrives whole, as one value.
        const QUrlQuery q(urls.at(0));
        QCOMPARE(q.queryItems(QUrl::FullyDecoded).size(), 1);
        // Decoded from the fully encoded form, as fromPercentEncoding() leaves a + alone: a blank
        // sent as + would come out as + and fail.
        QCOMPARE(QUrl::fromPercentEncoding(urls.at(0).query(QUrl::FullyEncoded).section('=', 1).toLatin1()),
                 QString("好运&商行 #1+2"));
        QVERIFY(urls.at(2).isValid());
        QVERIFY(urls.at(2).scheme().startsWith("http"));
    }

    void contactUs()
    {
        test::TestDesktop desk;
        MainWindowFixture f;
        // No address set: nothing opens.
        f.w.menuAction("MenuItem27")->trigger();
        QVERIFY(desk.shell().openedUrls().isEmpty());
        // Stored with a trailing blank and without a scheme, so the expected URL shows both the
        // trimming and the added http. The menus were built before this update, so the value has
        // to be read when the entry is used.
        f.dm.Connection2->exec("update dlzl set 交流园地=:a where 编号=2", {{"a", "www.example.cn/shop "}});
        toolButton(f.w, "访问我们")->trigger();
        QCOMPARE(desk.shell().openedUrls(), QList<QUrl>({QUrl("http://www.example.cn/shop")}));
    }
};

// The entries that change the main database.
class MainMenuDbTest : public QObject {
    Q_OBJECT
private:
    // The tables that the clearing empties. 销售主表 is not among them, and clearDatabase() checks
    // that it keeps its row.
    QStringList masterTables() const
    {
        return {"工资分类表", "工资项目表", "工作种类", "工作职务", "财_会计科目", "部门资料", "雇员资料", "财_账户",
                "仓库资料", "基本资料", "公共数据表", "供货商资料", "Quenda_客户资料", "操作员", "企业体系"};
    }
    // The table name is joined into the statement, since a bound parameter cannot stand for a
    // name; callers pass names written in this class.
    int rows(Db &db, const QString &table) { return db.scalar("select count(*) as n from " + table).toInt(); }

private Q_SLOTS:
    void init()
    {
        resetSession();
        session().gOperatorId = 1;
        session().gShopId = 1;
    }

    // The number counts the yes answers before the first no; 3 means that no question is refused.
    void clearDatabase_data()
    {
        QTest::addColumn<int>("yesAnswers");
        QTest::newRow("no at the first question") << 0;
        QTest::newRow("no at the second") << 1;
        QTest::newRow("no at the last") << 2;
        QTest::newRow("yes three times") << 3;
    }
    // Each question has to be answered yes to reach the next, and a no at any point leaves the
    // tables as they were. The row counts taken before the choice are what the result is measured
    // against.
    void clearDatabase()
    {
        QFETCH(int, yesAnswers);
        test::TestDesktop desk;
        DataModule dm;
        setDM(&dm);
        dm.Connection1 = test::freshMainDb();
        Db &db = *dm.Connection1;
        db.exec("insert into 工作种类 (部门,工种) values (1,'装配')");
        db.exec("insert into 销售主表 (销售单号,客户编号) values ('X01202601011001',1)");
        QMap<QString, int> before;
        for (const QString &t : masterTables())
            before[t] = rows(db, t);
        // Tables that were empty beforehand would let the final comparison pass without anything
        // having been deleted.
        QVERIFY(before["操作员"] > 0 && before["企业体系"] > 0 && before["工作种类"] > 0);

        MainWindow w;
        w.createMenus();
        const struct {
            const char *text;
            const char *title;
        } questions[] = {{"确实要进行强行性删除数据库吗? 你的数据备份好了吗?", "警告!"},
                         {"再次询问-确实要进行强行性删除所有数据吗?", "警告!"},
                         {"最后一次-再次询问-确实要进行升级性删除数据库吗?", "严重警告!"}};
        // Announces as many questions as will come. With 1 yes that is two: yes to the first, no
        // to the second. With 3 the bound i < 3 stops after the third, as there is no fourth.
        for (int i = 0; i <= yesAnswers && i < 3; ++i)
            desk.messages().expect(MessageKind::Question, questions[i].text,
                                   i < yesAnswers ? MessageAnswer::Yes : MessageAnswer::No, questions[i].title);
        if (yesAnswers == 3)
            desk.messages().expectInformation("删除所有数据成功，可重新导入数据!");
        w.menuAction("MenuItem64")->trigger();

        // After three yes answers each table must be empty; after fewer, each must have its old
        // count, so a partial deletion fails too.
        for (const QString &t : masterTables())
            QCOMPARE(rows(db, t), yesAnswers == 3 ? 0 : before[t]);
        QCOMPARE(rows(db, "销售主表"), 1);  // documents stay
        setDM(nullptr);
    }

    // 产品异常查询 hands the branch over and removes stock rows without a
    // warehouse.
    void anomalyQuery()
    {
        test::TestDesktop desk;
        DataModule dm;
        setDM(&dm);
        dm.Connection1 = test::freshMainDb();
        Db &db = *dm.Connection1;
        // One row without a warehouse and one in warehouse 2, both for product 1, so the product
        // number cannot be what decides which of them goes.
        db.exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (1,null,5)");
        db.exec("insert into 仓库库存 (商品编号,仓库编号,数量) values (1,2,7)");
        session().gShopId = 4;
        MainWindow w;
        w.createMenus();
        w.show();
        {
            // TZQykffrm is a stub here, so the deletion checked below is done by the entry itself
            // and not by the screen.
            StubScreens stubs;
            w.menuClick("MenuItem11");
            QCOMPARE(stubs.asked, QList<int>({11}));
            QCOMPARE(session().gAnomalyShopId, 4);
            QCOMPARE(g_shown.size(), 1);
            QCOMPARE(g_shown.at(0).screen, QString("TZQykffrm"));
            w.mdiArea()->closeAllSubWindows();
        }
        QCOMPARE(rows(db, "仓库库存"), 1);
        QCOMPARE(db.scalar("select 仓库编号 from 仓库库存").toInt(), 2);
        setDM(nullptr);
    }
};

// Both classes carry Q_OBJECT and are defined in a .cpp, so the moc output is included at the very
// end, where their definitions are complete.
TAVK_TEST_CLASS(MainMenuTest)
TAVK_DB_TEST_CLASS(MainMenuDbTest)
#include "main_window_menus_test.moc"
