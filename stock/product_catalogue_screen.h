// The product catalogue ("商品管理"): the product master 商品资料 and each
// product's main-unit row in 商品价格. One product at a time is added,
// copied, modified or deleted; the list Qpro holds the products shown and
// its current row is the current product (the lookup dialog, the rename
// dialog and the label dialog read or write it by that name).
//
// A save writes the product row, its main-unit row, the package product's
// loose-unit relation and the log line in one transaction on the main
// database; a failure rolls all of it back, says so and leaves the screen
// editing with the user's input.
//
// The list side (product_catalogue_screen_list.cpp): the searches and filters that
// fill Qpro, the product's picture in 图片库, batch editing in the grid and
// the batch fills (each one transaction, rolled back whole on a failure),
// the purchase history and stock panel, the related screens, exports and
// prints.
#pragma once

#include "platform/first_use_combo.h"
#include "platform/money.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QUrl;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;
class Db;
class FieldLink;
class Transaction;

// The label-count dialog of the barcode-label file, opened from the list's
// pop-up "打印商品标签条码" with gFormMode := 1.
void openProductLabelDialog();

class ProductCatalogueScreen : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("formName", "Tproglfrm")
public:
    explicit ProductCatalogueScreen(QWidget *parent = nullptr);
    ~ProductCatalogueScreen() override;

    // 0 browsing, 1 adding, 2 modifying, 3 batch editing in the list.
    int editState() const { return m_editState; }
    bool isEditing() const { return m_editState == 1 || m_editState == 2; }

    // Opens the list (runs once, at the first show).
    void FormShow();
    // The newest 50 active products, as the screen opens with.
    void openList();
    // The category, unit, loose-unit and quality-note offers (the distinct
    // values of their column) are read again at each box's next use.
    void loadOffers();
    // A box's offers, read when it drops down or takes the focus.
    void readOffers(QComboBox *box);

    // Button bar.
    void AddButtonClick();     // "新增" / "确定"
    void ModifyButtonClick();  // "修改" / "取消"
    void DeleteButtonClick();  // "删除"
    void CopyButtonClick();    // "复制增加记录"
    void DetailButtonClick();  // "打开详细栏" / "关闭详细栏"
    // Beside the fields.
    void MnemonicButtonClick();  // "自动获取助记码"
    void BarcodeButtonClick();   // "自动获取条形码"
    void ChooseRelatedClick();   // "选择关联商品，自动扣减库存"
    void ConfirmRelationClick(); // "确定关联"
    void UndoRelationClick();    // "撤消关联"
    void WebSearchClick();       // "网上查询商品-" + 品名
    void HitGridDblClick();      // copies the hit's 品名 into the product


    // ---- the list (product_catalogue_screen_list.cpp)
    // Searches: the search box by the chosen mode; the category box; the
    // query panel. Nothing happens for an empty search box.
    void FindButtonClick();
    void searchTextChanged(const QString &text);  // search as you type
    void categoryChanged(const QString &category);
    void QueryButtonClick();                      // the query panel's "查询"
    // The dataset filter of the two tick boxes.
    void applyListFilter();
    QString listFilterText() const;
    void CostButtonClick();   // "查询进价": the two cost columns
    void ListDblClick();
    // Pictures.
    void ShowPictureToggled(bool on);  // "显示图片"
    void SmallPictureDblClick();       // load or change the picture
    void LargePictureDblClick();       // close the picture panel
    void DeletePictureClick();         // "删除图片"
    // Batch editing and fills.
    void BatchButtonClick();           // "批量修改" / "取消批量"
    void AveragePriceClick();          // "批量修改平均价"
    void BatchBarcodesClick();         // "批量补充生成商品条形码"
    void BatchMnemonicsClick();        // "批量修改产品助记码"
    void BatchCategoryClick();         // "批量更改商品类别"
    // The list read again after a change to its rows, as far as it was
    // read, reading on as before.
    void refreshList();
    // Purchase history and stock.
    void HistoryButtonClick();         // "查询进货和库存"
    void loadHistory();
    void HistoryDblClick();            // the purchase receipt of the row
    void StockDblClick();              // movements of the row's warehouse
    void TrackMovementsClick();        // "跟踪商品最近500条库存变动"
    void LabelPrintClick();            // "打印商品标签条码"
    void CatalogueImportClick();       // "IT商品库大全"
    // Exports and prints.
    void ExportExcelClick();           // "导出EXCEL报表"
    void PrintQuoteListClick();        // "商品报价表"
    void PrintDetailListClick();       // "商品明细表"
    // The picture bytes chosen for a product are checked to be a picture
    // (QImageReader) and kept as JPEG. Empty when they are not a picture.
    static QByteArray pictureBytesForStorage(const QByteArray &fileBytes);
    // The stored bytes shown: from the JPEG start when there is one.
    static QImage pictureFromStorage(const QByteArray &stored);

    // Search panel.
    QLineEdit *e_find = nullptr;
    QPushButton *FindButton = nullptr;
    QRadioButton *R_name = nullptr;    // "商品名称或助记条码"
    QRadioButton *R_memo = nullptr;    // "备注查询"
    QRadioButton *R_spec = nullptr;    // "规格或编号"
    FirstUseCombo *cb_find = nullptr;      // "商品类别查询"
    QCheckBox *C_all = nullptr;        // "全部商品(包括停用)"
    QCheckBox *C_quote = nullptr;      // "只显示报价"
    QRadioButton *R_negative = nullptr;  // "负数库存"
    QRadioButton *R_disabled = nullptr;  // "停用商品查询"
    QRadioButton *R_every = nullptr;     // "所有商品查询"
    QRadioButton *R_related = nullptr;   // "关联散数"
    QPushButton *QueryButton = nullptr;
    QToolButton *LeftPictureButton = nullptr;
    // Top right: category box, tick boxes and query panel; hidden while a
    // product is added or modified.
    QWidget *searchPanel = nullptr;
    QLabel *groupHint = nullptr;
    // Tool bar.
    QPushButton *CostButton = nullptr;       // "查询进价"
    QPushButton *BatchButton = nullptr;      // "批量修改"
    QPushButton *AveragePriceButton = nullptr;
    QPushButton *HistoryButton = nullptr;
    QPushButton *PrintButton = nullptr;      // drop-down
    QPushButton *ItButton = nullptr;         // "IT商品库大全", hidden
    QAction *A_export = nullptr;
    QAction *A_quoteList = nullptr;
    QAction *A_detailList = nullptr;
    // The list's pop-up.
    QMenu *listMenu = nullptr;
    QAction *A_labels = nullptr;
    QAction *A_track = nullptr;
    QAction *A_batchBarcodes = nullptr;
    QAction *A_batchCategory = nullptr;
    QAction *A_batchMnemonics = nullptr;
    QAction *A_oneBarcode = nullptr;
    // Pictures.
    QCheckBox *C_pic = nullptr;        // "显示图片"
    QLabel *P_small = nullptr;         // "双击可保存图片"
    QWidget *picturePanel = nullptr;
    QLabel *P_large = nullptr;         // "双击可以关闭图片框"
    QPushButton *DeletePictureButton = nullptr;
    // Purchase history and stock.
    QWidget *historyPanel = nullptr;
    DataSet *Qhistory = nullptr;
    DataSet *Qstock = nullptr;
    DataGrid *G_history = nullptr;
    DataGrid *G_stock = nullptr;

    DataSet *Qpro = nullptr;
    DataSet *Qhit = nullptr;
    DataSource *DSpro = nullptr;
    DataGrid *G_pro = nullptr;
    DataGrid *G_hit = nullptr;

    QPushButton *AddButton = nullptr;
    QPushButton *ModifyButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *CopyButton = nullptr;
    QPushButton *DetailButton = nullptr;
    QPushButton *WebSearchButton = nullptr;

    QWidget *detailPanel = nullptr;
    QLineEdit *e_id = nullptr;     // 商品编号
    QLineEdit *e_name = nullptr;   // 品名
    QToolButton *hideHitButton = nullptr;
    QLineEdit *e_zjm = nullptr;    // 条码助记
    QPushButton *MnemonicButton = nullptr;
    QCheckBox *C_auto = nullptr;   // "自动"
    QLineEdit *e_gg = nullptr;     // 规格
    FirstUseCombo *cb_lb = nullptr;    // 类别
    QLineEdit *e_cd = nullptr;     // 产地
    FirstUseCombo *cb_dw = nullptr;    // 单位
    QLineEdit *e_bj = nullptr;     // 报价
    QLineEdit *e_yjj = nullptr;    // 一级价
    QLineEdit *e_vip = nullptr;    // 贵宾价
    QLineEdit *e_ejj = nullptr;    // 二级价 (hidden)
    QLineEdit *e_jj = nullptr;     // 进价
    QLineEdit *e_sx = nullptr;     // 上限
    QLineEdit *e_xx = nullptr;     // 下限
    FirstUseCombo *cb_sdw = nullptr;   // 散单位
    QLineEdit *e_sbl = nullptr;    // 散比例
    QLineEdit *e_jsl = nullptr;    // 件数量
    FirstUseCombo *cb_bx = nullptr;    // 保修备注
    QPlainTextEdit *m_bz = nullptr;  // 备注
    QList<QWidget *> m_detailInputs;  // the boxes that take typing while editing
    QLineEdit *e_tm = nullptr;     // 条形码
    QPushButton *BarcodeButton = nullptr;
    QCheckBox *C_dz = nullptr;     // 打折
    QCheckBox *C_bjsf = nullptr;   // 报价是否
    QCheckBox *C_tmkc = nullptr;   // 条码库存
    QCheckBox *C_ty = nullptr;     // 停用
    // The relation: the related product's number, and (shown only while it
    // is not 0) its name, the package product's ratio and loose unit.
    QLineEdit *e_gl = nullptr;     // 关联商品
    QPushButton *ChooseRelatedButton = nullptr;
    QWidget *relationPanel = nullptr;
    QLabel *relName = nullptr;
    QLineEdit *relRatio = nullptr;  // "拆零比例："
    QLineEdit *relUnit = nullptr;   // "拆零单位："
    QPushButton *ConfirmRelationButton = nullptr;
    QPushButton *UndoRelationButton = nullptr;

protected:
    // Keeps the product's one main-unit row (默认单位 = 1) in step with its
    // 单位 and 报价; part of the save's transaction.
    virtual void syncMainUnitRow(Db &main, int productId, const QString &unit, const Money &price);
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void buildListUi(class QHBoxLayout *bar);
    QString listSql(const QString &where) const;
    void reloadList(const QString &sql, const QList<QPair<QString, QVariant>> &params);
    // Reads the list's rows not read yet (before an action on every row).
    void readWholeList();
    QString categoryTerm(QList<QPair<QString, QVariant>> &params) const;
    void loadPicture();
    void clearPictures();
    bool choosePictureFile(QByteArray &bytes);
    // Batch editing: the checks before a row's post, and its own
    // transaction from the write to the main-unit row.
    void batchBeforePost(bool *abort);
    void batchAfterPost();
    void dropRowTransaction();
    void batchEditFailed(const QString &message);
    void afterListScroll();
    void updateCategoryCaption();
    void openMovementReport(const QString &warehouseName, const QString &sql,
                            const QList<QPair<QString, QVariant>> &params);
    bool listNotEmpty();  // CheckEmpty on an open list
    void newProduct();
    void saveProduct();
    void cancelEdit();
    void setEditState(int state);
    void setDetailEditing(bool editing);
    void setInputsEditable(bool editable);
    // Runs step on every listed product in one transaction. A failure rolls
    // the whole fill back, reads the list again and says so with failText;
    // true when every row was done.
    bool fillEachRow(const QString &failText, const std::function<void(Db &)> &step);
    void endEdit();
    // The checks before a save; false after the message and the focus.
    bool validate();
    bool checkNumberBoxes();
    bool checkTextLengths();
    bool barcodeTaken(const QString &barcode);
    void refuse(const QString &message, QWidget *focus);
    bool ask(const QString &text);  // Yes/No titled "询问!"
    // Name typed: mnemonic and the hit grid.
    void nameChanged(const QString &name);
    void relatedChanged();
    void flushLinks();
    void reloadLinks();
    QString text(const QString &field) const;
    bool documentsUse(int productId);

    QString offerColumn(const QComboBox *box) const;

    QList<FieldLink *> m_links;
    QSet<const QComboBox *> m_offersRead;  // boxes whose offers are current
    int m_editState = 0;
    bool m_shown = false;
    bool m_loading = false;  // the list is being read: no second query, no closing
    QString m_oldBarcode;  // when modifying began
    Money m_oldStock;      // 现有库存 when modifying began
    // Batch editing: the row's barcode and disabled flag when it became
    // current; the transaction of the row being posted.
    QString m_batchBarcode;
    bool m_batchDisabled = false;
    std::unique_ptr<Transaction> m_rowTx;
    bool m_filling = false;  // a batch fill posts the rows itself
    int m_pictureId = 0;     // 编号 of the picture row shown, 0 none
    bool m_costShown = false;  // "最新进价" and 平均价 in the list
    void setListColumns();
};

}  // namespace tavk
