#include "account/web/LoginWebSheet.h"

#include "shell/controls/ColorButtons.h"
#include "shell/Localization.h"
#include "shell/controls/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace quorvel::account {
namespace {

constexpr QSize kSheetSize(520, 680);

QString colorName(std::string_view name)
{
    return shell::Theme::color(name).value_or(Qt::black).name();
}

// Hands every server redirect to the flow before the browser follows it.
class LoginWebPage final : public QWebEnginePage {
public:
    LoginWebPage(QWebEngineProfile* profile, std::weak_ptr<WebLoginFlow> flow, QObject* parent)
        : QWebEnginePage(profile, parent), flow_(std::move(flow))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        const auto flow = flow_.lock();
        if (!flow || !isMainFrame || type != NavigationTypeRedirect)
            return true;
        return flow->handleLoginRedirect(url);
    }

private:
    std::weak_ptr<WebLoginFlow> flow_;
};

} // namespace

LoginWebSheet::LoginWebSheet(QWidget* presenter, WebLoginFlow::Services services)
    : shell::Sheet(presenter, QString::fromLatin1(kIdentifier)), flow_(WebLoginFlow::make(std::move(services)))
{
    setFixedSize(kSheetSize);
    // A profile without a storage name keeps everything in memory: nothing of the login stays behind.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    webView_ = new QWebEngineView;
    webView_->setObjectName(QStringLiteral("webView"));
    auto* page = new LoginWebPage(profile_, flow_, webView_);
    webView_->setPage(page);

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
    layout->addWidget(webView_, 1);

    flow_->setEnding([sheet = QPointer<LoginWebSheet>(this)](shell::SheetResponse response) {
        if (sheet)
            sheet->endSheet(response);
    });
    connect(webViewCloseButton_, &QPushButton::clicked, this, [this] {
        webView_->stop();
        flow_->closeLoginSheet();
    });
    connect(page, &QWebEnginePage::loadingChanged, this, &LoginWebSheet::loadingChanged);
    retranslate();
    webView_->load(flow_->loginURL());
}

LoginWebSheet::~LoginWebSheet()
{
    flow_->setEnding({});
    // The page goes before its profile.
    delete webView_;
}

void LoginWebSheet::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        progressIndicator_->setVisible(true);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        progressIndicator_->setVisible(false);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        flow_->loadFailed(info.errorCode(), !webView_->url().isEmpty());
        return;
    }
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
