// The customer and sales type lists ("客户类型设置" / "销售类型设置"): one
// small dialog over the data module's shared lists Q_Custype (公共数据表 kind
// 14) and Q_Billtype (kind 4), edited in place so that every screen sees a
// change at once. gParamText says which list: "客户" or "销售".
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace tavk {

class DataGrid;
class DataSet;
class DataSource;

class TypeListsDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGfbhsfrm")
public:
    explicit TypeListsDialog(QWidget *parent = nullptr);

    // What the callers do: gParamText := kind ("客户" or "销售"), then the
    // dialog shown modally (created when none is open, freed when closed).
    static void ShowTypes(const QString &kind);

    void FormShow();
    void bAddClick();     // 新增 / 确定
    void bModifyClick();  // 修改 / 取消
    void bDeleteClick();

    bool isCustomerTypes() const { return m_kind == 14; }
    // The mode's shared list.
    DataSet *list() const { return m_list; }

    QPushButton *bAdd = nullptr, *bModify = nullptr, *bDelete = nullptr, *bExit = nullptr;
    DataGrid *g1 = nullptr;
    QLineEdit *e1 = nullptr;  // 类别名字
    QLineEdit *e2 = nullptr;  // 排列编号
    QWidget *toolbar = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setButtons(int formMode);
    void reopenLists();

    DataSet *m_list = nullptr;
    DataSource *m_source = nullptr;
    int m_kind = 14;
    bool m_shown = false;
};

void registerTypeListScreens();

}  // namespace tavk
