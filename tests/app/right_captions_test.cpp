// The operator list names every right: each number a screen or button asks
// for has a caption there, so an owner ticking rights can tell what he gives.
#include "core/admin/operator_list_dialog.h"
#include "core/services/operator_accounts.h"
#include "tests/common/testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace tavk;

// Reads the program's own source text rather than running its screens, so it sees only rights
// written as plain digits in .cpp files; a right passed as a named constant or set in a header
// goes unnoticed.
class RightCaptionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRightAskedForHasACaption()
    {
        // With an empty root the paths below would begin at the top of the file system, so an
        // unset variable fails at once.
        const QString root = qEnvironmentVariable("TAVK_SOURCE_DIR");
        QVERIFY2(!root.isEmpty(), "TAVK_SOURCE_DIR not set");
        // Literal right numbers: rights checks and the document screens'
        // add/modify/delete, serial and payment rights.
        const QRegularExpression asked(
            QStringLiteral(R"((?:HasRight\(|\b(?:rightAdd|rightModify|rightDelete|serialRight|payRight)\s*=\s*)(\d+))"));
        const QMap<int, QString> captions = rightCaptions();
        QStringList missing;
        int found = 0;
        // A new source folder must be added here, or its rights go unchecked.
        for (const char *area : {"core", "stock", "sales", "finance", "service", "production", "reports"}) {
            QDirIterator it(root + QLatin1Char('/') + QLatin1String(area), {QStringLiteral("*.cpp")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(f.readAll());
                for (auto m = asked.globalMatch(text); m.hasNext();) {
                    // The one capture group holds the digits: "rightAdd = 83" gives 83.
                    const int right = m.next().captured(1).toInt();
                    ++found;
                    // Range comes first, so a number outside 1 to kHighestRight is reported as
                    // such even if it has a caption.
                    if (right < 1 || right > kHighestRight)
                        missing << QStringLiteral("%1 (out of range) in %2").arg(right).arg(path.mid(root.size() + 1));
                    else if (!captions.contains(right))
                        missing << QStringLiteral("%1 in %2").arg(right).arg(path.mid(root.size() + 1));
                }
            }
        }
        // Without this, a scan that matched nothing would pass with an empty list.
        QVERIFY2(found > 0, "no rights found: wrong source folder?");
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("rights without a caption: ") + missing.join(", ")));
    }
};

TAVK_TEST_CLASS(RightCaptionsTest)
#include "right_captions_test.moc"
