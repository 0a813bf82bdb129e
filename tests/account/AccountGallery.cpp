// The login view, the alerts of the sign-in that cannot show inside the window, and the account pop-up
// in the gallery.
#include "account/AccountPopUpButton.h"
#include "account/LoginViewController.h"
#include "account/ZorLoginManager.h"
#include "fakes/FakeSynchronizer.h"
#include "fakes/RecordingOpener.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/Gallery.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/Localization.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/window/AlertBox.h"

#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

using namespace quorvel;

namespace {

// What the views reach, made once the application exists.
struct GalleryAccount {
    QNetworkAccessManager network;
    const platform::ServiceConfiguration configuration = platform::ServiceConfiguration::load();
    platform::ManualScheduler clock;
    std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::InMemoryUserDefaults>();
    account::GoogleLoginDataFunction loginData{defaults, shell::CredentialStore::makeInMemory()};
    fakes::RecordingOpener opener;
    fakes::FakeSynchronizer synchronizer;
    fakes::ScriptedAlerts alerts;
    account::ZorLoginManager manager{{network, configuration, loginData, clock, alerts, {}, {}, {}}};
};

GalleryAccount& galleryAccount()
{
    static GalleryAccount* const account = new GalleryAccount;
    return *account;
}

QWidget* loginView()
{
    GalleryAccount& account = galleryAccount();
    return new account::LoginViewController(account.manager, account.opener, *account.defaults, {});
}

// The button above its open menu.
QWidget* accountPopUp()
{
    GalleryAccount& account = galleryAccount();
    account.loginData.saveSignIn({"lee.jiwoo@example.com", "a", "r", "Bearer", 1, "j", "s", std::nullopt, "c", "m"},
                                 shell::TessamLoginType::Google);
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* button = new account::AccountPopUpButton(
        {{}, {}, {}, {}, account.loginData, account.synchronizer, account.manager}, "lee.jiwoo@example.com", panel);
    layout->addWidget(button, 0, Qt::AlignLeft);
    QMenu& menu = button->accountMenu();
    menu.setParent(panel, Qt::Widget);
    layout->addWidget(&menu, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return panel;
}

} // namespace

QUORVEL_GALLERY_VIEW("loginVC", loginView, QSize(1001, 700));
// No browser opened the login page, and the web view cannot run: as root inside its sandbox, or
// without its plugin.
QUORVEL_GALLERY_VIEW("loginWebRunsAsRootAlert", [] {
    return shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), shell::localized("LoginWeb_runsAsRoot"),
                               {shell::localized("Dialog_OK")});
});
QUORVEL_GALLERY_VIEW("loginWebUnavailableAlert", [] {
    return shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), shell::localized("LoginWeb_unavailable"),
                               {shell::localized("Dialog_OK")});
});
QUORVEL_GALLERY_VIEW("accountPopUp", accountPopUp, QSize(320, 180));
