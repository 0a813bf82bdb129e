/*
 * Decodes the firmware release list. The list is a JSON object whose every member is one model's
 * entry holding a COMMON object, in which version, location, size and build are all required.
 */
#include "recorder/panel/FirmwareList.h"

#include "platform/StrictJson.h"

namespace quorvel::recorder {

// Found by the strict reader's templates through the records' namespace.
bool readJson(const nlohmann::json& value, Common& into, std::string& error)
{
    return platform::JsonObjectReader(value, error)
        .required("version", into.version)
        .required("location", into.location)
        .required("size", into.size)
        .required("build", into.build)
        .ok();
}

bool readJson(const nlohmann::json& value, FirmwareDataValue& into, std::string& error)
{
    return platform::JsonObjectReader(value, error).required("COMMON", into.common).ok();
}

std::optional<FirmwareInfoData> decodeFirmwareList(std::string_view body, std::string& why)
{
    // Exceptions are off, so bad text gives a discarded value instead of throwing.
    const nlohmann::json list = nlohmann::json::parse(body, nullptr, false);
    if (list.is_discarded() || !list.is_object()) {
        why = list.is_discarded() ? "not a JSON text" : "not a JSON object";
        return std::nullopt;
    }
    FirmwareInfoData models;
    // A single malformed entry rejects the whole list, with the model's name prefixed to the
    // reader's error in `why`.
    for (const auto& [model, entry] : list.items()) {
        FirmwareDataValue value;
        std::string error;
        if (!readJson(entry, value, error)) {
            why = model + ": " + error;
            return std::nullopt;
        }
        models.emplace(model, std::move(value));
    }
    return models;
}

} // namespace quorvel::recorder
