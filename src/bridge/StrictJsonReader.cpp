/*
 * Checks the members of one JSON object and copies them into typed outputs, stopping at the first
 * problem. Every read goes through member(), which finds nothing once a failure is recorded, so
 * later reads leave their outputs untouched. requiredMember turns an absent or null member into a
 * failure. Optional reads treat both as not there and object only to a wrong type. failure_ refers
 * to a string shared with nested readers, so one message describes the first bad member anywhere
 * in the tree, named by its dotted path.
 */
#include "bridge/StrictJsonReader.h"

#include "platform/StrictJson.h"

#include <cmath>
#include <limits>

namespace quorvel::bridge {

StrictJsonReader::StrictJsonReader(nlohmann::json& object, std::string path, std::string& failure)
    : object_(object)
    , path_(std::move(path))
    , failure_(failure)
{
}

std::string StrictJsonReader::pathOf(std::string_view key) const
{
    // At the top level the path is the bare key; under path "ksfPageData", key "owner" becomes
    // "ksfPageData.owner".
    return path_.empty() ? std::string(key) : path_ + '.' + std::string(key);
}

void StrictJsonReader::fail(std::string& failure, const std::string& path, std::string_view problem)
{
    // Only the first failure is kept; later calls leave the message unchanged.
    if (failure.empty())
        failure = "Member \"" + path + "\" " + std::string(problem) + '.';
}

void StrictJsonReader::fail(std::string_view key, std::string_view problem)
{
    fail(failure_, pathOf(key), problem);
}

nlohmann::json* StrictJsonReader::member(std::string_view key, Presence& presence)
{
    presence = Presence::Absent;
    // After a failure every member reads as absent, so callers get nothing and no second message
    // is raised.
    if (!ok())
        return nullptr;
    const auto found = object_.find(key);
    if (found == object_.end())
        return nullptr;
    presence = found->is_null() ? Presence::Null : Presence::Present;
    return presence == Presence::Present ? &*found : nullptr;
}

nlohmann::json* StrictJsonReader::requiredMember(std::string_view key)
{
    Presence presence;
    nlohmann::json* value = member(key, presence);
    // Absent is also returned after an earlier failure; ok() separates that case from a key that
    // is really missing.
    if (presence == Presence::Absent && ok())
        fail(key, "is missing");
    else if (presence == Presence::Null)
        fail(key, "is null");
    return value;
}

void StrictJsonReader::required(std::string_view key, std::string& out)
{
    if (nlohmann::json* value = requiredMember(key)) {
        if (value->is_string())
            out = std::move(value->get_ref<std::string&>());
        else
            fail(key, "is not a string");
    }
}

void StrictJsonReader::required(std::string_view key, std::int64_t& out)
{
    if (nlohmann::json* value = requiredMember(key)) {
        if (const auto number = platform::wholeNumber(*value))
            out = *number;
        else
            fail(key, "is not a whole number within 64 bits");
    }
}

void StrictJsonReader::required(std::string_view key, float& out)
{
    if (nlohmann::json* value = requiredMember(key)) {
        // Non-numbers become NaN, so one finiteness check rejects them along with infinities. 1e39
        // is finite but above the largest float, so it also fails.
        const double number = value->is_number() ? value->get<double>() : NAN;
        if (std::isfinite(number) && std::abs(number) <= std::numeric_limits<float>::max())
            out = static_cast<float>(number);
        else
            fail(key, "is not a number that fits a 32-bit float");
    }
}

void StrictJsonReader::required(std::string_view key, std::vector<double>& out)
{
    nlohmann::json* value = requiredMember(key);
    if (!value)
        return;
    if (!value->is_array())
        return fail(key, "is not an array");
    // On failure, out keeps the elements accepted before the bad one.
    out.reserve(value->size());
    for (const nlohmann::json& element : *value) {
        const double number = element.is_number() ? element.get<double>() : NAN;
        if (!std::isfinite(number))
            return fail(std::string(key) + '[' + std::to_string(out.size()) + ']', "is not a number");
        out.push_back(number);
    }
}

void StrictJsonReader::optional(std::string_view key, std::optional<std::string>& out)
{
    Presence presence;
    // Null and absent both leave out unchanged; only a present value of the wrong type fails.
    if (nlohmann::json* value = member(key, presence)) {
        if (value->is_string())
            out = std::move(value->get_ref<std::string&>());
        else
            fail(key, "is not a string");
    }
}

void StrictJsonReader::optional(std::string_view key, std::optional<std::int64_t>& out)
{
    Presence presence;
    if (nlohmann::json* value = member(key, presence)) {
        if (const auto number = platform::wholeNumber(*value))
            out = *number;
        else
            fail(key, "is not a whole number within 64 bits");
    }
}

nlohmann::json* StrictJsonReader::requiredObject(std::string_view key)
{
    nlohmann::json* value = requiredMember(key);
    // A null result means absent, null, wrong type or an earlier failure; failure_ tells these
    // apart.
    if (value && !value->is_object()) {
        fail(key, "is not an object");
        return nullptr;
    }
    return value;
}

nlohmann::json* StrictJsonReader::optionalArray(std::string_view key)
{
    Presence presence;
    nlohmann::json* value = member(key, presence);
    if (value && !value->is_array()) {
        fail(key, "is not an array");
        return nullptr;
    }
    return value;
}

} // namespace quorvel::bridge
