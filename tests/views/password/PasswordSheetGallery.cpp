// The password sheet in the gallery: as it first opens, and after the pen refused three passwords.
#include "gallery/Gallery.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "views/password/PasswordViewController.h"

using namespace quorvel;

namespace {

// Makes a password sheet for the gallery after the hub has taken a password request from a fake BT
// transport carrying the given retry count, so the two registrations show it with no count and
// with three. The defaults, credential store, hub and transport are static, so every call reuses
// them, and each new request reaches that same hub before the sheet is built.
QWidget* passwordSheet(std::uint8_t retryCount)
{
    static platform::InMemoryUserDefaults defaults;
    static const auto credentials = shell::CredentialStore::makeInMemory();
    static const auto hub = std::make_shared<pen::ZorPenHelper>();
    static const auto transport = std::make_shared<pen::testing::FakeTransport>("9c7bd2000001");
    pen::PenPasswordStruct request;
    request.isValid = true;
    request.retryCount = retryCount;
    hub->handlePenMessage(pen::ZorPenMessage::penPasswordRequest(request), pen::PenConnectingType::BT, transport);
    return new views::PasswordViewController({*hub, *credentials, defaults},
                                             shell::PenConnectionSetup{transport, pen::PenConnectingType::BT, "9c7bd2000001"});
}

} // namespace

QUORVEL_GALLERY_VIEW("passwordVC", [] { return passwordSheet(0); });
QUORVEL_GALLERY_VIEW("passwordVC-wrongPassword", [] { return passwordSheet(3); });
