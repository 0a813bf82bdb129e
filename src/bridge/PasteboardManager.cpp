#include "bridge/PasteboardManager.h"

#include "bridge/WebSocketCommandRecords.h"
#include "platform/Base64.h"
#include "platform/Trace.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace quorvel::bridge {
namespace {

// zlib's fastest level: a page of strokes on a transparent background compresses well at any
// level, and the extension waits for the reply while we encode.
constexpr int pngQuality = 80;

QByteArray pngFromBase64(const std::string& base64)
{
    const auto bytes = platform::decodeBase64Strict(base64);
    if (!bytes) {
        platform::trace("bridge: page image is not Base64,", base64.size(), "characters");
        return {};
    }
    // Qt's reader keeps its allocation limit, so an image that would need more memory gives none.
    const QImage image = QImage::fromData(QByteArrayView(bytes->data(), qsizetype(bytes->size())));
    if (image.isNull()) {
        platform::trace("bridge: page image of", bytes->size(), "bytes is no image Qt reads");
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", pngQuality)) {
        platform::trace("bridge: page image of", image.width(), "x", image.height(), "could not be written as PNG");
        return {};
    }
    return png;
}

} // namespace

PasteboardContent PasteboardManager::makePasteboardContent(const WebSocketCMDModel& command)
{
    return {pngFromBase64(command.transparentBgWithStrokes), QString::fromStdString(command.transcribedText)};
}

void PasteboardManager::writePasteboard(const PasteboardContent& content)
{
    auto* mime = new QMimeData;
    if (!content.png.isEmpty())
        mime->setData(QStringLiteral("image/png"), content.png);
    mime->setText(content.text);
    // The clipboard takes the item over and drops whatever it held before.
    QGuiApplication::clipboard()->setMimeData(mime);
    platform::trace("bridge: clipboard written, PNG of", content.png.size(), "bytes and text of", content.text.size(),
                    "characters");
}

void PasteboardManager::generatePasteboard(const WebSocketCMDModel& command)
{
    writePasteboard(makePasteboardContent(command));
}

} // namespace quorvel::bridge
