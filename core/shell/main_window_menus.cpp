// The main window's menus, tool bar and window menu, and the handlers of
// their entries. The entries themselves are data (menu_table.cpp); every
// screen opens through the screen registry.
#include "core/shell/main_window.h"

#include "core/services/data_module.h"
#include "core/shell/menu_table.h"
#include "core/services/paths.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"
#include "core/services/startup_env.h"
#include "platform/db.h"
#include "platform/desktop.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QUrlQuery>

namespace tavk {

namespace {

// Shared by the message boxes below; the trailing blank is part of the title text.
const QString kMenuInfoTitle = QStringLiteral("温馨提示 ");

// Keeps the background picture stretched over the work area as it resizes.
class BackgroundStretcher : public QObject {
public:
    // The area is the parent, so the stretcher lives and dies with it and needs no owner of its
    // own. The object name set here is what setBackgroundPicture searches for later.
    BackgroundStretcher(QMdiArea *area, const QImage &picture) : QObject(area), m_area(area), m_picture(picture)
    {
        setObjectName(QStringLiteral("BackgroundStretcher"));
        // The filter sits on the viewport, not on the area, because the background fills the
        // viewport and apply() measures that widget.
        area->viewport()->installEventFilter(this);
        apply();
    }
    // A null picture is stored but draws nothing: apply() returns early and the background set
    // before stays on the area.
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        apply();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_area->viewport() && e->type() == QEvent::Resize)
            apply();
        // The resize is only observed; returning true would swallow it and keep the area from
        // handling its own layout.
        return false;
    }

private:
    void apply()
    {
        const QSize size = m_area->viewport()->size();
        if (m_picture.isNull() || size.isEmpty())
            return;
        // Scaling starts from the untouched original each time, so repeated resizing does not blur
        // the picture further. Proportions are given up to fill the area: an 800x600 picture in a
        // 1200x600 viewport becomes 1200x600.
        m_area->setBackground(QBrush(m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }

    QMdiArea *m_area;
    // The picture at its own size; scaled copies go only into the brush.
    QImage m_picture;
};

// An item missing from the table gets the plain file icon, as b6 does.
QIcon toolIcon(const QString &item)
{
    // The installation's pictures for these buttons are not part of the
    // program; the style's icons stand in.
    static const QHash<QString, QStyle::StandardPixmap> icons = {
        {QStringLiteral("b3"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("toolNavBusiness"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("toolSellOut"), QStyle::SP_ArrowForward},
        {QStringLiteral("toolNavBasic"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("toolVisitUs"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("toolHelp"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("toolPos"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("toolCustomers"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("toolNavWarehouse"), QStyle::SP_DirIcon},
        {QStringLiteral("toolNavPurchase"), QStyle::SP_ArrowDown},
        {QStringLiteral("toolNavPayroll"), QStyle::SP_FileDialogListView},
        {QStringLiteral("toolNavFinance"), QStyle::SP_BrowserReload},
        {QStringLiteral("toolNavSales"), QStyle::SP_ArrowUp},
    };
    return QApplication::style()->standardIcon(icons.value(item, QStyle::SP_FileIcon));
}

}  // namespace

// The order matters: menus come first because entries find theirs by name, and the window menu's
// fixed actions must exist before updateWindowMenu runs.
void MainWindow::createMenus()
{
    // A second call would double every menu and connection, so a filled action map ends it.
    if (!m_menuActions.isEmpty())
        return;

    // Menus, in menu-bar order; those not on the bar are kept all the same.
    for (const MenuDef &d : menuDefs()) {
        const QString name = QString::fromLatin1(d.name);
        // A parent has to stand earlier in the table than its submenus. mReportsPos finds mReports
        // because that row was inserted first; an unknown parent gives null and the menu becomes a
        // top-level one.
        QMenu *parentMenu = d.parent ? m_menus.value(QString::fromLatin1(d.parent)) : nullptr;
        QMenu *menu = parentMenu ? parentMenu->addMenu(QString::fromUtf8(d.title))
                                 : new QMenu(QString::fromUtf8(d.title), this);
        menu->setObjectName(name);
        m_menus.insert(name, menu);
        // The onBar flag counts only for top-level menus; a submenu is reached through its parent.
        if (!parentMenu && d.onBar)
            menuBar()->addMenu(menu);
    }

    for (const MenuEntry &e : menuEntries()) {
        // The menu name must be one of menuDefs(), since the pointer is used without a check.
        QMenu *menu = m_menus.value(QString::fromLatin1(e.menu));
        auto *a = menu->addAction(QString::fromUtf8(e.caption));
        a->setObjectName(QString::fromLatin1(e.item));
        if (e.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        a->setVisible(!e.hidden);
        // This state belongs to the QAction alone. menuClick goes to the table row and does not
        // consult it.
        a->setEnabled(!e.disabled);
        // The row's address is captured, which is possible because the table is a static vector
        // that is never resized after it is built.
        const MenuEntry *entry = &e;
        connect(a, &QAction::triggered, this, [this, entry] { runMenuEntry(*entry); });
        m_menuActions.insert(a->objectName(), a);
    }
    // The window menu: arranging and the list of open child windows.
    m_windowMenu = m_menus.value(QStringLiteral("mWindow"));
    auto windowAction = [this](const char *name, const QString &text, void (MainWindow::*slot)()) {
        QAction *a = m_windowMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    windowAction("windowCascade", QStringLiteral("重叠排列(&C)"), &MainWindow::cascadeChildren);
    windowAction("windowTileHorizontal", QStringLiteral("水平平铺(&H)"), &MainWindow::tileChildrenHorizontally);
    windowAction("windowTileVertical", QStringLiteral("垂直平铺(&V)"), &MainWindow::tileChildrenVertically);
    windowAction("windowMinimizeAll", QStringLiteral("最小化所有窗口(&M)"), &MainWindow::minimizeAllChildren);
    // Kept in a member because updateWindowMenu switches it with the number of child windows; it
    // has to be set before the first call below.
    m_closeAllAction = windowAction("windowCloseAll", QStringLiteral("关闭所有MDI子窗口(&L)"), &MainWindow::closeAllChildren);
    // The list of open windows is appended behind this separator on each update.
    m_windowMenu->addSeparator();
    // Two triggers are used: opening the menu picks up titles changed since the last update, and
    // activation keeps the check mark and the close-all state current in between.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::updateWindowMenu);
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, &MainWindow::updateWindowMenu);
    updateWindowMenu();

    // The tool bar: captions under the pictures, on the band's picture.
    m_toolBar1 = new QToolBar(QStringLiteral("工具栏"), this);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar1->setMovable(false);
    m_toolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar1->setIconSize(QSize(32, 32));
    const QImage band(imageDir() + QStringLiteral("dxbt-4.bmp"));
    // Without a readable picture the tool bar keeps the look of the style.
    if (!band.isNull()) {
        QPalette pal = m_toolBar1->palette();
        pal.setBrush(QPalette::Window, QBrush(band));
        m_toolBar1->setPalette(pal);
        // Makes Qt paint the Window brush of the palette behind the buttons.
        m_toolBar1->setAutoFillBackground(true);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar1);
    for (const MenuEntry &e : toolBarEntries()) {
        const QString item = QString::fromLatin1(e.item);
        QAction *a = m_toolBar1->addAction(toolIcon(item), QString::fromUtf8(e.caption));
        a->setObjectName(item);
        // The hint as a tool tip only: a status tip would hide the status
        // panes while the mouse rests on a button.
        if (e.hint)
            a->setToolTip(QString::fromUtf8(e.hint));
        if (e.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        a->setVisible(!e.hidden);
        const MenuEntry *entry = &e;
        connect(a, &QAction::triggered, this, [this, entry] { runMenuEntry(*entry); });
        // Buttons share the map with the menu entries, so menuAction finds both. Item names must
        // therefore differ across the two tables; a repeated name would replace the earlier
        // action.
        m_menuActions.insert(item, a);
    }
}

// Runs an entry by its item name, from either table. True means that the entry was found and run,
// not that its screen opened: a refusal for want of rights still gives true.
bool MainWindow::menuClick(const QString &item)
{
    const MenuEntry *e = findMenuEntry(item);
    if (!e)
        return false;
    runMenuEntry(*e);
    return true;
}

// Null for an unknown item, and for every item until createMenus has run.
QAction *MainWindow::menuAction(const QString &item) const { return m_menuActions.value(item, nullptr); }

// Finds the menus that are not on the bar as well.
QMenu *MainWindow::mainMenu(const QString &name) const { return m_menus.value(name, nullptr); }

void MainWindow::k4_1Click() { menuClick(QStringLiteral("k4_1")); }
void MainWindow::k2_3Click() { menuClick(QStringLiteral("k2_3")); }
// Takes the SalesOut path, so the class that opens is chosen at run time and not read from the
// row.
void MainWindow::k3_4Click() { menuClick(QStringLiteral("k3_4")); }
void MainWindow::b3Click() { menuClick(QStringLiteral("b3")); }
void MainWindow::b6Click() { menuClick(QStringLiteral("b6")); }

// No entry of the menu or tool bar tables opens this class; it is listed in extraScreens().
void MainWindow::openSetupGuide() { openScreen(QStringLiteral("TQTJGFRM")); }

// The one place where an entry is carried out, whether it comes from a menu, a button or
// menuClick. Screen entries hand their rights on inside the ScreenOpening, while ReportDesign and
// ClearDatabase open no screen through it and so check the right here.
void MainWindow::runMenuEntry(const MenuEntry &e)
{
    ScreenRegistry &screens = screenRegistry();
    const QString caption = QString::fromUtf8(e.caption).trimmed();
    switch (e.does) {
    case MenuDoes::OpenScreen: {
        const OpenOutcome out = openScreen(QString::fromLatin1(e.screen), openingOf(e));
        // The same flag acts twice: openingOf uses it to set the shop before the opening, and here
        // it starts the clean-up. A refused opening must not delete anything.
        if (e.sets == MenuSets::AnomalyShopIsShop && out.result != OpenResult::Refused) {
            // Stock rows without a warehouse would show up as anomalies.
            try {
                DM()->main().exec(QStringLiteral("delete from 仓库库存 where 仓库编号 is null "));
            } catch (const DbError &err) {
                desktop().messages().error(kMenuInfoTitle, QStringLiteral("清理库存数据失败：") + err.message());
            }
        }
        return;
    }
    case MenuDoes::SalesOut: {
        // The piece-entry bill is a child window, the sales-out bill modal:
        // each is shown as its class is.
        const QString cls = salesOutScreenClass();
        // The row's own kind, Modal for k3_4, would be wrong for a class that is a child window,
        // so it is taken out again. The caption follows the chosen class too, falling back to the
        // row's when the registry has none.
        ScreenOpening o = openingOf(e);
        o.how.reset();
        o.caption = screens.caption(cls).isEmpty() ? caption : screens.caption(cls);
        openScreen(cls, o);
        return;
    }
    case MenuDoes::RunEntry:
        // The target's row supplies the rights and the action. toolSellOut has no right of its
        // own, but runs k3_4 and so asks for right 18. A row must not lead back to itself, or this
        // would recurse without end.
        menuClick(QString::fromLatin1(e.runs));
        return;
    case MenuDoes::ChangeOperator:
        // The handler is optional; without one the user is told that the function is not
        // available.
        if (m_changeOperator)
            m_changeOperator();
        else
            desktop().messages().information(kMenuInfoTitle, notAvailableText(caption));
        return;
    case MenuDoes::Backup:
        // Backup and restore only tell the user which folder to copy; no file is touched.
        desktop().messages().information(kMenuInfoTitle, QStringLiteral("将 data 文件夹复制到其它地方就可以了!"));
        return;
    case MenuDoes::Restore:
        desktop().messages().information(kMenuInfoTitle, QStringLiteral("将您备份的 data 文件夹复制回本软件内就可以了!"));
        return;
    case MenuDoes::ReportDesign:
        if (screens.hasRight(e.right))
            designReport();
        return;
    case MenuDoes::ChangeBackground:
        changeBackgroundPicture();
        return;
    case MenuDoes::Exit:
        exitProgram();
        return;
    case MenuDoes::CustomerLabel:
        openCustomerLabelFile();
        return;
    case MenuDoes::ClearDatabase:
        if (screens.hasRight(e.right))
            clearDatabase();
        return;
    case MenuDoes::SetupGuidePage:
        openVendorPage(QStringLiteral("jzlc.html"), {});
        return;
    // Encoding keeps special characters inside the value: a company named A&B is sent as
    // kfdm=A%26B, where a bare ampersand would begin a second parameter.
    case MenuDoes::OnlineQuestion:
        // The company name travels as one encoded value, whatever it holds.
        openVendorPage(QStringLiteral("rjtw.asp"),
                       QStringLiteral("kfdm=") + QString::fromLatin1(QUrl::toPercentEncoding(session().gTitleName)));
        return;
    case MenuDoes::ContactUs:
        openContactAddress();
        return;
    }
}

// Creates the stretcher for the first real picture and reuses it afterwards, so only one filter
// ever sits on the viewport through this method. A null picture without a stretcher does nothing.
void MainWindow::setBackgroundPicture(const QImage &picture)
{
    // The class declares no meta-object of its own, so the object name is what singles it out
    // among the area's children.
    auto *stretcher = m_mdi->findChild<BackgroundStretcher *>(QStringLiteral("BackgroundStretcher"));
    if (stretcher)
        stretcher->setPicture(picture);
    else if (!picture.isNull())
        new BackgroundStretcher(m_mdi, picture);
}

// Stores the chosen picture as FM.jpg and then shows it. Each failure leaves before the display
// changes.
void MainWindow::changeBackgroundPicture()
{
    FileDialogRequest request;
    request.title = QStringLiteral("更换背景图像");
    request.filter = QStringLiteral("图像文件|*.jpg");
    const QString chosen = desktop().fileDialogs().openFileName(request);
    // Empty when the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    // Read the new picture before the old one goes, so a bad file loses
    // nothing.
    const QImage picture(chosen);
    if (picture.isNull()) {
        desktop().messages().warning(kMenuInfoTitle, QStringLiteral("无法读取图像文件：") + chosen);
        return;
    }
    const QString folder = imageDir();
    const QString target = folder + QStringLiteral("FM.jpg");
    // When the user picks the stored file itself, the removal below would delete the source before
    // it is copied. Canonical paths see through links and relative parts; a target that does not
    // exist yet gives an empty path and so counts as different.
    if (QFileInfo(chosen).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        QDir().mkpath(folder);
        // The start-up looks for FM.JPG and FM.jpg: every spelling goes.
        const QStringList old = QDir(folder).entryList({QStringLiteral("fm.jpg")}, QDir::Files);
        // The removal is also needed because QFile::copy does not overwrite an existing file.
        for (const QString &name : old)
            if (name.compare(QStringLiteral("fm.jpg"), Qt::CaseInsensitive) == 0)
                QFile::remove(folder + name);
        if (!QFile::copy(chosen, target)) {
            desktop().messages().warning(kMenuInfoTitle, QStringLiteral("背景图像没有保存到：") + target);
            return;
        }
    }
    // Comes after the copy, so the window does not show a picture that the next start could not
    // find.
    setBackgroundPicture(picture);
    m_mdi->viewport()->update();
}

// Asks three times and then empties the listed tables in one transaction. The right is checked by
// runMenuEntry, so another caller would have to check it first.
void MainWindow::clearDatabase()
{
    Messages &m = desktop().messages();
    // Any answer but Yes, closing the box included, ends the action with nothing changed.
    if (m.show(MessageKind::Question, QStringLiteral("警告!"), QStringLiteral("确实要进行强行性删除数据库吗? 你的数据备份好了吗?")) != MessageAnswer::Yes)
        return;
    if (m.show(MessageKind::Question, QStringLiteral("警告!"), QStringLiteral("再次询问-确实要进行强行性删除所有数据吗?")) != MessageAnswer::Yes)
        return;
    if (m.show(MessageKind::Question, QStringLiteral("严重警告!"), QStringLiteral("最后一次-再次询问-确实要进行升级性删除数据库吗?")) != MessageAnswer::Yes)
        return;
    // The master data only; documents and ledgers stay.
    static const char *const tables[] = {"工资分类表", "工资项目表", "工作种类", "工作职务", "财_会计科目",
                                         "部门资料", "雇员资料", "财_账户", "仓库资料", "基本资料",
                                         "公共数据表", "供货商资料", "Quenda_客户资料", "操作员", "企业体系"};
    try {
        Db &db = DM()->main();
        Transaction t(db);
        for (const char *table : tables)
            db.exec(QStringLiteral("delete from ") + QString::fromUtf8(table));
        // Reached only when every delete went through. An error in, say, the fifth table jumps
        // past it to the handler, whose message tells the user that the data is unchanged.
        t.commit();
    } catch (const DbError &err) {
        m.error(kMenuInfoTitle, QStringLiteral("删除数据失败，数据没有改变：") + err.message());
        return;
    }
    m.information(kMenuInfoTitle, QStringLiteral("删除所有数据成功，可重新导入数据!"));
}

void MainWindow::openCustomerLabelFile()
{
    const QString file = programDir() + QStringLiteral("/条码格式/客户标签.agx");
    // A missing label file is passed over without a message.
    if (QFileInfo::exists(file))
        desktop().shell().openPath(file);
}

void MainWindow::openContactAddress()
{
    QString address;
    try {
        address = DM()->local().scalar(QStringLiteral("select 交流园地 from dlzl where 编号=2")).toString().trimmed();
    } catch (const DbError &err) {
        desktop().messages().error(kMenuInfoTitle, QStringLiteral("无法读取联系地址：") + err.message());
        return;
    }
    if (address.isEmpty())
        return;
    // The stored text may lack a scheme; fromUserInput adds one.
    const QUrl url = QUrl::fromUserInput(address);
    // The validity test comes first, so an unusable address is not handed to the shell. Both
    // failures end in the same message.
    if (!url.isValid() || !desktop().shell().openUrl(url))
        desktop().messages().information(kMenuInfoTitle, QStringLiteral("无法打开网页：") + address);
}

// The query must arrive percent-encoded already, since it is not encoded here; an empty one leaves
// the address without a question mark.
void MainWindow::openVendorPage(const QString &page, const QString &encodedQuery)
{
    QUrl url(QStringLiteral("http://") + vendorAddress() + QLatin1Char('/') + page);
    // Strict mode takes the escapes as given, where the tolerant mode would try to repair them.
    if (!encodedQuery.isEmpty())
        url.setQuery(encodedQuery, QUrl::StrictMode);
    if (!desktop().shell().openUrl(url))
        desktop().messages().information(kMenuInfoTitle, QStringLiteral("无法打开网页：") + url.toString());
}

// ---- Window menu ----

void MainWindow::updateWindowMenu()
{
    if (!m_windowMenu)
        return;
    // The default order is that of creation, so a window keeps its number when another one becomes
    // active.
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList();
    m_closeAllAction->setEnabled(!subs.isEmpty());
    for (QAction *a : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(a);
        // Deletion has to wait: choosing a window from this list activates it, which can bring
        // control back here while that very action is still emitting its signal.
        a->deleteLater();
    }
    m_windowListActions.clear();
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        ++n;
        QString title = sub->windowTitle();
        // A subwindow without a title of its own is listed under the title of the widget inside.
        if (title.isEmpty() && sub->widget())
            title = sub->widget()->windowTitle();
        // The number doubles as the access key: the second window, titled 商品资料, appears as "&2
        // 商品资料".
        QAction *a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(title));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The window may be closed between building the list and the click; the guarded pointer is
        // then null and the click does nothing.
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // Restored first, as activating alone would leave it minimized.
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
        m_windowListActions << a;
    }
}

void MainWindow::cascadeChildren() { m_mdi->cascadeSubWindows(); }

namespace {

// Lays the visible child windows out in rows (horizontal tiling) or in
// columns (vertical tiling), each filling the work area the other way.
void tile(QMdiArea *mdi, bool horizontal)
{
    QList<QMdiSubWindow *> subs;
    for (QMdiSubWindow *sub : mdi->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            subs << sub;
    // Also keeps the divisions below from having a count of zero.
    if (subs.isEmpty())
        return;
    const QRect area = mdi->viewport()->rect();
    const int count = int(subs.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *sub = subs.at(i);
        // A maximized window has to return to its normal state before a geometry of its own can
        // take effect.
        if (sub->isMaximized())
            sub->showNormal();
        if (horizontal) {
            // Both edges are computed from the full height, so rounding leaves no gap at the
            // bottom. With a height of 100 and three windows the edges are 0, 33, 66 and 100, and
            // the last window gets 34.
            const int top = area.height() * i / count, bottom = area.height() * (i + 1) / count;
            sub->setGeometry(0, top, area.width(), bottom - top);
        } else {
            // The same rule across the width: 1000 for three windows gives edges at 0, 333, 666
            // and 1000.
            const int left = area.width() * i / count, right = area.width() * (i + 1) / count;
            sub->setGeometry(left, 0, right - left, area.height());
        }
    }
}

}  // namespace

void MainWindow::tileChildrenHorizontally() { tile(m_mdi, true); }
void MainWindow::tileChildrenVertically() { tile(m_mdi, false); }

void MainWindow::minimizeAllChildren()
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        sub->showMinimized();
}

void MainWindow::closeAllChildren()
{
    // Each child is asked; one that refuses (a document being edited) stays.
    m_mdi->closeAllSubWindows();
    // Brings the list and the close-all entry in line with the windows that stayed.
    updateWindowMenu();
}

}  // namespace tavk
