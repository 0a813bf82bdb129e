#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel::bridge {

struct WebSocketCMDModel;

// What one command puts on the clipboard: the page image as PNG (empty when there is none)
// and the recognised text, always.
struct PasteboardContent {
    QByteArray png;
    QString text;
};

// The clipboard output of the bridge. The slow half (Base64, reading the image, PNG encoding of
// one that is not PNG already) runs on any thread; only the write touches QClipboard, on the main
// thread.
class PasteboardManager {
public:
    // "transparentBgWithStrokes" as strict Base64 of an image in any format Qt reads: a PNG
    // byte for byte as it came, once it reads through, any other format written out once as PNG.
    // No image when the text is not Base64, the bytes are no image, or the image is larger than
    // Qt's image allocation limit. The text is taken as it is.
    static PasteboardContent makePasteboardContent(const WebSocketCMDModel& command);

    // Main thread only. Replaces the clipboard's contents with one item: "image/png" first when
    // there is an image, then the text, even when it is empty.
    static void writePasteboard(const PasteboardContent& content);

    // Both steps on the main thread.
    static void generatePasteboard(const WebSocketCMDModel& command);
};

} // namespace quorvel::bridge
