// What the customer and supplier screens do alike, as one table of the two:
// the mnemonic found however it is typed, and the Tab key walking every box.
#include "core/screens/master_record_screen.h"
#include "platform/dataset.h"
#include "sales/customer_screen.h"
#include "sales/sales_screens.h"
#include "stock/stock_screens.h"
#include "stock/supplier_screen.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/stock/master_test_support.h"

#include <QPlainTextEdit>
#include <QTest>
#include <memory>

using namespace tavk;

namespace {

// The screen of a row: "customer" or "supplier".
std::unique_ptr<MasterRecordScreen> partnerScreen(const QString &kind)
{
    if (kind == QLatin1String("customer"))
        return std::make_unique<CustomerScreen>();
    return std::make_unique<SupplierScreen>();
}

QString partnerTable(const QString &kind)
{
    return kind == QLatin1String("customer") ? QStringLiteral("Quenda_客户资料") : QStringLiteral("供货商资料");
}

}  // namespace

class PartnerScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetSession();
        registerSalesScreens();  // the delete guards of both sides
        registerStockScreens();
    }

    void mnemonicFoundInSmallLetters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("customer") << "customer" << "王五五金店" << "王五" << "深圳" << "WWWJD"
                                  << QStringList{"wwwjd", "Wwj", "WWWJD"};
        QTest::newRow("supplier") << "supplier" << "华南电子有限公司" << "张三" << "广州" << "HNDZYXGS"
                                  << QStringList{"hn", "dzYx", "HNDZ"};
    }
    // Mnemonics are kept in capitals; the user types them in small letters
    // (or mixed) and finds the record; a stored mnemonic's own letters match
    // as typed.
    void mnemonicFoundInSmallLetters()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, contact);
        QFETCH(QString, region);
        QFETCH(QString, mnemonic);
        QFETCH(QStringList, typed);
        test::TestDesktop desk;
        test::MasterFixture f;
        const QString table = partnerTable(kind);
        auto w = partnerScreen(kind);
        w->show();
        test::typeNewRecord(*w, name, contact, region);
        w->b1->click();
        QCOMPARE(f.main->scalar("select 拼音助记 from " + table + " where 名称=:n", {{"n", name}}).toString(), mnemonic);
        f.main->exec("insert into " + table +
                     " (编号,名称,拼音助记,联系人,地区,地址,停用,shopid) values (7,'TCL专卖店','TCLZMD','x','华南','y',0,1)");
        for (const QString &text : typed) {
            test::typeText(w->E1, text);
            QCOMPARE(w->q1->recordCount(), 1);
            QCOMPARE(w->q1->value("名称").toString(), name);
        }
        test::typeText(w->E1, "zmd");
        QCOMPARE(w->q1->recordCount(), 1);
        QCOMPARE(w->q1->value("编号").toInt(), 7);
    }

    void tabWalksTheBoxes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("memo");
        QTest::newRow("customer") << "customer"
                                  << QString("e_contact,e_phone,e_region,regionButton,e_fax,e_address,e_zip,e_email,"
                                             "e_qq,e_idcard,e_card,cb_cardKind,cb_type,b8,cb_pay,cb_staff,cb_shop,"
                                             "e_prepaid,e_points,m_note")
                                         .split(',')
                                  << "m_note";
        QTest::newRow("supplier") << "supplier"
                                  << QString("e_contact,e_sex,e_dept,e_position,e_phone,e_fax,e_region,regionButton,"
                                             "e_email,e_address,m_account,m_intro")
                                         .split(',')
                                  << "m_account";
    }
    // While editing, Tab walks the boxes in the order they are read and
    // leaves a memo instead of typing a tab into it, so every box is reached
    // from the keyboard.
    void tabWalksTheBoxes()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, boxes);
        QFETCH(QString, memo);
        test::TestDesktop desk;
        test::MasterFixture f;
        auto w = partnerScreen(kind);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->b1->click();
        QCOMPARE(test::tabWalk(w->e_name, int(boxes.size())), boxes);
        auto *memoBox = w->findChild<QPlainTextEdit *>(memo);
        QVERIFY(memoBox);
        QVERIFY(!memoBox->toPlainText().contains('\t'));
        w->b2->click();
    }
};

TAVK_DB_TEST_CLASS(PartnerScreensTest)
#include "partner_screens_test.moc"
