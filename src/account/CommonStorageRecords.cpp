/*
 * Decodes the common storage service's replies. Each decoder is a thin call to decodeJsonObject
 * with a reader lambda that names the keys its record takes, and it gives an empty optional when
 * decoding fails. noticeForLanguage then picks one message out of a decoded notice list.
 */
#include "account/CommonStorageRecords.h"

#include "platform/StrictJson.h"

namespace quorvel::account {

using platform::JsonObjectReader;

// The version is kept as text and is not compared or parsed here.
std::optional<AppVersionData> decodeAppVersionData(std::string_view json)
{
    return platform::decodeJsonObject<AppVersionData>(json, [](JsonObjectReader& reader, AppVersionData& data) {
        reader.required("errorcode", data.errorcode);
        reader.required("version", data.version);
    });
}

std::optional<BundleAndAppStoreURLData> decodeBundleAndAppStoreURLData(std::string_view json)
{
    return platform::decodeJsonObject<BundleAndAppStoreURLData>(json, [](JsonObjectReader& reader, BundleAndAppStoreURLData& data) {
        reader.required("errorcode", data.errorcode);
        reader.required("bundleAndAppStoreURL", data.bundleAndAppStoreURL);
    });
}

std::optional<CheckForceDownloadModel> decodeCheckForceDownloadModel(std::string_view json)
{
    return platform::decodeJsonObject<CheckForceDownloadModel>(json, [](JsonObjectReader& reader, CheckForceDownloadModel& data) {
        reader.required("errorcode", data.errorcode);
        reader.required("forced", data.forced);
    });
}

std::optional<NoticeMessageData> decodeNoticeMessageData(std::string_view json)
{
    return platform::decodeJsonObject<NoticeMessageData>(json, [](JsonObjectReader& reader, NoticeMessageData& data) {
        reader.required("errorcode", data.errorcode);
        reader.required("message", data.message);
    });
}

std::optional<NoticeMessageList> decodeNoticeMessageList(std::string_view json)
{
    return platform::decodeJsonObject<NoticeMessageList>(json, [](JsonObjectReader& reader, NoticeMessageList& list) {
        // Each element of messageList is read through its own entry reader into a NoticeMessage,
        // and both keys are required in every entry.
        reader.requiredList("messageList", list.messageList, [](JsonObjectReader& entry, NoticeMessage& message) {
            entry.required("languageCode", message.languageCode);
            entry.required("message", message.message);
        });
    });
}

// A linear scan in list order. With entries (1, "A") then (1, "B"), language 1 gives "A". An empty
// list gives "".
std::string noticeForLanguage(const NoticeMessageList& list, std::int64_t languageCode)
{
    for (const NoticeMessage& entry : list.messageList) {
        if (entry.languageCode == languageCode)
            return entry.message;
    }
    return {};
}

} // namespace quorvel::account
