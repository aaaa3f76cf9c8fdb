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
#pragma once

#include "platform/money.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QUrl;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;
class Db;
class FieldLink;

class Tproglfrm : public QWidget {
    Q_OBJECT
public:
    explicit Tproglfrm(QWidget *parent = nullptr);
    ~Tproglfrm() override;

    // 0 browsing, 1 adding, 2 modifying (3, batch editing in the list, is
    // not offered here).
    int editState() const { return m_editState; }
    bool isEditing() const { return m_editState == 1 || m_editState == 2; }

    // Opens the list and loads the offers of the free-text boxes (runs once,
    // at the first show).
    void FormShow();
    // The newest 50 active products, as the screen opens with.
    void openList();
    // Category, unit, loose-unit and quality-note offers.
    void loadOffers();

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
    QComboBox *cb_lb = nullptr;    // 类别
    QLineEdit *e_cd = nullptr;     // 产地
    QComboBox *cb_dw = nullptr;    // 单位
    QLineEdit *e_bj = nullptr;     // 报价
    QLineEdit *e_yjj = nullptr;    // 一级价
    QLineEdit *e_vip = nullptr;    // 贵宾价
    QLineEdit *e_ejj = nullptr;    // 二级价 (hidden)
    QLineEdit *e_jj = nullptr;     // 进价
    QLineEdit *e_sx = nullptr;     // 上限
    QLineEdit *e_xx = nullptr;     // 下限
    QComboBox *cb_sdw = nullptr;   // 散单位
    QLineEdit *e_sbl = nullptr;    // 散比例
    QLineEdit *e_jsl = nullptr;    // 件数量
    QComboBox *cb_bx = nullptr;    // 保修备注
    QPlainTextEdit *m_bz = nullptr;  // 备注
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

private:
    void buildUi();
    void newProduct();
    void saveProduct();
    void cancelEdit();
    void setEditState(int state);
    void setDetailEditing(bool editing);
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

    QList<FieldLink *> m_links;
    int m_editState = 0;
    bool m_shown = false;
    QString m_oldBarcode;  // when modifying began
    Money m_oldStock;      // 现有库存 when modifying began
};

}  // namespace tavk
