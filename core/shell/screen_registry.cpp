#include "core/shell/screen_registry.h"

#include "core/shell/login_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_table.h"
#include "core/services/session.h"
#include "platform/dialog_parent.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>

namespace tavk {

namespace {

// The class name a screen was opened as, kept on the widget itself.
const char *const kScreenClassProperty = "tavkScreenClass";
const QString kRegistryInfoTitle = QStringLiteral("温馨提示 ");

bool g_pieceEntrySales = false;

// Runs a modal screen that is not a QDialog: shown application-modal, and
// the caller waits until it is hidden or gone.
class ModalWait : public QObject {
public:
    explicit ModalWait(QWidget *w) : m_widget(w)
    {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, &m_loop, &QEventLoop::quit);
    }
    void run()
    {
        m_widget->setWindowModality(Qt::ApplicationModal);
        m_widget->show();
        if (m_widget && m_widget->isVisible())
            m_loop.exec();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_widget && e->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    QEventLoop m_loop;
};


}  // namespace

ScreenRegistry::ScreenRegistry()
{
    // Every screen the menus, the tool bar and the document opener know,
    // with how it is shown; the factories come from the areas.
    for (const MenuEntry &e : menuEntries())
        if (e.screen && !m_screens.contains(QString::fromLatin1(e.screen)))
            declare(QString::fromLatin1(e.screen), e.how, QString::fromUtf8(e.caption).trimmed());
    for (const MenuEntry &e : toolBarEntries())
        if (e.screen && !m_screens.contains(QString::fromLatin1(e.screen)))
            declare(QString::fromLatin1(e.screen), e.how, QString::fromUtf8(e.caption));
    for (const ExtraScreen &x : extraScreens())
        declare(QString::fromLatin1(x.screen), x.how, QString::fromUtf8(x.caption));
}

void ScreenRegistry::declare(const QString &className, ScreenHow how, const QString &caption)
{
    Screen &s = m_screens[className];
    s.how = how;
    s.caption = caption;
}

void ScreenRegistry::registerFactory(const QString &className, ScreenFactory factory)
{
    if (!m_screens.contains(className))
        declare(className, ScreenHow::Child, className);
    m_screens[className].factory = std::move(factory);
}

void ScreenRegistry::unregisterFactory(const QString &className)
{
    auto it = m_screens.find(className);
    if (it != m_screens.end())
        it->factory = nullptr;
}

void ScreenRegistry::clearFactories()
{
    for (Screen &s : m_screens)
        s.factory = nullptr;
}

bool ScreenRegistry::hasFactory(const QString &className) const
{
    auto it = m_screens.constFind(className);
    return it != m_screens.constEnd() && bool(it->factory);
}

ScreenHow ScreenRegistry::how(const QString &className) const
{
    return m_screens.value(className).how;
}

QString ScreenRegistry::caption(const QString &className) const
{
    return m_screens.value(className).caption;
}

QStringList ScreenRegistry::classesWithoutFactory() const
{
    QStringList list;
    for (auto it = m_screens.constBegin(); it != m_screens.constEnd(); ++it)
        if (!it->factory)
            list << it.key();
    list.sort();
    return list;
}

bool ScreenRegistry::hasRight(int right) const
{
    return m_rightCheck ? m_rightCheck(right) : LoginDialog::HasRight(right);
}

QString ScreenRegistry::screenClassOf(const QWidget *w)
{
    if (!w)
        return {};
    const QVariant v = w->property(kScreenClassProperty);
    if (v.isValid())
        return v.toString();
    return formNameOf(w->metaObject());
}

QMdiSubWindow *ScreenRegistry::findChildWindow(const QString &className) const
{
    MainWindow *main = Mainfrm();
    if (!main)
        return nullptr;
    const auto subs = main->mdiArea()->subWindowList();
    for (QMdiSubWindow *sub : subs)
        if (sub->widget() && screenClassOf(sub->widget()) == className)
            return sub;
    return nullptr;
}

QWidget *ScreenRegistry::findOpen(const QString &className) const
{
    if (QMdiSubWindow *sub = findChildWindow(className))
        return sub->widget();
    auto it = m_screens.constFind(className);
    if (it != m_screens.constEnd() && it->instance)
        return it->instance.data();
    return nullptr;
}

bool ScreenRegistry::activate(const QString &className)
{
    if (QMdiSubWindow *sub = findChildWindow(className)) {
        // A minimised child comes back as the children normally are.
        if (sub->isMinimized() || !sub->isVisible())
            sub->showMaximized();
        sub->widget()->show();
        Mainfrm()->mdiArea()->setActiveSubWindow(sub);
        sub->raise();
        sub->widget()->setFocus();
        return true;
    }
    auto it = m_screens.find(className);
    if (it == m_screens.end() || !it->instance)
        return false;
    QWidget *w = it->instance.data();
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

OpenOutcome ScreenRegistry::open(const QString &className, const ScreenOpening &opening)
{
    // 1. Who may open it.
    if (!opening.adminOnlyMessage.isEmpty()) {
        if (session().gOperatorId != 1) {
            desktop().messages().information(kRegistryInfoTitle, opening.adminOnlyMessage);
            return {OpenResult::Refused, nullptr};
        }
    }
    for (int right : opening.rights)
        if (!hasRight(right))
            return {OpenResult::Refused, nullptr};

    // 2. The values the screen reads when it shows.
    if (opening.setBefore)
        opening.setBefore();

    if (!m_screens.contains(className))
        declare(className, ScreenHow::Child, className);
    Screen &screen = m_screens[className];
    const ScreenHow how = opening.how.value_or(screen.how);

    // 3. The open one to the front (a modal screen that is hidden again is
    //    shown modally once more below).
    if (how == ScreenHow::Child || (how == ScreenHow::Window && screen.instance)) {
        if (activate(className))
            return {OpenResult::Activated, findOpen(className)};
    }

    // 4. Otherwise create it and show it the way it is shown.
    if (how == ScreenHow::Modal && screen.instance) {
        QWidget *w = screen.instance.data();
        if (w->isVisible()) {
            activate(className);
            return {OpenResult::Activated, w};
        }
        // Shown again from another window: in front of that one.
        const DialogParentScope front(Mainfrm() ? w : nullptr);
        if (auto *dlg = qobject_cast<QDialog *>(w))
            dlg->exec();
        else
            ModalWait(w).run();
        return {OpenResult::ShownModal, nullptr};
    }
    if (!screen.factory) {
        const QString caption = opening.caption.isEmpty() ? screen.caption : opening.caption;
        desktop().messages().information(kRegistryInfoTitle, notAvailableText(caption));
        return {OpenResult::NotAvailable, nullptr};
    }
    return create(className, screen, how);
}

OpenOutcome ScreenRegistry::create(const QString &className, Screen &screen, ScreenHow how)
{
    MainWindow *main = Mainfrm();
    if (how == ScreenHow::Child && main) {
        QWidget *w = screen.factory(nullptr);
        if (!w)
            return {OpenResult::NotAvailable, nullptr};
        w->setProperty(kScreenClassProperty, className);
        // Child windows are freed when closed, and the frame goes with its
        // screen when the screen closes itself.
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto *sub = new QMdiSubWindow;
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWidget(w);
        QPointer<QMdiSubWindow> frame(sub);
        QObject::connect(w, &QObject::destroyed, sub, [frame] {
            if (frame)
                frame->deleteLater();
        });
        // Maximised before the screen shows, so that it is not shown,
        // hidden and shown again by the maximising.
        w->hide();
        main->mdiArea()->addSubWindow(sub);
        sub->showMaximized();
        w->show();
        main->mdiArea()->setActiveSubWindow(sub);
        return {OpenResult::Created, w};
    }

    // A modal screen or a window belongs to the window it was opened from
    // (a bill, a dialog), so it stays in front of it and gives the focus
    // back to it when it closes.
    QWidget *w = screen.factory(main ? dialogParent(main) : nullptr);
    if (!w)
        return {OpenResult::NotAvailable, nullptr};
    w->setProperty(kScreenClassProperty, className);
    screen.instance = w;
    if (!w->isWindow())
        w->setWindowFlag(Qt::Window);
    if (how == ScreenHow::Modal) {
        if (auto *dlg = qobject_cast<QDialog *>(w))
            dlg->exec();
        else
            ModalWait(w).run();
        return {OpenResult::ShownModal, nullptr};
    }
    w->show();
    w->raise();
    w->activateWindow();
    return {OpenResult::Created, w};
}

ScreenRegistry &screenRegistry()
{
    static ScreenRegistry registry;
    return registry;
}

OpenOutcome openScreen(const QString &className, const ScreenOpening &opening)
{
    return screenRegistry().open(className, opening);
}

QWidget *findCallerScreen(const QString &className)
{
    if (QWidget *w = screenRegistry().findOpen(className))
        return w;
    const auto all = QApplication::allWidgets();
    for (QWidget *w : all)
        if (w->isVisible() && ScreenRegistry::screenClassOf(w) == className)
            return w;
    return nullptr;
}

QString notAvailableText(const QString &caption)
{
    return QStringLiteral("该功能尚未提供：") + caption;
}

bool pieceEntrySales() { return g_pieceEntrySales; }
void setPieceEntrySales(bool on) { g_pieceEntrySales = on; }

QString salesOutScreenClass()
{
    return g_pieceEntrySales ? QStringLiteral("TSellQY_frm") : QStringLiteral("TSell_frm");
}


}  // namespace tavk
