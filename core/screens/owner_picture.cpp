/*
 * Keeps one picture per owner in a database table and shows it in a label. load remembers the
 * owner, the row number and the decoded image, and storing and deleting work on that remembered
 * state, so a load has to come first. After a store the row is read back, which gives an inserted
 * row its number for the next change or delete.
 */
#include "core/screens/owner_picture.h"

#include "core/services/data_module.h"
#include "core/shell/main_window.h"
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

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(160, 120);
    setFrameShape(QFrame::StyledPanel);
    setToolTip(QStringLiteral("双击可保存图片"));
}

void PictureBox::showImage(const QImage &image)
{
    // A null image empties the label. Others are fitted once to the box's present size with their
    // proportions kept: 800x400 in a 160x120 box becomes 160x80. A later resize does not scale the
    // pixmap again.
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

QImage OwnerPicture::imageFromStored(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    const int start = MainWindow::FindJpegStart(bytes);
    QImage image;
    // An FF D8 pair can also occur by chance inside another format. When the part from there does
    // not decode, the whole value is tried below.
    if (start >= 0) {
        image = QImage::fromData(bytes.mid(start));
        if (!image.isNull())
            return image;
    }
    return QImage::fromData(bytes);
}

QImage OwnerPicture::load(int ownerId)
{
    // Reset before the query, so that an owner without a row, or a select that throws, leaves no
    // earlier owner's row number for an update or delete to hit.
    m_ownerId = ownerId;
    m_rowId = 0;
    m_image = QImage();
    if (ownerId == 0)
        return m_image;
    // With several rows the lowest 编号 wins, and later changes touch that row alone.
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
    // The format is judged by content: a PNG renamed to .jpg passes, and its bytes are stored
    // unchanged.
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
    // The owner stays remembered, so chooseAndStore can insert a new picture without another load.
    m_rowId = 0;
    m_image = QImage();
    return true;
}

void OwnerPicture::showFor(PictureBox *box, int ownerId, bool adding)
{
    if (ownerId == 0 || adding) {
        // Forgets the owner and row too, so chooseAndStore and askAndRemove do nothing for a
        // record still being added.
        load(0);
        box->showImage(QImage());
        return;
    }
    box->showImage(load(ownerId));
}

void OwnerPicture::chooseAndShow(PictureBox *box, int ownerId)
{
    // hasRow must speak of this owner, since it decides between update and insert.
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

}  // namespace tavk

#include "moc_owner_picture.cpp"
