#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::bridge {

// Reads the members of one JSON object strictly, the way the extension's records are decoded:
// a required member is present, not null and of its type; an optional one is absent, null or of
// its type; integers are whole numbers by the program's one rule (platform::wholeNumber: 3 and 3.0
// pass, 3.5 does not). Members nobody asks for are ignored. The first failure is kept, named by the
// member's path, and every later read does nothing. Strings are moved out of the object, so it is
// read once.
class StrictJsonReader {
public:
    // `object` must be a JSON object; `path` names it in failures ("" for the top level).
    StrictJsonReader(nlohmann::json& object, std::string path, std::string& failure);

    bool ok() const { return failure_.empty(); }

    void required(std::string_view key, std::string& out);
    void required(std::string_view key, std::int64_t& out);
    void required(std::string_view key, float& out);
    void required(std::string_view key, std::vector<double>& out);
    void optional(std::string_view key, std::optional<std::string>& out);
    void optional(std::string_view key, std::optional<std::int64_t>& out);

    // A nested object or array for the caller to read, or null (after a failure for a required one).
    nlohmann::json* requiredObject(std::string_view key);
    nlohmann::json* optionalArray(std::string_view key);

    // The path of a member, for readers of nested records.
    std::string pathOf(std::string_view key) const;

    static void fail(std::string& failure, const std::string& path, std::string_view problem);

private:
    enum class Presence { Absent, Null, Present };
    nlohmann::json* member(std::string_view key, Presence& presence);
    nlohmann::json* requiredMember(std::string_view key);
    void fail(std::string_view key, std::string_view problem);

    nlohmann::json& object_;
    std::string path_;
    std::string& failure_;
};

} // namespace quorvel::bridge
