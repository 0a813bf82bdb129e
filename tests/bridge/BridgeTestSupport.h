/*
 * Builds the inputs the bridge tests send. The first is an image of a given size, filled with one
 * translucent colour and encoded in memory in a chosen format, along with its Base64 form. The
 * second is a generateClipboard command as JSON that decodes in full, with a page rectangle, page
 * data and a single stroke. Tests pass their own image or text, or edit and erase members of the
 * returned JSON, to reach each branch of decoding.
 */
#pragma once

#include "gallery/WidgetTests.h"

#include <QBuffer>
#include <QImage>

#include <nlohmann/json.hpp>

#include <string>

namespace quorvel::bridge::fixture {

inline QByteArray encodedImage(QSize size, const char* format, QImage::Format pixels = QImage::Format_ARGB32)
{
    QImage image(size, pixels);
    image.fill(QColor(20, 120, 220, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result of save is not checked, so a format Qt cannot write yields an empty array.
    image.save(&buffer, format);
    return bytes;
}

inline std::string base64Image(QSize size, const char* format = "PNG")
{
    return encodedImage(size, format).toBase64().toStdString();
}

// A command that decodes, with one full stroke; tests change or drop members.
inline nlohmann::json validCommand(std::string image = base64Image({37, 23}), std::string text = "hello 안녕")
{
    // Colour and times are long long literals, because they are larger than an int holds and must
    // stay whole numbers in the JSON.
    return {
        {"cmd", "generateClipboard"},
        {"transcribedText", std::move(text)},
        {"backgroundImage", ""},
        {"backgroundRect", {0, 0, 595.5, 842}},
        {"backgroundImageWithStrokes", ""},
        {"transparentBgWithStrokes", std::move(image)},
        {"ksfPageData",
         {{"section", 3},
          {"owner", 27},
          {"bookCode", 603},
          {"pageNumber", 1},
          {"noteUUID", "note-1"},
          {"strokes",
           {{{"version", 1},
             {"strokeUUID", "s-1"},
             {"deleteFlag", 0},
             {"writeId", "w"},
             {"color", 4278190080LL},
             {"thickness", 0.2},
             {"penTipType", 0},
             {"strokeType", 0},
             {"mac", "a1:b2:c3:d4:e5:f6"},
             {"startTime", 1618846245000LL},
             {"updated", 1618846245000LL},
             {"dotCount", 2},
             {"dots", "AAAA"}}}}}},
    };
}

} // namespace quorvel::bridge::fixture
