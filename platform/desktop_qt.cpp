/*
 * Carries out the desktop's requests with Qt's widgets and system services. Each box or file
 * dialog is built afresh on the stack over dialogParent(), run modally with exec(), and reduced to
 * a plain answer or path before it goes. File filters pass through qtFileFilter() on the way, and
 * message boxes through widenForTitle() just before they open. Settings calls go straight to one
 * QSettings object that lives as long as its owner.
 */
#include "platform/desktop_qt.h"

#include "platform/dialog_parent.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>

namespace tavk {

namespace {

QString runFileDialog(const FileDialogRequest &request, bool save)
{
    QString title = request.title;
    if (title.isEmpty())
        title = save ? QStringLiteral("另存为") : QStringLiteral("打开");
    QFileDialog dialog(dialogParent(), title, request.fileName, qtFileFilter(request.filter));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        QString suffix = request.defaultSuffix;
        // Both ".txt" and "txt" end up as "txt"; a lone "." leaves nothing and sets no suffix.
        if (suffix.startsWith(QLatin1Char('.')))
            suffix.remove(0, 1);
        if (!suffix.isEmpty())
            dialog.setDefaultSuffix(suffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty text for an empty list, which callers read as a cancel.
    return dialog.selectedFiles().value(0);
}

}  // namespace

// Call it after setWindowTitle(), since the width is taken from the title at that moment. Each
// call adds another spacer, so once per box is enough.
void widenForTitle(QMessageBox &box)
{
    // A message box sizes itself to its text; a short text under a long
    // title would cut the title in the title bar. The window manager's
    // buttons and the icon take about 120 pixels beside it.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    // Relies on QMessageBox laying itself out in a grid; with another layout the box just keeps
    // its own width.
    if (!grid)
        return;
    QFont titleFont = box.font();
    // Measured in bold, the wider case, so that a title bar with bold text has room too.
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 120;
    // An empty row below the others, zero pixels high and across all columns, forces the width: a
    // title of 300 pixels asks for 420.
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

MessageAnswer QtMessages::show(MessageKind kind, const QString &title, const QString &text)
{
    // The base class forwards the other way, from showDetailed() to show(), so without the
    // override of showDetailed() below the two would call each other endlessly.
    return showDetailed(kind, title, text, QString());
}

MessageAnswer QtMessages::showDetailed(MessageKind kind, const QString &title, const QString &text,
                                       const QString &details)
{
    QMessageBox box(dialogParent());
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.setWindowTitle(title);
    // Texts carry names typed by users; never let them turn into markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (kind) {
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageKind::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (kind == MessageKind::Question) {
        QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        // Enter means Yes, while Escape or closing the window means No.
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        widenForTitle(box);
        box.exec();
        // The button is compared by pointer because buttons added by role have no standard code
        // for exec() to return. Whatever is not Yes counts as No.
        return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    widenForTitle(box);
    box.exec();
    return MessageAnswer::Ok;
}

QString QtFileDialogs::openFileName(const FileDialogRequest &request) { return runFileDialog(request, false); }
QString QtFileDialogs::saveFileName(const FileDialogRequest &request) { return runFileDialog(request, true); }

// Walks the "|" parts in pairs. "盘点文件(*.txt)|*.txt|所有文件|*.*" gives "盘点文件(*.txt);;所有文件 (*.*)": the
// first description already ends with its patterns, the second gets them appended.
QString qtFileFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // value() yields an empty text when the last description has no partner, where parts[i +
        // 1] would run past the end; the pair then falls back to "*".
        QString patterns = parts.value(i + 1).trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Folds the gaps left by the replacement: "*.a; *.b" becomes "*.a *.b" with one space.
        patterns = patterns.simplified();
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        // Qt reads the patterns from the last parentheses; a description that
        // already ends with exactly these patterns needs no second pair.
        const QString tail = QLatin1Char('(') + patterns + QLatin1Char(')');
        QString described = description;
        described.replace(QRegularExpression(QStringLiteral("\\s*;\\s*")), QStringLiteral(" "));
        if (described.endsWith(tail))
            out << description;
        else
            out << (description.isEmpty() ? tail : description + QLatin1Char(' ') + tail);
    }
    return out.join(QStringLiteral(";;"));
}

// An invalid address is refused here, before the system is asked.
bool QtShell::openUrl(const QUrl &url) { return url.isValid() && QDesktopServices::openUrl(url); }

bool QtShell::openPath(const QString &path)
{
    // fromLocalFile() keeps characters such as "#" part of the file name; parsed as an address,
    // the rest of the name would become a fragment.
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QDateTime QtClock::now() const { return QDateTime::currentDateTime(); }

// Longer names are cut, so two computers that differ only after the fifteenth character report the
// same name.
QString QtHostInfo::computerName() const { return QSysInfo::machineHostName().left(15); }

QtSettings::QtSettings()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TAVK"),
                                             QStringLiteral("TAVK")))
{
}

// INI files hold text, so a number written in one run can come back as a string in the next; read
// it with toInt() and the like.
QtSettings::QtSettings(const QString &iniFile) : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
QtSettings::~QtSettings() = default;

QVariant QtSettings::value(const QString &key, const QVariant &defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void QtSettings::setValue(const QString &key, const QVariant &value) { m_settings->setValue(key, value); }
bool QtSettings::contains(const QString &key) const { return m_settings->contains(key); }
// Takes the keys below the named group as well, and an empty key removes everything;
// FakeSettings::remove() mirrors both.
void QtSettings::remove(const QString &key) { m_settings->remove(key); }

// Members go in reverse order, so m_install ends first and the desktop is out of force before its
// parts are destroyed.
QtDesktop::QtDesktop() = default;

}  // namespace tavk
