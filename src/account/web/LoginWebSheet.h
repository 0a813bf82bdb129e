#pragma once

#include "account/web/LoginWebView.h"
#include "account/web/WebLoginFlow.h"
#include "shell/window/Sheet.h"

#include <functional>
#include <memory>

class QProgressBar;
class QPushButton;

namespace quorvel::account {

// The web-view login sheet: the social-login page in an embedded browser that keeps nothing (no
// cookies, cache or site data outlive the sheet), a close button and a busy indicator while a page
// loads. The page's redirects go to the flow before the browser follows them. Ends with OK after a
// stored login, Cancel otherwise. Main thread.
class LoginWebSheet final : public shell::Sheet {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "tessamLoginWebVC";

    LoginWebSheet(QWidget* presenter, WebLoginFlow::Services services, const LoginWebViewMaker& makeView);
    ~LoginWebSheet() override;

    // The sign-in where no browser opens: the sheet over `presenter`, and `signedIn` once it ended with a
    // stored login. Without a browser view to show it in, an alert says why and what to do, and no sheet
    // shows.
    static LoginWebSheet* presentOver(QWidget* presenter, WebLoginFlow::Services services,
                                      const LoginWebViewMaker& makeView, std::function<void()> signedIn);

    WebLoginFlow& flow() { return *flow_; }
    // Null when no view could be made.
    LoginWebView* webView() const { return webView_; }
    bool isLoading() const { return loading_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::shared_ptr<WebLoginFlow> flow_;
    LoginWebView* webView_ = nullptr;
    LoginWebViewMissing missing_ = LoginWebViewMissing::plugin;
    QPushButton* webViewCloseButton_ = nullptr;
    QProgressBar* progressIndicator_ = nullptr;
    bool loading_ = false;
};

} // namespace quorvel::account
