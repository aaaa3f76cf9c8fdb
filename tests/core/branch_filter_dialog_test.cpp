/*
 * Drives the branch and warehouse filter dialog through its own combo boxes and buttons, then
 * checks what it leaves in the shared session. The mode in gFormMode is set before the dialog is
 * built and decides whether the warehouse box can be used. In mode 100 a change of branch reaches
 * gReportShopId, gReportShopCaption and gParamText at once. In mode 1 the session and the caller's
 * caption label are read after the confirm button. The last test goes through
 * MainWindow::ShowBranchFilter, where the steps inside the dialog have to be scheduled before the
 * blocking call.
 */
#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/session.h"
#include "core/dialogs/branch_filter_dialog.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/test_values.h"
#include "tests/common/document_fixture.h"
#include "tests/common/seed_rows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tavk;

namespace {

using test::comboItems;

// Branches 1 总机构 and 2 分机构 come with the schema, as does warehouse 1
// 默认仓库 of branch 1.
struct BranchFilterDialogFixture : test::DocumentDb {
    // With the schema's warehouse 1, branch 1 owns warehouses 1 and 3 and branch 2 owns warehouse
    // 2. The apostrophe in O'Neil仓 checks that a name with a quote gets through the box and the
    // caption.
    BranchFilterDialogFixture()
    {
        session().gShopName = "总机构";
        test::insertRows<test::WarehouseRow>(*db, {{.id = 2, .name = "分店仓库", .shop = 2},
                                                   {.id = 3, .name = "O'Neil仓", .shop = 1}});
    }
};


// Picks an entry as a user would; the new index makes the box emit its change signals. The failed
// check returns from this helper alone, so the calling test goes on with the old selection.
void setComboText(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

}  // namespace

class BranchFilterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resetSelection()
    {
        resetSession();
        session().gAllBranches = 1;
        session().gShopId = 1;
        // Starts at 2 so that the 0 checked below can't be a leftover.
        session().gReportShopId = 2;
        BranchFilterDialog::ResetSelection();
        QCOMPARE(session().gReportShopId, 0);
        QCOMPARE(session().gReportShopCaption, QString("【所有机构】"));

        session().gAllBranches = 0;
        session().gShopId = 2;
        session().gShopName = "分机构";
        BranchFilterDialog::ResetSelection();
        QCOMPARE(session().gReportShopId, 2);
        QCOMPARE(session().gReportShopCaption, QString("【分机构】"));
    }

    // Mode 100: branch only; every change takes effect at once, "取消筛选"
    // keeps it, and the warehouse condition is left alone.
    void reportMode()
    {
        test::TestDesktop desk;
        BranchFilterDialogFixture f;
        session().gFormMode = 100;
        session().gFilterText = "未动";
        BranchFilterDialog dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("机构和仓库选择"));
        QCOMPARE(comboItems(dlg.cb1), (QStringList{"总机构", "分机构", "所有机构"}));
        QCOMPARE(dlg.cb1->currentText(), QString());
        QVERIFY(!dlg.cb2->isEnabled());
        QVERIFY(dlg.notePanel->isVisible());

        // The expected box is queued before the click, because the click shows it straight away.
        desk.messages().expectInformation("请先选择机构!");
        dlg.BtnOK->click();
        QVERIFY(dlg.isVisible());

        setComboText(dlg.cb1, "分机构");
        QCOMPARE(session().gReportShopId, 2);
        QCOMPARE(session().gReportShopCaption, QString("【分机构】"));
        QCOMPARE(session().gParamText, QString(" and shopid=2"));
        QCOMPARE(comboItems(dlg.cb2), (QStringList{"分店仓库", "所有仓库"}));

        setComboText(dlg.cb1, "所有机构");
        QCOMPARE(session().gReportShopId, 0);
        QCOMPARE(session().gReportShopCaption, QString("【所有机购】"));
        QCOMPARE(session().gParamText, QString(" "));
        // Three warehouses plus the 所有仓库 entry make 4.
        QCOMPARE(comboItems(dlg.cb2).size(), 4);

        setComboText(dlg.cb1, "总机构");
        dlg.BtnCancel->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(session().gReportShopId, 1);
        QCOMPARE(session().gReportShopCaption, QString("【总机构】"));
        // The marker text set before the dialog opened is still there, which shows that this mode
        // leaves gFilterText alone.
        QCOMPARE(session().gFilterText, QString("未动"));
    }

    // Mode 1 (the sales-bill query): branch and warehouse conditions and the
    // caption line after "确定筛选条件".
    void salesQueryMode()
    {
        struct Case {
            QString branch, warehouse, filter, caption, param, line;
        };
        // An empty warehouse means that the box isn't touched. 所有仓库 and an untouched box both give
        // an empty filter and caption, while O'Neil仓 is turned into its number, 3, in the
        // condition.
        const QList<Case> cases = {
            {"总机构", "默认仓库", " and 销售仓库 =1", "仓库【默认仓库】", " and shopid=1", "业务所属机构：【总机构】仓库【默认仓库】"},
            {"总机构", "所有仓库", "", "", " and shopid=1", "业务所属机构：【总机构】"},
            {"所有机构", "O'Neil仓", " and 销售仓库 =3", "仓库【O'Neil仓】", "", "业务所属机构：【所有机构】仓库【O'Neil仓】"},
            {"分机构", "", "", "", " and shopid=2", "业务所属机构：【分机构】"},
        };
        test::TestDesktop desk;
        BranchFilterDialogFixture f;
        for (const Case &c : cases) {
            session().gFormMode = 1;
            // Old texts are put in first, so a case that expects an empty string proves that the
            // dialog cleared them.
            session().gFilterText = "旧条件";
            session().gCaptionText = "旧标题";
            QLabel line;
            BranchFilterDialog dlg(nullptr, &line);
            dlg.show();
            QVERIFY(dlg.cb2->isEnabled());
            QVERIFY(!dlg.notePanel->isVisible());
            setComboText(dlg.cb1, c.branch);
            if (!c.warehouse.isEmpty())
                setComboText(dlg.cb2, c.warehouse);
            dlg.BtnOK->click();
            QVERIFY(!dlg.isVisible());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(session().gFilterText, c.filter);
            QCOMPARE(session().gCaptionText, c.caption);
            QCOMPARE(session().gParamText, c.param);
            QCOMPARE(line.text(), c.line);
        }
    }

    // Without all branches the box offers only the operator's branch.
    void ownBranchOnly()
    {
        test::TestDesktop desk;
        BranchFilterDialogFixture f;
        session().gAllBranches = 0;
        session().gFormMode = 100;
        BranchFilterDialog dlg;
        dlg.show();
        QCOMPARE(comboItems(dlg.cb1), QStringList{"总机构"});
    }

    // The opener: sets the mode, shows a new modal dialog each time, frees it
    // and returns how it was closed.
    void showBranchFilter()
    {
        test::TestDesktop desk;
        BranchFilterDialogFixture f;
        QPointer<BranchFilterDialog> seen;
        // The returned action is only scheduled here; it runs once the modal dialog is up. The
        // QPointer notes the dialog without owning it.
        auto driveDialog = [&seen](const QString &branch, bool confirm) {
            test::whenModal<BranchFilterDialog>([&seen, branch, confirm](BranchFilterDialog *dlg) {
                seen = dlg;
                setComboText(dlg->cb1, branch);
                (confirm ? dlg->BtnOK : dlg->BtnCancel)->click();
            });
        };

        driveDialog("分机构", false);
        QCOMPARE(MainWindow::ShowBranchFilter(100), int(QDialog::Rejected));
        QCOMPARE(session().gFormMode, 100);
        QCOMPARE(session().gReportShopId, 2);
        // Lets pending events run, so that a deferred delete of the dialog is done before the
        // pointer is checked.
        QTest::qWait(0);
        QVERIFY(seen.isNull());

        QLabel line;
        driveDialog("总机构", true);
        QCOMPARE(MainWindow::ShowBranchFilter(1, &line), int(QDialog::Accepted));
        QCOMPARE(session().gFormMode, 1);
        QCOMPARE(line.text(), QString("业务所属机构：【总机构】"));
        QCOMPARE(session().gReportShopCaption, QString("【总机构】"));
    }
};

TAVK_DB_TEST_CLASS(BranchFilterTest)
#include "branch_filter_dialog_test.moc"
