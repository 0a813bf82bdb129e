/*
 * Reads this process's effective user and QtWebEngine's two sandbox switches into a
 * WebViewProcess.
 */
#include "account/web/WebViewProcess.h"

#include <QtGlobal>

#include <unistd.h>

namespace quorvel::account {

WebViewProcess WebViewProcess::current()
{
    return {static_cast<unsigned>(::geteuid()), isSandboxOff(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                                                             qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))};
}

bool WebViewProcess::isSandboxOff(bool disableSandboxSet, const QByteArray& chromiumFlags)
{
    if (disableSandboxSet)
        return true;
    // The flags are collapsed and split on spaces. "--a   --no-sandbox" counts, but
    // "--no-sandbox=1" does not, since the word must match exactly.
    return chromiumFlags.simplified().split(' ').contains(QByteArrayLiteral("--no-sandbox"));
}

} // namespace quorvel::account
