#pragma once

#include "bridge/PasteboardManager.h"
#include "bridge/WebSocketCommandRecords.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace quorvel::bridge {

// What one text message of the extension comes to. All three absent: the message is ignored.
struct ClientMessageOutcome {
    std::optional<PasteboardContent> pasteboard;
    std::optional<WebSocketResponseCMDModel> reply;
    std::optional<QString> alertText; // plain text, never markup

    bool ignored() const { return !pasteboard && !reply && !alertText; }
};

inline constexpr std::string_view generateClipboardCommand = "generateClipboard";

// Reads one message: JSON, an object, a string "cmd" equal to "generateClipboard", then the
// command record. Anything else is ignored; a command that does not decode gets a false reply and
// an alert; a decoded one the clipboard content and a true reply. Runs on any thread.
ClientMessageOutcome handleClientMessage(const QByteArray& utf8);

// The alert of a command that did not decode: the failure and the received text, which is cut
// on a character boundary to at most 2 KB, and to what the alert shows, then marked with "…";
// zero-width spaces let its long runs wrap.
QString parsingErrorAlertText(std::string_view failure, const QByteArray& receivedUtf8);

} // namespace quorvel::bridge
