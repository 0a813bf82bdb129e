/*
 * Builds the login sheet around a WebLoginFlow. The constructor makes the flow, asks the maker for
 * a browser view, lays out a close bar, a thin busy bar and the view, and then loads the flow's
 * login page. The view's handlers reach the flow through a weak pointer and the sheet through a
 * QPointer, so a callback arriving after either is gone does nothing. The flow ends the sheet
 * through the Ending set here, which the destructor clears. presentOver is the entry point: it
 * discards a sheet that got no view and posts an alert instead, or else ties `signedIn` to an OK
 * end and presents the sheet.
 */
#include "account/web/LoginWebSheet.h"

#include "platform/MainQueue.h"
#include "shell/window/Alerts.h"
#include "shell/controls/ColorButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::account {
namespace {

constexpr QSize kSheetSize(520, 680);

QString colorName(std::string_view name)
{
    // A name the theme lacks falls back to black, so the style sheets below always get a valid
    // color name.
    return shell::Theme::color(name).value_or(Qt::black).name();
}

} // namespace

LoginWebSheet::LoginWebSheet(QWidget* presenter, WebLoginFlow::Services services, const LoginWebViewMaker& makeView)
    : shell::Sheet(presenter, QString::fromLatin1(kIdentifier)), flow_(WebLoginFlow::make(std::move(services)))
{
    setFixedSize(kSheetSize);
    webViewCloseButton_ = new shell::WhiteButton;
    webViewCloseButton_->setObjectName(QStringLiteral("webViewCloseButton"));
    progressIndicator_ = new QProgressBar;
    progressIndicator_->setObjectName(QStringLiteral("progressIndicator"));
    progressIndicator_->setRange(0, 0);  // busy, no amount
    progressIndicator_->setTextVisible(false);
    progressIndicator_->setFixedHeight(3);
    progressIndicator_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                                     " QProgressBar::chunk { background: %2; }")
                                          .arg(colorName("#Bg1"), colorName("#Btn2")));

    // The view reports to the flow only while the sheet lives: the flow outlives it for its replies.
    const std::weak_ptr<WebLoginFlow> flow = flow_;
    const QPointer<LoginWebSheet> self = this;
    LoginWebView::Handlers handlers;
    // With the flow gone the redirect is simply followed; otherwise the flow decides, and its
    // false keeps the browser off the loopback answer.
    handlers.redirect = [flow](const QUrl& target) {
        const auto live = flow.lock();
        return !live || live->handleLoginRedirect(target);
    };
    handlers.loading = [self](bool loading) {
        if (!self)
            return;
        self->loading_ = loading;
        self->progressIndicator_->setVisible(loading);
    };
    // Whether the view still shows an address lets the flow tell a load given up before any page
    // from one given up later; once flow or sheet is gone, nothing is reported.
    handlers.loadFailed = [flow, self](int errorCode) {
        const auto live = flow.lock();
        if (live && self)
            live->loadFailed(errorCode, self->webView_ && !self->webView_->url().isEmpty());
    };
    // Without a maker the result is a null view, which MadeLoginWebView reads as a missing plugin,
    // and presentOver then discards the sheet. The view is made without a parent and is parented
    // to the sheet when it is added to the layout below.
    const MadeLoginWebView made = makeView ? makeView(nullptr, std::move(handlers)) : MadeLoginWebView(nullptr);
    webView_ = made.view;
    missing_ = made.missing;

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("webViewBar"));
    bar->setStyleSheet(QStringLiteral("QWidget#webViewBar { background: %1; }").arg(colorName("#Bg1")));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    barLayout->addStretch(1);
    barLayout->addWidget(webViewCloseButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(progressIndicator_);
    // With no view, a stretch takes the space so the bar and the indicator stay at the top.
    if (webView_)
        layout->addWidget(webView_, 1);
    else
        layout->addStretch(1);

    // The QPointer matters because replies keep the flow alive, so the flow can try to end a sheet
    // that is already destroyed.
    flow_->setEnding([sheet = QPointer<LoginWebSheet>(this)](shell::SheetResponse response) {
        if (sheet)
            sheet->endSheet(response);
    });
    // The view stops loading before the flow ends with Cancel; requests the flow already sent
    // carry on.
    connect(webViewCloseButton_, &QPushButton::clicked, this, [this] {
        if (webView_)
            webView_->stop();
        flow_->closeLoginSheet();
    });
    retranslate();
    // Loading comes last, so the handlers, the ending and the texts are all in place before the
    // page can report anything.
    if (webView_)
        webView_->load(flow_->loginURL());
}

LoginWebSheet::~LoginWebSheet()
{
    // With the ending cleared, a flow still held by its replies can no longer reach this sheet.
    flow_->setEnding({});
    // The browser goes while the sheet it reports to is whole.
    delete webView_;
}

LoginWebSheet* LoginWebSheet::presentOver(QWidget* presenter, WebLoginFlow::Services services,
                                          const LoginWebViewMaker& makeView, std::function<void()> signedIn)
{
    shell::Alerts& alerts = services.alerts;
    auto* sheet = new LoginWebSheet(presenter, std::move(services), makeView);
    if (!sheet->webView()) {
        // The alert text follows why the view is missing: running as root, or no usable plugin.
        const char* key =
            sheet->missing_ == LoginWebViewMissing::runsAsRoot ? "LoginWeb_runsAsRoot" : "LoginWeb_unavailable";
        sheet->deleteLater();
        // The alert is modal: on a turn of its own.
        platform::postToMain([&alerts, message = shell::localized(key)] { alerts.showAlert(message); });
        return nullptr;
    }
    // The sheet is the connection's context, so the connection goes with the sheet; a Cancel end
    // never calls `signedIn`.
    connect(sheet, &shell::Sheet::ended, sheet, [signedIn = std::move(signedIn)](shell::SheetResponse response) {
        if (response == shell::SheetResponse::OK && signedIn)
            signedIn();
    });
    sheet->present();
    return sheet;
}

void LoginWebSheet::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    shell::Sheet::changeEvent(event);
}

void LoginWebSheet::retranslate()
{
    webViewCloseButton_->setText(shell::localized("LoginWeb_close"));
}

} // namespace quorvel::account
