// Small helpers the tests of several areas share: amounts written as a user
// types them, the text of a PDF and the picture a stamp button shows.
#pragma once

#include "platform/money.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <optional>

namespace tavk::test {

// An exact amount from its text ("12.5"), as a user types it.
// A text that is no amount is a fault of the test itself.
inline Money M(const char *text)
{
    const std::optional<Money> v = Money::parse(QString::fromUtf8(text));
    if (!v)
        qFatal("not an amount in a test: %s", text);
    return *v;
}

// The same amount as a dataset or a report holds it.
inline QVariant moneyValue(const char *text) { return Money::fromString(QString::fromUtf8(text)).toVariant(); }

// The text of a PDF through poppler's pdftotext, without white space and
// with compatibility forms folded (the CJK fonts share some glyphs with the
// Kangxi radicals).
inline QString pdfText(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext (poppler-utils) is not installed>");
    QProcess p;
    p.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// A picture in one pixel format, so two pictures compare by their pixels.
inline QImage rgbImage(const QImage &i) { return i.convertToFormat(QImage::Format_RGB32); }

// The picture a stamp button shows.
// The stamp's picture as it was set (the button may show it scaled down).
inline QImage stampImage(const QPushButton &b)
{
    return rgbImage(b.icon().pixmap(b.icon().availableSizes().value(0, b.iconSize())).toImage());
}

// What typing does to a box (QTest types Latin-1 keys only): the text and
// the signal of an edit by the user.
inline void typeText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

inline void typeText(QPlainTextEdit *edit, const QString &text) { edit->setPlainText(text); }

// A drop-down choice as the user makes it: the item becomes current and the
// box reports it activated.
inline void chooseItem(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

// The texts of a drop-down list, in order.
inline QStringList comboItems(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}  // namespace tavk::test
