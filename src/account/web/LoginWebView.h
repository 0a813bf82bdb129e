#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

namespace quorvel::account {

// The embedded browser of the web-view login sheet, made by the web-view plugin on QtWebEngine: the
// program loads QtWebEngine only once the sheet is needed. Its profile keeps nothing (no cookies,
// cache or site data outlive it). Main thread.
class LoginWebView : public QWidget {
public:
    struct Handlers {
        // A server redirect of the page: whether the browser may follow it.
        std::function<bool(const QUrl& target)> redirect;
        // A page began (true) or ended (false) loading.
        std::function<void(bool loading)> loading;
        // A page did not load, by the engine's network error code.
        std::function<void(int errorCode)> loadFailed;
    };

    using QWidget::QWidget;

    virtual void load(const QUrl& url) = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    virtual bool isOffTheRecord() const = 0;
};

// Why there is no view: no plugin to make it with, or a browser that must not start in this process
// because it runs as root.
enum class LoginWebViewMissing { plugin, runsAsRoot };

// A view made, or why none was.
struct MadeLoginWebView {
    // A null view means no plugin.
    MadeLoginWebView(LoginWebView* made) : view(made) {}
    MadeLoginWebView(LoginWebViewMissing why) : missing(why) {}

    LoginWebView* view = nullptr;
    LoginWebViewMissing missing = LoginWebViewMissing::plugin;
};

// Makes the view in `parent`, or says why it cannot.
using LoginWebViewMaker = std::function<MadeLoginWebView(QWidget* parent, LoginWebView::Handlers handlers)>;

// The plugin's one exported function: a new view in `parent`. The name carries the interface's
// version, so that a plugin built against another one is not taken for this one.
using LoginWebViewEntry = LoginWebView* (*)(QWidget* parent, LoginWebView::Handlers handlers);
inline constexpr const char* kLoginWebViewEntry = "quorvelLoginWebViewV1";
// Its file, beside the program.
inline constexpr const char* kWebViewPluginFileName = "quorvel-webview.so";

} // namespace quorvel::account
