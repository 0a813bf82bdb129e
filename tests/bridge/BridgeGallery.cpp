// The bridge's one view in the gallery: the alert of a command that did not decode, with the page
// image's Base64 making the received text run past its cut, as it does in use.
#include "bridge/ClientMessage.h"
#include "gallery/Gallery.h"
#include "shell/window/AlertBox.h"
#include "shell/Localization.h"

#include <QMessageBox>

using namespace quorvel;

namespace {

QWidget* parsingErrorAlert()
{
    const QByteArray received =
        R"({"cmd":"generateClipboard","transcribedText":"<b>x</b> 손글씨","transparentBgWithStrokes":"iVBORw0KGgo)"
        + QByteArray(3000, 'A') + R"("})";
    const QString text = bridge::parsingErrorAlertText("Member \"backgroundRect\" is missing.", received);
    return shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), text, {shell::localized("Dialog_OK")});
}

} // namespace

QUORVEL_GALLERY_VIEW("bridgeParsingErrorAlert", parsingErrorAlert);
