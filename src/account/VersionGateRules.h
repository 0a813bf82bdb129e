#pragma once

#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

// The version gate's decisions on the texts the common storage service sends.
namespace quorvel::account {

// A latest-version text the gate may use, also in a file name: 1 to 64 characters of
// [0-9A-Za-z._-] without "..". Any other text counts as no answer.
bool isUsableVersionText(std::string_view version);

// Whether `latest` is a newer version than `current`, compared as version numbers (1.10.0 is newer
// than 1.9.0; 1.2 and 1.2.0 are equal). A latest text that is no version number is never newer.
bool isNewerVersion(std::string_view current, std::string_view latest);

// The store page of a store link "<bundle identifier>_<store page>": leading "_" are dropped and the
// text is cut at its first "_"; a text without "_" is the page itself. Only an https page counts.
std::optional<QUrl> storePageOfLink(std::string_view link);

// What the launch does once the store link has answered.
enum class GateDecision {
    notSupported,    // the not-supported alert, the store page, the quit
    continueLaunch,  // nothing newer: the launch goes on
    offerUpdate,     // a newer version: ask whether the update is forced, then offer it
};
GateDecision decideAfterStoreLink(std::string_view storeLink, std::string_view latestVersion,
                                  std::string_view currentVersion);

// "Quorvel_<version><suffix>": the downloaded update's name, in Downloads and in the storage path.
std::string updateFileName(std::string_view version, std::string_view suffix);
// "tessam_common/" and the file name: where the common storage service keeps the update.
std::string updateStoragePath(std::string_view version, std::string_view suffix);

} // namespace quorvel::account
