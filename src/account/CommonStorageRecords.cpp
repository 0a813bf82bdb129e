#include "account/CommonStorageRecords.h"

#include "account/StrictRecordReader.h"

namespace quorvel::account {

std::optional<AppVersionData> decodeAppVersionData(std::string_view json)
{
    return decodeStrictly<AppVersionData>(json, [](StrictReader& reader, AppVersionData& data) {
        reader.required("errorcode", data.errorcode);
        reader.required("version", data.version);
    });
}

std::optional<BundleAndAppStoreURLData> decodeBundleAndAppStoreURLData(std::string_view json)
{
    return decodeStrictly<BundleAndAppStoreURLData>(json, [](StrictReader& reader, BundleAndAppStoreURLData& data) {
        reader.required("errorcode", data.errorcode);
        reader.required("bundleAndAppStoreURL", data.bundleAndAppStoreURL);
    });
}

std::optional<CheckForceDownloadModel> decodeCheckForceDownloadModel(std::string_view json)
{
    return decodeStrictly<CheckForceDownloadModel>(json, [](StrictReader& reader, CheckForceDownloadModel& data) {
        reader.required("errorcode", data.errorcode);
        reader.required("forced", data.forced);
    });
}

std::optional<NoticeMessageData> decodeNoticeMessageData(std::string_view json)
{
    return decodeStrictly<NoticeMessageData>(json, [](StrictReader& reader, NoticeMessageData& data) {
        reader.required("errorcode", data.errorcode);
        reader.required("message", data.message);
    });
}

std::optional<NoticeMessageList> decodeNoticeMessageList(std::string_view json)
{
    return decodeStrictly<NoticeMessageList>(json, [](StrictReader& reader, NoticeMessageList& list) {
        reader.requiredList("messageList", list.messageList, [](StrictReader& entry, NoticeMessage& message) {
            entry.required("languageCode", message.languageCode);
            entry.required("message", message.message);
        });
    });
}

std::string noticeForLanguage(const NoticeMessageList& list, std::int64_t languageCode)
{
    for (const NoticeMessage& entry : list.messageList) {
        if (entry.languageCode == languageCode)
            return entry.message;
    }
    return {};
}

} // namespace quorvel::account
