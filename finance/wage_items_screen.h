// "工资项目分类" (TGzflfrm): the penalty and bonus wage items and the
// piece-work processes with their piece prices, one tab each. A separate
// fixed-size window, hidden when closed and shown again as it was left.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;

class WageItemsScreen : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGzflfrm")
public:
    explicit WageItemsScreen(QWidget *parent = nullptr);
    ~WageItemsScreen() override;

    // One of the two item tabs (penalties, bonuses).
    struct ItemTab {
        bool bonus = false;
        int state = 0;  // 0 browsing, 1 adding, 2 modifying
        QWidget *page = nullptr;
        DataSet *q = nullptr;
        DataGrid *g = nullptr;
        QToolButton *exit = nullptr, *add = nullptr, *modify = nullptr, *remove = nullptr;
        QComboBox *category = nullptr;
        QLineEdit *item = nullptr, *amount = nullptr, *note = nullptr;
        QCheckBox *disabled = nullptr;
        QWidget *panel = nullptr;
    };

    void FormShow();
    void addClick(ItemTab &t);     // 新增 / 确定
    void modifyClick(ItemTab &t);  // 修改 / 取消
    void deleteClick(ItemTab &t);

    void processAddClick();     // 新增 / 确定
    void processModifyClick();  // 修改 / 取消
    void processDeleteClick();
    void batchClick();  // 批量修改 / 取消批量
    void copyClick();
    void searchClick();
    void printClick();

    bool editingAny() const { return penalty.state != 0 || bonus.state != 0 || m_processState != 0; }

    QTabWidget *tabs = nullptr;
    ItemTab penalty;  // q1, g1
    ItemTab bonus;    // q2, g2

    DataSet *q3 = nullptr;  // the processes
    DataGrid *g3 = nullptr;
    QToolButton *b21 = nullptr;  // 退出
    QToolButton *b22 = nullptr;  // 新增 / 确定
    QToolButton *b23 = nullptr;  // 修改 / 取消
    QToolButton *b24 = nullptr;  // 删除
    QToolButton *b25 = nullptr;  // 批量修改
    QToolButton *b26 = nullptr;  // 复制
    QToolButton *b27 = nullptr;  // 打印工序明细
    QLineEdit *E3 = nullptr;     // 工序或部门查询
    QToolButton *deptButton = nullptr;
    QToolButton *searchButton = nullptr;
    QListWidget *deptList = nullptr;
    QWidget *processPanel = nullptr;
    QLineEdit *e_process = nullptr;
    QComboBox *cb_dept = nullptr;
    QLineEdit *e_price = nullptr;
    QLineEdit *e_mnemonic = nullptr;
    QCheckBox *c_stopped = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildItemTab(ItemTab &t, const char *prefix, const QString &caption);
    void buildProcessTab();
    void openItems(ItemTab &t, int locateId = 0);
    void showItem(ItemTab &t);
    void setItemEditing(ItemTab &t, bool editing);
    bool saveItem(ItemTab &t);
    ItemTab &other(ItemTab &t) { return &t == &penalty ? bonus : penalty; }

    void openProcesses(int locateId = 0);
    void showProcess();
    void setProcessEditing(bool editing);
    void fillDepartments(int selectedId);
    bool saveProcess();
    void startProcessAdd();
    void batchBeforePost(bool *abort);

    int m_processState = 0;  // 0 browsing, 1 adding, 2 modifying
    bool m_batch = false;
    bool m_shown = false;
};

}  // namespace tavk
