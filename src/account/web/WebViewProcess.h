#pragma once

#include <QByteArray>

namespace quorvel::account {

// Whether QtWebEngine's browser may start in this process. As root it starts only with its sandbox
// off; inside the sandbox it ends the whole process, without a word, the moment the first view is
// made. The program asks before it opens the web-view plugin, and never turns the sandbox off itself.
struct WebViewProcess {
    unsigned effectiveUser = 0;
    bool sandboxOff = false;

    // This process: its effective user and the two switches of QtWebEngine that turn the sandbox off.
    static WebViewProcess current();
    // QTWEBENGINE_DISABLE_SANDBOX set, to any value, even an empty one, as QtWebEngine reads it; or
    // "--no-sandbox" among the words of QTWEBENGINE_CHROMIUM_FLAGS.
    static bool isSandboxOff(bool disableSandboxSet, const QByteArray& chromiumFlags);

    bool refusesToStart() const { return effectiveUser == 0 && !sandboxOff; }
};

} // namespace quorvel::account
