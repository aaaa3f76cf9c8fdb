// The shared helpers of the main window: boxes, numbers, the operation log,
// stamps, the button bar, record navigation, pictures and pinyin initials.
// Printing through templates is in main_window_print.cpp.
#include "core/shell/main_window.h"
#include "core/services/operation_log.h"

#include "core/services/data_module.h"
#include "core/shell/login_dialog.h"
#include "core/services/numbering.h"
#include "core/services/paths.h"
#include "core/shell/screen_registry.h"
#include "core/shell/web_page.h"
#include "core/services/session.h"
#include "platform/dataset.h"
#include "platform/desktop.h"
#include "platform/gbk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

namespace tavk {

namespace {

const QString kHelperInfoTitle = QStringLiteral("温馨提示 ");

// A null pointer or a widget that is no button gives an empty text. That equals neither caption
// the callers test for, so SearchDocuments then takes the document as not being edited, while
// ShowQuickNewProduct goes on to open its dialog.
QString buttonText(QWidget *w)
{
    auto *b = qobject_cast<QAbstractButton *>(w);
    return b ? b->text() : QString();
}

void setCaption(QWidget *w, const QString &text, const QColor &color)
{
    auto *b = qobject_cast<QAbstractButton *>(w);
    if (!b)
        return;
    b->setText(text);
    QPalette pal = b->palette();
    // Push buttons draw their text with ButtonText, check boxes and radio buttons with WindowText;
    // both are set so that the colour shows on either kind.
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::WindowText, color);
    b->setPalette(pal);
}

// The button bar of the document screens (gFormMode 0 editing, 1 browsing).
void setEditButtons(QWidget *add, QWidget *modify, std::initializer_list<QWidget *> others)
{
    const int mode = session().gFormMode;
    if (mode != 0 && mode != 1)
        return;
    const bool editing = mode == 0;
    const QColor color = editing ? QColor(Qt::red) : QColor(Qt::black);
    // These captions are also state: SearchDocuments refuses while the add button reads "确定", and
    // ShowQuickNewProduct returns while it reads "新增". Changing a text here means changing those
    // comparisons too.
    setCaption(add, editing ? QStringLiteral("确定") : QStringLiteral("新增"), color);
    setCaption(modify, editing ? QStringLiteral("取消") : QStringLiteral("修改"), color);
    for (QWidget *w : others) {
        // A null entry is skipped, so a bar with fewer buttons can pass null for the ones it
        // lacks.
        if (w)
            w->setEnabled(!editing);
    }
}

// A file that cannot be read gives a null pixmap, which blanks the button or label instead of
// keeping its old picture. LoadButtonImage tests for the file first; showStamp does not, so a
// missing stamp file leaves an empty stamp.
void setButtonPicture(QWidget *w, const QString &file)
{
    const QPixmap picture(file);
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setIcon(QIcon(picture));
        if (!picture.isNull()) {
            // A picture larger than a button of fixed size (the stamps) is
            // shown whole, scaled down, rather than cut at its edges.
            QSize size = picture.size();
            // The maximum size is the button's real limit only when its size was fixed or capped;
            // otherwise it is Qt's very large default and the picture keeps its own size. Four
            // pixels stay free on each side: a 100 x 50 picture on a button capped at 68 x 68 has
            // room for 60 x 60 and is drawn at 60 x 30.
            const QSize room = b->maximumSize() - QSize(8, 8);
            if (size.width() > room.width() || size.height() > room.height())
                size.scale(room, Qt::KeepAspectRatio);
            // Without this the icon would be drawn at the style's default icon size, whatever the
            // size of the picture.
            b->setIconSize(size);
        }
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setPixmap(picture);
    }
}

// A stamp: the first picture when the select finds a row, else the second.
void showStamp(QWidget *stamp, const QString &sql, const QString &no, const char *yes, const char *no_)
{
    const QString folder = printDir();
    session().gSqlText = folder;
    // Each statement passed in must name its one parameter "a", which receives the document
    // number. Only the presence of a row counts; the selected value is not read.
    const bool found = !DM()->main().select(sql, {{QStringLiteral("a"), no}}).isEmpty();
    setButtonPicture(stamp, folder + QLatin1String(found ? yes : no_));
}

// The letters of GB2312 level 1 by 区位 code (区 × 100 + 位).
struct InitialRange {
    char letter;
    int first;
    int last;
};
// The ranges are inclusive, ascending and without gaps, which works because GB2312 level 1 is
// sorted by pinyin. I, U and V are missing because no Mandarin syllable starts with them. Level 2
// is sorted by radical, so it cannot be covered by ranges like these.
constexpr InitialRange kInitials[] = {
    {'A', 1601, 1636}, {'B', 1637, 1832}, {'C', 1833, 2077}, {'D', 2078, 2273}, {'E', 2274, 2301},
    {'F', 2302, 2432}, {'G', 2433, 2593}, {'H', 2594, 2786}, {'J', 2787, 3105}, {'K', 3106, 3211},
    {'L', 3212, 3471}, {'M', 3472, 3634}, {'N', 3635, 3722}, {'O', 3723, 3729}, {'P', 3730, 3857},
    {'Q', 3858, 4026}, {'R', 4027, 4085}, {'S', 4086, 4389}, {'T', 4390, 4557}, {'W', 4558, 4683},
    {'X', 4684, 4924}, {'Y', 4925, 5248}, {'Z', 5249, 5589},
};

}  // namespace

// ---- boxes

void MainWindow::ShowInfo(const QString &text) { desktop().messages().information(kHelperInfoTitle, text); }

// The answer is negated here but not in ConfirmDelete, so true means "stop" from this one and "go
// ahead" from the other.
bool MainWindow::AskDeclined(const QString &text) { return !desktop().messages().question(QStringLiteral("操作提示"), text); }

bool MainWindow::ConfirmDelete()
{
    return desktop().messages().question(QStringLiteral("警告!"),
                                         QStringLiteral("数据被删除后将不能恢复,你是否确实删除该记录!"));
}

bool MainWindow::CheckEmpty(DataSet *query)
{
    // A null or closed dataset returns false without a message, so false does not prove that there
    // is a row to work on.
    if (!query || !query->isOpen() || query->recordCount() > 0)
        return false;
    ShowInfo(QStringLiteral("没有数据可以进行操作,请先输入数据!"));
    return true;
}

void MainWindow::ShowSaveFirst() { ShowInfo(QStringLiteral("业务正在进行中,请先保存单据!")); }
void MainWindow::ShowRecordInUse() { ShowInfo(QStringLiteral("本条记录已产生数据,不能更改或删除!")); }
void MainWindow::ShowAuditedLocked()
{
    ShowInfo(QStringLiteral("业务已审核,不能更改或删除,如要继续操作,请先执行反审核~!"));
}
void MainWindow::ShowSettledLocked() { ShowInfo(QStringLiteral("本单据已收或付款,不能更改或删除,请与上级联系!")); }
void MainWindow::ShowSystemData() { ShowInfo(QStringLiteral("系统数据,不能删除或修改！")); }
void MainWindow::ShowDeleted() { ShowInfo(QStringLiteral("数据删除成功！")); }
void MainWindow::ShowUnsaved() { ShowInfo(QStringLiteral("尚有数据未保存，请先保存数据！")); }

// ---- numbers

QString MainWindow::NewDocumentNo(const QString &prefix, const QString &table, const QString &column)
{
    // The namespace qualifier is needed: inside the class the bare name finds this member first,
    // and the call would recurse without end.
    return tavk::NewDocumentNo(prefix, table, column);
}

QString MainWindow::NewSequenceNo(const QString &prefix, const QString &table, const QString &column)
{
    return tavk::NewSequenceNo(prefix, table, column);
}

QString MainWindow::MakeBarcode(const QString &number) { return tavk::MakeBarcode(number); }

int MainWindow::NextId(const QString &table, const QString &column) { return tavk::NextId(DM()->main(), table, column); }

// ---- operation log

void MainWindow::LogOperation(const QString &text)
{
    writeOperationLog(DM()->main(), text);
}

// ---- stamps

void MainWindow::ShowAuditStamp(QWidget *stampButton, const QString &no)
{
    // A document with no row here, or whose 审核 is 0 or NULL, gets the second picture, since
    // NULL<>0 is not true in SQL.
    showStamp(stampButton, QStringLiteral("select 单号 from 财_审核 where 单号=:a and 审核<>0 limit 1"), no, "ysk.bmp",
              "wsk.bmp");
}

void MainWindow::ShowSettledStamp(QWidget *stampButton, const QString &no)
{
    // One row with 结算 set is enough for the settled stamp, even when other rows of the same number
    // are still open.
    showStamp(stampButton, QStringLiteral("select 单号 from 财_借贷表 where 单号=:a and 结算<>0 limit 1"), no, "yjs.bmp",
              "wjs.bmp");
}

// ---- other helpers

Money MainWindow::RoundMoney(const Money &value) { return value.rounded(2); }

void MainWindow::FillComboBox(QWidget *combo, const QString &sql, const QString &field,
                            const QList<QPair<QString, QVariant>> &params)
{
    auto *box = qobject_cast<QComboBox *>(combo);
    if (!box)
        return;
    // The old entries go before the select runs, so a failing select or a missing field leaves the
    // combo empty and the exception goes on to the caller.
    box->clear();
    box->setEditText(QString());
    const DbRows rows = DM()->main().select(sql, params);
    const int column = rows.columnIndex(field);
    if (column < 0)
        throw DbError(QStringLiteral("查询结果中没有字段：") + field, sql);
    QStringList items;
    items.reserve(rows.size());
    for (const QVariantList &row : rows.rows)
        items << values::toText(Db::fromDb(row[column]));
    // Values are added one per row, duplicates included. Qt normally makes the first entry current
    // when an empty combo is filled, so a caller that wants no selection must reset the index
    // afterwards.
    box->addItems(items);
}

void MainWindow::SearchDocuments(QWidget *addButton, QWidget *searchBox, DataSet *query, const QString &sql,
                               const QList<QPair<QString, QVariant>> &params)
{
    // Editing is recognised by the caption setEditButtons gave the button, not by gFormMode, so
    // the test follows the bar that was passed in.
    if (buttonText(addButton) == QStringLiteral("确定")) {
        ShowInfo(QStringLiteral("单据在新增或修改状态下不能查询，查询操作取消~！"));
        return;
    }
    QString text;
    if (auto *edit = qobject_cast<QLineEdit *>(searchBox))
        text = edit->text();
    else if (auto *box = qobject_cast<QComboBox *>(searchBox))
        text = box->currentText();
    // The text is only checked for being filled in, and blanks alone count as empty. It is not put
    // into the statement: the caller must already have worked it into sql or params.
    if (text.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请先输入业务单号或选择查询数据~！"));
        if (searchBox)
            searchBox->setFocus();
        return;
    }
    if (!query)
        return;
    // The old result is closed before its statement is replaced, and the parameters are set on the
    // new statement before it is opened.
    query->close();
    query->setSql(sql);
    for (const auto &p : params)
        query->setParam(p.first, p.second);
    query->open();
    const int count = query->recordCount();
    if (count > 0) {
        query->last();
        ShowInfo(QStringLiteral("共查询业务单据共：") + QString::number(count) + QStringLiteral(" 单"));
    } else {
        // The query stays open with no rows after a search without hits, so the previous result is
        // gone from the screen's dataset.
        ShowInfo(QStringLiteral("按查找条件没有查找到业务数据，请重新输入查找条件再次查询！"));
    }
}

void MainWindow::ClearStatusPanes()
{
    // The first pane, with the user, is kept, and so is the fourth, which the clock tick rewrites
    // anyway.
    m_s2->clear();
    m_s3->clear();
}

void MainWindow::SetEditButtons1(QWidget *addButton, QWidget *modifyButton, QWidget *other)
{
    setEditButtons(addButton, modifyButton, {other});
}

void MainWindow::SetEditButtons2(QWidget *addButton, QWidget *modifyButton, QWidget *other1, QWidget *other2)
{
    setEditButtons(addButton, modifyButton, {other1, other2});
}

void MainWindow::SetEditButtons4(QWidget *addButton, QWidget *modifyButton, QWidget *other1, QWidget *other2,
                               QWidget *other3, QWidget *other4)
{
    setEditButtons(addButton, modifyButton, {other1, other2, other3, other4});
}

void MainWindow::NextRecord(DataSet *query)
{
    if (!query || !query->isOpen())
        return;
    // Record numbers count from 1, so the last record's number equals the count: with 5 rows,
    // record 4 moves on to 5, and record 5 gives the message instead.
    if (query->recNo() >= query->recordCount())
        ShowInfo(QStringLiteral("已经是最后一条记录~!"));
    else
        query->next();
}

void MainWindow::PriorRecord(DataSet *query)
{
    if (!query || !query->isOpen())
        return;
    if (query->recNo() <= 1)
        ShowInfo(QStringLiteral("已经是最上一条记录~!"));
    else
        query->prior();
}

bool MainWindow::ActivateOpenForm(const QString &className)
{
    // Our form classes live in a namespace; callers may name them without.
    auto shortName = [](const QString &name) { return name.section(QStringLiteral("::"), -1); };
    // The text after the last "::" is kept, so "tavk::TproPFfrm" and "TproPFfrm" look for the same
    // form.
    const QString wanted = shortName(className);
    if (wanted.isEmpty())
        return false;
    auto matches = [&](const QWidget *w) {
        return w && formNameOf(w->metaObject()) == wanted;
    };

    // Child windows are searched before top-level ones, and the first match wins. Unlike the
    // second loop, this one does not skip a hidden window but shows it again.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        QWidget *form = sub->widget();
        if (!matches(form))
            continue;
        // A plain show() would leave a minimized window minimized.
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        // The form inside can be hidden on its own while its frame is visible, so it is shown
        // separately.
        form->show();
        sub->raise();
        m_mdi->setActiveSubWindow(sub);
        form->setFocus();
        return true;
    }
    // Closed windows of our screens are deleted; a hidden one is not open.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The main window is itself a top-level widget and is left out, so asking for its own form
        // name does not find it.
        if (w == this || w->isHidden() || !matches(w))
            continue;
        if (w->isMinimized())
            w->showNormal();
        else
            w->show();
        w->raise();
        w->activateWindow();
        w->setFocus();
        return true;
    }
    return false;
}

void MainWindow::ShowQuickNewProduct(QWidget *addButton, int callerCode)
{
    // Only the browsing caption stops the call; any other text passes, not just "确定".
    if (buttonText(addButton) == QStringLiteral("新增"))
        return;
    ScreenOpening opening;
    opening.rights = {47};
    // The code is captured by value and set by openScreen through this callback, so nothing is
    // written to the session here.
    opening.setBefore = [callerCode] { session().gNewProductCaller = callerCode; };
    opening.how = ScreenHow::Modal;
    opening.caption = QStringLiteral("商品管理系统");
    openScreen(QStringLiteral("TproPFfrm"), opening);
}

void MainWindow::ShowWebPage(const QString &page)
{
    // The two parts are joined as they stand, with no slash added between them.
    const QUrl url(session().gHelpBaseUrl + page);
    // The help address is a setting anyone may type: only web addresses
    // open, never a local file or a program's scheme.
    if (!isWebAddress(url)) {
        ShowInfo(QStringLiteral("帮助网址不是有效的 http:// 或 https:// 地址，请在系统设置中检查：") + url.toString());
        return;
    }
    if (webEngineUsable() && screenRegistry().hasFactory(QStringLiteral("Twebshow"))) {
        const OpenOutcome out = openScreen(QStringLiteral("Twebshow"));
        // The cast gives null when no screen was opened or another kind of screen came back; the
        // address then goes to the system's browser below.
        if (auto *window = qobject_cast<WebPageWindow *>(out.screen)) {
            window->navigate(url);
            return;
        }
    }
    if (!desktop().shell().openUrl(url))
        ShowInfo(QStringLiteral("无法打开网页：") + url.toString());
}

void MainWindow::TileGraphic(QPainter &painter, const QRect &rect, const QPixmap &graphic)
{
    const int w = graphic.width(), h = graphic.height();
    // An empty picture must stop here: the steps below would be 0 and the loops would never end.
    if (w <= 0 || h <= 0)
        return;
    // QRect::right() is left + width - 1, so the exclusive edge is computed by hand. For a width
    // of 100 and tiles of 40 from 0, copies start at 0, 40 and 80, and the last one reaches 120:
    // the painter's clipping has to cut the overhang.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    int x = rect.left();
    do {
        int y = rect.top();
        do {
            painter.drawPixmap(x, y, graphic);
            y += h;
        } while (y < bottom);
        x += w;
    } while (x < right);
}

int MainWindow::FindJpegStart(const QByteArray &bytes)
{
    return int(bytes.indexOf(QByteArrayView("\xFF\xD8", 2)));
}

void MainWindow::LoadPictureField(DataSet *dataSet)
{
    if (!dataSet)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("选择图片");
    // The filter is a list of description|pattern pairs, not Qt's form with double semicolons.
    request.filter = QStringLiteral("图片文件(*.jpg;*.jpeg;*.bmp;*.gif;*.ico)|*.jpg;*.jpeg;*.bmp;*.gif;*.ico|所有文件|*.*");
    const QString path = desktop().fileDialogs().openFileName(request);
    if (path.isEmpty())
        return;

    // Read before the field is written, because writing can itself put the row into edit, and the
    // failure branch needs to know who started the editing.
    const bool wasEditing = dataSet->isEditing();
    QVariant before;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the picture");
        const QByteArray bytes = file.readAll();
        // Fields count from 0, so this is the second one.
        Field field = dataSet->field(1);
        if (!field.isValid())
            throw std::runtime_error("no picture field");
        before = field.value();
        field.setValue(bytes);
        // Posting saves the whole record, so other changes pending in a row under edit are stored
        // together with the picture.
        dataSet->post();
    } catch (...) {
        // Leave the record as it was: a row we put into edit is cancelled,
        // a row the user is editing gets its old picture back.
        try {
            if (!wasEditing && dataSet->isEditing())
                dataSet->cancel();
            else if (wasEditing && dataSet->fieldCount() > 1)
                dataSet->field(1).setValue(before);
        } catch (...) {
        }
        // The message also appears when undoing fails, since exceptions from that step are
        // swallowed; none leaves this method from the load itself.
        ShowInfo(QStringLiteral("图片没有正确保存，请重新操作。"));
    }
}

void MainWindow::StyleToolbar(QWidget *toolbar)
{
    if (!toolbar)
        return;
    LoginDialog::LoadTexture(toolbar);
    toolbar->setFont(QFont(QStringLiteral("宋体"), 10));
}

void MainWindow::LoadButtonImage(QWidget *button, const QString &fileName)
{
    const QString file = imageDir() + fileName;
    // When the file is missing the button keeps the picture it has.
    if (QFile::exists(file))
        setButtonPicture(button, file);
}

void MainWindow::GetPinyinInitials(const QString &text, QString &result)
{
    // The result is appended to, not cleared, so a caller reusing a string must empty it first.
    // "A中1" adds "AZ1".
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            result += c;
            continue;
        }
        // Characters outside the 16-bit range arrive as two halves, neither of which can be
        // converted alone; both are passed over.
        if (c.isSurrogate())
            continue;
        const QByteArray bytes = toGbk(QStringView(&c, 1));
        if (bytes.size() != 2)
            continue;
        const int first = uchar(bytes[0]), second = uchar(bytes[1]);
        // GBK also uses bytes below A0 for its additions to GB2312; those characters have no place
        // in the table and would give misleading codes.
        if (first < 0xA0 || second < 0xA0)
            continue;
        // Short for (first - 160) * 100 + (second - 160). 中 is D6 D0, so 214 * 100 + 208 - 16160 =
        // 5448, which lies in the range of Z. A full-width comma, A3 AC, gives 312, below the
        // first range, and adds nothing.
        const int code = first * 100 + second - 16160;
        for (const InitialRange &r : kInitials) {
            if (code >= r.first && code <= r.last) {
                result += QLatin1Char(r.letter);
                break;
            }
        }
    }
}

}  // namespace tavk
