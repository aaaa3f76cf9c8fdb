/*
 * Exercises the platform services through a scripted fake desktop, then through the Qt classes
 * that show real boxes and keep settings in a file. A living FakeDesktop is what desktop()
 * returns, so each fake test calls the services through desktop() and inspects the outcome through
 * its local object. Scripts have to be filled before the calls they answer, and what remains of
 * them afterwards counts as a problem. Real boxes block inside show(), so their answer is armed
 * first. One test runs this same executable again to see a failure from outside.
 */
#include "platform/desktop_fake.h"
#include "platform/desktop_qt.h"
#include "tests/common/testdesktop.h"
#include "tests/common/testmain.h"
#include "tests/common/modal_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace tavk;

namespace {

// Waits for the next modal message box, lets check() look at it, then
// presses the button with the given text.
void answerNextBox(const QString &buttonText, std::function<void(QMessageBox *)> check)
{
    // Only arms the handler and returns, so it has to be called before the blocking show(). Both
    // arguments are captured by value because the handler runs after this function has ended.
    test::whenModal<QMessageBox>([buttonText, check](QMessageBox *box) {
        check(box);
        for (QAbstractButton *b : box->buttons())
            if (b->text() == buttonText) {
                // The click closes the box, so leave at once: neither the loop nor the reject()
                // below may touch it again.
                b->click();
                return;
            }
        // Rejecting still closes the box, which lets show() return instead of blocking the run.
        box->reject();  // no such button: the test's comparison will say so
    });
}

// Sorted because the order of buttons depends on the platform's style. The order is by character
// code, so 否 (U+5426) comes before 是 (U+662F).
QStringList buttonTexts(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *b : box->buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

}  // namespace

// Runs only inside a child process started by guardFailsTheTestOnSurprises:
// a test with an unscripted box must fail through TestDesktop alone.
class DesktopGuardProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Has no check of its own: the failure must come from desk, and the parent process looks for
    // it in the output.
    void unscriptedBox()
    {
        test::TestDesktop desk;
        desktop().messages().question(QStringLiteral("询问!"), QStringLiteral("是否保存单据?"));
    }
    // The opposite case: the script still holds an entry when desk goes out of scope, and nothing
    // here asks for the problems.
    void scriptedBoxNeverShown()
    {
        test::TestDesktop desk;
        desk.messages().expectInformation(QStringLiteral("保存成功"));
    }
};

// Registration happens during static initialization, and only with the variable set, so an
// ordinary run does not pick up tests that are meant to fail. The int exists just to give the call
// a place to run.
static const int desktopGuardProbe = qEnvironmentVariableIsSet("TAVK_DESKTOP_GUARD_PROBE")
    ? test::registerTest({"DesktopGuardProbe", false, [] { return std::unique_ptr<QObject>(new DesktopGuardProbe); }})
    : 0;

// Every test makes its own desktop or Qt object and drops it at the end. installsNest relies on
// that, since it starts by checking that no desktop is left installed.
class DesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scriptedAnswersInOrder()
    {
        FakeDesktop desk;
        desk.messages()
            .expectQuestion(QStringLiteral("确实删除"), true)
            .expectInformation(QStringLiteral("删除成功"))
            .expectQuestion(QStringLiteral("是否审核"), false);

        // A scripted text is a fragment to be found in the message: 确实删除 occurs inside this longer
        // sentence. The true given with it becomes the return value.
        QVERIFY(desktop().messages().question(QStringLiteral("警告!"),
                                              QStringLiteral("数据被删除后将不能恢复,你是否确实删除该记录!")));
        desktop().messages().information(QStringLiteral("温馨提示 "), QStringLiteral("数据删除成功！"));
        QVERIFY(!desktop().messages().question(QStringLiteral("操作提示"), QStringLiteral("是否审核单据-X01?")));

        QVERIFY2(desk.problems().isEmpty(), qPrintable(desk.problems().join('\n')));
        const auto &shown = desk.messages().shown();
        // Checked before the indexing below, because a failed QCOMPARE leaves the test and so
        // prevents an access past the end.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].title, QStringLiteral("警告!"));
        // The trailing space is part of the title and has to be recorded untrimmed.
        QCOMPARE(shown[1].title, QStringLiteral("温馨提示 "));
        QCOMPARE(shown[1].kind, MessageKind::Information);
        QCOMPARE(shown[2].answer, MessageAnswer::No);
    }

    // A short text under a long title: the box is wide enough for the title.
    void messageBoxIsAsWideAsItsTitle()
    {
        QMessageBox box;
        box.setWindowTitle(QStringLiteral("温馨提示 - 【进销存管理系统】商品资料管理"));
        box.setText(QStringLiteral("好"));
        // Taken before widening. The one-character text keeps this hint small, so the final check
        // can show that widenForTitle() changed something.
        const int narrow = box.sizeHint().width();
        widenForTitle(box);
        // The title is measured in a bold copy of the box's font, which needs at least as much
        // room as the test wants to guarantee; the box's own font stays as it is.
        QFont bold = box.font();
        bold.setBold(true);
        const int title = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
        QVERIFY2(box.sizeHint().width() >= title + 120, qPrintable(QString("%1 < %2").arg(box.sizeHint().width()).arg(title + 120)));
        QVERIFY(box.sizeHint().width() > narrow);
    }

    void unexpectedBoxesAreReportedAndAnsweredSafely()
    {
        FakeDesktop desk;
        desk.messages().expectInformation(QStringLiteral("保存成功"));

        // A question nobody scripted is declined, and a wrong kind does not
        // use up the script.
        QVERIFY(!desktop().messages().question(QStringLiteral("询问!"), QStringLiteral("是否保存?")));
        // Still finds the script entry, since the question before it was of another kind and left
        // it in place. This box therefore adds no problem.
        desktop().messages().information(QStringLiteral("操作提示!"), QStringLiteral("单据保存成功"));
        // The script is empty by now, so this is the second problem: three boxes shown, two of
        // them unexpected.
        desktop().messages().warning(QStringLiteral("操作提示!"), QStringLiteral("库存不足"));

        const QStringList problems = desk.problems();
        QCOMPARE(problems.size(), 2);
        QVERIFY(problems[0].contains(QStringLiteral("unexpected question box")));
        QVERIFY(problems[0].contains(QStringLiteral("是否保存?")));
        QVERIFY(problems[0].contains(QStringLiteral("保存成功")));  // says what was expected instead
        QVERIFY(problems[1].contains(QStringLiteral("库存不足")));
        // The record holds expected and unexpected boxes alike, in the order of the calls.
        QCOMPARE(desk.messages().shownTexts(),
                 (QStringList{QStringLiteral("是否保存?"), QStringLiteral("单据保存成功"), QStringLiteral("库存不足")}));
        QVERIFY(!desk.messages().shown()[0].expected);
    }

    void titleMustMatchWhenGiven()
    {
        FakeDesktop desk;
        desk.messages().expect(MessageKind::Question, QStringLiteral("删除"), MessageAnswer::Yes, QStringLiteral("警告!"));
        // The text fits but the title does not, so the question is declined, reported, and the
        // entry stays for the next call.
        QVERIFY(!desktop().messages().question(QStringLiteral("操作提示"), QStringLiteral("删除?")));
        QVERIFY(desktop().messages().question(QStringLiteral("警告!"), QStringLiteral("删除?")));
        QCOMPARE(desk.problems().size(), 1);
    }

    void scriptedBoxNeverShownIsAProblem()
    {
        FakeDesktop desk;
        desk.messages().expectQuestion(QStringLiteral("是否打印"), true);
        desk.fileDialogs().answerSave(QStringLiteral("/tmp/x.xls"));
        // Counts message boxes only; the unused save answer shows up in problems(), after the
        // message entries.
        QCOMPARE(desk.messages().pending(), 1);
        const QStringList problems = desk.problems();
        QCOMPARE(problems.size(), 2);
        QVERIFY(problems[0].contains(QStringLiteral("是否打印")));
        QVERIFY(problems[1].contains(QStringLiteral("/tmp/x.xls")));
        // Each fake is reset separately. Afterwards problems() is empty, so leftovers are worked
        // out from the current scripts and not remembered from the earlier call.
        desk.messages().reset();
        desk.fileDialogs().reset();
        QVERIFY(desk.problems().isEmpty());
    }

    // TestDesktop turns the problems into a failed test by itself.
    void guardFailsTheTestOnSurprises()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Added to a copy of the current environment, so the child keeps the settings it needs to
        // start and also registers the probe.
        env.insert(QStringLiteral("TAVK_DESKTOP_GUARD_PROBE"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Merged so that readAll() returns the report whether it was written to standard output or
        // standard error.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Limiting the child to the probe also keeps it from reaching this test and starting
        // another child.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-only"), QStringLiteral("DesktopGuardProbe")});
        QVERIFY(child.waitForFinished(30000));
        const QString out = QString::fromUtf8(child.readAll());
        // Two methods fail but the code is 1, so it tells failure from success and is no count.
        // The texts below show that each failed for the intended reason.
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : DesktopGuardProbe::unscriptedBox()")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("unexpected question box")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : DesktopGuardProbe::scriptedBoxNeverShown()")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("was never shown")), qPrintable(out));
    }

    void fileDialogsScriptedOrCancelled()
    {
        FakeDesktop desk;
        // An empty scripted answer stands for a user who cancels. It returns the same empty name
        // as a call out of script, but is not reported, hence one problem after three calls.
        desk.fileDialogs().answerSave(QStringLiteral("/tmp/销售明细.xls")).answerOpen(QString());
        FileDialogRequest save{QString(), QStringLiteral("Microsoft Excel 4.0 Worksheet (*.xls)|*.xls"),
                               QStringLiteral("销售明细2026-03-01.xls"), QStringLiteral("xls")};
        QCOMPARE(desktop().fileDialogs().saveFileName(save), QStringLiteral("/tmp/销售明细.xls"));
        QCOMPARE(desktop().fileDialogs().openFileName({QString(), QStringLiteral("盘点文件(*.txt)|*.txt"), {}, {}}), QString());
        // Out of script: cancelled and reported.
        QCOMPARE(desktop().fileDialogs().saveFileName(save), QString());
        QCOMPARE(desk.fileDialogs().calls().size(), 3);
        QCOMPARE(desk.fileDialogs().calls()[0].request.fileName, QStringLiteral("销售明细2026-03-01.xls"));
        QCOMPARE(desk.problems().size(), 1);
    }

    void shellClockHostAndSettingsFakes()
    {
        FakeDesktop desk;
        QUrl url(QStringLiteral("https://www.example.com/baidu"));
        desktop().shell().openUrl(url);
        desktop().shell().openPath(QStringLiteral("/tmp/labels"));
        QCOMPARE(desk.shell().openedUrls(), QList<QUrl>{url});
        QCOMPARE(desk.shell().openedPaths(), QStringList{QStringLiteral("/tmp/labels")});

        desk.clock().setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        // One second after 23:59:59 on 31 December is midnight, so today() must move on to 1
        // January 2027.
        desk.clock().advance(1);
        QCOMPARE(desktop().clock().today(), QDate(2027, 1, 1));

        desk.hostInfo().setComputerName(QStringLiteral("SHOP-01"));
        QCOMPARE(desktop().hostInfo().computerName(), QStringLiteral("SHOP-01"));

        Settings &s = desktop().settings();
        s.setValue(QStringLiteral("grids/销售单/g1"), QByteArray("state"));
        s.setValue(QStringLiteral("grids/销售单/g2"), 2);
        // Shares the letters "grids" with the other keys but lies in another group, so the removal
        // below must leave it alone.
        s.setValue(QStringLiteral("grids2/x"), 3);
        QCOMPARE(s.value(QStringLiteral("grids/销售单/g1")).toByteArray(), QByteArray("state"));
        // No value is stored under this name itself; removing it takes g1 and g2 beneath it.
        s.remove(QStringLiteral("grids/销售单"));
        QVERIFY(!s.contains(QStringLiteral("grids/销售单/g1")));
        QVERIFY(!s.contains(QStringLiteral("grids/销售单/g2")));
        QVERIFY(s.contains(QStringLiteral("grids2/x")));
        QCOMPARE(s.value(QStringLiteral("missing"), 7).toInt(), 7);
    }

    void installsNest()
    {
        QVERIFY(!hasDesktop());
        auto outer = std::make_unique<FakeDesktop>();
        QCOMPARE(&desktop(), outer.get());
        {
            FakeDesktop inner;
            QCOMPARE(&desktop(), &inner);
        }
        QCOMPARE(&desktop(), outer.get());

        // Ended out of order: the one still alive stays in force.
        auto second = std::make_unique<FakeDesktop>();
        // The older desktop goes first. Its end must not uninstall the newer one.
        outer.reset();
        QCOMPARE(&desktop(), second.get());
        // With the older one already gone there is nothing to fall back to, so no desktop may
        // remain installed.
        second.reset();
        QVERIFY(!hasDesktop());
    }

    void qtQuestionHasChineseYesNo()
    {
        QtMessages messages;
        QStringList buttons;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The box is read while it is still open and the values are copied out, to be compared
        // once show() has returned. Capturing by reference works because these locals outlive that
        // call.
        answerNextBox(QStringLiteral("是"), [&](QMessageBox *box) {
            buttons = buttonTexts(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
        });
        QCOMPARE(messages.show(MessageKind::Question, QStringLiteral("询问!"), QStringLiteral("<b>是否保存?</b>")),
                 MessageAnswer::Yes);
        QCOMPARE(buttons, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
        QCOMPARE(title, QStringLiteral("询问!"));
        // text() gives back the string as it was set, tags included, so this says nothing about
        // rendering; qtInformationHasChineseOk checks the format.
        QCOMPARE(text, QStringLiteral("<b>是否保存?</b>"));
        QCOMPARE(icon, QMessageBox::Question);

        // A handler answers one box, so the second question needs its own.
        answerNextBox(QStringLiteral("否"), [](QMessageBox *) {});
        QCOMPARE(messages.show(MessageKind::Question, QStringLiteral("询问!"), QStringLiteral("是否保存?")), MessageAnswer::No);
    }

    void qtInformationHasChineseOk()
    {
        QtMessages messages;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Starts with a value other than the expected one, so PlainText can only have come from
        // the box.
        Qt::TextFormat format = Qt::AutoText;
        answerNextBox(QStringLiteral("确定"), [&](QMessageBox *box) {
            buttons = buttonTexts(box);
            icon = box->icon();
            format = box->textFormat();
        });
        QCOMPARE(messages.show(MessageKind::Warning, QStringLiteral("提示!"), QStringLiteral("库存不足")), MessageAnswer::Ok);
        QCOMPARE(buttons, QStringList{QStringLiteral("确定")});
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(format, Qt::PlainText);  // user data never renders as markup
    }

    void qtFilters_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("qt");
        QTest::newRow("description with patterns") << "Microsoft Excel 4.0 Worksheet (*.xls)|*.xls"
                                                   << "Microsoft Excel 4.0 Worksheet (*.xls)";
        // The description names no pattern, so the real one is appended in parentheses, where Qt
        // looks for it.
        QTest::newRow("bare description") << "图像文件|*.jpg" << "图像文件 (*.jpg)";
        QTest::newRow("several patterns") << "HTML File (*.htm; *.html)|*.htm;*.html" << "HTML File (*.htm; *.html)";
        // The description promises *.html too, but the filter part holds only *.htm. The two
        // differ, so the real pattern is appended as the last parentheses.
        QTest::newRow("fewer patterns than shown") << "HTML File (*.htm; *.html)|*.htm"
                                                   << "HTML File (*.htm; *.html) (*.htm)";
        // Four parts between bars make two pairs, joined by Qt's ";;". Each pair is treated on its
        // own: the first already shows its pattern, the second gains one.
        QTest::newRow("two filters") << "盘点文件(*.txt)|*.txt|所有文件|*.*" << "盘点文件(*.txt);;所有文件 (*.*)";
        QTest::newRow("qt form kept") << "文本 (*.txt)" << "文本 (*.txt)";
    }
    void qtFilters()
    {
        QFETCH(QString, windows);
        QFETCH(QString, qt);
        QCOMPARE(qtFileFilter(windows), qt);
    }

    void qtSettingsKeepValues()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("user.ini"));
        {
            // Ends before the second object is made, so the values must outlive the one that set
            // them.
            QtSettings s(file);
            s.setValue(QStringLiteral("grids/销售单/g1"), QByteArray("\x01\x02layout"));
            s.setValue(QStringLiteral("名称"), QStringLiteral("中文值"));
        }
        QtSettings again(file);
        QCOMPARE(again.value(QStringLiteral("grids/销售单/g1")).toByteArray(), QByteArray("\x01\x02layout"));
        QCOMPARE(again.value(QStringLiteral("名称")).toString(), QStringLiteral("中文值"));
        // Removes from two levels up, so the whole tree below the group has to go.
        again.remove(QStringLiteral("grids"));
        QVERIFY(!again.contains(QStringLiteral("grids/销售单/g1")));
    }

    void qtHostNameFitsFifteen()
    {
        QtHostInfo host;
        QVERIFY(host.computerName().size() <= 15);
    }
};

// The .moc include has to stay below: classes with Q_OBJECT defined in a .cpp file need it to
// link.
TAVK_TEST_CLASS(DesktopTest)
#include "desktop_test.moc"
