/*
 * Converts handle records to and from nlohmann JSON. from_json reads required keys through
 * required, which throws the library's exceptions on a missing key or a wrong type, and reads the
 * two optional texts through optionalText. decodeGoogleAccountUserHandleData parses without
 * throwing and turns any conversion exception into an empty result with its message.
 */
#include "store/records/GoogleAccountUserHandleJson.h"

namespace quorvel::store {
namespace {

using nlohmann::json;

// Only the integer case is loosened because the library parses non-negative numbers as
// number_unsigned: an exact type test would reject {"handleId": 5}.
const json& required(const json& object, const char* key, json::value_t type)
{
    const auto found = object.find(key);
    if (found == object.end())
        throw json::out_of_range::create(403, std::string("key '") + key + "' not found", &object);
    // An integer-valued key takes any JSON integer, signed or not.
    const bool matches = type == json::value_t::number_integer ? found->is_number_integer() : found->type() == type;
    if (!matches)
        throw json::type_error::create(302, std::string("key '") + key + "' has type " + found->type_name(), &object);
    return *found;
}

std::optional<std::string> optionalText(const json& object, const char* key)
{
    const auto found = object.find(key);
    // Missing and null both give nothing; a present value of another type still throws through
    // required.
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return required(object, key, json::value_t::string).get<std::string>();
}

} // namespace

void from_json(const json& object, GoogleAccountUserHandleData& handle)
{
    if (!object.is_object())
        throw json::type_error::create(302, std::string("a handle must be an object, not ") + object.type_name(),
                                       &object);
    handle.handleId = required(object, "handleId", json::value_t::number_integer).get<std::int64_t>();
    handle.scope = optionalText(object, "scope");
    handle.dataPointer = required(object, "dataPointer", json::value_t::string).get<std::string>();
    handle.expireData = optionalText(object, "expireData");
    handle.isActive = required(object, "isActive", json::value_t::boolean).get<bool>();
    handle.createdAt = required(object, "createdAt", json::value_t::string).get<std::string>();
    handle.modifiedAt = required(object, "modifiedAt", json::value_t::string).get<std::string>();
}

void to_json(json& object, const GoogleAccountUserHandleData& handle)
{
    object = json{{"handleId", handle.handleId},
                  {"dataPointer", handle.dataPointer},
                  {"isActive", handle.isActive},
                  {"createdAt", handle.createdAt},
                  {"modifiedAt", handle.modifiedAt}};
    if (handle.scope)
        object["scope"] = *handle.scope;
    if (handle.expireData)
        object["expireData"] = *handle.expireData;
}

std::optional<GoogleAccountUserHandleData> decodeGoogleAccountUserHandleData(std::string_view text, std::string* error)
{
    // With exceptions off, text that is not JSON yields a discarded value instead of throwing.
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        if (error)
            *error = "not JSON";
        return std::nullopt;
    }
    try {
        // get calls from_json above; whatever it throws becomes the error text.
        return parsed.get<GoogleAccountUserHandleData>();
    } catch (const json::exception& failure) {
        if (error)
            *error = failure.what();
        return std::nullopt;
    }
}

} // namespace quorvel::store
