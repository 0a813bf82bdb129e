#include "bridge/ClientMessage.h"

#include "platform/Trace.h"

#include <nlohmann/json.hpp>

namespace quorvel::bridge {
namespace {

constexpr qsizetype maxReceivedBytesInAlert = 2048;

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

QString parsingErrorAlertText(std::string_view failure, const QByteArray& receivedUtf8)
{
    QByteArray received = receivedUtf8;
    if (received.size() > maxReceivedBytesInAlert) {
        qsizetype end = maxReceivedBytesInAlert;
        while (end > 0 && isUtf8Continuation(received[end]))
            --end;
        received.truncate(end);
        received += "\xE2\x80\xA6"; // …
    }
    return QStringLiteral("[JSON PARSING ERROR]\n") + QString::fromUtf8(failure.data(), qsizetype(failure.size()))
           + QStringLiteral("\nReceivedData:\n") + QString::fromUtf8(received);
}

ClientMessageOutcome handleClientMessage(const QByteArray& utf8)
{
    // Top-level fragments parse too; they are dropped below with everything that is not an object.
    nlohmann::json message = nlohmann::json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        platform::trace("bridge: message of", utf8.size(), "bytes is no JSON object, ignored");
        return {};
    }
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>() != generateClipboardCommand) {
        platform::trace("bridge: message of", utf8.size(), "bytes is no command the bridge runs, ignored");
        return {};
    }

    WebSocketCMDDecoding decoding = decodeWebSocketCMDModel(message);
    ClientMessageOutcome outcome;
    if (!decoding.model) {
        platform::trace("bridge: generateClipboard of", utf8.size(), "bytes did not decode:", decoding.failure);
        outcome.reply = WebSocketResponseCMDModel{std::string(generateClipboardCommand), false, "Error: " + decoding.failure};
        outcome.alertText = parsingErrorAlertText(decoding.failure, utf8);
        return outcome;
    }
    outcome.pasteboard = PasteboardManager::makePasteboardContent(*decoding.model);
    outcome.reply = WebSocketResponseCMDModel{std::string(generateClipboardCommand), true, "Success"};
    return outcome;
}

} // namespace quorvel::bridge
