#pragma once

#include <QByteArrayView>

namespace quorvel::bridge {

enum class PngCheck {
    NotPng,     // no PNG signature: some other format, or no image
    Readable,   // every chunk, row and checksum reads, and the image keeps within the limit
    Unreadable, // a PNG that is damaged, cut short, or larger than the limit
};

// Reads a PNG through to its end, one row at a time, without making the image: as thorough as
// decoding it, at a fraction of the time and memory. maxImageBytes bounds its width x height at
// 4 bytes a pixel, the size an image of it would take.
PngCheck checkPng(QByteArrayView bytes, qint64 maxImageBytes);

} // namespace quorvel::bridge
