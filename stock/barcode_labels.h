// The barcode-label file of the outside label-printing tool: one line per
// label, seven values each followed by ",", in GBK with CR LF line ends.
// The product catalogue writes labels of one product, the purchase receipt
// one label per unit received. The file's path is a setting of the
// installation (tavk.ini beside the program, [labels] file); by default it
// lies in the tool's folder beside the program.
#pragma once

#include "platform/db.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QLabel;
class QPushButton;
class QSpinBox;

namespace tavk {

// The label file's path: the setting, or <program>/标签打印/条码打印/条码.txt.
QString barcodeLabelFile();
QString defaultBarcodeLabelFile();

// One label line: every value as plain text followed by ",". Numbers in
// their shortest decimal form, null as nothing; no quoting.
QString labelLine(const QVariantList &values);
// The file's bytes: GBK, every line ending CR LF.
QByteArray labelFileBytes(const QStringList &lines);

// The labels of a purchase receipt: each line of the bill Trunc(数量)
// times; the fields 类别, 品名, 条形码, 报价, 贵宾价 (empty for a disabled
// product), 商品编号, 数量.
QStringList purchaseReceiptLabels(Db &db, const QString &no);

// The labels of one product, count times: 类别, 品名, 条形码, 报价, 贵宾价
// (empty for a disabled product), 商品编号 and its wholesale price 一级价.
QStringList productLabels(Db &db, int productId, int count);

// Replaces the label file with the lines and opens its folder in the file
// explorer. A file that can't be written is reported in a box; then the
// old file stays and nothing is opened. False in that case.
bool writeBarcodeLabels(const QStringList &lines);

// The label-count dialog of the product catalogue ("询问"): labels of the
// catalogue's current product (ProductCatalogueScreen.Qpro), as many as asked. Shown
// without blocking and freed when closed.
class LabelCountDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TYprophotofrm")
public:
    explicit LabelCountDialog(QWidget *parent = nullptr);

    QLabel *l1 = nullptr;       // the question
    QSpinBox *e1 = nullptr;     // how many labels
    QPushButton *b1 = nullptr;  // 生成条码打印
    QPushButton *b2 = nullptr;  // 取消退出

    void b1Click();

protected:
    void showEvent(QShowEvent *e) override;
};

}  // namespace tavk
