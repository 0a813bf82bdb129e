// The login view and the account pop-up in the gallery.
#include "account/LoginViewController.h"
#include "account/ZorLoginManager.h"
#include "fakes/RecordingOpener.h"
#include "gallery/Gallery.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/CredentialStore.h"

#include <QMenu>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

using namespace quorvel;

namespace {

// What the views reach, made once the application exists.
struct GalleryAccount {
    QNetworkAccessManager network;
    platform::ManualScheduler clock;
    std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::InMemoryUserDefaults>();
    account::GoogleLoginDataFunction loginData{defaults, shell::CredentialStore::makeInMemory()};
    fakes::RecordingOpener opener;
    account::ZorLoginManager manager{{network, platform::ServiceConfiguration::shared(), loginData, clock, {}, {}, {}}};
};

GalleryAccount& galleryAccount()
{
    static GalleryAccount* const account = new GalleryAccount;
    return *account;
}

QWidget* loginView()
{
    GalleryAccount& account = galleryAccount();
    return new account::LoginViewController(account.manager, account.opener, *account.defaults);
}

} // namespace

QUORVEL_GALLERY_VIEW("loginVC", loginView, QSize(1001, 700));
