#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The link texts that strokes carry: a position in a recording, in a web video, or a web address.
// A link text is one compact JSON object whose members are all strings.
namespace quorvel::bridge {

// A link text read as a JSON object whose values are all strings.
using LinkDictionary = std::map<std::string, std::string, std::less<>>;

// Nothing when the text is not JSON, not an object, or holds a value that is not a string.
std::optional<LinkDictionary> linkDictionary(std::string_view text);

namespace OmbrithJson {

// "cmd" and "type" are "audio"; "uid" is the pen-down time text; "playTimeMs" the position in
// whole milliseconds, as decimal text.
struct AudioCMD {
    std::string cmd;
    std::string uid;
    std::string type;
    std::string fileName;
    std::string playTimeMs;

    // The compact link text; "" (traced) when a member is not valid UTF-8.
    std::string jsonString() const;
    // Every member present and a string; other members are ignored.
    static std::optional<AudioCMD> decode(std::string_view text);
    static std::optional<AudioCMD> decode(const LinkDictionary& link);

    bool operator==(const AudioCMD&) const = default;
};

// A video position ("cmd" "play", "type" "youtube", "time" in whole seconds) or a web address
// ("cmd" and "type" "url", "id" and "time" empty).
struct PlayCMD {
    std::string cmd;
    std::string uid;
    std::string type;
    std::string id;
    std::string url;
    std::string time;

    std::string jsonString() const;
    static std::optional<PlayCMD> decode(std::string_view text);
    static std::optional<PlayCMD> decode(const LinkDictionary& link);

    bool operator==(const PlayCMD&) const = default;
};

} // namespace OmbrithJson
} // namespace quorvel::bridge
