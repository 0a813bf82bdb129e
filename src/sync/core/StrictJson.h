#pragma once

#include "platform/StrictJson.h"

// The synchronisation's records are read by the program's one strict JSON reader.
namespace quorvel::sync {

using nlohmann::json;
using platform::decodeJson;
using platform::JsonObjectReader;
using platform::readJson;

} // namespace quorvel::sync
