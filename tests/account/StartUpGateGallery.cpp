// The start-up gates' views in the gallery: the terms-of-use window at each text, and the popup.
#include "account/NoticePopup.h"
#include "account/UserAgreementWindow.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/Gallery.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/Localization.h"

#include <QNetworkAccessManager>

using namespace quorvel;

namespace {

// Services shared by every agreement window made for the gallery.
struct GalleryNetwork {
    QNetworkAccessManager network;
    const platform::ServiceConfiguration configuration = platform::ServiceConfiguration::load();
    platform::InMemoryUserDefaults defaults;
    fakes::ScriptedAlerts alerts;
};

QWidget* agreementAt(int agrees)
{
    // Created once and never deleted, so the references each window receives stay valid for as
    // long as the gallery runs.
    static GalleryNetwork* const services = new GalleryNetwork;
    auto* window = new account::UserAgreementWindow(
        {{services->network, services->configuration, services->defaults, services->alerts}, {}, {}});
    // Each agree moves the flow on one text, so 0, 1 and 2 agrees give the EULA, the terms and the
    // privacy views registered below.
    for (int i = 0; i < agrees; ++i)
        window->flow().agree();
    return window;
}

QWidget* noticePopup()
{
    auto* popup = new account::NoticePopupViewController;
    popup->setNoticeText(shell::localized("Dialog_DownloadingNewVersion"));
    return popup;
}

} // namespace

QUORVEL_GALLERY_VIEW("userAgreementVC_EULA", [] { return agreementAt(0); });
QUORVEL_GALLERY_VIEW("userAgreementVC_Terms", [] { return agreementAt(1); });
QUORVEL_GALLERY_VIEW("userAgreementVC_Privacy", [] { return agreementAt(2); });
QUORVEL_GALLERY_VIEW("noticePopupVC", noticePopup);
