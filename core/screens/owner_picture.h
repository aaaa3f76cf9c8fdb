// The picture store of master records: the one 图片库 row of an owner and
// the box that shows it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QString>

namespace tavk {

// The picture box of a master record: shows an image scaled to fit and
// reports a double-click.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    void showImage(const QImage &image);

Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

// The one picture of an owner (类别 "供货商", "客户" ... and its number) in
// 图片库 on the main database.
class OwnerPicture {
public:
    explicit OwnerPicture(QString category) : m_category(std::move(category)) {}

    // Reads the owner's first picture row; a null image when there is none.
    QImage load(int ownerId);
    bool hasRow() const { return m_rowId != 0; }
    int ownerId() const { return m_ownerId; }
    QImage image() const { return m_image; }

    // Asks "是否修改图片？" or "是否新增图片？", then for a file (JPEG
    // dialog). A file that can't be read or is no picture is refused with a
    // message and nothing is written. True when a picture was stored.
    bool chooseAndStore();
    // Asks "是否删除图片!"; Yes deletes the loaded row. True when deleted.
    bool askAndRemove();

    // The screens' picture box: the owner's picture, or none while a
    // record is being added (its number is only proposed) or for id 0.
    void showFor(PictureBox *box, int ownerId, bool adding);
    // Stores a chosen picture for the owner and shows it.
    void chooseAndShow(PictureBox *box, int ownerId);
    // Deletes the owner's picture when the user agrees and empties the box.
    void removeAndClear(PictureBox *box);

    // The bytes as stored in pic: shown from the first FF D8 pair when the
    // bytes hold one, else as they are.
    static QImage imageFromStored(const QByteArray &bytes);

private:
    QString m_category;
    int m_ownerId = 0;
    qint64 m_rowId = 0;
    QImage m_image;
};

}  // namespace tavk
