#pragma once

#include "account/web/WebLoginFlow.h"
#include "shell/window/Sheet.h"

#include <QPointer>

#include <memory>

class QProgressBar;
class QPushButton;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace quorvel::account {

// The web-view login sheet: the social-login page in an embedded browser on a profile of its own that
// keeps nothing (no cookies, cache or site data outlive the sheet), a close button and a busy
// indicator while a page loads. The page's redirects go to the flow before the browser follows them.
// Ends with OK after a stored login, Cancel otherwise. Main thread.
class LoginWebSheet final : public shell::Sheet {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "tessamLoginWebVC";

    LoginWebSheet(QWidget* presenter, WebLoginFlow::Services services);
    ~LoginWebSheet() override;

    WebLoginFlow& flow() { return *flow_; }
    QWebEngineView* webView() const { return webView_; }
    QWebEngineProfile* profile() const { return profile_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void retranslate();

    std::shared_ptr<WebLoginFlow> flow_;
    QWebEngineProfile* profile_ = nullptr;
    QWebEngineView* webView_ = nullptr;
    QPushButton* webViewCloseButton_ = nullptr;
    QProgressBar* progressIndicator_ = nullptr;
};

} // namespace quorvel::account
