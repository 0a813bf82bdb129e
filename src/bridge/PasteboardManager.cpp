#include "bridge/PasteboardManager.h"

#include "bridge/PngCheck.h"
#include "bridge/WebSocketCommandRecords.h"
#include "platform/Base64.h"
#include "platform/Trace.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <limits>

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

// Qt's limit on the memory of one image, which its reader keeps to as well (0: none).
qint64 maxImageBytes()
{
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? qint64(megabytes) * 1024 * 1024 : std::numeric_limits<qint64>::max();
}

QByteArray pngFromBase64(const std::string& base64)
{
    QByteArray bytes = bytesFromBase64(base64);
    if (bytes.isEmpty()) {
        platform::trace("bridge: page image is empty or not Base64,", base64.size(), "characters");
        return {};
    }
    // A PNG goes on the clipboard byte for byte as it came, once it has been read through.
    switch (checkPng(bytes, maxImageBytes())) {
    case PngCheck::Readable:
        return bytes;
    case PngCheck::Unreadable:
        platform::trace("bridge: page image is a PNG of", bytes.size(), "bytes that does not read or is too large");
        return {};
    case PngCheck::NotPng:
        break;
    }
    // Any other format is read and written out once as PNG. The reader keeps the allocation
    // limit, so an image that would need more memory gives none.
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        platform::trace("bridge: page image of", bytes.size(), "bytes is no image Qt reads");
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
