#include "bridge/PasteboardManager.h"

#include "bridge/WebSocketCommandRecords.h"
#include "platform/Base64.h"
#include "platform/Trace.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

namespace quorvel::bridge {
namespace {

// zlib's fastest level: a page of strokes on a transparent background compresses well at any
// level, and the extension waits for the reply while we encode.
constexpr int pngQuality = 80;

QByteArray bytesFromBase64(const std::string& base64)
{
    const auto size = platform::decodedBase64Size(base64);
    QByteArray bytes(qsizetype(size.value_or(0)), Qt::Uninitialized);
    if (!size || !platform::decodeBase64StrictInto(base64, reinterpret_cast<std::uint8_t*>(bytes.data())))
        return {};
    return bytes;
}

QByteArray pngFromBase64(const std::string& base64)
{
    QByteArray bytes = bytesFromBase64(base64);
    if (bytes.isEmpty()) {
        platform::trace("bridge: page image is not Base64,", base64.size(), "characters");
        return {};
    }
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    // Known only before the image is read.
    const bool isPng = reader.format() == "png";
    // The whole image is read, not only its header, so that a damaged one is refused. Qt's reader
    // keeps its allocation limit, so an image that would need more memory gives none.
    QImage image;
    if (!reader.read(&image)) {
        platform::trace("bridge: page image of", bytes.size(), "bytes is no image Qt reads");
        return {};
    }
    // A PNG goes on the clipboard byte for byte as it came; any other format is written out once.
    if (isPng)
        return bytes;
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
