// The web-view plugin's entry: the login sheet's browser on QtWebEngine.
#include "account/web/LoginWebView.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <type_traits>

// Qt's own setter of the context every OpenGL context shares with; exported by QtGui, not in its
// public headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace quorvel::account {
namespace {

// QtWebEngine expects the shared OpenGL context that its own start-up routine makes when it is linked
// into the program; opened later, it finds none and crashes. The program does not make one at its
// start (that loads the OpenGL drivers), so the plugin makes it before its first view, as Qt would.
void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

// Hands every server redirect of the main frame to the sheet before the browser follows it.
class LoginWebPage final : public QWebEnginePage {
public:
    LoginWebPage(QWebEngineProfile* profile, std::function<bool(const QUrl&)> redirect, QObject* parent)
        : QWebEnginePage(profile, parent), redirect_(std::move(redirect))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!redirect_ || !isMainFrame || type != NavigationTypeRedirect)
            return true;
        return redirect_(url);
    }

private:
    std::function<bool(const QUrl&)> redirect_;
};

class QtLoginWebView final : public LoginWebView {
public:
    QtLoginWebView(QWidget* parent, Handlers handlers) : LoginWebView(parent), handlers_(std::move(handlers))
    {
        // A profile without a storage name keeps everything in memory: nothing of the login stays behind.
        profile_ = new QWebEngineProfile(this);
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        webView_ = new QWebEngineView;
        webView_->setObjectName(QStringLiteral("webView"));
        auto* page = new LoginWebPage(profile_, handlers_.redirect, webView_);
        webView_->setPage(page);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(webView_);
        connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                if (handlers_.loading)
                    handlers_.loading(true);
                return;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                if (handlers_.loading)
                    handlers_.loading(false);
                return;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                if (handlers_.loadFailed)
                    handlers_.loadFailed(info.errorCode());
                return;
            }
        });
    }

    ~QtLoginWebView() override
    {
        // A page going reports nothing more; it goes before its profile.
        handlers_ = {};
        delete webView_;
    }

    void load(const QUrl& url) override { webView_->load(url); }
    void stop() override { webView_->stop(); }
    QUrl url() const override { return webView_->url(); }
    bool isOffTheRecord() const override { return profile_->isOffTheRecord(); }

private:
    Handlers handlers_;
    QWebEngineProfile* profile_ = nullptr;
    QWebEngineView* webView_ = nullptr;
};

} // namespace
} // namespace quorvel::account

extern "C" __attribute__((visibility("default"))) quorvel::account::LoginWebView*
quorvelLoginWebViewV1(QWidget* parent, quorvel::account::LoginWebView::Handlers handlers)
{
    static_assert(std::is_same_v<decltype(&quorvelLoginWebViewV1), quorvel::account::LoginWebViewEntry>);
    quorvel::account::ensureShareContext();
    return new quorvel::account::QtLoginWebView(parent, std::move(handlers));
}
