// The data collector's stock-take ("采集器自动生成盘点数据处理"): reads the
// collector's file for a chosen warehouse, counts the scans per barcode,
// shows them as sheet lines beside the booked stock, and generates a
// stock-taking sheet of the recognised ones. The sheet is then completed
// and used on the stock-taking screen.
#pragma once

#include "platform/form_kit.h"
#include "stock/stock_taking.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

class CollectorImportScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TYfckcmxfrm")
public:
    explicit CollectorImportScreen(QWidget *parent = nullptr);
    ~CollectorImportScreen() override;

    QComboBox *f1 = nullptr;     // 盘点仓库
    QPushButton *b2 = nullptr;   // import a file
    QPushButton *b3 = nullptr;   // generate the sheet
    QPushButton *b5 = nullptr;   // 退出
    DataGrid *DBGridEh1 = nullptr;  // barcodes and their counts
    DataGrid *G_1 = nullptr;        // prepared lines
    DataSet *barcodes = nullptr;
    DataSet *lines = nullptr;

    void FormShow() override;
    void f1CloseUp();
    void b2Click();
    void b3Click();
    // The prepared lines of the current import (empty: nothing imported).
    const QVector<CollectorLine> &preparedLines() const { return m_lines; }
    int invalidCount() const;

private:
    void clearImport();
    void showImport();

    int m_warehouseId = 0;
    QVector<CollectorLine> m_lines;
};

}  // namespace tavk
