// The product library ("网上产品资料库"): browses the products of a
// catalogue file (at first the one the session names, or a SQLite file
// the user picks) and copies a chosen one into the company's product master
// with its main-unit row. The catalogue is only read. Modal, freed when
// closed.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace tavk {

class DataGrid;
class DataSet;

class CatalogueImportDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TPosortherfrm")
public:
    explicit CatalogueImportDialog(QWidget *parent = nullptr);
    ~CatalogueImportDialog() override;

    DataSet *qType = nullptr;       // the catalogue's categories
    DataSet *q1 = nullptr;          // its products
    DataGrid *gType = nullptr;
    DataGrid *g1 = nullptr;
    QWidget *searchPanel = nullptr;
    QLineEdit *E1 = nullptr;        // 品名或助记码（拼音）查询
    QComboBox *E2 = nullptr;        // 商品类别
    QPushButton *B_query = nullptr; // 查询
    QPushButton *B_file = nullptr;  // 选择资料库文件
    QMenu *popup = nullptr;         // 网上查询, 将此商品导入系统商品资料库

    void FormShow() override;
    // Opens the catalogue file; false (after saying so, the lists disabled)
    // when it can't be read as a catalogue.
    bool openCatalogue(const QString &file);
    void chooseFileClick();
    void typeClicked();
    void searchClick();
    void categoryChanged();
    void webSearchClick();
    void importClick();
    bool catalogueOpen() const { return m_catalogue != nullptr; }

private:
    void listProducts(const QString &where, const DbParamList &params);
    void setBrowsing(bool on);

    DbPtr m_catalogue;
};

}  // namespace tavk
