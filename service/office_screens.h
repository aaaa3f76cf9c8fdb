// The office screens: the contact book ("联系记录"), the daily notes
// ("日常事务记录"), the announcement board ("业务公告"), the suggestion
// dialog and list, and the file library ("文件资料库"). They gather input
// and call the writers of office_book.h and file_library.h.
#pragma once

#include "platform/db.h"
#include "platform/form_kit.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace tavk {

class DataGrid;
class DataSet;
class PictureBox;
class OwnerPicture;

// Runs a write of an office screen: a refusal of the rules is said in a
// box titled "操作提示!", any other error behind lead. False when it failed.
bool runOfficeWrite(const QString &lead, const std::function<void()> &write);

class ContactScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TPhofrm")
public:
    explicit ContactScreen(QWidget *parent = nullptr);
    ~ContactScreen() override;
    void FormShow() override;
    void b1Click();  // 新增 / 确定
    void b2Click();  // 修改 / 取消
    void b3Click();  // 删除
    void searchClick();
    int editState() const { return m_state; }  // 0 browsing, 1 adding, 2 changing

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *b5 = nullptr, *bExit = nullptr;
    QLineEdit *E1 = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr, *r4 = nullptr;
    QCheckBox *c_disabled = nullptr;
    QLineEdit *e_no = nullptr, *e_company = nullptr, *e_name = nullptr, *e_address = nullptr, *e_department = nullptr,
              *e_position = nullptr, *e_phone = nullptr, *e_homePhone = nullptr, *e_fax = nullptr, *e_email = nullptr,
              *e_postcode = nullptr, *e_idCard = nullptr, *e_education = nullptr, *e_school = nullptr;
    QComboBox *e_category = nullptr, *e_region = nullptr, *e_sex = nullptr, *e_married = nullptr;
    QCheckBox *e_organisation = nullptr, *e_stopped = nullptr;
    QPlainTextEdit *e_description = nullptr;
    PictureBox *picture = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void showCurrent();
    void setEditing(bool on);
    void fillDropDowns();
    void openList(const QString &sql, const DbParamList &params = {});
    int currentId() const;

    std::unique_ptr<OwnerPicture> m_picture;
    int m_state = 0;
    QString m_copiedRegion;  // what the region put into the address
};

class DailyNotesScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZNotefrm")
public:
    explicit DailyNotesScreen(QWidget *parent = nullptr);
    void FormShow() override;
    void b1Click();
    void b2Click();
    void b3Click();
    void searchClick();
    void printClick();
    void showDoneState(int which);  // 0 未完成, 1 已完成, 2 显示全部
    void customerTyped(const QString &text);
    void customerChosen();
    int editState() const { return m_state; }

    DataSet *q1 = nullptr;
    DataSet *qCustomers = nullptr;
    DataGrid *g1 = nullptr;
    DataGrid *gCustomers = nullptr;
    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *b4 = nullptr, *bExit = nullptr, *bSearch = nullptr;
    QComboBox *cbField = nullptr, *e_category = nullptr;
    QLineEdit *E1 = nullptr, *e_date = nullptr, *e_subject = nullptr, *e_contact = nullptr, *e_remark = nullptr,
              *e_operator = nullptr;
    QCheckBox *e_done = nullptr;
    QLineEdit *e_doneDate = nullptr;
    QPlainTextEdit *e_matter = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;

private:
    void showCurrent();
    void setEditing(bool on);
    void applyDoneFilter();
    qint64 m_id = 0;
    int m_state = 0;
    int m_operatorId = 0;
};

class AnnouncementBoard : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGGfrm")
public:
    explicit AnnouncementBoard(QWidget *parent = nullptr);
    void FormShow() override;
    void editorButtonClick();
    void salesButtonClick();
    void addClick();     // 新增 / 取消
    void saveClick();    // 确定
    void deleteClick();  // 删除

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QTableWidget *salesList = nullptr;
    QWidget *editor = nullptr;
    QLineEdit *e_date = nullptr;
    QPlainTextEdit *e_text = nullptr;
    QCheckBox *e_public = nullptr;
    QToolButton *bEditor = nullptr, *bSales = nullptr, *bClose = nullptr, *bAdd = nullptr, *bSave = nullptr,
                *bDelete = nullptr;

private:
    void showCurrent();
    void openList();
    bool m_adding = false;
};

class SuggestionDialog : public FirstShow<QDialog> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TYJfrm")
public:
    explicit SuggestionDialog(QWidget *parent = nullptr);
    void FormShow() override;
    void sendClick();

    QPlainTextEdit *memo = nullptr;
    QLineEdit *e_writer = nullptr;
    QToolButton *bSend = nullptr, *bExit = nullptr;
};

class SuggestionList : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TZGetProfrm")
public:
    explicit SuggestionList(QWidget *parent = nullptr);
    void FormShow() override;

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
};

class FileLibraryScreen : public FirstShow<QWidget> {
    Q_OBJECT
    Q_CLASSINFO("formName", "TComIdfrm")
public:
    explicit FileLibraryScreen(QWidget *parent = nullptr);
    void FormShow() override;
    void uploadClick();    // 新增
    void replaceClick();   // 修改 / 取消修改
    void deleteClick();    // 删除
    void exportClick();    // 导出保存
    void openClick();      // double-click: a private copy opened with its program
    void lockClick();      // 固档 / 取消固档
    void searchClick();    // 查询
    void describeClick();  // 加入备注类别
    void describeOk();
    void describeCancel();
    void previewCurrent();

    DataSet *q1 = nullptr;
    DataGrid *g1 = nullptr;
    QToolButton *b1 = nullptr, *b2 = nullptr, *b3 = nullptr, *bExit = nullptr, *bExport = nullptr, *bLock = nullptr,
                *bSearch = nullptr, *bDescribe = nullptr;
    QComboBox *cbType = nullptr, *cbCategory = nullptr;
    QLineEdit *E1 = nullptr;
    QCheckBox *cPreview = nullptr;
    QLabel *preview = nullptr;
    QWidget *panel = nullptr;
    QComboBox *e_category = nullptr;
    QLineEdit *e_name = nullptr, *e_note = nullptr;
    QCheckBox *e_shared = nullptr;
    QToolButton *bOk = nullptr, *bCancel = nullptr;

    bool replacing() const { return m_replacing; }
    // The folder the opened copies are written to (removed with the screen).
    QString copyFolder() const { return m_copies.path(); }

private:
    QString visibilityClause() const;
    void fillCategories();
    void currentChanged();
    void setReplacing(bool on);
    int currentId() const;
    QList<int> selectedIds() const;
    // Saves the current file under a chosen name; the path, or empty.
    QString saveCurrentAs();

    QTemporaryDir m_copies;
    bool m_replacing = false;
};

}  // namespace tavk
