/*
 * Builds the account button's look and its drop-down menu. The constructor styles the button from
 * theme colours, gives it a QMenu, loads the account titles once and builds the menu. rebuildMenu
 * runs again whenever the menu is about to show, whenever accountMenu is asked for and on every
 * language change, so the check mark and the localized sign-out entry stay current. Choosing the
 * sign-out entry hands lastLoginAccount_ and the services to account::logout.
 */
#include "account/AccountPopUpButton.h"

#include "shell/Localization.h"
#include "shell/controls/Theme.h"

#include <QEvent>
#include <QMenu>

namespace quorvel::account {

AccountPopUpButton::AccountPopUpButton(SignOutServices services, std::string lastLoginAccount, QWidget* parent)
    : QPushButton(parent), services_(std::move(services)), lastLoginAccount_(std::move(lastLoginAccount))
{
    setObjectName(QStringLiteral("accountPopUpButton"));
    // It stands on the dark left panel.
    const auto color = [](std::string_view name, const char* fallback) {
        // A colour missing from the theme falls back to the given hex text, and name() gives the
        // "#rrggbb" form the style sheet needs.
        return shell::Theme::color(name).value_or(QColor(QLatin1String(fallback))).name();
    };
    setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px 16px; border: none;"
                                 " border-top: 1px solid %1; color: %2; background: %3; font-size: 13px; }"
                                 "QPushButton:hover { color: %4; }")
                      .arg(color("#LNB_L1", "#464C56"), color("#LNB_F2", "#9AA0A9"), color("#LNB_Bg1", "#23272E"),
                           color("#LNB_F3", "#FFFFFF")));
    // Parented to the button, so the menu is destroyed with it.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("accountMenu"));
    setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &AccountPopUpButton::rebuildMenu);
    // rebuildMenu reads loginAccountsArray_, so the titles must be loaded before the first build.
    loadAccounts();
    rebuildMenu();
}

void AccountPopUpButton::loadAccounts()
{
    loginAccountsArray_ = loginAccountTitles(lastLoginAccount_, services_.loginData);
    setText(QString::fromStdString(lastLoginAccount_));
}

QMenu& AccountPopUpButton::accountMenu()
{
    rebuildMenu();
    return *menu_;
}

void AccountPopUpButton::rebuildMenu()
{
    // Clearing first keeps repeated rebuilds from stacking duplicate entries.
    menu_->clear();
    const QString selected = QString::fromStdString(lastLoginAccount_);
    for (const std::string& title : loginAccountsArray_) {
        QAction* item = menu_->addAction(QString::fromStdString(title));
        item->setObjectName(QStringLiteral("loginAccountItem"));
        item->setCheckable(true);
        // Only a title equal to lastLoginAccount_ is checked; when none matches, no item is
        // checked.
        item->setChecked(item->text() == selected);
        connect(item, &QAction::triggered, this, &AccountPopUpButton::loginAccountItemClickAction);
    }
    menu_->addSeparator();
    QAction* logoutItem = menu_->addAction(shell::localized("userLogout"));
    logoutItem->setObjectName(QStringLiteral("logoutItem"));
    connect(logoutItem, &QAction::triggered, this, &AccountPopUpButton::loginAccountItemLogoutMenuClickAction);
    setText(selected);
}

void AccountPopUpButton::logout()
{
    account::logout(lastLoginAccount_, services_);
}

void AccountPopUpButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuildMenu();
    QPushButton::changeEvent(event);
}

} // namespace quorvel::account
