/*
 * Turns products into lines of a comma-separated text file for a separate label printing tool, one
 * line per label. purchaseReceiptLabels and productLabels read the products and repeat each line
 * as often as labels are wanted; writeBarcodeLabels encodes the lines, replaces the file and opens
 * its folder. LabelCountDialog asks for the number of copies and runs these steps for the product
 * selected in the catalogue screen.
 */
#include "stock/barcode_labels.h"

#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/paths.h"
#include "core/shell/screen_registry.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/dataset_values.h"
#include "platform/desktop.h"
#include "platform/gbk.h"
#include "platform/money.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace tavk {

QString defaultBarcodeLabelFile()
{
    return programDir() + QStringLiteral("/标签打印/条码打印/条码.txt");
}

// The path comes from the program's ini file; a missing entry, or one of spaces only, falls back
// to the default.
QString barcodeLabelFile()
{
    QSettings ini(programDir() + QStringLiteral("/tavk.ini"), QSettings::IniFormat);
    const QString path = ini.value(QStringLiteral("labels/file")).toString().trimmed();
    return path.isEmpty() ? defaultBarcodeLabelFile() : path;
}

// Every value is followed by a comma, the last one too, and a null leaves its field empty, so
// later fields keep their positions: "A", null, "B" becomes "A,,B,".
QString labelLine(const QVariantList &values)
{
    QString line;
    for (const QVariant &v : values) {
        if (!values::isNull(v)) {
            if (values::isNumber(v))
                line += Money::fromVariant(v).toPlainString();
            else
                line += v.toString();
        }
        line += QLatin1Char(',');
    }
    return line;
}

// Encodes the lines as GBK, each ended by CR LF, including the last. An empty list gives an empty
// file.
QByteArray labelFileBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        out += toGbk(l);
        out += "\r\n";
    }
    return out;
}

namespace {
// A product row's label: 类别, 品名, 条形码, 商品价格, 贵宾价 (none when the
// product is disabled), 商品编号, 数量.
QString productLabelLine(const DbRows &rows, int r)
{
    auto v = [&](const char *c) { return rows.value(r, QString::fromUtf8(c)); };
    // Numbers as numbers on both engines (PostgreSQL hands decimals over
    // as text).
    auto num = [&](const char *c) {
        const QVariant x = v(c);
        return values::isNull(x) ? QVariant() : Money::fromVariant(x).toVariant();
    };
    // Any value of 停用 other than zero counts as disabled; the price then goes out as an empty
    // field and not as 0.
    const bool disabled = Money::fromVariant(v("停用")) != Money();
    return labelLine({v("类别"), v("品名"), v("条形码"), num("商品价格"), disabled ? QVariant() : num("贵宾价"),
                      num("商品编号"), num("数量")});
}
}  // namespace

QStringList purchaseReceiptLabels(Db &db, const QString &no)
{
    // Sorting by the line's own number keeps the labels in the order of the receipt, with the
    // copies of one product together.
    const DbRows rows = db.select(QStringLiteral("select m.类别,m.品名,m.条形码,m.报价 as 商品价格,m.贵宾价,m.停用,n.数量,"
                                                 "m.商品编号 from 进货明细 n,商品资料 m where n.单号=:a and "
                                                 "m.商品编号=n.商品编号 order by n.自动编号"),
                                  {{QStringLiteral("a"), no}});
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) {
        // The division drops the fraction: 2.75 gives 2 labels and 0.5 gives none. A negative
        // quantity gives none either.
        const Money qty = Money::fromVariant(rows.value(r, QStringLiteral("数量")));
        // A label per whole unit received.
        const qint64 copies = qty.isNegative() ? 0 : qty.raw() / Money::Scale;
        const QString line = productLabelLine(rows, r);
        for (qint64 i = 0; i < copies; ++i)
            out << line;
    }
    return out;
}

// Gives count identical lines for one product; an unknown id or a count of 0 yields an empty list.
// The 数量 field is filled from 一级价 through the alias productLabelLine reads, so it does not depend
// on count.
QStringList productLabels(Db &db, int productId, int count)
{
    const DbRows rows = db.select(QStringLiteral("select 类别,品名,条形码,报价 as 商品价格,一级价 as 数量,商品编号,贵宾价,停用 "
                                                 "from 商品资料 where 商品编号=:a"),
                                  {{QStringLiteral("a"), productId}});
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) {
        const QString line = productLabelLine(rows, r);
        for (int i = 0; i < count; ++i)
            out << line;
    }
    return out;
}

// Returns true only when the complete file is in place. On failure it has already told the user,
// so callers need no message of their own.
bool writeBarcodeLabels(const QStringList &lines)
{
    const QString path = barcodeLabelFile();
    const QString folder = QFileInfo(path).absolutePath();
    // Our default folder beside the program may not exist yet; the tool
    // reads the file from there.
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the previous label file intact.
    QSaveFile file(path);
    const QByteArray bytes = labelFileBytes(lines);
    // The order matters: each step runs only if the one before succeeded, and a short write never
    // reaches commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        desktop().messages().error(QStringLiteral("错误"),
                                   QStringLiteral("无法写入条码标签文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    desktop().shell().openPath(folder);
    return true;
}

LabelCountDialog::LabelCountDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TYprophotofrm"));
    setWindowTitle(QStringLiteral("询问"));
    // The dialog deletes itself when closed, so it must be created with new and not used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    l1 = named<QLabel>(this, "l1");
    e1 = named<QSpinBox>(this, "e1");
    e1->setRange(0, 99999);
    e1->setGroupSeparatorShown(true);
    e1->setValue(1);
    b1 = named<QPushButton>(this, "b1", QStringLiteral("生成条码打印"));
    b2 = named<QPushButton>(this, "b2", QStringLiteral("取消退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(b1);
    buttons->addWidget(b2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(l1);
    lay->addWidget(e1);
    lay->addLayout(buttons);
    connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    connect(b2, &QPushButton::clicked, this, [this] { close(); });
}

void LabelCountDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The question is set at show time from the session's form mode; in other modes the label
    // keeps its text.
    if (session().gFormMode == 1)
        l1->setText(QStringLiteral("打印商品条码标签多少个？"));
    e1->setFocus();
}

void LabelCountDialog::b1Click()
{
    // The catalogue's current product.
    QWidget *catalogue = findCallerScreen(QStringLiteral("Tproglfrm"));
    // The catalogue and its data set are found by object name, so those names must stay the same
    // there. A missing screen is treated like an empty list.
    DataSet *qpro = catalogue ? catalogue->findChild<DataSet *>(QStringLiteral("Qpro")) : nullptr;
    if (!qpro || !qpro->isOpen() || qpro->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有数据可以进行操作,请先输入数据!"));
        return;
    }
    // A database error ends in a message here, and the dialog stays open for another try.
    try {
        const QStringList lines =
            productLabels(DM()->main(), qpro->value(QStringLiteral("商品编号")).toInt(), e1->value());
        if (!writeBarcodeLabels(lines))
            return;  // the dialog stays open
    } catch (const std::exception &ex) {
        MainWindow::ShowInfo(QString::fromStdString(ex.what()));
        return;
    }
    close();
}

}  // namespace tavk

#include "moc_barcode_labels.cpp"
