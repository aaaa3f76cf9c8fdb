// The desktop on Qt: what the program runs on.
#pragma once

#include "platform/desktop.h"

#include <memory>

class QMessageBox;
class QSettings;
class QWidget;

namespace tavk {

// Message boxes with Chinese buttons ("确定"; "是"/"否"), plain text only,
// over the active window.
class QtMessages : public Messages {
public:
    MessageAnswer show(MessageKind kind, const QString &title, const QString &text) override;
    MessageAnswer showDetailed(MessageKind kind, const QString &title, const QString &text,
                               const QString &details) override;
};

// Makes the box at least as wide as its title needs in the title bar.
void widenForTitle(QMessageBox &box);

class QtFileDialogs : public FileDialogs {
public:
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
};

// A filter in Qt's form: "描述|*.a;*.b|..." pairs become "描述 (*.a *.b);;...";
// a filter without "|" is taken as Qt's form already.
QString qtFileFilter(const QString &filter);

class QtShell : public Shell {
public:
    bool openUrl(const QUrl &url) override;
    bool openPath(const QString &path) override;
};

class QtClock : public Clock {
public:
    QDateTime now() const override;
};

class QtHostInfo : public HostInfo {
public:
    QString computerName() const override;
};

class QtSettings : public Settings {
public:
    // The user's store of the organisation "TAVK".
    QtSettings();
    // An INI file of its own (tools and tests).
    explicit QtSettings(const QString &iniFile);
    ~QtSettings() override;

    QVariant value(const QString &key, const QVariant &defaultValue = {}) const override;
    void setValue(const QString &key, const QVariant &value) override;
    bool contains(const QString &key) const override;
    void remove(const QString &key) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

// Everything above, in force while it lives: main() creates one.
class QtDesktop : public Desktop {
public:
    QtDesktop();

    QtMessages &messages() override { return m_messages; }
    QtFileDialogs &fileDialogs() override { return m_fileDialogs; }
    QtShell &shell() override { return m_shell; }
    QtClock &clock() override { return m_clock; }
    QtHostInfo &hostInfo() override { return m_hostInfo; }
    QtSettings &settings() override { return m_settings; }

private:
    QtMessages m_messages;
    QtFileDialogs m_fileDialogs;
    QtShell m_shell;
    QtClock m_clock;
    QtHostInfo m_hostInfo;
    QtSettings m_settings;
    DesktopInstall m_install{this};  // last: in force only once complete
};

}  // namespace tavk
