// What the master-data screens (suppliers, warehouses, customers) share: the
// delete guards over the tables that name a record, the column widths of the
// text boxes, the owner's picture in 图片库, and the public web search.
#pragma once

#include "platform/form_kit.h"
#include "core/screens/owner_picture.h"
#include "core/screens/record_usage.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace tavk {

class Db;
class DataGrid;
class DataSet;
class DataSource;

// A yes/no column of a list shown as a tick box, ticked when the value is
// not 0 (the lists show 停用 so), instead of the bare 0 and 1.
class TickDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static Qt::CheckState stateOf(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Shows the grid's column of that field through a TickDelegate.
void showAsTick(DataGrid *grid, const QString &field);

// The proposed id when it is still free, else the next free one: another
// workstation may have saved a record under it since it was proposed. Call
// it inside the saving transaction.
int freeId(Db &db, const QString &table, const QString &column, int proposed);

// Lower-case column name → the most characters its VARCHAR holds, read from
// the database itself (pragma on SQLite, information_schema on PostgreSQL).
QHash<QString, int> textColumnLimits(Db &db, const QString &table);

// One text box checked against its column before a save.
struct TextInput {
    const char *column;
    QString caption;  // the box's label without its colon
    QWidget *box;     // gets the focus when the text is too long
    QString text;
};

// False (after a box titled "操作提示!" and the focus on the box) when a
// text is longer than its column holds.
bool checkTextLengths(Db &db, const QString &table, const QList<TextInput> &inputs);

// The Tab key walks the boxes in the order given (the order they are read
// on the screen), and leaves a memo instead of typing a tab into it.
void setTabChain(const QList<QWidget *> &widgets);

// Runs a user's action; a database error it lets through is shown in a box
// instead of ending the program.
void runGuarded(const std::function<void()> &action);

// A box titled "操作提示!" with the information icon (the screens' own
// checks).
void showPromptBox(const QString &text);


// A screen's tool bar: object name "toolbar", its buttons laid out left to
// right by its QHBoxLayout.
QWidget *newToolbar(QWidget *parent);

// Posts the record being added or modified in one transaction: an added
// one takes *id when still free, else the next free number (written back
// to *id and the row). beforePost writes what goes in with the row (a log
// line, derived columns). A database error is said as failText + the error
// and the row stays in edit; false then.
bool saveRecord(DataSet *q, const QString &table, const QString &keyColumn, bool adding, int *id,
                const QString &failText, const std::function<void()> &beforePost = {});

// Deletes the current record, with what beforeRemove does, in one
// transaction. A database error is said as failText + the error and the
// list is read again so it shows what the database holds; false then.
bool removeRecord(DataSet *q, const QString &failText, const std::function<void()> &beforeRemove = {});

// Closes and opens a shared list of the data module again so every lookup
// offers the change; nothing when the list does not exist.
void reopenShared(DataSet *list);

// 拼音助记 of the row being edited from the name (empty for an empty name).
void storeMnemonic(DataSet *q, const QString &name);

// The region pick list of a master screen: shows the regions already used
// in the table, or hides itself when shown.
void toggleRegionList(QListWidget *list, const QString &table);
// Puts the chosen region into the box as if typed and hides the list.
void pickRegion(QListWidget *list, QLineEdit *region);
// An empty address takes the region; so does one that only holds what an
// earlier region put there (the region is typed one key at a time).
void followRegion(QLineEdit *address, QString &copiedRegion, const QString &region);

// The search engine's start page for an empty name, else its search page
// with the name as the value of "word", percent-encoded in UTF-8 (so "&",
// "+", "#" and spaces stay part of the name).
QUrl webSearchUrl(const QString &name);
// Opens it in the system's browser; a refusal is said in a box.
void openWebSearch(const QString &name);

// The texts and tables a master screen's shared steps use.
struct MasterTexts {
    QString table;        // the list's update table, key 编号; its delete guard is usageOf(table)
    QString pictureKind;  // 类别 of its pictures in 图片库
    QString logAdd;       // 操作流程 lines
    QString logModify;
    QString logDelete;
    QString notSaved;    // before the database's error
    QString notDeleted;
    QString busy;        // closing while a record is edited
};

// What the customer and supplier screens share: the list q1 edited in place
// through bound boxes, the 新增/确定, 修改/取消 and 删除 steps with their
// log lines and guards, the mnemonic and the address following the name
// and region typed, the picture, and the refused close while editing. Each
// screen builds its own boxes, sets the pointers below and fills in the
// hooks.
class MasterRecordScreen : public QWidget {
    Q_OBJECT
public:
    ~MasterRecordScreen() override;

    virtual void FormShow() = 0;
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void searchClick();
    void regionButtonClick();
    void regionListDblClick();
    void webSearchClick();
    void deletePictureClick();

    // 0 browsing, 1 adding, 2 modifying.
    int editState() const { return m_state; }

    DataSet *q1 = nullptr;  // the list
    DataGrid *g1 = nullptr;
    QToolButton *b1 = nullptr;
    QToolButton *b2 = nullptr;
    QToolButton *b3 = nullptr;
    QToolButton *b4 = nullptr;  // 打印 with its menu
    QMenu *printMenu = nullptr;
    QLineEdit *E1 = nullptr;    // search text
    QLineEdit *e_no = nullptr;
    QLineEdit *e_name = nullptr;
    QLineEdit *e_contact = nullptr;
    QLineEdit *e_region = nullptr;
    QLineEdit *e_address = nullptr;
    QToolButton *regionButton = nullptr;
    QListWidget *regionList = nullptr;
    PictureBox *picture = nullptr;

protected:
    MasterRecordScreen(MasterTexts texts, QWidget *parent);

    // The tool bar ("toolbar"): the exit button (exitName, 退出), then b1
    // 新增, b2 修改, b3 删除 and b4 打印 opening printMenu; textOnly: they
    // show their captions only. The screen makes its own buttons on the bar,
    // then finishToolbar lays them out after these, in the order given.
    QWidget *startToolbar(const char *exitName, QToolButton **exitButton, bool textOnly);
    void finishToolbar(QWidget *bar, QVBoxLayout *root, QToolButton *exitButton, const QList<QToolButton *> &more);

    // Connects the shared buttons and boxes; call once they exist and are
    // bound. webButton's caption follows the name.
    void connectShared(QToolButton *webButton);

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    // The list as first shown, and the search for E1's text (bound as :t,
    // a contained pattern, and :m, a mnemonic pattern).
    virtual QString listSql() const = 0;
    virtual QString searchSql() const = 0;
    // The boxes take typing or not; the list and region list follow.
    virtual void setBoxesEditable(bool editing) = 0;
    virtual void currentChanged() = 0;
    virtual bool validate() = 0;
    // Whether a record is being added or modified.
    virtual bool editingNow() const { return m_state != 0; }
    // False (after saying why) when the current record may not be changed
    // or deleted.
    virtual bool mayChange() { return true; }
    // The panels shown for adding or modifying.
    virtual void startEditing(bool adding) { Q_UNUSED(adding) }
    // The values a new record starts with (its number is set).
    virtual void newRecordDefaults() {}
    // What is written with the row inside the saving transaction.
    virtual void writeExtra() {}
    // After a save has shown the saved record.
    virtual void saved() {}
    // The data module's list of these records, opened again after a change.
    virtual DataSet *sharedList() = 0;

    void openList();
    void setEditing(bool editing);
    void nameChanged(const QString &name);
    void regionChanged(const QString &region);

    const MasterTexts m_texts;
    DataSource *m_source = nullptr;
    OwnerPicture *m_picture = nullptr;
    QToolButton *m_webButton = nullptr;
    int m_state = 0;
    int m_shownId = -1;
    bool m_shown = false;
    QString m_copiedRegion;
};

}  // namespace tavk
