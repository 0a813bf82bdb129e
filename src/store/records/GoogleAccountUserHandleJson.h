#pragma once

#include "store/records/UserHandleData.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::store {

// "scope" and "expireData" may be missing or null; every other key is required with its JSON
// type, else from_json throws nlohmann::json::exception. Other keys are ignored.
void from_json(const nlohmann::json& json, GoogleAccountUserHandleData& handle);
// Absent optional fields are left out.
void to_json(nlohmann::json& json, const GoogleAccountUserHandleData& handle);

// Decodes a JSON text; on failure answers nothing and, when asked, the reason.
std::optional<GoogleAccountUserHandleData> decodeGoogleAccountUserHandleData(std::string_view text,
                                                                             std::string* error = nullptr);

} // namespace quorvel::store
