/*
 * Builds ink-server Stroke records from stored stroke data. Times come from inkStoreTime, dots
 * from inkStoreDotText, link type and data from LinkReading, and the pen's mac is grouped two
 * characters at a time. makeStrokeForInkServer parses the link once. It files the stroke under its
 * note and records the notes that use each linked audio file.
 */
#include "sync/StrokeConversion.h"

#include "store/records/RectText.h"
#include "sync/InkStoreDotEntry.h"
#include "sync/LinkReading.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quorvel::sync {
namespace {

// Every stroke gets this same thickness and tip type; neither is taken from the stored data.
constexpr float kThickness = 0.2f;
constexpr std::int64_t kPenTipType = 0;

bool isPlainAscii(std::string_view text)
{
    // Printable ASCII: every byte is one character (a CR LF pair would be one).
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Used only for printable ASCII, where a byte is one character: "a1b2c3" becomes "a1:b2:c3", and
// an odd tail stays alone, so "abc" becomes "ab:c".
std::string pairsOfBytes(std::string_view mac)
{
    std::string text;
    text.reserve(mac.size() + mac.size() / 2);
    for (std::size_t i = 0; i < mac.size(); i += 2) {
        if (i)
            text += ':';
        text.append(mac.substr(i, 2));
    }
    return text;
}

std::string pairsOfGraphemes(std::string_view mac)
{
    const QString text = QString::fromUtf8(mac.data(), static_cast<qsizetype>(mac.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QString joined;
    qsizetype start = 0;
    int inPair = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // A group is cut after two graphemes or at the end of the text. For "xyz": at 1 it
        // continues; at 2 it appends "xy"; at 3 the end is reached, so it appends "z", giving
        // "xy:z".
        if (++inPair < 2 && end < text.size())
            continue;
        if (!joined.isEmpty())
            joined += QLatin1Char(':');
        joined += QStringView(text).mid(start, end - start);
        start = end;
        inPair = 0;
    }
    return joined.toStdString();
}

} // namespace

std::string inkStoreMacText(std::string_view mac)
{
    return isPlainAscii(mac) ? pairsOfBytes(mac) : pairsOfGraphemes(mac);
}

double inkStoreTime(std::string_view text)
{
    // "1e999" reads as infinity, which no JSON text can hold.
    const auto time = store::readDecimal(text);
    // Text that does not parse, and a non-finite value, both become 0.
    return time && std::isfinite(*time) ? *time : 0;
}

namespace {

Stroke inkServerStroke(const store::ExtensionStrokeData& strokeData, const LinkPair& link,
                       const SyncErrorReport& errorSink)
{
    Stroke stroke;
    stroke.startTime = inkStoreTime(strokeData.startTimeMilliSec);
    stroke.updated = inkStoreTime(strokeData.endTimeMilliSec);
    stroke.dots = inkStoreDotText(strokeData.dotInfo);
    // The link fields are set only when the stroke has a link; otherwise they keep the Stroke
    // defaults.
    if (!link.linkDataText.empty())
        stroke.linkData = getLinkDataFromLinkDataString(link.linkDataText, errorSink);
    if (!link.linkType.empty())
        stroke.linkType = link.linkType;
    stroke.color = strokeData.penTipColor;
    stroke.thickness = kThickness;
    stroke.penTipType = kPenTipType;
    stroke.mac = inkStoreMacText(strokeData.mac);
    // This counts dots, not bytes of the dot text.
    stroke.dotCount = static_cast<std::int64_t>(strokeData.dotInfo.size());
    return stroke;
}

std::string audioFileNameOf(const LinkPair& link, const SyncErrorReport& errorSink)
{
    // Only audio links name a file; every other type gives "".
    return link.linkType == "audio" ? getAudioFileName(link.linkDataText, errorSink) : std::string();
}

} // namespace

Stroke makeInkServerStroke(const store::ExtensionStrokeData& strokeData, const SyncErrorReport& errorSink)
{
    return inkServerStroke(strokeData, getLinkTypeAndLinkDataString(strokeData.ombrithJsonStr), errorSink);
}

std::string linkedAudioFileName(std::string_view ombrithJsonStr, const SyncErrorReport& errorSink)
{
    return audioFileNameOf(getLinkTypeAndLinkDataString(ombrithJsonStr), errorSink);
}

void makeStrokeForInkServer(const store::ExtensionStrokeData& strokeData, StrokesInPage& strokesInPage,
                            AudioFileInfoDict& audioFileInfoDict, const SyncErrorReport& errorSink)
{
    // The link is parsed once and used both for the audio name and for the stroke.
    const LinkPair link = getLinkTypeAndLinkDataString(strokeData.ombrithJsonStr);
    // An empty name, whether from no audio link or from link data that fails to decode, records
    // nothing.
    if (const std::string fileName = audioFileNameOf(link, errorSink); !fileName.empty())
        audioFileInfoDict[fileName].insert(strokeData.noteInfo);
    // operator[] creates the note's list the first time the note is seen.
    strokesInPage[strokeData.noteInfo].push_back(inkServerStroke(strokeData, link, errorSink));
}

} // namespace quorvel::sync
