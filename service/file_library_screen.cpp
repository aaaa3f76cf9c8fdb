/*
 * Shows the file library as a grid with a toolbar, a panel for describing a file and a picture
 * preview. FormShow and searchClick fill the dataset q1, and the button handlers act on its
 * current record, or for deleting on the selected rows. Handlers test rights and the loaded row
 * first, then call FileLibrary inside runOfficeWrite; FileLibrary reads lock and owner again
 * itself, as the loaded row may be out of date. Two states hold the current record still:
 * m_replacing while a file is being replaced, and the open panel while one is described; both
 * disable the grid.
 */
#include "service/office_screens.h"

#include "core/screens/master_record_screen.h"
#include "core/screens/owner_picture.h"
#include "core/services/data_module.h"
#include "core/services/session.h"
#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/grouped_rows_model.h"
#include "service/file_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

namespace {

// Put into the search field as real text, not as a placeholder, so searchClick has to recognise it
// and clear it before it searches.
const QString kSearchPrompt = QStringLiteral("请输入查询文档名称或备注");
// Every column but the contents, with the uploading operator's name.
const QString kLibrarySelect = QStringLiteral(
    "select f.autoid,f.filetype,f.filename,f.filesize,f.savetime,f.userid,f.censor,f.note,f.type,f.showall,f.shopid,"
    "o.操作员 as 上传操作员 from filedepot f left join 操作员 o on o.编号=f.userid ");

// The bar must already have a QHBoxLayout, since the cast isn't checked. Buttons appear in the
// order of the calls.
QToolButton *libraryButton(QWidget *bar, const char *name, const QString &text)
{
    auto *b = named<QToolButton>(bar, name, text);
    static_cast<QHBoxLayout *>(bar->layout())->addWidget(b);
    return b;
}

}  // namespace

// Builds and connects the widgets without running a query; the rows and the category filter are
// loaded by FormShow.
FileLibraryScreen::FileLibraryScreen(QWidget *parent) : FirstShow<QWidget>(parent)
{
    setObjectName(QStringLiteral("TComIdfrm"));
    setWindowTitle(QStringLiteral("文件资料库"));
    auto *root = new QVBoxLayout(this);
    QWidget *bar = newToolbar(this);
    b1 = libraryButton(bar, "b1", QStringLiteral("新增"));
    b2 = libraryButton(bar, "b2", QStringLiteral("修改"));
    b3 = libraryButton(bar, "b3", QStringLiteral("删除"));
    bExit = libraryButton(bar, "b4", QStringLiteral("退出"));
    bExport = libraryButton(bar, "b5", QStringLiteral("导出保存"));
    bLock = libraryButton(bar, "b6", QStringLiteral("固档"));
    bSearch = libraryButton(bar, "b7", QStringLiteral("查询"));
    bDescribe = libraryButton(bar, "b8", QStringLiteral("加入备注类别"));
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    cbType = named<QComboBox>(bar, "cbType");
    // The first entry means no filter. The others must match the texts of libraryFileType letter
    // for letter, because searchClick compares the chosen text with the stored filetype.
    cbType->addItems({QStringLiteral("全部文档"), QStringLiteral("WORD文档"), QStringLiteral("Excel表格"),
                      QStringLiteral("图像文件"), QStringLiteral("其它文件")});
    E1 = named<QLineEdit>(bar, "E1");
    E1->setText(kSearchPrompt);
    cbCategory = named<QComboBox>(bar, "cbCategory");
    cPreview = named<QCheckBox>(bar, "cPreview", QStringLiteral("预览图片"));
    for (QWidget *w : std::initializer_list<QWidget *>{cbType, E1, cbCategory, cPreview})
        barLayout->addWidget(w);
    barLayout->addStretch();
    root->addWidget(bar);

    panel = named<QWidget>(this, "panel");
    auto *pl = new QGridLayout(panel);
    e_category = named<QComboBox>(panel, "e_category");
    e_category->setEditable(true);
    // The three length limits of the panel, 20, 100 and 50, are those of FileLibrary::describe, so
    // what is typed here isn't cut or refused there for its length.
    e_category->lineEdit()->setMaxLength(20);
    e_name = named<QLineEdit>(panel, "e_name");
    e_name->setMaxLength(100);
    e_note = named<QLineEdit>(panel, "e_note");
    e_note->setMaxLength(50);
    e_shared = named<QCheckBox>(panel, "e_shared", QStringLiteral("选择为公共文档"));
    // Shows the stored showall flag and can't be changed here; describeOk doesn't pass it on.
    e_shared->setEnabled(false);
    bOk = named<QToolButton>(panel, "bOk", QStringLiteral("确定"));
    bCancel = named<QToolButton>(panel, "bCancel", QStringLiteral("取消"));
    pl->addWidget(new QLabel(QStringLiteral("请选择或输入文档的类别："), panel), 0, 0);
    pl->addWidget(e_category, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("文档（修改请保留文件后缀名）"), panel), 1, 0);
    pl->addWidget(e_name, 1, 1);
    pl->addWidget(new QLabel(QStringLiteral("有关本文档的简单备注-50字节"), panel), 2, 0);
    pl->addWidget(e_note, 2, 1);
    pl->addWidget(e_shared, 3, 0);
    auto *okRow = new QHBoxLayout;
    okRow->addWidget(bOk);
    okRow->addWidget(bCancel);
    pl->addLayout(okRow, 3, 1);
    panel->setMaximumWidth(560);
    panel->hide();
    root->addWidget(panel, 0, Qt::AlignHCenter);

    auto *body = new QHBoxLayout;
    q1 = new DataSet(this);
    g1 = named<DataGrid>(this, "g1");
    g1->setDataSet(q1);
    g1->setColumns({GridColumn::text("autoid", "档案编号", 70), GridColumn::text("filetype", "文件类型", 80), GridColumn::text("type", "档案类别", 90),
                    GridColumn::text("filename", "文档档案名字", 220), GridColumn::text("filesize", "文件大小", 70),
                    GridColumn::text("savetime", "存储/修改时间", 130), GridColumn::text("上传操作员", "上传操作员", 80), GridColumn::text("censor", "固档", 40),
                    GridColumn::text("showall", "公开", 40), GridColumn::text("note", "文档备注", 200)});
    showAsTick(g1, QStringLiteral("censor"));
    showAsTick(g1, QStringLiteral("showall"));
    // Several rows can be marked for deleteClick; the other handlers use the current record alone.
    g1->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g1->setGroupPanelVisible(true);
    g1->setGroupPanelHint(session().gGroupPanelHint +
                          QStringLiteral("-文件固档后不能修改或删除、各操作员如果没有查看所有权限只可以查看或操作各自上传的文档。"));
    body->addWidget(g1, 1);
    preview = named<QLabel>(this, "preview");
    preview->setFixedWidth(260);
    preview->setAlignment(Qt::AlignCenter);
    preview->hide();
    body->addWidget(preview);
    root->addLayout(body, 1);

    // Turns a handler into a slot that runs through runGuarded. The inner lambdas copy this and f,
    // because guarded and its parameter are gone by the time a button is clicked.
    auto guarded = [this](void (FileLibraryScreen::*f)()) { return [this, f] { runGuarded([this, f] { (this->*f)(); }); }; };
    connect(b1, &QToolButton::clicked, this, guarded(&FileLibraryScreen::uploadClick));
    connect(b2, &QToolButton::clicked, this, guarded(&FileLibraryScreen::replaceClick));
    connect(b3, &QToolButton::clicked, this, guarded(&FileLibraryScreen::deleteClick));
    connect(bExit, &QToolButton::clicked, this, &QWidget::close);
    connect(bExport, &QToolButton::clicked, this, guarded(&FileLibraryScreen::exportClick));
    connect(bLock, &QToolButton::clicked, this, guarded(&FileLibraryScreen::lockClick));
    connect(bSearch, &QToolButton::clicked, this, guarded(&FileLibraryScreen::searchClick));
    connect(bDescribe, &QToolButton::clicked, this, guarded(&FileLibraryScreen::describeClick));
    connect(bOk, &QToolButton::clicked, this, guarded(&FileLibraryScreen::describeOk));
    connect(bCancel, &QToolButton::clicked, this, guarded(&FileLibraryScreen::describeCancel));
    connect(E1, &QLineEdit::returnPressed, this, guarded(&FileLibraryScreen::searchClick));
    // Searches while the user types, except in the run mode named here, where the Enter key or the
    // button starts it. textEdited reports typing but not changes made by code, so the clear in
    // searchClick doesn't start a second search.
    connect(E1, &QLineEdit::textEdited, this, [this] {
        if (session().gRunMode != QStringLiteral("互联网"))
            runGuarded([this] { searchClick(); });
    });
    connect(g1, &DataGrid::recordDoubleClicked, this, guarded(&FileLibraryScreen::openClick));
    connect(g1->view(), &QTableView::clicked, this, guarded(&FileLibraryScreen::previewCurrent));
    // The label is shown before it is filled, so switching the box on gives the picture of the
    // current record at once, without another click in the grid.
    connect(cPreview, &QCheckBox::toggled, this, [this](bool on) {
        preview->setVisible(on);
        if (on)
            runGuarded([this] { previewCurrent(); });
    });
    // The lock button's caption depends on the current record, so it follows each move.
    connect(q1, &DataSet::afterScroll, this, [this] { currentChanged(); });
}

// The condition that limits the list to what the operator may see: empty for operator 1, and for
// operator 7 "(f.userid=7 or f.showall<>0)", the own files and the public ones. The brackets are
// needed because searchClick adds it with "and"; without them the "or" would let public files past
// the other filters. It relies on the alias f in kLibrarySelect.
QString FileLibraryScreen::visibilityClause() const
{
    const int op = session().gOperatorId;
    return op == 1 ? QString() : QStringLiteral("(f.userid=") + QString::number(op) + QStringLiteral(" or f.showall<>0)");
}

void FileLibraryScreen::FormShow()
{
    const QString vis = visibilityClause();
    // The word "where" is added only with a condition, or operator 1 would get a broken statement.
    // At most 500 rows are loaded, lowest numbers first; searchClick sets no such limit.
    DM()->OpenSQL(q1, kLibrarySelect +
                          (vis.isEmpty() ? QString() : QStringLiteral("where ") + vis) +
                          QStringLiteral(" order by f.autoid limit 500"));
    fillCategories();
    currentChanged();
}

void FileLibraryScreen::fillCategories()
{
    // The choice is remembered by its text, since its position can shift when categories are added
    // or go. If it is no longer there, the filter falls back to entry 0.
    const QString keep = cbCategory->currentText();
    MainWindow::FillComboBox(cbCategory, QStringLiteral("select distinct type from filedepot where type is not null order by type"),
                             QStringLiteral("type"));
    // Must stay at position 0: searchClick takes any index above 0 as a category to filter by.
    cbCategory->insertItem(0, QStringLiteral("全部类别"));
    const int at = cbCategory->findText(keep);
    cbCategory->setCurrentIndex(at < 0 ? 0 : at);
}

// Gives 0 when the list is closed or empty; callers take 0 as no record.
int FileLibraryScreen::currentId() const
{
    return q1->isOpen() && !q1->isEmpty() ? q1->value(QStringLiteral("autoid")).toInt() : 0;
}

void FileLibraryScreen::currentChanged()
{
    // An empty list counts as unlocked, so the button then offers locking.
    const bool locked = currentId() > 0 && q1->value(QStringLiteral("censor")).toInt() != 0;
    bLock->setText(locked ? QStringLiteral("取消固档") : QStringLiteral("固档"));
}

QList<int> FileLibraryScreen::selectedIds() const
{
    QList<int> ids;
    const int field = q1->fieldIndex(QStringLiteral("autoid"));
    const QModelIndexList rows = g1->view()->selectionModel()->selectedRows();
    for (const QModelIndex &r : rows) {
        // With grouping on, the rows of the view aren't those of the dataset. The row is mapped
        // back first, and a negative result means there is no record behind it, as for a group
        // heading.
        const int source = g1->groupedRows()->mapToSource(r.row());
        if (source >= 0)
            ids.append(q1->valueAt(source, field).toInt());
    }
    // With no record selected, the action applies to the current one.
    if (ids.isEmpty() && currentId() > 0)
        ids.append(currentId());
    // From the last selected to the first.
    std::reverse(ids.begin(), ids.end());
    return ids;
}

void FileLibraryScreen::searchClick()
{
    // A search would reopen the list and could move the current record away from the file being
    // replaced.
    if (m_replacing) {
        MainWindow::ShowInfo(QStringLiteral("请先取消修改操作再进行查询~！"));
        return;
    }
    if (E1->text() == kSearchPrompt)
        E1->clear();
    // The brackets hold the two "like" tests together, so the filters added below apply to both.
    // The escape sign has to be the one containsPattern uses, or a "%" typed by the user would act
    // as a wildcard.
    QString sql = kLibrarySelect +
                  QStringLiteral("where (f.filename like :t escape '!' or f.note like :t escape '!')");
    DbParamList params = {{QStringLiteral("t"), containsPattern(E1->text())}};
    if (cbType->currentText() != QStringLiteral("全部文档")) {
        sql += QStringLiteral(" and f.filetype=:k");
        params.append({QStringLiteral("k"), cbType->currentText()});
    }
    // Tested by position rather than text, so the entry for all categories can't be mistaken for a
    // stored category of the same name.
    if (cbCategory->currentIndex() > 0) {
        sql += QStringLiteral(" and f.type=:c");
        params.append({QStringLiteral("c"), cbCategory->currentText()});
    }
    // Added to each search, as in FormShow; without it a search would list files of other
    // operators that aren't public.
    if (const QString vis = visibilityClause(); !vis.isEmpty())
        sql += QStringLiteral(" and ") + vis;
    DM()->OpenSQL(q1, sql + QStringLiteral(" order by f.autoid"), params);
    currentChanged();
}

void FileLibraryScreen::uploadClick()
{
    if (m_replacing) {
        MainWindow::ShowInfo(QStringLiteral("请先取消修改操作再进行新增文档入库~！"));
        return;
    }
    if (!screenRegistry().hasRight(229))
        return;
    const QString path =
        desktop().fileDialogs().openFileName({QString(), QStringLiteral("所有文档、图片(*.*)|*.*"), QString(), QString()});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const Session &s = session();
    int id = 0;
    QString name;
    // Reading the file is inside the guarded step too, so a refusal for its name or size is
    // handled like one from store. The name and id are filled in by the lambda and used only after
    // it has succeeded.
    if (!runOfficeWrite(QStringLiteral("文件没有入库"), [&] {
            const LibraryUpload up = readLibraryUpload(path);
            name = up.name;
            id = FileLibrary(DM()->main()).store(up, s.gOperatorId, s.gShopId, desktop().clock().now());
        }))
        return;
    MainWindow::ShowInfo(QStringLiteral("保存文件-") + name + QStringLiteral(" 入库完成"));
    // Opens the list afresh without the search filters, which might hide the new row, and then
    // moves to it.
    FormShow();
    q1->locate(QStringLiteral("autoid"), id);
}

// Keeps the flag, the button and the grid in step, so change m_replacing only through here. While
// it is on, the grid is disabled and the same button serves to cancel.
void FileLibraryScreen::setReplacing(bool on)
{
    m_replacing = on;
    b2->setText(on ? QStringLiteral("取消修改") : QStringLiteral("修改"));
    b2->setStyleSheet(on ? QStringLiteral("color: red") : QString());
    g1->setEnabled(!on);
}

void FileLibraryScreen::replaceClick()
{
    if (!screenRegistry().hasRight(230))
        return;
    // The second click on the button ends the state and does nothing else; it doesn't open the
    // dialog again.
    if (m_replacing) {
        setReplacing(false);
        return;
    }
    if (MainWindow::CheckEmpty(q1))
        return;
    if (DM()->CheckOtherBranch(q1))
        return;
    // Spares the user the file dialog when the loaded row is already locked. The binding test is
    // in FileLibrary::replace, under the row lock.
    if (q1->value(QStringLiteral("censor")).toInt() != 0) {
        MainWindow::ShowInfo(libraryLockedText());
        return;
    }
    // Switched on before the dialog and off again only after a successful write or by the next
    // click, so a cancelled dialog and a failed write both leave it on.
    setReplacing(true);
    const QString path =
        desktop().fileDialogs().openFileName({QString(), QStringLiteral("所有文档、图片(*.*)|*.*"), QString(), QString()});
    if (path.isEmpty())
        return;  // stays replacing until the button is clicked again
    // Taken before the write, because it is needed to find the record again after the refresh.
    const int id = currentId();
    const Session &s = session();
    QString name;
    if (!runOfficeWrite(QStringLiteral("文件没有修改"), [&] {
            const LibraryUpload up = readLibraryUpload(path);
            name = up.name;
            FileLibrary(DM()->main()).replace(id, up, s.gOperatorId, desktop().clock().now());
        }))
        return;
    MainWindow::ShowInfo(QStringLiteral("修改文件-") + name + QStringLiteral(" 入库完成"));
    setReplacing(false);
    q1->refresh();
    q1->locate(QStringLiteral("autoid"), id);
}

void FileLibraryScreen::describeClick()
{
    if (!screenRegistry().hasRight(229) || MainWindow::CheckEmpty(q1))
        return;
    const int op = session().gOperatorId;
    // The same owner and lock rules as in FileLibrary::describe, tested early so that the panel
    // doesn't open for a change that would be refused.
    if (op != 1 && q1->value(QStringLiteral("userid")).toInt() != op) {
        MainWindow::ShowInfo(libraryNotOwnerText());
        return;
    }
    if (q1->value(QStringLiteral("censor")).toInt() != 0) {
        MainWindow::ShowInfo(libraryLockedText());
        return;
    }
    // Filled at each opening, so categories added since the last time are offered. The box is
    // editable, so the stored category can be set as text even if the list lacks it.
    MainWindow::FillComboBox(e_category, QStringLiteral("select distinct type from filedepot where type is not null order by type"),
                             QStringLiteral("type"));
    e_category->setCurrentText(q1->value(QStringLiteral("type")).toString());
    e_name->setText(q1->value(QStringLiteral("filename")).toString());
    e_note->setText(q1->value(QStringLiteral("note")).toString());
    e_shared->setChecked(q1->value(QStringLiteral("showall")).toInt() != 0);
    panel->show();
    // Grid and toolbar are disabled while the panel is open: describeOk asks for the current
    // record only when it is pressed, and it must still be the one whose values are shown.
    g1->setEnabled(false);
    // Found by object name, so the bar made by newToolbar has to carry the name "toolbar";
    // describeCancel relies on it too.
    findChild<QWidget *>(QStringLiteral("toolbar"))->setEnabled(false);
    e_category->setFocus();
}

void FileLibraryScreen::describeOk()
{
    // The empty name is caught here to put the cursor back in its field. Other faults in the name
    // come back as a refusal from describe.
    if (e_name->text().trimmed().isEmpty()) {
        MainWindow::ShowInfo(libraryEmptyNameText());
        e_name->setFocus();
        return;
    }
    const int id = currentId();
    // After a failure the panel stays open with what was typed, so it can be corrected and saved
    // again.
    if (!runOfficeWrite(QStringLiteral("文档资料没有保存"), [&] {
            FileLibrary(DM()->main())
                .describe(id, e_category->currentText(), e_name->text(), e_note->text(), session().gOperatorId,
                          desktop().clock().now());
        }))
        return;
    // Used here to close the panel and free the grid after a good save. The category filter is
    // filled again at the end, because the save may have added a new category or removed the last
    // use of an old one.
    describeCancel();
    q1->refresh();
    q1->locate(QStringLiteral("autoid"), id);
    fillCategories();
}

// Reverses what describeClick did to the widgets. The text left in the fields does no harm, as the
// next opening loads them again.
void FileLibraryScreen::describeCancel()
{
    panel->hide();
    g1->setEnabled(true);
    findChild<QWidget *>(QStringLiteral("toolbar"))->setEnabled(true);
}

void FileLibraryScreen::lockClick()
{
    if (!screenRegistry().hasRight(232) || MainWindow::CheckEmpty(q1))
        return;
    // The state to set is fixed from the loaded row before the question is asked: censor 0 gives
    // true, to lock. The write sets that state rather than flipping the stored one, so if someone
    // else has locked the file meanwhile it stays locked.
    const bool lock = q1->value(QStringLiteral("censor")).toInt() == 0;
    const QString action = lock ? QStringLiteral("设定为固档状态") : QStringLiteral("取消并恢复成未固档状态");
    if (MainWindow::AskDeclined(QStringLiteral("是否将文件-") + q1->value(QStringLiteral("filename")).toString() +
                                QStringLiteral(" ") + action + QStringLiteral("?")))
        return;
    const int id = currentId();
    if (!runOfficeWrite(QStringLiteral("固档没有保存"), [&] { FileLibrary(DM()->main()).setLocked(id, lock); }))
        return;
    q1->refresh();
    q1->locate(QStringLiteral("autoid"), id);
    // The current record may be the same as before with only its flag changed, so the caption is
    // set directly and doesn't wait for a move.
    currentChanged();
}

void FileLibraryScreen::deleteClick()
{
    if (m_replacing) {
        MainWindow::ShowInfo(QStringLiteral("请先取消修改操作再进行删除~！"));
        return;
    }
    if (!screenRegistry().hasRight(231) || MainWindow::CheckEmpty(q1))
        return;
    if (MainWindow::AskDeclined(QStringLiteral("是否删除所选择文档？已固定档案的文件不会删除[可以多行操作]")))
        return;
    // Locked files among these are skipped by removeUnlocked without an error, as the question has
    // just told the user.
    const QList<int> ids = selectedIds();
    if (runOfficeWrite(QStringLiteral("文档没有删除"), [&] { FileLibrary(DM()->main()).removeUnlocked(ids); })) {
        q1->refresh();
        currentChanged();
    }
}

// Used by exportClick and, for runnable files, by openClick. Returns the path written, or an empty
// string when the user cancels, the name is refused or the write fails, so the caller reports
// success only for a real path.
QString FileLibraryScreen::saveCurrentAs()
{
    const int id = currentId();
    const QString stored = q1->value(QStringLiteral("filename")).toString();
    const QString type = q1->value(QStringLiteral("filetype")).toString();
    const QByteArray bytes = FileLibrary(DM()->main()).contents(id);
    // The stored name is sanitised for the suggestion, as an old row may hold characters the file
    // system refuses.
    const QString chosen = desktop().fileDialogs().saveFileName({QString(), QString(), sanitisedFileName(stored), QString()});
    if (chosen.isEmpty())
        return {};
    QString path;
    if (!runOfficeWrite(QStringLiteral("文件没有导出"), [&] { path = libraryExportName(chosen, type); }))
        return {};
    // Asked about the final path, not the one chosen: for a Word file "a.txt" becomes "a.doc", and
    // the dialog knew nothing of an "a.doc" already there.
    if (QFileInfo::exists(path) &&
        MainWindow::AskDeclined(path + QStringLiteral("[此文件已存在,是否覆盖？]")))
        return {};
    if (!runOfficeWrite(QStringLiteral("文件没有导出"), [&] { writeLibraryFile(path, bytes); }))
        return {};
    return path;
}

void FileLibraryScreen::exportClick()
{
    if (m_replacing) {
        MainWindow::ShowInfo(QStringLiteral("请先取消修改操作再进行文档导出~！"));
        return;
    }
    if (!q1->isOpen() || q1->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有文档可进行文档导出~！"));
        return;
    }
    if (!screenRegistry().hasRight(233))
        return;
    const QString path = saveCurrentAs();
    if (!path.isEmpty())
        MainWindow::ShowInfo(QStringLiteral("导出文件-") + path + QStringLiteral(" 出库完成"));
}

void FileLibraryScreen::openClick()
{
    if (m_replacing) {
        MainWindow::ShowInfo(QStringLiteral("请先取消修改操作再进行文档导出~！"));
        return;
    }
    if (!q1->isOpen() || q1->isEmpty()) {
        MainWindow::ShowInfo(QStringLiteral("没有文档可进行文档导出~！"));
        return;
    }
    if (!screenRegistry().hasRight(233))
        return;
    const QString stored = q1->value(QStringLiteral("filename")).toString();
    if (MainWindow::AskDeclined(QStringLiteral("是否下载文件-") + stored + QStringLiteral("-到本地计算机？")))
        return;
    // A program is only saved where the user chooses, never started.
    if (isRunnableFileName(stored)) {
        // The message follows only when the file was really saved; after a cancel nothing is said.
        if (!saveCurrentAs().isEmpty())
            MainWindow::ShowInfo(QStringLiteral("可执行程序，已下载到本地计算机，自动打开操作取消~！"));
        return;
    }
    // Tested before the contents are loaded, since the copy is written into this folder.
    if (!m_copies.isValid()) {
        showPromptBox(QStringLiteral("不能建立临时文件夹,文件没有打开!"));
        return;
    }
    // The program opens a copy. Changes saved there stay in the copy; new contents reach the
    // library through replaceClick.
    const QByteArray bytes = FileLibrary(DM()->main()).contents(currentId());
    QString path;
    if (!runOfficeWrite(QStringLiteral("文件没有打开"), [&] { path = writeLibraryCopy(m_copies.path(), stored, bytes); }))
        return;
    // The file goes to the desktop's program for its type as a file URL;
    // no command line is built from its name.
    if (!desktop().shell().openPath(path))
        showPromptBox(QStringLiteral("没有可以打开此文件的程序,文件已保存在：") + path);
}

void FileLibraryScreen::previewCurrent()
{
    if (!cPreview->isChecked() || currentId() == 0)
        return;
    // The last four characters in lower case: "Photo.JPG" gives ".jpg", while "photo.jpeg" gives
    // "jpeg" and isn't previewed.
    const QString ext = q1->value(QStringLiteral("filename")).toString().right(4).toLower();
    if (ext == QStringLiteral(".gif") || ext == QStringLiteral(".ico")) {
        preview->clear();
        return;
    }
    if (ext != QStringLiteral(".jpg") && ext != QStringLiteral(".bmp"))
        return;
    // Loaded only after the extension has been accepted, so clicking through other files doesn't
    // fetch their bytes.
    const QByteArray bytes = FileLibrary(DM()->main()).contents(currentId());
    const QImage image = ext == QStringLiteral(".jpg") ? OwnerPicture::imageFromStored(bytes) : QImage::fromData(bytes, "BMP");
    // Bytes that can't be decoded give a null image and an empty label. Otherwise the picture is
    // fitted into 260 by 400 with its proportions kept: 1040 by 800 becomes 260 by 200, and a
    // smaller picture is enlarged the same way.
    if (image.isNull())
        preview->clear();
    else
        preview->setPixmap(QPixmap::fromImage(image).scaled(preview->width(), 400, Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
}

}  // namespace tavk
