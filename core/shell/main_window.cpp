#include "core/shell/main_window.h"

#include "core/services/local_settings.h"
#include "core/services/paths.h"
#include "platform/form_kit.h"
#include "core/services/session.h"
#include "core/services/startup_env.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>

namespace tavk {

namespace {
MainWindow *g_mainfrm = nullptr;
const QColor kCream(0xFF, 0xFB, 0xF0);
}  // namespace

MainWindow *Mainfrm() { return g_mainfrm; }
void setMainfrm(MainWindow *w) { g_mainfrm = w; }

QString MainWindow::initialCaption() { return QStringLiteral("Velmora管理软件 - ") + vendorAddress(); }

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Mainfrm"));
    setWindowTitle(initialCaption());
    m_mdi = named<QMdiArea>(this, "MdiArea");
    m_mdi->setBackground(kCream);
    setCentralWidget(m_mdi);

    auto pane = [this](const char *name, const QString &text) {
        auto *l = named<QLabel>(this, name, text);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(120);
        return l;
    };
    m_s1 = pane("s1", QStringLiteral("  登陆用户:"));
    m_s2 = pane("s2", QString());
    m_s3 = pane("s3", QString());
    m_s4 = pane("s4", QString());
    m_s1->setMinimumWidth(220);
    statusBar()->addWidget(m_s1);
    statusBar()->addWidget(m_s2);
    statusBar()->addWidget(m_s3);
    statusBar()->addWidget(m_s4, 1);

    m_timer = named<QTimer>(this, "Timer1");
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::Timer1Timer);
    if (!g_mainfrm)
        g_mainfrm = this;
}

MainWindow::~MainWindow()
{
    if (g_mainfrm == this)
        g_mainfrm = nullptr;
    // Closing the frame hides the open screens after this body, which
    // activates one sub-window after another: the window menu must not be
    // rebuilt on a half-destroyed main window.
    if (m_mdi)
        disconnect(m_mdi, nullptr, this, nullptr);
}

void MainWindow::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    Session &s = session();
    const QDate today = desktop().clock().today();
    s.gMonthStart = QDate(today.year(), today.month(), 1);
    s.gComputerName = desktop().hostInfo().computerName();
    s.gLocalConnStr = localDataFile();
    // A connection of its own: the data module does not exist yet.
    readLocalSettingsFile(s.gLocalConnStr, s);
    s.gCatalogConnStr = s.gLocalConnStr;

    // The background picture, when the installation has one.
    QImage bg(imageDir() + QStringLiteral("FM.JPG"));
    if (bg.isNull())
        bg = QImage(imageDir() + QStringLiteral("FM.jpg"));
    if (!bg.isNull())
        setBackgroundPicture(bg);
    m_timer->start();
}

void MainWindow::Timer1Timer()
{
    Session &s = session();
    const QDateTime now = desktop().clock().now();
    s.gToday = now.date();
    s.gTodayText = shortDateText(s.gToday);
    s.gNowTime = now.time();
    s.gNowTimeText = timeText(s.gNowTime);
    m_s4->setText(QStringLiteral("当前时间: ") + s.gTodayText + QLatin1Char(' ') + s.gNowTimeText);
}

void MainWindow::exitProgram()
{
    // Child windows are not asked.
    QApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // Every child window may refuse; one refusal keeps the program running.
    m_mdi->closeAllSubWindows();
    if (!m_mdi->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    e->accept();
    QApplication::exit(0);
}

}  // namespace tavk

#include "moc_main_window.cpp"
