// The desktop for tests: every box and dialog is scripted in advance and
// answered in order; anything unscripted is answered No / OK / cancel and
// recorded as a problem, and so is a scripted one that never came. A test
// checks problems() at its end (tests/common/testdesktop.h does it itself).
#pragma once

#include "platform/desktop.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace tavk {

class FakeMessages : public Messages {
public:
    struct Shown {
        MessageKind kind;
        QString title;
        QString text;
        MessageAnswer answer;
        bool expected;
    };

    // The next box is of this kind and its text contains textPart (an empty
    // part matches any text); a non-empty title must match exactly.
    FakeMessages &expect(MessageKind kind, const QString &textPart, MessageAnswer answer, const QString &title = {});
    FakeMessages &expectInformation(const QString &textPart) { return expect(MessageKind::Information, textPart, MessageAnswer::Ok); }
    FakeMessages &expectWarning(const QString &textPart) { return expect(MessageKind::Warning, textPart, MessageAnswer::Ok); }
    FakeMessages &expectError(const QString &textPart) { return expect(MessageKind::Error, textPart, MessageAnswer::Ok); }
    FakeMessages &expectQuestion(const QString &textPart, bool yes)
    {
        return expect(MessageKind::Question, textPart, yes ? MessageAnswer::Yes : MessageAnswer::No);
    }

    MessageAnswer show(MessageKind kind, const QString &title, const QString &text) override;
    MessageAnswer showDetailed(MessageKind kind, const QString &title, const QString &text,
                               const QString &details) override;
    // The details sections of the detailed boxes shown, in order.
    const QStringList &shownDetails() const { return m_details; }

    // Every box shown, in order.
    const QList<Shown> &shown() const { return m_shown; }
    // Texts of the boxes shown, in order.
    QStringList shownTexts() const;
    // Scripted boxes not shown yet.
    qsizetype pending() const { return m_expected.size(); }
    // Unexpected boxes and scripted boxes never shown; empty when all went
    // as scripted.
    QStringList problems() const;
    // Forgets script, record and problems.
    void reset();

private:
    QStringList m_details;
    struct Expected {
        MessageKind kind;
        QString textPart;
        QString title;
        MessageAnswer answer;
    };
    QList<Expected> m_expected;
    QList<Shown> m_shown;
    QStringList m_unexpected;
};

class FakeFileDialogs : public FileDialogs {
public:
    enum class Kind { Open, Save };
    struct Call {
        Kind kind;
        FileDialogRequest request;
        QString answer;
    };

    // The next open (save) dialog returns this path; an empty path cancels.
    FakeFileDialogs &answerOpen(const QString &path);
    FakeFileDialogs &answerSave(const QString &path);

    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;

    const QList<Call> &calls() const { return m_calls; }
    QStringList problems() const;
    void reset();

private:
    QString take(Kind kind, const FileDialogRequest &request);

    QList<QPair<Kind, QString>> m_answers;
    QList<Call> m_calls;
    QStringList m_unexpected;
};

class FakeShell : public Shell {
public:
    bool openUrl(const QUrl &url) override;
    bool openPath(const QString &path) override;

    const QList<QUrl> &openedUrls() const { return m_urls; }
    const QStringList &openedPaths() const { return m_paths; }
    void reset();

private:
    QList<QUrl> m_urls;
    QStringList m_paths;
};

class FakeClock : public Clock {
public:
    // Starts at 2026-03-01 09:00:00 unless told otherwise.
    FakeClock();
    explicit FakeClock(const QDateTime &start) : m_now(start) {}

    QDateTime now() const override { return m_now; }
    void setNow(const QDateTime &now) { m_now = now; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

class FakeHostInfo : public HostInfo {
public:
    QString computerName() const override { return m_name; }
    void setComputerName(const QString &name) { m_name = name; }

private:
    QString m_name = QStringLiteral("TESTPC");
};

class FakeSettings : public Settings {
public:
    QVariant value(const QString &key, const QVariant &defaultValue = {}) const override;
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    bool contains(const QString &key) const override { return m_values.contains(key); }
    // Removes the key and, like QSettings, every key of the group it names.
    void remove(const QString &key) override;

    const QHash<QString, QVariant> &values() const { return m_values; }

private:
    QHash<QString, QVariant> m_values;
};

// All fakes, in force while it lives.
class FakeDesktop : public Desktop {
public:
    FakeDesktop();

    FakeMessages &messages() override { return m_messages; }
    FakeFileDialogs &fileDialogs() override { return m_fileDialogs; }
    FakeShell &shell() override { return m_shell; }
    FakeClock &clock() override { return m_clock; }
    FakeHostInfo &hostInfo() override { return m_hostInfo; }
    FakeSettings &settings() override { return m_settings; }

    // Problems of the boxes and the file dialogs together.
    QStringList problems() const;

private:
    FakeMessages m_messages;
    FakeFileDialogs m_fileDialogs;
    FakeShell m_shell;
    FakeClock m_clock;
    FakeHostInfo m_hostInfo;
    FakeSettings m_settings;
    DesktopInstall m_install{this};  // last: in force only once complete
};

QString messageKindName(MessageKind kind);

}  // namespace tavk
