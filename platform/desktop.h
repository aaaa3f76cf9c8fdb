// The desktop as the screens see it: message boxes, file dialogs, the
// browser and file explorer, the clock, the computer name and the per-user
// settings. Each is a small interface; the program runs on the Qt versions
// (desktop_qt.h), tests on fakes that script the answers (desktop_fake.h).
// Screens reach them through tavk::desktop().
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace tavk {

// The four boxes of the program. A question has the buttons Yes and No, the
// others one OK button.
enum class MessageKind { Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Yes, No };

class Messages {
public:
    virtual ~Messages() = default;

    // Shows a modal box and returns the button pressed: Ok for the one-button
    // boxes, Yes or No for a question.
    virtual MessageAnswer show(MessageKind kind, const QString &title, const QString &text) = 0;
    // A box with a details section for the administrator (a server's own
    // text) behind its text.
    virtual MessageAnswer showDetailed(MessageKind kind, const QString &title, const QString &text, const QString &details)
    {
        Q_UNUSED(details);
        return show(kind, title, text);
    }

    void information(const QString &title, const QString &text) { show(MessageKind::Information, title, text); }
    void warning(const QString &title, const QString &text) { show(MessageKind::Warning, title, text); }
    void error(const QString &title, const QString &text) { show(MessageKind::Error, title, text); }
    // True when the answer is Yes.
    bool question(const QString &title, const QString &text)
    {
        return show(MessageKind::Question, title, text) == MessageAnswer::Yes;
    }
};

// What a file dialog starts with. The filter may be written the Windows way
// ("盘点文件(*.txt)|*.txt|所有文件|*.*") or the Qt way ("盘点文件 (*.txt)").
// fileName is the proposed name, with or without a folder. defaultSuffix
// (with or without the dot) is added to a saved name typed without one.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString fileName;
    QString defaultSuffix;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's full path, or an empty text when cancelled.
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
};

// Hands addresses and files to the system. Build the address with QUrl and
// QUrlQuery so that every part is encoded; nothing goes through a command
// line.
class Shell {
public:
    virtual ~Shell() = default;
    // In the system's web browser. False when the system refused.
    virtual bool openUrl(const QUrl &url) = 0;
    // A file with the program that the system associates with it, a folder
    // in the file manager.
    virtual bool openPath(const QString &path) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time.
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class HostInfo {
public:
    virtual ~HostInfo() = default;
    // The computer's network name, at most 15 characters.
    virtual QString computerName() const = 0;
};

// Per-user values that outlive the run (grid column layouts and the like).
// Keys may hold "/" to form groups.
class Settings {
public:
    virtual ~Settings() = default;
    virtual QVariant value(const QString &key, const QVariant &defaultValue = {}) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual void remove(const QString &key) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual Messages &messages() = 0;
    virtual FileDialogs &fileDialogs() = 0;
    virtual Shell &shell() = 0;
    virtual Clock &clock() = 0;
    virtual HostInfo &hostInfo() = 0;
    virtual Settings &settings() = 0;
};

// The desktop in force. Ends the program with a clear message when none is:
// code that runs without one (a test that forgot its fakes) must not fall
// back to real modal boxes that nobody can answer.
Desktop &desktop();
bool hasDesktop();

// Puts a desktop in force while the object lives; when it goes, the newest
// install still alive is in force again (so installs nest like scopes). QtDesktop and FakeDesktop hold
// one, so creating them is enough.
class DesktopInstall {
public:
    explicit DesktopInstall(Desktop *desktop);
    ~DesktopInstall();
    DesktopInstall(const DesktopInstall &) = delete;
    DesktopInstall &operator=(const DesktopInstall &) = delete;

private:
    Desktop *m_desktop;
};

}  // namespace tavk
