/*
 * Builds the login page in code: a title, a service-information link and a centred column of
 * Google, Apple and guest buttons, styled with theme colours that have fixed fallbacks. Clicks go
 * to the desktop opener or the login manager, and the Google and Apple buttons both start the
 * browser sign-in with their own type. On each non-spontaneous show it sets up the hosting window
 * and rebuilds the status-bar menu, but it skips the next show whenever setUpContentWindow returns
 * true. Texts come from localisation keys and are applied again on every language change.
 */
#include "account/LoginViewController.h"

#include "account/ZorLoginManager.h"
#include "platform/Trace.h"
#include "shell/window/ContentWindow.h"
#include "shell/desktop/DesktopOpener.h"
#include "shell/controls/LocKey.h"
#include "shell/Localization.h"
#include "shell/controls/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace quorvel::account {
namespace {

// Returns the colour as "#rrggbb" so it can go into a style sheet; when the theme has no colour
// under the name, the fallback text is parsed instead.
QString color(std::string_view name, const char* fallback)
{
    return shell::Theme::color(name).value_or(QColor(QLatin1String(fallback))).name();
}

QPushButton* makeButton(const char* objectName, const QString& style, QWidget* parent)
{
    // Every caller passes a null parent; the button becomes a child of its stack when that stack's
    // layout adds it.
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

// A column of widgets, centred, with no spacing of its own.
QWidget* makeStack(const char* objectName, std::initializer_list<QWidget*> items, int spacing)
{
    // The stack also starts without a parent; containerStackView_, installed on this view,
    // reparents it when it is added.
    auto* stack = new QWidget;
    stack->setObjectName(QLatin1String(objectName));
    auto* layout = new QVBoxLayout(stack);
    // Zero margins, so only the spacings given to containerStackView_ place the stack.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items)
        layout->addWidget(item, 0, Qt::AlignHCenter);
    return stack;
}

} // namespace

LoginViewController::LoginViewController(ZorLoginManager& loginManager, shell::DesktopOpener& opener,
                                         platform::UserDefaults& defaults, std::function<void()> makeLoginStatusBarMenu,
                                         SignInInWindow signInInWindow, QWidget* parent)
    : QWidget(parent),
      loginManager_(loginManager),
      opener_(opener),
      defaults_(defaults),
      makeLoginStatusBarMenu_(std::move(makeLoginStatusBarMenu)),
      signInInWindow_(std::move(signInInWindow))
{
    setObjectName(QStringLiteral("loginViewController"));
    const QString blue = color("#Btn2", "#2F6BFF");
    const QString text = color("#F1", "#1F2329");
    const QString line = color("#L2", "#D5D9E0");
    // The placeholders are the text colour, background, border and hover border. The Google button
    // gets dark text on white with a line-coloured border that turns blue on hover; the Apple
    // button gets white on the text colour, with border and hover in the text colour too.
    const QString primary = QStringLiteral("QPushButton { min-width: 280px; min-height: 44px; border-radius: 8px;"
                                           " font-size: 15px; font-weight: 600; color: %1; background: %2;"
                                           " border: 1px solid %3; }"
                                           "QPushButton:hover { border-color: %4; }");

    loginTitleTextField_ = new QLabel;
    loginTitleTextField_->setObjectName(QStringLiteral("loginTitleTextField"));
    loginTitleTextField_->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; color: %1;").arg(text));
    serviceInfoButton_ = makeButton("serviceInfoButton",
                                    QStringLiteral("QPushButton { border: none; font-size: 14px; color: %1; }"
                                                   "QPushButton:hover { text-decoration: underline; }")
                                        .arg(color("#F4", "#2F6BFF")),
                                    nullptr);
    googleLoginButton_ = makeButton("googleLoginButton", primary.arg(text, QStringLiteral("#FFFFFF"), line, blue), nullptr);
    appleLoginButton_ = makeButton("appleLoginButton", primary.arg(QStringLiteral("#FFFFFF"), text, text, text), nullptr);
    guestLoginButton_ = makeButton("guestLoginButton",
                                   QStringLiteral("QPushButton { border: none; font-size: 14px; color: %1; min-height: 32px; }"
                                                  "QPushButton:hover { color: %2; }")
                                       .arg(color("#F3", "#555B66"), text),
                                   nullptr);
    serviceInfoStackView_ = makeStack("serviceInfoStackView", {serviceInfoButton_}, 0);
    loginStackView_ = makeStack("loginStackView", {googleLoginButton_, appleLoginButton_, guestLoginButton_}, 12);

    // Passing this installs the layout on the view. The equal stretches above and below centre the
    // column vertically, and the fixed spacings of 20, 50 and 55 separate its parts.
    containerStackView_ = new QVBoxLayout(this);
    containerStackView_->setObjectName(QStringLiteral("containerStackView"));
    containerStackView_->addStretch(1);
    containerStackView_->addWidget(loginTitleTextField_, 0, Qt::AlignHCenter);
    containerStackView_->addSpacing(20);
    containerStackView_->addWidget(serviceInfoStackView_, 0, Qt::AlignHCenter);
    containerStackView_->addSpacing(50);
    containerStackView_->addWidget(loginStackView_, 0, Qt::AlignHCenter);
    containerStackView_->addSpacing(55);
    containerStackView_->addStretch(1);

    // With this as the context object, each connection ends when the view is destroyed.
    connect(serviceInfoButton_, &QPushButton::clicked, this, &LoginViewController::serviceInfoButtonAction);
    connect(googleLoginButton_, &QPushButton::clicked, this, &LoginViewController::googleLoginButtonAction);
    connect(appleLoginButton_, &QPushButton::clicked, this, &LoginViewController::appleLoginButtonAction);
    connect(guestLoginButton_, &QPushButton::clicked, this, &LoginViewController::guestLoginButtonAction);

    // The background is only changed when the theme defines #Bg1; setAutoFillBackground is needed
    // for the Window colour to be painted at all.
    if (const auto background = shell::Theme::color("#Bg1")) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, *background);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    // The content size the window keeps to.
    setMinimumSize(1001, 700);
    setMaximumSize(1201, 900);
    // This runs last because it needs every label and button to exist.
    retranslate();
}

void LoginViewController::serviceInfoButtonAction()
{
    // Strict parsing means a malformed localized text gives an invalid URL rather than a guessed
    // one.
    opener_.openWebPage(QUrl(shell::localized("serviceInfoURL"), QUrl::StrictMode));
}

void LoginViewController::googleLoginButtonAction()
{
    startSignIn(shell::TessamLoginType::Google);
}

void LoginViewController::appleLoginButtonAction()
{
    startSignIn(shell::TessamLoginType::Apple);
}

void LoginViewController::startSignIn(shell::TessamLoginType type)
{
    // The login page offers every account type, so both buttons end in the one sheet.
    loginManager_.startBrowserSignIn(type, [view = QPointer<LoginViewController>(this)] {
        // The QPointer becomes null if the view is deleted before the manager calls back. The
        // in-window sign-in is presented only while the view is visible and a presenter was given.
        if (view && view->isVisible() && view->signInInWindow_)
            view->signInInWindow_(*view);
    });
}

void LoginViewController::guestLoginButtonAction()
{
    loginManager_.enterAsGuest();
}

void LoginViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, not from show() calls. std::exchange reads
    // the flag and clears it, so exactly one show is skipped after a setup that reported true.
    if (event->spontaneous() || std::exchange(reshowingWindow_, false))
        return;
    viewWillAppear();
}

void LoginViewController::viewWillAppear()
{
    // When the view is itself a top-level window, there is no hosting window to set up and no menu
    // is made.
    if (window() == this)
        return;
    reshowingWindow_ = shell::setUpContentWindow(*this, defaults_);
    if (makeLoginStatusBarMenu_)
        makeLoginStatusBarMenu_();
    platform::trace("LoginViewController viewWillAppear");
}

void LoginViewController::changeEvent(QEvent* event)
{
    // Texts are refreshed before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoginViewController::retranslate()
{
    shell::applyLocKey(*loginTitleTextField_, "Login_title");
    shell::applyLocKey(*serviceInfoButton_, "Login_serviceInfo");
    shell::applyLocKey(*googleLoginButton_, "Login_google");
    shell::applyLocKey(*appleLoginButton_, "Login_apple");
    shell::applyLocKey(*guestLoginButton_, "Login_guest");
}

} // namespace quorvel::account
