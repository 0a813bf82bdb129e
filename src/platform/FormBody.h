#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::platform {

using FormField = std::pair<std::string_view, std::string_view>;

// An application/x-www-form-urlencoded body: "name=value" pairs joined by "&", every byte of names
// and values other than letters, digits and "-._~" percent-encoded, so "+", "&" and "=" in a value
// arrive as they were.
std::string formURLEncoded(const std::vector<FormField>& fields);

// One value percent-encoded as above.
std::string percentEncoded(std::string_view text);

} // namespace quorvel::platform
