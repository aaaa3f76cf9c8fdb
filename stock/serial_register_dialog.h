// The serial-number register ("商品序列号录入管理"): the serials of one saved
// document line going in or out (rows of 商品条码库), and the query over all
// of them. The caller sets gFormMode; the modes are data (serialModes()):
// which screen calls, which way the goods go, where the document number and
// the line's product name are read.
#pragma once

#include "platform/money.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace tavk {

class DataGrid;
class DataSet;

enum class SerialSheet { Entry, Exit, Query };

struct SerialMode {
    int mode = 0;
    QString callerClass;   // empty for the query
    SerialSheet sheet = SerialSheet::Query;
    QString numberControl; // the document number
    QString nameField;     // the product name field of the caller's line dataset q2
};

const QList<SerialMode> &serialModes();
const SerialMode *findSerialMode(int mode);

// 完成 of a serial: 1 once taken out, 0 while in stock.
constexpr int kSerialOut = 1;
constexpr int kSerialInStock = 0;

class SerialRegisterDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "Txlhjlfrm")
public:
    explicit SerialRegisterDialog(QWidget *parent = nullptr);

    void FormShow();
    // Entry sheet.
    void enterSerial();
    void deleteEntered();
    // Exit sheet.
    void takeOut();
    void deleteTakenOut();
    void toggleInStockList();
    void L1DblClick();
    // Query sheet.
    void runQuery();
    void f2Change();
    void queryRowChanged();
    // The query list's menu: the current row's incoming or outgoing document.
    void openIncoming();
    void openOutgoing();

    DataSet *q1 = nullptr;
    DataSet *q2 = nullptr;
    QStackedWidget *sheets = nullptr;
    QWidget *entrySheet = nullptr, *exitSheet = nullptr, *querySheet = nullptr;
    // Entry sheet.
    QLineEdit *e1 = nullptr, *e2 = nullptr, *e4 = nullptr, *e5 = nullptr, *e3 = nullptr;
    QPushButton *bEnter = nullptr, *bEnterDelete = nullptr;
    DataGrid *gEntry = nullptr;
    // Exit sheet.
    QLineEdit *a1 = nullptr, *a2 = nullptr, *a4 = nullptr, *a5 = nullptr, *a3 = nullptr;
    QPushButton *bOut = nullptr, *bOutDelete = nullptr, *bInStock = nullptr, *bOutClose = nullptr;
    DataGrid *gExit = nullptr;
    QListWidget *L1 = nullptr;
    // Query sheet.
    QComboBox *f1 = nullptr, *f3 = nullptr;
    QLineEdit *f2 = nullptr;
    QPushButton *bQuery = nullptr, *bQuit = nullptr;
    DataGrid *gQuery = nullptr;
    QLabel *inNo = nullptr, *outNo = nullptr, *inDate = nullptr, *supplier = nullptr, *outDate = nullptr,
           *customer = nullptr;

    // What the dialog took from its caller.
    QString documentNo() const { return m_docNo; }
    int productId() const { return m_productId; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool readCaller();
    void openLines();
    void showCount();
    bool countReached();
    void refuseAndClose(const QString &text);

    const SerialMode *m_mode = nullptr;
    QString m_docNo;
    int m_productId = 0;
    QString m_productName;
    Money m_quantity;
    bool m_shown = false;
};

}  // namespace tavk
