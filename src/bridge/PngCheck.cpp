/*
 * Checks a PNG held in memory by running libpng over it with a memory reader. It decodes row by
 * row into one reused row buffer and discards the pixels. libpng errors leave through
 * stopReading's long jump, which lands at the setjmp in readHeader or readRowsAndEnd; warnings are
 * dropped. checkPng creates the libpng structures before these two steps and destroys them after,
 * so a jump never skips that cleanup.
 */
#include "bridge/PngCheck.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace quorvel::bridge {
namespace {

constexpr char pngSignature[] = "\x89PNG\r\n\x1A\n";

struct Reading {
    QByteArrayView bytes;
    qsizetype at = 0;
};

// libpng's read callback. A request that runs past the end of the bytes raises an error instead of
// copying, so a cut-short file ends as Unreadable.
void readFromMemory(png_structp png, png_bytep out, png_size_t size)
{
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    if (size > png_size_t(reading->bytes.size() - reading->at))
        png_error(png, "cut short");
    std::memcpy(out, reading->bytes.data() + reading->at, size);
    reading->at += qsizetype(size);
}

// The error handler: it jumps back to whichever setjmp is armed and ignores the message.
[[noreturn]] void stopReading(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The two steps that libpng may leave by a long jump hold no object with a destructor.

// The header: the row size, the passes and the height; false when it does not read or is too large.
bool readHeader(png_structp png, png_infop info, qint64 maxImageBytes, png_size_t& rowBytes, int& passes,
                png_uint_32& height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // The limit is in bytes at 4 bytes a pixel. With maxImageBytes 400, a 10 x 10 image (100
    // pixels) passes and a 10 x 11 image fails. The 64-bit product cannot overflow on two 32-bit
    // dimensions.
    if (qint64(width) * qint64(height) > maxImageBytes / 4)
        return false;
    // Interlaced images need every row read once per pass; other images have a single pass.
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readRowsAndEnd(png_structp png, png_infop info, png_bytep row, int passes, png_uint_32 height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row, nullptr);
    png_read_end(png, info);
    return true;
}

} // namespace

PngCheck checkPng(QByteArrayView bytes, qint64 maxImageBytes)
{
    if (!bytes.startsWith(QByteArrayView(pngSignature, 8)))
        return PngCheck::NotPng;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopReading, ignoreWarning);
    if (!png)
        return PngCheck::Unreadable;
    png_infop info = png_create_info_struct(png);
    Reading reading{bytes};
    png_set_read_fn(png, &reading, readFromMemory);

    png_size_t rowBytes = 0;
    int passes = 0;
    png_uint_32 height = 0;
    // info is tested first, because a failed png_create_info_struct leaves it null.
    bool readable = info && readHeader(png, info, maxImageBytes, rowBytes, passes, height);
    if (readable) {
        // One row buffer sized after png_read_update_info serves every row of every pass.
        std::vector<png_byte> row(rowBytes);
        readable = readRowsAndEnd(png, info, row.data(), passes, height);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return readable ? PngCheck::Readable : PngCheck::Unreadable;
}

} // namespace quorvel::bridge
