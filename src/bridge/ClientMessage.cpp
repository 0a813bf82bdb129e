#include "bridge/ClientMessage.h"

#include "platform/Trace.h"
#include "shell/window/AlertBox.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quorvel::bridge {
namespace {

constexpr qsizetype maxReceivedBytesInAlert = 2048;

constexpr qsizetype wrapRun = 32;

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// An alert wraps its text only between words, and a run of JSON or Base64 would leave its edge:
// a zero-width space every 32 characters of a run lets it wrap and shows nothing.
QString wrappable(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / wrapRun + 1);
    qsizetype run = 0;
    for (const QChar c : text) {
        if (run >= wrapRun && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 0;
        }
        out += c;
        run = c.isSpace() ? 0 : run + 1;
    }
    return out;
}

} // namespace

QString parsingErrorAlertText(std::string_view failure, const QByteArray& receivedUtf8)
{
    const QString head = QStringLiteral("[JSON PARSING ERROR]\n") + QString::fromUtf8(failure.data(), qsizetype(failure.size()))
                         + QStringLiteral("\nReceivedData:\n");
    // The alert shows a limited length; the cut text, its wrap points and its mark must all fit.
    // A UTF-8 text never has fewer bytes than UTF-16 units, so a byte budget is a safe one.
    const qsizetype room = shell::kMaximumAlertTextLength - head.size() - 1;
    const qsizetype budget = std::clamp<qsizetype>(room * wrapRun / (wrapRun + 1), 0, maxReceivedBytesInAlert);
    if (receivedUtf8.size() <= budget)
        return head + wrappable(QString::fromUtf8(receivedUtf8));
    qsizetype end = budget;
    while (end > 0 && isUtf8Continuation(receivedUtf8[end]))
        --end;
    return head + wrappable(QString::fromUtf8(receivedUtf8.first(end))) + QChar(0x2026); // …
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
