/*
 * Carries a list screen through browsing, adding, changing and deleting records in q1, and
 * supplies the free functions those steps are built from. A subclass makes its boxes and sets the
 * pointers, then connectShared routes clicks through runGuarded to the step methods. b1Click and
 * b2Click each have two roles, chosen by the button's caption, and keep m_state, the session's
 * gFormMode, the dataset's edit mode and the enabled boxes in step. Saves and deletes go through
 * saveRecord and removeRecord, which put the row and whatever their callback writes into one
 * transaction on the main connection.
 */
#include "core/screens/master_record_screen.h"

#include "platform/form_kit.h"
#include "core/screens/owner_picture.h"

#include "core/services/data_module.h"
#include "core/shell/main_window.h"
#include "core/services/numbering.h"
#include "core/services/sql_name.h"
#include "core/services/session.h"
#include "platform/data_grid.h"
#include "platform/dataset.h"
#include "platform/datasource.h"
#include "platform/dataset_error.h"
#include "platform/dataset_model.h"
#include "platform/db.h"
#include "platform/desktop.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QRegularExpression>
#include <QWidget>

namespace tavk {

// Judges the displayed text, so numeric and boolean columns are read alike: an empty text, " 0 "
// and "False" give unticked, while "1", "true" and "-1" give ticked.
Qt::CheckState TickDelegate::stateOf(const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString().trimmed();
    const bool on = !text.isEmpty() && text != QStringLiteral("0") &&
                    text.compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
    return on ? Qt::Checked : Qt::Unchecked;
}

void TickDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call fills the option from the model, so it must come first; run later, it would
    // put back the raw text cleared below. Without the check indicator feature the style draws no
    // box.
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = stateOf(index);
    option->text.clear();
}

void showAsTick(DataGrid *grid, const QString &field)
{
    const int column = grid->model()->columnOfField(field);
    // A field without a column leaves the grid as it is. A view does not take ownership of its
    // delegates, so the grid is made the parent and frees it.
    if (column >= 0)
        grid->view()->setItemDelegateForColumn(column, new TickDelegate(grid));
}

int freeId(Db &db, const QString &table, const QString &column, int proposed)
{
    // Locked before it looks: another client's id committed meanwhile is seen.
    return ClaimId(db, table, column, proposed);
}

QHash<QString, int> textColumnLimits(Db &db, const QString &table)
{
    // Columns without a length limit get no entry, which is why checkTextLengths looks them up
    // with a default of 0 and takes that as unlimited.
    QHash<QString, int> out;
    if (db.isSqlite()) {
        // SQLite keeps the declared type as text and does not enforce its length, so the number is
        // parsed out: "VARCHAR(40)" gives 40 and "char ( 8 )" gives 8. The pattern is anchored at
        // the start, so "TEXT" or "nvarchar(40)" yields no limit.
        static const QRegularExpression re(QStringLiteral("^\\s*(?:var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const DbRows r = db.select(QStringLiteral("select name, type from pragma_table_info(:a)"),
                                   {{QStringLiteral("a"), table}});
        for (const auto &row : r.rows) {
            const auto m = re.match(row.value(1).toString());
            if (m.hasMatch())
                out.insert(row.value(0).toString().toLower(), m.captured(1).toInt());
        }
    } else {
        // PostgreSQL folds unquoted names to lower case, so the table is looked for both as given
        // and lowered; the length comes ready from the catalogue and needs no parsing.
        const DbRows r = db.select(
            QStringLiteral("select column_name, character_maximum_length as n from information_schema.columns "
                           "where table_schema='public' and (table_name=:a or table_name=:b) "
                           "and character_maximum_length is not null"),
            {{QStringLiteral("a"), table}, {QStringLiteral("b"), table.toLower()}});
        for (const auto &row : r.rows)
            out.insert(row.value(0).toString().toLower(), row.value(1).toInt());
    }
    return out;
}

void runGuarded(const std::function<void()> &action)
{
    // Qt's event loop is no place for an exception to pass through, so slots end these two error
    // types here. Other exception types still pass on, and nothing the action did before the throw
    // is undone here.
    try {
        action();
    } catch (const DbError &e) {
        showPromptBox(QStringLiteral("数据库操作没有完成:") + e.message());
    } catch (const DataSetError &e) {
        showPromptBox(QStringLiteral("数据库操作没有完成:") + e.message());
    }
}

void setTabChain(const QList<QWidget *> &widgets)
{
    for (QWidget *w : widgets) {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            memo->setTabChangesFocus(true);
    }
    // setTabOrder links one pair at a time, so the pairs must run front to back: A, B, C becomes
    // A-B, then B-C. A list of one or none changes nothing.
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void showPromptBox(const QString &text) { desktop().messages().information(QStringLiteral("操作提示!"), text); }

bool checkTextLengths(Db &db, const QString &table, const QList<TextInput> &inputs)
{
    const QHash<QString, int> limits = textColumnLimits(db, table);
    // Stops at the first text that is too long, so the user gets one message and one box to
    // correct. With a limit of 20, a text of 20 passes and one of 21 is refused.
    for (const TextInput &in : inputs) {
        const int limit = limits.value(QString::fromUtf8(in.column).toLower(), 0);
        // Characters, as VARCHAR counts them (a Chinese character is one).
        if (limit > 0 && in.text.size() > limit) {
            showPromptBox(in.caption + QStringLiteral("太长,最多") + QString::number(limit) +
                          QStringLiteral("个字,请重新输入"));
            if (in.box)
                in.box->setFocus();
            return false;
        }
    }
    return true;
}

QWidget *newToolbar(QWidget *parent)
{
    auto *bar = named<QWidget>(parent, "toolbar");
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    return bar;
}

bool saveRecord(DataSet *q, const QString &table, const QString &keyColumn, bool adding, int *id,
                const QString &failText, const std::function<void()> &beforePost)
{
    try {
        // Declared inside the try, so an exception destroys t before the handler runs and the
        // message box does not wait with the transaction still in scope.
        Transaction t(DM()->main());
        // *id is overwritten before the post, so after a failed add the caller's variable can hold
        // a number for which no row was stored. When modifying, *id is neither read nor changed.
        if (adding) {
            *id = freeId(DM()->main(), table, keyColumn, *id);
            q->setValue(keyColumn, *id);
        }
        // Runs while the row is still in edit, so the callback can set further columns that the
        // post then writes; an exception from it skips both post and commit.
        if (beforePost)
            beforePost();
        q->post();
        t.commit();
    } catch (const DbError &e) {
        showPromptBox(failText + e.message());
        return false;
    } catch (const DataSetError &e) {
        showPromptBox(failText + e.message());
        return false;
    }
    return true;
}

bool removeRecord(DataSet *q, const QString &failText, const std::function<void()> &beforeRemove)
{
    try {
        Transaction t(DM()->main());
        // The callback goes first because the current record is still there for it; if it throws,
        // the record is not removed.
        if (beforeRemove)
            beforeRemove();
        q->remove();
        t.commit();
    } catch (const DbError &e) {
        showPromptBox(failText + e.message());
        // The user has already been told of the first error, and a lost connection would fail here
        // again, so a second DbError is dropped and the result is false either way.
        try {
            // The list shows again what the database holds.
            q->refresh();
        } catch (const DbError &) {
        }
        return false;
    }
    return true;
}

void reopenShared(DataSet *list)
{
    if (list) {
        list->close();
        DM()->EnsureOpen(list);
    }
}

void storeMnemonic(DataSet *q, const QString &name)
{
    // Starts empty, so clearing the name also clears the stored mnemonic instead of leaving the
    // old one. The row must already be in edit; nameChanged tests for that first.
    QString initials;
    if (!name.isEmpty())
        MainWindow::GetPinyinInitials(name, initials);
    q->setValue(QStringLiteral("拼音助记"), initials);
}

void toggleRegionList(QListWidget *list, const QString &table)
{
    if (list->isVisible()) {
        list->setVisible(false);
        return;
    }
    // A table name cannot be bound as a parameter and is joined into the statement below, so it is
    // checked before the text is built.
    checkSqlName(table);
    list->clear();
    const DbRows r = DM()->main().select(QStringLiteral("select distinct 地区 from ") + table +
                                         QStringLiteral(" order by 地区"));
    for (const auto &row : r.rows) {
        const QString region = row.value(0).toString();
        // NULL and empty regions both arrive here as an empty text and would only add blank lines
        // to pick from.
        if (!region.isEmpty())
            list->addItem(region);
    }
    list->setVisible(true);
}

void pickRegion(QListWidget *list, QLineEdit *region)
{
    QListWidgetItem *item = list->currentItem();
    if (!item)
        return;
    // setText emits textChanged, which lets the address follow, but not textEdited, which
    // QLineEdit keeps for typing. The signal is therefore emitted by hand for whoever listens to
    // typed input.
    region->setText(item->text());
    Q_EMIT region->textEdited(item->text());
    list->setVisible(false);
}

void followRegion(QLineEdit *address, QString &copiedRegion, const QString &region)
{
    const QString text = address->text();
    // Typing 北京 into the region with an empty address: 北 is copied and remembered, then 北京
    // replaces it because the address still equals the remembered 北. Once the user makes the
    // address 北京路1号 it matches no longer, and later region changes leave it alone.
    if (text.isEmpty() || (!copiedRegion.isEmpty() && text == copiedRegion)) {
        address->setText(region);
        Q_EMIT address->textEdited(region);
        copiedRegion = region;
    }
}

QUrl webSearchUrl(const QString &name)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("www.baidu.com"));
    if (name.isEmpty()) {
        url.setPath(QStringLiteral("/index.php"));
        url.setQuery(QStringLiteral("tn=baidu"));
    } else {
        // For the name "A&B+C" the query ends in word=A%26B%2BC, so the ampersand does not start a
        // new parameter.
        url.setPath(QStringLiteral("/baidu"));
        // QUrlQuery would leave "+" alone (a space to the server); encode the
        // value ourselves and hand the query over as it stands.
        url.setQuery(QStringLiteral("tn=baidu&word=") + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                     QUrl::StrictMode);
    }
    return url;
}

void openWebSearch(const QString &name)
{
    if (!desktop().shell().openUrl(webSearchUrl(name)))
        showPromptBox(QStringLiteral("无法打开浏览器,请检查系统的默认浏览器设置!"));
}

// ---- pictures

namespace {
const QString kWebCaption = QStringLiteral("在线查询-");
}

MasterRecordScreen::MasterRecordScreen(MasterTexts texts, QWidget *parent) : QWidget(parent), m_texts(std::move(texts))
{
    q1 = named<DataSet>(this, "q1");
    // texts was moved from in the initialiser list, so the body must read m_texts.
    q1->setUpdateTable(m_texts.table);
    q1->setKeyFields(QStringLiteral("编号"));
    m_source = new DataSource(q1, this);
    // Edit mode is meant to start from the buttons: b1Click appends and b2Click calls edit, after
    // their own checks and state changes.
    m_source->setAutoEdit(false);
    m_picture = new OwnerPicture(m_texts.pictureKind);
}

MasterRecordScreen::~MasterRecordScreen()
{
    // The datasets go after this body; their last signals, and those of
    // the boxes that call the hooks (the links empty them), must not reach
    // a half-destroyed screen: its hooks are gone by now.
    disconnect(m_source, nullptr, this, nullptr);
    // A box the subclass did not set is still null here. The others are child widgets, which Qt
    // deletes only after this body.
    for (QLineEdit *box : {E1, e_name, e_region}) {
        if (box)
            disconnect(box, nullptr, this, nullptr);
    }
    delete m_picture;
}

QWidget *MasterRecordScreen::startToolbar(const char *exitName, QToolButton **exitButton, bool textOnly)
{
    QWidget *bar = newToolbar(this);
    *exitButton = named<QToolButton>(bar, exitName, QStringLiteral("退出"));
    // This caption is also state: b1Click takes exactly this text as the start of adding and any
    // other as confirming, and b2Click does the same with 修改. Changing a caption here alone would
    // send the first click down the wrong branch.
    b1 = named<QToolButton>(bar, "b1", QStringLiteral("新增"));
    b2 = named<QToolButton>(bar, "b2", QStringLiteral("修改"));
    b3 = named<QToolButton>(bar, "b3", QStringLiteral("删除"));
    b4 = named<QToolButton>(bar, "b4", QStringLiteral("打印"));
    if (textOnly) {
        for (QToolButton *b : {*exitButton, b1, b2, b3, b4})
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    printMenu = new QMenu(b4);
    b4->setMenu(printMenu);
    // InstantPopup opens the menu on press, so b4 needs no clicked handler of its own.
    b4->setPopupMode(QToolButton::InstantPopup);
    return bar;
}

void MasterRecordScreen::finishToolbar(QWidget *bar, QVBoxLayout *root, QToolButton *exitButton,
                                       const QList<QToolButton *> &more)
{
    // The cast relies on newToolbar having installed a QHBoxLayout, so bar must be the one
    // startToolbar returned. The stretch at the end keeps the buttons to the left.
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    for (QToolButton *b : {exitButton, b1, b2, b3, b4})
        barLayout->addWidget(b);
    for (QToolButton *b : more)
        barLayout->addWidget(b);
    barLayout->addStretch();
    root->addWidget(bar);
}

void MasterRecordScreen::connectShared(QToolButton *webButton)
{
    // The pointers used below must be set by now. A second call would connect everything twice,
    // and one click would then run its step two times.
    m_webButton = webButton;
    // The lambdas are given this as context object; the destructor's disconnect calls find them by
    // that receiver.
    connect(m_source, &DataSource::dataChanged, this, [this] { runGuarded([this] { currentChanged(); }); });
    connect(m_source, &DataSource::errorOccurred, this, [](const QString &m) { showPromptBox(m); });
    connect(b1, &QToolButton::clicked, this, [this] { runGuarded([this] { b1Click(); }); });
    connect(b2, &QToolButton::clicked, this, [this] { runGuarded([this] { b2Click(); }); });
    connect(b3, &QToolButton::clicked, this, [this] { runGuarded([this] { b3Click(); }); });
    connect(webButton, &QToolButton::clicked, this, [this] { runGuarded([this] { webSearchClick(); }); });
    connect(regionButton, &QToolButton::clicked, this, [this] { runGuarded([this] { regionButtonClick(); }); });
    connect(regionList, &QListWidget::itemDoubleClicked, this, [this] { runGuarded([this] { regionListDblClick(); }); });
    // The caption follows every change; the mnemonic only what the user
    // types, after the box's own link has taken the text (writing the row
    // earlier would reload the box with the old name).
    connect(e_name, &QLineEdit::textChanged, this, [this](const QString &name) { m_webButton->setText(kWebCaption + name); });
    connect(e_name, &QLineEdit::textEdited, this, &MasterRecordScreen::nameChanged);
    // textChanged also fires when another record is loaded into the box; the editing test in
    // regionChanged drops those calls.
    connect(e_region, &QLineEdit::textChanged, this, &MasterRecordScreen::regionChanged);
}

void MasterRecordScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The work area shows a maximised child again when another one is
    // maximised: the opening runs once.
    if (!m_shown) {
        // Set before FormShow runs, so neither a show event arriving during it nor a failure
        // inside it starts the opening again.
        m_shown = true;
        runGuarded([this] { FormShow(); });
    }
}

void MasterRecordScreen::closeEvent(QCloseEvent *e)
{
    if (editingNow()) {
        showPromptBox(m_texts.busy);
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void MasterRecordScreen::openList()
{
    DM()->OpenSQL(q1, listSql());
    // Back to the initial value, so a currentChanged that compares ids does not take a freshly
    // read record with the same number for one already shown.
    m_shownId = -1;
    currentChanged();
}

void MasterRecordScreen::setEditing(bool editing)
{
    setBoxesEditable(editing);
    // Disabling the grid keeps the user from moving to another row in the middle of an edit. A
    // disabled widget cannot take the focus, so callers set it only after this method.
    g1->setEnabled(!editing);
    if (!editing)
        regionList->setVisible(false);
}

void MasterRecordScreen::searchClick()
{
    // A search replaces the rows of q1, so it is refused while one of them is being edited.
    if (editingNow()) {
        MainWindow::ShowUnsaved();
        return;
    }
    DM()->OpenSQL(q1, searchSql(),
                  {{QStringLiteral("t"), containsPattern(E1->text())}, {QStringLiteral("m"), mnemonicPattern(E1->text())}});
    m_shownId = -1;
    currentChanged();
}

void MasterRecordScreen::nameChanged(const QString &name)
{
    // The two tests differ: editingNow() is the screen's state and may be overridden, while
    // isEditing() tells whether the dataset has a row open to write to. In b1Click, m_state is
    // already 1 before append() opens one.
    if (!editingNow() || !q1->isEditing())
        return;
    storeMnemonic(q1, name);
}

void MasterRecordScreen::regionChanged(const QString &region)
{
    if (!editingNow() || !q1->isEditing())
        return;
    followRegion(e_address, m_copiedRegion, region);
}

void MasterRecordScreen::b1Click()
{
    Session &s = session();
    if (b1->text() == QStringLiteral("新增")) {
        startEditing(true);
        s.gFormMode = 0;
        m_state = 1;
        MainWindow::SetEditButtons2(b1, b2, b3, b4);
        // Only a proposal to show while the user types; saveRecord claims the number again inside
        // its transaction.
        const int id = MainWindow::NextId(m_texts.table, QStringLiteral("编号"));
        m_copiedRegion.clear();
        q1->append();
        q1->setValue(QStringLiteral("编号"), id);
        newRecordDefaults();
        setEditing(true);
        e_name->setFocus();
        return;
    }

    // 确定
    if (!validate())
        return;
    // Read now, because m_state is back at 0 by the time the list is reopened below.
    const bool adding = m_state == 1;
    // Goes in as the number shown and comes back as the one stored: if 12 was taken meanwhile and
    // 13 claimed, locate below looks for 13.
    int id = q1->value(QStringLiteral("编号")).toInt();
    // The log line and the row go in together or not at all.
    if (!saveRecord(q1, m_texts.table, QStringLiteral("编号"), adding, &id, m_texts.notSaved, [&] {
            // The mnemonic is worked out again from the box, because a name set by code rather
            // than typed emits no textEdited and so never reaches nameChanged.
            MainWindow::LogOperation(adding ? m_texts.logAdd : m_texts.logModify);
            storeMnemonic(q1, e_name->text());
            writeExtra();
        }))
        return;
    // Reached only after a commit. A refused save returns above with the state, buttons and boxes
    // untouched, so the user can correct the entry and confirm again.
    m_state = 0;
    s.gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    setEditing(false);
    // q1 may hold a search result the new record does not belong to, so the list is opened afresh
    // and the record located in it. A modified record is already the current one.
    if (adding) {
        openList();
        q1->locate(QStringLiteral("编号"), id);
    }
    saved();
    g1->setFocus();
    reopenShared(sharedList());
}

void MasterRecordScreen::b2Click()
{
    Session &s = session();
    if (b2->text() == QStringLiteral("修改")) {
        // Both refusals come before anything changes, so the screen simply stays in browsing.
        if (MainWindow::CheckEmpty(q1) || !mayChange())
            return;
        startEditing(false);
        m_copiedRegion.clear();
        q1->edit();
        s.gFormMode = 0;
        m_state = 2;
        MainWindow::SetEditButtons2(b1, b2, b3, b4);
        setEditing(true);
        e_contact->setFocus();
        return;
    }
    // 取消
    s.gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    // Cleared before cancel(), so that when the boxes take back the old values, regionChanged no
    // longer sees an edit and leaves the address alone.
    m_state = 0;
    q1->cancel();
    setEditing(false);
    m_shownId = -1;
    currentChanged();
    m_webButton->setText(kWebCaption + e_name->text());
    g1->setFocus();
}

void MasterRecordScreen::b3Click()
{
    if (MainWindow::CheckEmpty(q1) || !mayChange())
        return;
    // Taken before the removal, since q1 no longer stands on this record afterwards; the callback
    // holds its own copy.
    const int id = q1->value(QStringLiteral("编号")).toInt();
    // Checked before the confirmation, so the user is not asked about a deletion that would then
    // be refused.
    if (findUsage(DM()->main(), usageOf(m_texts.table), id)) {
        MainWindow::ShowRecordInUse();
        return;
    }
    if (!MainWindow::ConfirmDelete())
        return;
    // Log, pictures and the record go together: a failure keeps all.
    if (!removeRecord(q1, m_texts.notDeleted, [this, id] {
            MainWindow::LogOperation(m_texts.logDelete);
            DM()->DeletePictures(m_texts.pictureKind, QString::number(id));
        }))
        return;
    m_shownId = -1;
    currentChanged();
    reopenShared(sharedList());
    MainWindow::ShowDeleted();
}

void MasterRecordScreen::regionButtonClick()
{
    if (editingNow())
        toggleRegionList(regionList, m_texts.table);
}

void MasterRecordScreen::regionListDblClick()
{
    if (editingNow())
        pickRegion(regionList, e_region);
}

void MasterRecordScreen::webSearchClick() { openWebSearch(e_name->text()); }

void MasterRecordScreen::deletePictureClick() { m_picture->removeAndClear(picture); }

}  // namespace tavk

#include "moc_master_record_screen.cpp"
