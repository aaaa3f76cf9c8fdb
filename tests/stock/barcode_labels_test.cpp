#include "core/services/data_module.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "stock/barcode_labels.h"
#include "stock/purchase_receipt_screen.h"
#include "tests/common/testdb.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testhome.h"
#include "tests/common/testmain.h"
#include "tests/stock/purchase_fixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

using namespace tavk;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

}  // namespace

class BarcodeLabelsTest : public QObject {
    Q_OBJECT
    test::ProgramHome m_home{QStringLiteral("labelhome")};

private Q_SLOTS:
    void initTestCase() { m_home.enter(); }
    void cleanupTestCase() { m_home.leave(); }
    void init() { QFile::remove(m_home.path() + "/tavk.ini"); }

    // One label per whole unit received (3 → 3, 2.5 → 2, 0.5 → none), the
    // sale price and VIP price of the product (none for a disabled one),
    // in GBK with CR LF; a second export replaces the file.
    void receiptLabelsInGbk()
    {
        test::TestDesktop desk;
        test::PurchaseFixture f;
        Db &db = *f.db;
        db.exec("update 商品资料 set 停用=-1,报价=3,贵宾价=2.8 where 商品编号=3");
        db.exec("insert into 进货主表 (进货单号,进货日期,进货商编号,仓库编号) values ('J03202612131001','2026-12-13',7,2)");
        const char *lines[][3] = {{"1", "3", "10"}, {"2", "2.5", "4"}, {"3", "1", "5"}, {"2", "0.5", "4"}};
        for (auto &l : lines)
            db.exec("insert into 进货明细 (单号,商品编号,数量,商品价格,单位编号,订单号) values ('J03202612131001',:a,:b,:c,0,'-')",
                    {{"a", QString(l[0]).toInt()}, {"b", Money::fromString(l[1]).toVariant()}, {"c", Money::fromString(l[2]).toVariant()}});

        const QStringList labels = purchaseReceiptLabels(db, "J03202612131001");
        const QStringList expected = {"五金,螺丝,0,2.5,2.2,1,3,", "五金,螺丝,0,2.5,2.2,1,3,", "五金,螺丝,0,2.5,2.2,1,3,",
                                      "五金,螺母,6901,1.2,1,2,2.5,", "五金,螺母,6901,1.2,1,2,2.5,",
                                      "五金,垫片,0,3,,3,1,"};
        QCOMPARE(labels, expected);

        // The default file beside the program, written through the screen's menu.
        PurchaseReceiptScreen w;
        w.show();
        QVERIFY(w.headerQuery()->locate("进货单号", "J03202612131001"));
        w.labelsClick();
        const QString path = m_home.path() + "/标签打印/条码打印/条码.txt";
        QCOMPARE(barcodeLabelFile(), path);
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith(QByteArray::fromHex("cee5bdf0") + "," + QByteArray::fromHex("c2ddcbbf") + ",0,2.5,2.2,1,3,\r\n"));
        QVERIFY(bytes.endsWith(",3,1,\r\n"));
        QCOMPARE(bytes.count("\r\n"), 6);
        QCOMPARE(bytes.count('\n'), 6);
        QCOMPARE(desk.shell().openedPaths(), QStringList{m_home.path() + "/标签打印/条码打印"});

        // A second export replaces the whole file.
        QVERIFY(writeBarcodeLabels({labelLine({QString("五金"), QVariant(), Money(12).toVariant()})}));
        QCOMPARE(readAll(path), QByteArray::fromHex("cee5bdf0") + ",,12,\r\n");
    }

    // The catalogue's dialog: the current product as many times as asked
    // (its wholesale price last); 0 gives an empty file and still opens the
    // folder.
    void catalogueLabelDialog()
    {
        test::TestDesktop desk;
        test::PurchaseFixture f;
        f.db->exec("update 商品资料 set 一级价=2.05 where 商品编号=1");
        QWidget catalogue;
        catalogue.setProperty("tavkScreenClass", "Tproglfrm");
        DataSet qpro(f.db, &catalogue);
        qpro.setObjectName("Qpro");
        qpro.setSql("select * from 商品资料 order by 商品编号");
        qpro.open();
        catalogue.show();
        const QString path = m_home.path() + "/标签打印/条码打印/条码.txt";
        for (int n : {3, 0}) {
            session().gFormMode = 1;
            auto *dlg = new LabelCountDialog;
            dlg->show();
            QCOMPARE(dlg->l1->text(), QString("打印商品条码标签多少个？"));
            dlg->e1->setValue(n);
            QPointer<LabelCountDialog> alive(dlg);
            dlg->b1Click();
            QTRY_VERIFY(alive.isNull());  // closed and freed
            const QByteArray line = QByteArray::fromHex("cee5bdf0") + "," + QByteArray::fromHex("c2ddcbbf") +
                                    ",0,2.5,2.2,1,2.05,\r\n";
            QCOMPARE(readAll(path), line.repeated(n));
        }
        QCOMPARE(desk.shell().openedPaths().size(), 2);
    }

    // The path is a setting; a file that can't be written is reported, the
    // folder is not opened.
    void pathSettingAndWriteFailure()
    {
        test::TestDesktop desk;
        const QString other = m_home.path() + "/other/labels.txt";
        {
            QSettings ini(m_home.path() + "/tavk.ini", QSettings::IniFormat);
            ini.setValue("labels/file", other);
        }
        QCOMPARE(barcodeLabelFile(), other);
        QVERIFY(writeBarcodeLabels({}));
        QCOMPARE(readAll(other), QByteArray());  // an empty list: an empty file
        // A folder where the file should be: nothing can be written there.
        QDir().mkpath(m_home.path() + "/blocked/labels.txt");
        {
            QSettings ini(m_home.path() + "/tavk.ini", QSettings::IniFormat);
            ini.setValue("labels/file", m_home.path() + "/blocked/labels.txt");
        }
        desk.messages().expectError("无法写入条码标签文件");
        QVERIFY(!writeBarcodeLabels({"a,"}));
        QCOMPARE(desk.shell().openedPaths().size(), 1);
    }
};

TAVK_DB_TEST_CLASS(BarcodeLabelsTest)
#include "barcode_labels_test.moc"
