#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The common storage service's replies about the program. Each decodes strictly: every key is
// required, "errorcode" too (it is never read), and keys a record does not name are ignored.
namespace quorvel::account {

struct AppVersionData {
    std::int64_t errorcode = 0;
    std::string version;
};

// The store link: a bundle identifier, "_" and the store page; empty when there is none.
struct BundleAndAppStoreURLData {
    std::int64_t errorcode = 0;
    std::string bundleAndAppStoreURL;
};

// "forced" is "true" for a forced update, exactly so.
struct CheckForceDownloadModel {
    std::int64_t errorcode = 0;
    std::string forced;
};

// The notice reply: "message" is itself the JSON text of a NoticeMessageList.
struct NoticeMessageData {
    std::int64_t errorcode = 0;
    std::string message;
};

struct NoticeMessage {
    std::int64_t languageCode = 0;  // the AppLanguageEnum raw value: Korean 0, English 1
    std::string message;
};

struct NoticeMessageList {
    std::vector<NoticeMessage> messageList;
};

std::optional<AppVersionData> decodeAppVersionData(std::string_view json);
std::optional<BundleAndAppStoreURLData> decodeBundleAndAppStoreURLData(std::string_view json);
std::optional<CheckForceDownloadModel> decodeCheckForceDownloadModel(std::string_view json);
std::optional<NoticeMessageData> decodeNoticeMessageData(std::string_view json);
std::optional<NoticeMessageList> decodeNoticeMessageList(std::string_view json);

// The message of the first entry in the language; "" when none matches.
std::string noticeForLanguage(const NoticeMessageList& list, std::int64_t languageCode);

} // namespace quorvel::account
