#include "core/screens/master_record_screen.h"

#include "core/data_module.h"
#include "core/main_window.h"
#include "core/sql_name.h"
#include "core/session.h"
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

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(160, 120);
    setFrameShape(QFrame::StyledPanel);
    setToolTip(QStringLiteral("双击可保存图片"));
}

void PictureBox::showImage(const QImage &image)
{
    if (image.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(image.scaled(width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLabel::mouseDoubleClickEvent(e);
    Q_EMIT doubleClicked();
}

Qt::CheckState TickDelegate::stateOf(const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString().trimmed();
    const bool on = !text.isEmpty() && text != QStringLiteral("0") &&
                    text.compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
    return on ? Qt::Checked : Qt::Unchecked;
}

void TickDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = stateOf(index);
    option->text.clear();
}

void showAsTick(DataGrid *grid, const QString &field)
{
    const int column = grid->model()->columnOfField(field);
    if (column >= 0)
        grid->view()->setItemDelegateForColumn(column, new TickDelegate(grid));
}

const UsageColumn *findUsage(Db &db, const QList<UsageColumn> &columns, int id)
{
    for (const UsageColumn &c : columns) {
        const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
        checkSqlName(table);
        checkSqlName(column);
        const QVariant hit = db.scalar(QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + column +
                                           QStringLiteral("=:a limit 1"),
                                       {{QStringLiteral("a"), id}});
        if (hit.isValid() && !hit.isNull())
            return &c;
    }
    return nullptr;
}

const QList<UsageColumn> &supplierUsage()
{
    // Open and settled bills first (purchases write them); then the
    // purchase documents and prepayments themselves.
    static const QList<UsageColumn> list = {
        {"财_借贷表", "单位编号1"}, {"进货主表", "进货商编号"}, {"进货退货主表", "编号"},
        {"进货订单主表", "客户"},   {"财_供应商预付", "供应商编号"},
    };
    return list;
}

const QList<UsageColumn> &warehouseUsage()
{
    // Stock rows first (a row of quantity 0 counts too); then every document
    // that names the warehouse, stock-moving or not.
    static const QList<UsageColumn> list = {
        {"仓库库存", "仓库编号"},       {"商品流通表", "进出仓"},       {"进货主表", "仓库编号"},
        {"进货退货主表", "仓号"},       {"仓库盘点主表", "盘点仓库"},   {"产品报损溢主表", "所属仓库"},
        {"仓库调拨主表", "调出仓"},     {"仓库调拨主表", "调入仓"},     {"仓库进仓主表", "进仓仓库"},
        {"产品拆分主表", "拆分仓库"},   {"产品组装主表", "组装仓库"},   {"仓库领料主表", "领料仓"},
        {"仓库退料主表", "退料仓"},     {"仓库领用主表", "领用仓"},     {"生产管理主表", "生产仓"},
        {"销售主表", "销售仓库"},       {"销售退货主表", "仓号"},       {"销售POS主表", "销售仓库"},
        {"Quenda_销售主表", "仓库"},    {"POS积分换领表", "仓库"},
    };
    return list;
}

const QList<UsageColumn> &customerUsage()
{
    static const QList<UsageColumn> list = {
        {"财_借贷表", "单位编号"},        {"销售POS主表", "客户编号"},    {"销售主表", "客户编号"},
        {"销售退货主表", "编号"},         {"销售订单主表", "客户"},       {"财_客户挂账", "单位编号"},
        {"财_客户预收", "客户编号"},      {"财_客户对账表", "客户编号"},  {"POS退货主表", "客户编号"},
        {"POS折扣销售主表", "客户编号"},  {"Quenda_维护资料", "客户编号"}, {"Quenda_销售主表", "客户"},
        {"Quenda_新机记录", "客户编号"},  {"Quenda_业务主表", "客户编号"},
    };
    return list;
}

int freeId(Db &db, const QString &table, const QString &column, int proposed)
{
    checkSqlName(table);
    checkSqlName(column);
    const QVariant taken = db.scalar(QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + column +
                                         QStringLiteral("=:a limit 1"),
                                     {{QStringLiteral("a"), proposed}});
    if (!taken.isValid() || taken.isNull())
        return proposed;
    const QVariant top = db.scalar(QStringLiteral("select max(") + column + QStringLiteral(") as ss from ") + table);
    return top.toInt() + 1;
}

QHash<QString, int> textColumnLimits(Db &db, const QString &table)
{
    QHash<QString, int> out;
    if (db.isSqlite()) {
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
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void showPromptBox(const QString &text) { desktop().messages().information(QStringLiteral("操作提示!"), text); }

bool checkTextLengths(Db &db, const QString &table, const QList<TextInput> &inputs)
{
    const QHash<QString, int> limits = textColumnLimits(db, table);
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

QToolButton *namedToolButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    return b;
}

QLineEdit *namedLineEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QWidget *newToolbar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("toolbar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    return bar;
}

bool checkRequired(std::initializer_list<RequiredInput> inputs)
{
    for (const RequiredInput &r : inputs) {
        if (r.box->text().trimmed().isEmpty()) {
            showPromptBox(QString::fromUtf8(r.message));
            r.box->setFocus();
            return false;
        }
    }
    return true;
}

bool saveRecord(DataSet *q, const QString &table, const QString &keyColumn, bool adding, int *id,
                const QString &failText, const std::function<void()> &beforePost)
{
    try {
        Transaction t(DM()->main());
        if (adding) {
            *id = freeId(DM()->main(), table, keyColumn, *id);
            q->setValue(keyColumn, *id);
        }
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
        if (beforeRemove)
            beforeRemove();
        q->remove();
        t.commit();
    } catch (const DbError &e) {
        showPromptBox(failText + e.message());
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
    checkSqlName(table);
    list->clear();
    const DbRows r = DM()->main().select(QStringLiteral("select distinct 地区 from ") + table +
                                         QStringLiteral(" order by 地区"));
    for (const auto &row : r.rows) {
        const QString region = row.value(0).toString();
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
    region->setText(item->text());
    Q_EMIT region->textEdited(item->text());
    list->setVisible(false);
}

void followRegion(QLineEdit *address, QString &copiedRegion, const QString &region)
{
    const QString text = address->text();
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

QImage OwnerPicture::imageFromStored(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    const int start = MainWindow::FindJpegStart(bytes);
    QImage image;
    if (start >= 0) {
        image = QImage::fromData(bytes.mid(start));
        if (!image.isNull())
            return image;
    }
    return QImage::fromData(bytes);
}

QImage OwnerPicture::load(int ownerId)
{
    m_ownerId = ownerId;
    m_rowId = 0;
    m_image = QImage();
    if (ownerId == 0)
        return m_image;
    const DbRows r = DM()->main().select(
        QStringLiteral("select 编号, pic from 图片库 where 类别=:a and 图片编号=:b order by 编号 limit 1"),
        {{QStringLiteral("a"), m_category}, {QStringLiteral("b"), ownerId}});
    if (r.isEmpty())
        return m_image;
    m_rowId = r.rows[0].value(0).toLongLong();
    m_image = imageFromStored(r.rows[0].value(1).toByteArray());
    return m_image;
}

bool OwnerPicture::chooseAndStore()
{
    if (m_ownerId == 0)
        return false;
    if (MainWindow::AskDeclined(hasRow() ? QStringLiteral("是否修改图片？") : QStringLiteral("是否新增图片？")))
        return false;
    FileDialogRequest request;
    request.title = QStringLiteral("选择图片");
    request.filter = QStringLiteral("JPEG image file (*.jpg)|*.jpg");
    request.defaultSuffix = QStringLiteral(".jpg");
    const QString path = desktop().fileDialogs().openFileName(request);
    if (path.isEmpty())
        return false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MainWindow::ShowInfo(QStringLiteral("图片文件无法读取,图片没有保存!"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Only what the picture reader can decode is stored: anything else
    // would sit in the table and show as an empty box.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        MainWindow::ShowInfo(QStringLiteral("所选文件不是图片,图片没有保存!"));
        return false;
    }
    try {
        Db &db = DM()->main();
        if (hasRow()) {
            db.exec(QStringLiteral("update 图片库 set pic=:p where 编号=:k"),
                    {{QStringLiteral("p"), bytes}, {QStringLiteral("k"), m_rowId}});
        } else {
            db.exec(QStringLiteral("insert into 图片库 (类别, 图片编号, pic) values (:a, :b, :p)"),
                    {{QStringLiteral("a"), m_category}, {QStringLiteral("b"), m_ownerId}, {QStringLiteral("p"), bytes}});
        }
    } catch (const DbError &) {
        MainWindow::ShowInfo(QStringLiteral("图片没有正确保存，请重新操作。"));
        return false;
    }
    load(m_ownerId);
    return true;
}

bool OwnerPicture::askAndRemove()
{
    if (!desktop().messages().question(QStringLiteral("询问!"), QStringLiteral("是否删除图片!")))
        return false;
    if (!hasRow())
        return false;
    DM()->main().exec(QStringLiteral("delete from 图片库 where 编号=:k"), {{QStringLiteral("k"), m_rowId}});
    m_rowId = 0;
    m_image = QImage();
    return true;
}

void OwnerPicture::showFor(PictureBox *box, int ownerId, bool adding)
{
    if (ownerId == 0 || adding) {
        load(0);
        box->showImage(QImage());
        return;
    }
    box->showImage(load(ownerId));
}

void OwnerPicture::chooseAndShow(PictureBox *box, int ownerId)
{
    if (m_ownerId != ownerId)
        load(ownerId);
    if (chooseAndStore())
        box->showImage(m_image);
}

void OwnerPicture::removeAndClear(PictureBox *box)
{
    if (askAndRemove())
        box->showImage(QImage());
}

// ---- the customer and supplier screens

namespace {
const QString kWebCaption = QStringLiteral("在线查询-");
}

MasterRecordScreen::MasterRecordScreen(MasterTexts texts, QWidget *parent) : QWidget(parent), m_texts(std::move(texts))
{
    q1 = new DataSet(this);
    q1->setObjectName(QStringLiteral("q1"));
    q1->setUpdateTable(m_texts.table);
    q1->setKeyFields(QStringLiteral("编号"));
    m_source = new DataSource(q1, this);
    m_source->setAutoEdit(false);
    m_picture = new OwnerPicture(m_texts.pictureKind);
}

MasterRecordScreen::~MasterRecordScreen()
{
    // The datasets go after this body; their last signals, and those of
    // the boxes that call the hooks (the links empty them), must not reach
    // a half-destroyed screen: its hooks are gone by now.
    disconnect(m_source, nullptr, this, nullptr);
    for (QLineEdit *box : {E1, e_name, e_region}) {
        if (box)
            disconnect(box, nullptr, this, nullptr);
    }
    delete m_picture;
}

QWidget *MasterRecordScreen::startToolbar(const char *exitName, QToolButton **exitButton, bool textOnly)
{
    QWidget *bar = newToolbar(this);
    *exitButton = namedToolButton(exitName, QStringLiteral("退出"), bar);
    b1 = namedToolButton("b1", QStringLiteral("新增"), bar);
    b2 = namedToolButton("b2", QStringLiteral("修改"), bar);
    b3 = namedToolButton("b3", QStringLiteral("删除"), bar);
    b4 = namedToolButton("b4", QStringLiteral("打印"), bar);
    if (textOnly) {
        for (QToolButton *b : {*exitButton, b1, b2, b3, b4})
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    printMenu = new QMenu(b4);
    b4->setMenu(printMenu);
    b4->setPopupMode(QToolButton::InstantPopup);
    return bar;
}

void MasterRecordScreen::finishToolbar(QWidget *bar, QVBoxLayout *root, QToolButton *exitButton,
                                       const QList<QToolButton *> &more)
{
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
    m_webButton = webButton;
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
    connect(e_region, &QLineEdit::textChanged, this, &MasterRecordScreen::regionChanged);
}

void MasterRecordScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The work area shows a maximised child again when another one is
    // maximised: the opening runs once.
    if (!m_shown) {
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
    m_shownId = -1;
    currentChanged();
}

void MasterRecordScreen::setEditing(bool editing)
{
    setBoxesEditable(editing);
    g1->setEnabled(!editing);
    if (!editing)
        regionList->setVisible(false);
}

void MasterRecordScreen::searchClick()
{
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
    const bool adding = m_state == 1;
    int id = q1->value(QStringLiteral("编号")).toInt();
    // The log line and the row go in together or not at all.
    if (!saveRecord(q1, m_texts.table, QStringLiteral("编号"), adding, &id, m_texts.notSaved, [&] {
            MainWindow::LogOperation(adding ? m_texts.logAdd : m_texts.logModify);
            storeMnemonic(q1, e_name->text());
            writeExtra();
        }))
        return;
    m_state = 0;
    s.gFormMode = 1;
    MainWindow::SetEditButtons2(b1, b2, b3, b4);
    setEditing(false);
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
    const int id = q1->value(QStringLiteral("编号")).toInt();
    if (findUsage(DM()->main(), m_texts.usage(), id)) {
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
