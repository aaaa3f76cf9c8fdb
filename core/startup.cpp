#include "core/startup.h"
#include "platform/reader_lanes.h"
#include "core/shell/web_page.h"

#include "core/shell/document_opener.h"
#include "core/services/data_module.h"
#include "core/dialogs/lookup_dialog.h"
#include "core/dialogs/service_profit_dialog.h"
#include "core/dialogs/account_subject_dialog.h"
#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/dialogs/payment_dialog.h"
#include "core/core_screens.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "core/services/local_settings.h"

#include "platform/desktop_qt.h"
#include "platform/guarded_application.h"
#include "platform/local_time_zone.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavk {

namespace {

// The program's own icon (built into the executable), for every window.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/tavk/tavk-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

const char *singleInstanceName() { return "Velmora-pelo"; }

int runProgram(int argc, char **argv, const std::function<void()> &registerAreaScreens)
{
    readLocalTimeZoneOnce();
    // 1. One copy only: a second one ends at once, before any window
    //    exists, after asking the running copy to come to the front (a
    //    user who starts the program again sees the one that runs).
    SingleInstance single(QString::fromLatin1(singleInstanceName()));
    if (!single.tryAcquire()) {
        QCoreApplication second(argc, argv);
        single.askRunningCopyToShow();
        return 0;
    }

    // 2. The application and its title.
    prepareWebEngine();
    GuardedApplication app(argc, argv);
    // No display name: X11 would append it to every window's own title,
    // doubling the main window's and cutting the message boxes'.
    QApplication::setApplicationName(QStringLiteral("【进销存管理系统】"));
    QApplication::setDesktopFileName(QStringLiteral("tavk"));
    QApplication::setWindowIcon(programIcon());
    QApplication::setOrganizationName(QStringLiteral("TAVK"));
    // Qt's own dialogs (file choice, print, colour) speak Chinese like the
    // rest of the program.
    QTranslator qtChinese;
    if (qtChinese.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtChinese);
    QtDesktop desktopImpl;

    // 3./4. The main window, shown maximised; its show reads the local
    //       settings and starts the clock.
    MainWindow mainfrm;
    setMainfrm(&mainfrm);
    // Every area's screens into the registry, then the menus that open them.
    registerCoreScreens();
    if (registerAreaScreens)
        registerAreaScreens();
    setPieceEntrySales(pieceEntrySalesSetting());
    mainfrm.createMenus();
    single.listenForShowRequests([&mainfrm] {
        // The main window back from the task bar, and the dialog that
        // holds the input (the login, a message) above it.
        if (mainfrm.isMinimized())
            mainfrm.showMaximized();
        mainfrm.raise();
        mainfrm.activateWindow();
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    });
    try {
        mainfrm.showMaximized();
        mainfrm.FormShow();
    } catch (const DbError &e) {
        desktop().messages().error(QStringLiteral("温馨提示 "), e.message());
        return 1;
    }

    // 5. The data module: where the connections go.
    DataModule dm;
    setDM(&dm);
    dm.DataModuleCreate();

    // 6. The dialogs that live for the whole run.
    LoginDialog loginFrm(&mainfrm);
    PaymentDialog payfrm(&mainfrm);
    LookupDialog gfoundfrm(&mainfrm);
    ServiceProfitDialog gprochangefrm(&mainfrm);
    DocumentOpener bmsrfrm(&mainfrm);
    AccountSubjectDialog gsubchangefrm(&mainfrm);

    loginFrm.afterLogin = [&dm] { dm.OpenAllLookups(); };
    mainfrm.setChangeOperatorHandler([&loginFrm] { loginFrm.exec(); });

    // 7. The login; without one the program ends.
    loginFrm.exec();
    if (!loginFrm.loginSucceeded() || loginFrm.terminateRequested())
        return 0;

    // 8. The main loop.
    loginFrm.mainLoopRunning = true;
    const int rc = app.exec();
    // The kept reader sessions end with a goodbye to the server.
    closeIdleReaders();
    return rc;
}

}  // namespace tavk
