// Web pages inside the program: WebView (a page embedded in a screen) and
// WebPageWindow, the web page window "系统在线页面". Only http and https
// addresses are loaded; any other address, and a page that cannot load, shows
// a Chinese message in the view instead. The engine (Qt WebEngine) is used
// when the program was built with it and runs on a real display; otherwise
// the view shows the address as a link to the system browser.
#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace tavk {

// True for an absolute http or https address with a host.
bool isWebAddress(const QUrl &url);

// The program was built with the web engine.
bool webEngineBuiltIn();
// The web engine may be started in this run: built in, a real display (not
// offscreen or minimal, where the tests run) and TAVK_NO_WEB_ENGINE unset.
bool webEngineUsable();
// Before the application object exists: what the engine needs from the
// process (shared GL contexts; no sandbox when running as root).
void prepareWebEngine();

class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);

    // Loads the address when it is http or https; anything else loads
    // nothing, shows why and returns false.
    bool navigate(const QUrl &url);
    // The address last accepted (empty when the last one was refused).
    QUrl address() const { return m_address; }
    // The text shown in place of a page ("" while a page shows).
    QString message() const;
    // The engine was started for this view.
    bool engineStarted() const { return m_engine != nullptr; }
    // Loaded pages show no scroll bars (a page that fits its panel).
    void setScrollBarsHidden(bool hidden) { m_noScrollBars = hidden; }

Q_SIGNALS:
    void loadFinished(bool ok);

private:
    void showMessage(const QString &text, const QUrl &link = {});
    void startEngine();
    void onLoadFinished(bool ok);

    QStackedLayout *m_stack = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_engine = nullptr;
    QUrl m_address;
    bool m_noScrollBars = false;
};

// Twebshow: a plain window filled by a web view; closing it frees it.
class WebPageWindow : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("formName", "Twebshow")
public:
    explicit WebPageWindow(QWidget *parent = nullptr);
    bool navigate(const QUrl &url) { return view->navigate(url); }
    WebView *view = nullptr;
};

void registerWebPageWindow();

}  // namespace tavk
