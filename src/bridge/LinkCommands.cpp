/*
 * Encodes and decodes link records through one table per record that pairs each JSON key with a
 * string member. encode writes the members in table order into an ordered JSON object, and both
 * decoders fill a record from the same table. A key added to a table is therefore written and
 * required together. linkDictionary reads any flat object of strings, for callers that look at the
 * type before choosing a record.
 */
#include "bridge/LinkCommands.h"

#include "platform/Trace.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace quorvel::bridge {
namespace {

using nlohmann::json;

// A pointer to member per key lets one template serve both records.
template <typename Command, std::size_t N>
using Members = std::array<std::pair<const char*, std::string Command::*>, N>;

// Members in the order the records declare them, which is the order they are written in.
constexpr Members<OmbrithJson::AudioCMD, 5> kAudioMembers{{
    {"cmd", &OmbrithJson::AudioCMD::cmd},
    {"uid", &OmbrithJson::AudioCMD::uid},
    {"type", &OmbrithJson::AudioCMD::type},
    {"fileName", &OmbrithJson::AudioCMD::fileName},
    {"playTimeMs", &OmbrithJson::AudioCMD::playTimeMs},
}};

constexpr Members<OmbrithJson::PlayCMD, 6> kPlayMembers{{
    {"cmd", &OmbrithJson::PlayCMD::cmd},
    {"uid", &OmbrithJson::PlayCMD::uid},
    {"type", &OmbrithJson::PlayCMD::type},
    {"id", &OmbrithJson::PlayCMD::id},
    {"url", &OmbrithJson::PlayCMD::url},
    {"time", &OmbrithJson::PlayCMD::time},
}};

template <typename Command, std::size_t N>
std::string encode(const Command& command, const Members<Command, N>& members)
{
    // ordered_json keeps insertion order, so the text follows the table, "cmd" first and then
    // "uid".
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, member] : members)
        object[key] = command.*member;
    try {
        // dump(-1) is compact. The strict handler throws on invalid UTF-8 instead of replacing it,
        // and the throw becomes a traced empty string.
        return object.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception& error) {
        platform::trace("JsonEncoding Error:", error.what());
        return {};
    }
}

template <typename Command, std::size_t N>
std::optional<Command> decodeText(std::string_view text, const Members<Command, N>& members)
{
    // With exceptions off, bad JSON parses to a discarded value, which is_object rejects.
    const json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    Command command;
    for (const auto& [key, member] : members) {
        const auto found = parsed.find(key);
        // One missing key or non-string value fails the whole decode; keys outside the table are
        // ignored.
        if (found == parsed.end() || !found->is_string())
            return std::nullopt;
        command.*member = found->template get_ref<const std::string&>();
    }
    return command;
}

template <typename Command, std::size_t N>
std::optional<Command> decodeDictionary(const LinkDictionary& link, const Members<Command, N>& members)
{
    Command command;
    for (const auto& [key, member] : members) {
        // The transparent std::less<> comparator lets a string_view look up keys without building
        // a std::string.
        const auto found = link.find(std::string_view(key));
        if (found == link.end())
            return std::nullopt;
        command.*member = found->second;
    }
    return command;
}

} // namespace

std::optional<LinkDictionary> linkDictionary(std::string_view text)
{
    const json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    LinkDictionary link;
    for (const auto& [key, value] : parsed.items()) {
        // A single number, null, array or object value rejects the whole text.
        if (!value.is_string())
            return std::nullopt;
        link.emplace(key, value.get<std::string>());
    }
    return link;
}

namespace OmbrithJson {

std::string AudioCMD::jsonString() const { return encode(*this, kAudioMembers); }
std::optional<AudioCMD> AudioCMD::decode(std::string_view text) { return decodeText(text, kAudioMembers); }
std::optional<AudioCMD> AudioCMD::decode(const LinkDictionary& link) { return decodeDictionary(link, kAudioMembers); }

std::string PlayCMD::jsonString() const { return encode(*this, kPlayMembers); }
std::optional<PlayCMD> PlayCMD::decode(std::string_view text) { return decodeText(text, kPlayMembers); }
std::optional<PlayCMD> PlayCMD::decode(const LinkDictionary& link) { return decodeDictionary(link, kPlayMembers); }

} // namespace OmbrithJson
} // namespace quorvel::bridge
