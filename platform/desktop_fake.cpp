/*
 * Stands in for the boxes, dialogs, shell, clock and settings with objects that answer at once
 * from memory. Boxes and file dialogs share one scheme: a test queues answers, each call compares
 * itself with the head of the queue, and a match takes that entry off, while a mismatch leaves it
 * there and records a problem. Answers therefore have to be queued before the tested code asks,
 * and problems() gives its verdict once that code has finished.
 */
#include "platform/desktop_fake.h"

#include "platform/guarded_application.h"

namespace tavk {

QString messageKindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("information");
    case MessageKind::Warning: return QStringLiteral("warning");
    case MessageKind::Error: return QStringLiteral("error");
    case MessageKind::Question: return QStringLiteral("question");
    }
    return {};
}

// ---- messages

FakeMessages &FakeMessages::expect(MessageKind kind, const QString &textPart, MessageAnswer answer, const QString &title)
{
    // Expected is filled by position, and there the title comes before the answer, unlike in the
    // parameter list.
    m_expected.append({kind, textPart, title, answer});
    return *this;
}

MessageAnswer FakeMessages::showDetailed(MessageKind kind, const QString &title, const QString &text,
                                         const QString &details)
{
    // Kept apart from m_shown: plain boxes add nothing here, so entry n of the details need not
    // belong to box n of shown().
    m_details << details;
    return show(kind, title, text);
}

MessageAnswer FakeMessages::show(MessageKind kind, const QString &title, const QString &text)
{
    if (!m_expected.isEmpty()) {
        const Expected &next = m_expected.first();
        // Only the head of the script is tried, so order counts: with a warning queued before a
        // question, a question shown first is unexpected and the warning stays queued.
        if (next.kind == kind && text.contains(next.textPart) && (next.title.isEmpty() || next.title == title)) {
            // Copied out first, because next refers into the list and would dangle after
            // removeFirst().
            const MessageAnswer answer = next.answer;
            m_expected.removeFirst();
            m_shown.append({kind, title, text, answer, true});
            return answer;
        }
    }
    // The safe answer: a question declined, so nothing is written on a box
    // the test did not foresee.
    const MessageAnswer answer = kind == MessageKind::Question ? MessageAnswer::No : MessageAnswer::Ok;
    // One arg() call fills all three places in a single pass, so a "%1" inside a box's own title
    // or text stays as it is.
    QString problem = QStringLiteral("unexpected %1 box \"%2\": %3").arg(messageKindName(kind), title, text);
    if (!m_expected.isEmpty()) {
        const Expected &next = m_expected.first();
        problem += QStringLiteral(" (expected next: %1 box containing \"%2\"%3)")
                       .arg(messageKindName(next.kind), next.textPart,
                            next.title.isEmpty() ? QString() : QStringLiteral(" titled \"%1\"").arg(next.title));
    }
    m_unexpected.append(problem);
    m_shown.append({kind, title, text, answer, false});
    return answer;
}

QStringList FakeMessages::shownTexts() const
{
    QStringList texts;
    for (const Shown &s : m_shown)
        texts << s.text;
    return texts;
}

QStringList FakeMessages::problems() const
{
    // Entries still queued count as never shown, so a call halfway through a script also reports
    // the boxes yet to come. Nothing is cleared by asking.
    QStringList list = m_unexpected;
    for (const Expected &e : m_expected)
        list << QStringLiteral("expected %1 box containing \"%2\" was never shown").arg(messageKindName(e.kind), e.textPart);
    return list;
}

void FakeMessages::reset()
{
    m_expected.clear();
    m_shown.clear();
    m_details.clear();
    m_unexpected.clear();
}

// ---- file dialogs

FakeFileDialogs &FakeFileDialogs::answerOpen(const QString &path)
{
    m_answers.append({Kind::Open, path});
    return *this;
}

FakeFileDialogs &FakeFileDialogs::answerSave(const QString &path)
{
    m_answers.append({Kind::Save, path});
    return *this;
}

// Matches by kind alone; the request is recorded but not compared. An empty path that was scripted
// is a planned cancel, while the same empty result for an unscripted dialog adds a problem.
QString FakeFileDialogs::take(Kind kind, const FileDialogRequest &request)
{
    const char *name = kind == Kind::Open ? "open" : "save";
    if (!m_answers.isEmpty() && m_answers.first().first == kind) {
        const QString answer = m_answers.takeFirst().second;
        m_calls.append({kind, request, answer});
        return answer;
    }
    m_unexpected << QStringLiteral("unexpected %1 file dialog (proposed \"%2\", filter \"%3\")")
                        .arg(QLatin1String(name), request.fileName, request.filter);
    m_calls.append({kind, request, QString()});
    return {};
}

QString FakeFileDialogs::openFileName(const FileDialogRequest &request) { return take(Kind::Open, request); }
QString FakeFileDialogs::saveFileName(const FileDialogRequest &request) { return take(Kind::Save, request); }

QStringList FakeFileDialogs::problems() const
{
    QStringList list = m_unexpected;
    for (const auto &a : m_answers)
        list << QStringLiteral("scripted %1 file dialog (answer \"%2\") was never shown")
                    .arg(a.first == Kind::Open ? QStringLiteral("open") : QStringLiteral("save"), a.second);
    return list;
}

void FakeFileDialogs::reset()
{
    m_answers.clear();
    m_calls.clear();
    m_unexpected.clear();
}

// ---- shell

bool FakeShell::openUrl(const QUrl &url)
{
    // Accepts even an invalid address, so a caller's branch for a refusal is not reached with this
    // fake.
    m_urls.append(url);
    return true;
}

bool FakeShell::openPath(const QString &path)
{
    m_paths.append(path);
    return true;
}

void FakeShell::reset()
{
    m_urls.clear();
    m_paths.clear();
}

// ---- clock, settings

FakeClock::FakeClock() : m_now(QDate(2026, 3, 1), QTime(9, 0, 0)) {}

QVariant FakeSettings::value(const QString &key, const QVariant &defaultValue) const
{
    // The default serves only a missing key; a key stored with an invalid QVariant returns that.
    return m_values.value(key, defaultValue);
}

void FakeSettings::remove(const QString &key)
{
    // The slash keeps the match to whole group names: removing "grid" drops "grid" and
    // "grid/width" but leaves "gridlines". An empty key clears everything.
    const QString group = key + QLatin1Char('/');
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (key.isEmpty() || it.key() == key || it.key().startsWith(group))
            it = m_values.erase(it);
        else
            ++it;
    }
}

// ---- desktop

// A new set of fakes starts a new action: a connection fault an earlier
// test told does not silence this one's box.
FakeDesktop::FakeDesktop() { actionOver(); }

QStringList FakeDesktop::problems() const { return m_messages.problems() + m_fileDialogs.problems(); }

}  // namespace tavk
