// Renames one free text (a contact region, mode 1, or a product category,
// mode 2; the opener sets gFormMode) on every row at once. Modal, freed
// when closed.
#pragma once

#include "platform/form_kit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;

class RegionRenameDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TRegionfrm")
public:
    explicit RegionRenameDialog(QWidget *parent = nullptr);

    DataSet *q1 = nullptr;        // the distinct texts
    DataGrid *g1 = nullptr;
    QLineEdit *Edit1 = nullptr;   // the text now
    QLineEdit *Edit2 = nullptr;   // the text it becomes
    QPushButton *b1 = nullptr;    // 修改
    QPushButton *b2 = nullptr;    // 打印
    QPushButton *b3 = nullptr;    // 退出

    void FormShow() override;
    void b1Click();
    int mode() const { return m_mode; }

private:
    void openList();
    void rowClicked();

    int m_mode = 2;
};

}  // namespace tavk
