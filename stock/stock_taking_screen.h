// Stock-taking sheets ("库存管理"): a sheet is generated from a
// warehouse's stock or entered by hand, its counts are entered and saved,
// and the update sets the warehouse's stock to the counts through the
// stock posting (one movement row per line). An updated sheet is locked.
#pragma once

#include "core/screens/stock_document_screen.h"
#include "stock/stock_taking.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;

namespace tavk {

class StockTakingScreen : public StockDocumentScreen {
    Q_OBJECT
    Q_CLASSINFO("formName", "TWareGLfrm")
public:
    explicit StockTakingScreen(QWidget *parent = nullptr);
    ~StockTakingScreen() override;

    static DocumentSpec makeSpec();

    // Header boxes.
    QComboBox *d1 = nullptr;   // 盘点仓库
    QLineEdit *d2 = nullptr;   // 盘点单号
    QDateEdit *d3 = nullptr;   // 盘点日期
    QComboBox *d4 = nullptr;   // 经手人 (点算员工)
    QLineEdit *d5 = nullptr;   // 制单人 (开单人员)
    QLineEdit *d6 = nullptr;   // 流水号
    QLineEdit *d7 = nullptr;   // 备注
    // Generation and update.
    QComboBox *c1 = nullptr;   // warehouse to generate from
    QComboBox *c2 = nullptr;   // 商品类别
    QComboBox *c4 = nullptr;   // stock filter
    QPushButton *RzToolButton1 = nullptr;  // 盘点表生成
    QPushButton *gxpic = nullptr;          // 更新库存
    QPushButton *XPButton1 = nullptr;      // 未更新
    QMenu *printMenu = nullptr;            // M1, M2

    void RzToolButton1Click();
    void gxpicClick();
    void XPButton1Click();
    void c1Change();
    void M1Click();
    void M2Click();
    void PrintButtonClick() override {}  // the print menu prints
    // The current sheet has updated the stock.
    bool isUpdated() const;

protected:
    void fillDefaults(DataSet &header) override;
    bool validate() override;
    void computeTotals(DataSet &header, DataSet &lines) override;
    QVector<StockMovement> movements(Db &main, const QString &no) override;
    void writeSideRecords(Db &main, const QString &no) override;
    bool allowChange(bool forDelete) override;
    QString refusalInsideChange(Db &main, const QString &no, bool forDelete) override;
    void declareLineFields(DataSet &lines, bool editing) override;
    bool entryAcceptable() override;
    void productBoxEdited() override;
    void fillNewLine(DataSet &line) override;
    bool mergeIntoLine(int product, int unit, const Money &quantity) override;
    Money computeLinesTotal(DataSet *lines) override;
    QStringList totalsColumns() const override
    {
        return {QStringLiteral("数量"), QStringLiteral("现存数量"), QStringLiteral("平均价")};
    }
    bool linesInPieces() const override { return true; }
    QString linesTotalColumn() const override { return QStringLiteral("差价"); }
    QPair<QString, QString> statusPanes(int lines, const Money &quantity) const override;
    QString searchWarehouseColumn() const override { return QStringLiteral("盘点仓库"); }

private:
    void showUpdated();
    int sheetWarehouse() const;
    QString warehouseName(int id) const;
    StockTakingActor actor() const;

    Money m_entryStock;
    // The warehouse the lines being entered were counted against.
    int m_linesWarehouse = 0;
};

}  // namespace tavk
