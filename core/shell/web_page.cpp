/*
 * Shows web pages in a widget, with a text message in their place when there is no page to show. A
 * WebView keeps a label and, once started, an engine view on one stack. navigate filters the
 * address, remembers it and either passes it to the engine or shows it as a link. The engine
 * answers later through onLoadFinished, which chooses the visible side of the stack and then emits
 * loadFinished. prepareWebEngine must run before the application object is built.
 */
#include "core/shell/web_page.h"

#include "core/shell/screen_registry.h"
#include "core/shell/web_engine_config.h"
#include "platform/desktop.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#if TAVK_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

#include <unistd.h>

namespace tavk {

namespace {

#if TAVK_HAVE_WEBENGINE
// Links inside a page may lead only to other web addresses: a page cannot
// send the view to local files or other schemes.
class WebOnlyPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // The navigation type and the frame flag are ignored, so a frame is held to the same rule as
    // the page itself.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override { return isWebAddress(url); }
};
#endif

}  // namespace

bool isWebAddress(const QUrl &url)
{
    // Text without a scheme, such as "shop/page.html", parses as relative and is refused; no
    // scheme is guessed for it.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool webEngineBuiltIn() { return TAVK_HAVE_WEBENGINE != 0; }

bool webEngineUsable()
{
    // Being set is enough: the variable switches the engine off even when its value is "0".
    if (!webEngineBuiltIn() || qEnvironmentVariableIsSet("TAVK_NO_WEB_ENGINE"))
        return false;
    // Needs the application object, because Qt knows the platform name only once that exists.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void prepareWebEngine()
{
#if TAVK_HAVE_WEBENGINE
    // Qt reads this attribute while the application object is constructed; set later, it would
    // have no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium refuses to run its sandbox as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

WebView::WebView(QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("webMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // The label interprets markup, so whatever is put into it has to be escaped first, as
    // showMessage does.
    m_message->setTextFormat(Qt::RichText);
    m_message->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // A link opens in the system browser, and only when it is a web address.
    connect(m_message, &QLabel::linkActivated, this, [](const QString &link) {
        const QUrl url(link);
        if (isWebAddress(url))
            desktop().shell().openUrl(url);
    });
    // The first widget added to a stacked layout becomes the current one, so a new view starts on
    // the empty label.
    m_stack->addWidget(m_message);
}

// The label keeps its old text while a page is on top, hence the test of the current widget.
QString WebView::message() const { return m_stack->currentWidget() == m_message ? m_message->text() : QString(); }

void WebView::showMessage(const QString &text, const QUrl &link)
{
    QString html = text.toHtmlEscaped();
    if (link.isValid()) {
        // Encoded first, then escaped, since it lands inside an attribute. The single arg call
        // fills both places, and codes such as %20 in the address are not taken for placeholders.
        const QString a = link.toString(QUrl::FullyEncoded).toHtmlEscaped();
        html += QStringLiteral("<br><br><a href=\"%1\">%1</a>").arg(a);
    }
    m_message->setText(html);
    m_stack->setCurrentWidget(m_message);
}

bool WebView::navigate(const QUrl &url)
{
    if (!isWebAddress(url)) {
        m_address.clear();
        showMessage(QStringLiteral("只能打开以 http:// 或 https:// 开头的网页地址，本地址不予打开：") +
                    url.toString());
        return false;
    }
    m_address = url;
    if (!webEngineUsable()) {
        showMessage(QStringLiteral("本程序没有内置网页浏览，请点击下面的地址在系统浏览器中打开："), url);
        // True means the address was accepted, not that a page loaded; this branch emits no
        // loadFinished.
        return true;
    }
    startEngine();
#if TAVK_HAVE_WEBENGINE
    static_cast<QWebEngineView *>(m_engine)->setUrl(url);
#endif
    return true;
}

void WebView::startEngine()
{
#if TAVK_HAVE_WEBENGINE
    // One engine serves the view for good. On later calls the stack is left alone, so an error
    // message stays up until a load succeeds.
    if (m_engine)
        return;
    auto *view = new QWebEngineView(this);
    view->setObjectName(QStringLiteral("webEngine"));
    // Set before the first setUrl, so the address filter is in place from the first load. The view
    // is the page's parent and frees it.
    view->setPage(new WebOnlyPage(view));
    connect(view, &QWebEngineView::loadFinished, this, &WebView::onLoadFinished);
    m_engine = view;
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
#endif
}

void WebView::onLoadFinished(bool ok)
{
#if TAVK_HAVE_WEBENGINE
    auto *view = static_cast<QWebEngineView *>(m_engine);
    if (!ok) {
        showMessage(QStringLiteral("网页无法打开，请检查网络连接或网页地址："), m_address);
    } else {
        m_stack->setCurrentWidget(view);
        // Repeated after each successful load, because a new document comes with its own styles.
        if (m_noScrollBars)
            view->page()->runJavaScript(QStringLiteral("document.body.style.overflow='hidden';"));
    }
#endif
    // Emitted last, so that a listener asking message() already gets the final state.
    Q_EMIT loadFinished(ok);
}

WebPageWindow::WebPageWindow(QWidget *parent) : QWidget(parent)
{
    // The window frees itself on closing, so it must be created with new, and a pointer to it must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("系统在线页面"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new WebView(this);
    layout->addWidget(view);
    resize(1000, 700);
}

void registerWebPageWindow() { registerScreen<WebPageWindow>(screenRegistry()); }

}  // namespace tavk

#include "moc_web_page.cpp"
