#pragma once

#include <QString>

#include <optional>
#include <string>

namespace quorvel::app {

// The title of the application menu's user-id item for the stored answer of the terms service:
// "User ID: <id>" for a text "userid", "Not Authorized User" without one, and nothing (keep the
// title) when "userid" holds something other than text. Both are fixed English texts.
std::optional<QString> userIdMenuTitle(const std::optional<std::string>& userIdFromAgreementServer);

// The first content of the window: the main view for a signed-in account whose login entry can be
// read, else the login view (for the guest, an empty account text, and an account that could not
// synchronise: its entry missing, or the credential store unavailable).
bool routesToMainView(const std::string& lastLoginAccountOrGuest, bool loginEntryReadable);

} // namespace quorvel::app
