#pragma once

#include "sync/core/StrictJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {
class UserDefaults;
}

// The records the ink store exchanges with the program. Fixed fields are constants: every record
// the program makes carries them, and decoding never reads them.
namespace quorvel::sync {

// Where a stroke's link points: a recording or video position, or a web address.
struct LinkData {
    std::optional<std::string> uri;
    std::optional<std::int64_t> time;

    // Compact JSON; "" (traced) when the uri is not valid UTF-8.
    std::string jsonString() const;

    bool operator==(const LinkData&) const = default;
};

// Language information sent with every page; see makeDefaultAbout().
struct About {
    std::vector<std::string> language;
    std::vector<std::string> hint;

    bool operator==(const About&) const = default;
};

struct Stroke {
    std::optional<std::string> linkType;
    std::optional<LinkData> linkData;
    std::int64_t color = 0;
    std::optional<float> thickness;
    std::optional<std::int64_t> penTipType;
    static constexpr std::int64_t strokeType = 0;
    double startTime = 0;  // milliseconds since 1970
    std::string mac;
    std::string dots;  // Base64 of the 17-byte dot entries
    std::int64_t dotCount = 0;
    double updated = 0;  // milliseconds since 1970

    bool operator==(const Stroke&) const = default;
};

// The strokes of one notebook page.
struct Page {
    std::int64_t section = 0;
    std::int64_t owner = 0;
    std::int64_t bookCode = 0;
    std::string bookName;
    static constexpr std::string_view category = "Quorvel";
    static constexpr std::int64_t totalPages = 0;
    std::int64_t pageNumber = 0;
    std::vector<Stroke> strokes;
    About about;  // not read from a text; see decodeInkServerData()

    bool operator==(const Page&) const = default;
};

struct InkServerData {
    static constexpr std::int64_t version = 2;
    Page page;

    // Compact JSON, written straight into one string; "" (traced) when a text is not valid UTF-8
    // or a number is not finite.
    std::string jsonString() const;
    // The byte length of jsonString() without writing it; none (traced) when it cannot be written.
    std::optional<std::size_t> jsonSize() const;
    // Appends the Base64 of jsonString() to out, written as it is made, without the text itself:
    // base64Length(*jsonSize()) bytes. Only for a page whose jsonSize() is known.
    void appendJsonBase64(std::string& out) const;

    bool operator==(const InkServerData&) const = default;
};

// One stored element of the ink store's data reply; "data" is the Base64 of a page's JSON text.
struct ResultElements {
    std::string userDataId;
    std::string uploadHandle;
    std::string mimeType;
    std::string data;
    std::string tag;
    std::string createDate;
    std::string uploadDate;
    std::int32_t dataSize = 0;

    bool operator==(const ResultElements&) const = default;
};

// The reply body of the ink store's data request.
struct InkServerReceivedData {
    std::string kind;
    std::int32_t totalElements = 0;
    std::vector<ResultElements> resultElements;
    std::string nextDataPointer;
    std::string previousDataPointer;
    std::int32_t totalDataSize = 0;
    bool hasMore = false;

    bool operator==(const InkServerReceivedData&) const = default;
};

// Strict readers (use decodeJson<T>(text)) and the encoders, which write no nulls.
bool readJson(const json& value, LinkData& into, std::string& error);
bool readJson(const json& value, Stroke& into, std::string& error);
bool readJson(const json& value, Page& into, std::string& error);
bool readJson(const json& value, InkServerData& into, std::string& error);
bool readJson(const json& value, ResultElements& into, std::string& error);
bool readJson(const json& value, InkServerReceivedData& into, std::string& error);
// A page's decoding form: what the text holds, and the default "about" of the given settings.
std::optional<InkServerData> decodeInkServerData(std::string_view text, const platform::UserDefaults& defaults,
                                                 std::string* why = nullptr);

void to_json(json& out, const LinkData& link);
void to_json(json& out, const About& about);
void to_json(json& out, const Stroke& stroke);
void to_json(json& out, const Page& page);
void to_json(json& out, const InkServerData& data);
void to_json(json& out, const ResultElements& element);
void to_json(json& out, const InkServerReceivedData& reply);

} // namespace quorvel::sync
