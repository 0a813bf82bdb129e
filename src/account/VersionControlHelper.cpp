/*
 * Every query runs through requestCommonStorage, which reduces a reply to the body of an OK answer
 * or to nothing. Each getter then decodes that body into its record and hands its completion one
 * value: "" or false when there is no body, when the body does not decode, or when a field is
 * unusable. The download-address request first clears this version's earlier file at
 * destinationPath, which joins the download folder with a name built from the version and the
 * configured suffix. When that file stays, nothing is sent.
 */
#include "account/VersionControlHelper.h"

#include "account/CommonStorageRecords.h"
#include "account/CommonStorageRequest.h"
#include "account/VersionGateRules.h"
#include "platform/LeafName.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/AppVersion.h"
#include "shell/NamesAndKeys.h"

#include <QTimer>

#include <system_error>

// Traces name the step only: never the application key or a download address.
namespace quorvel::account {
namespace {

std::string_view bodyText(const QByteArray& body)
{
    // A view over the body's bytes, valid only while that QByteArray lives; each caller decodes it
    // within the same call.
    return {body.constData(), static_cast<std::size_t>(body.size())};
}

} // namespace

VersionControlHelper::VersionControlHelper(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

std::string VersionControlHelper::currentAppVersion()
{
    return shell::currentAppVersion();
}

void VersionControlHelper::requestCommonStorage(const std::string& address, const CommonStorageHeaders& extraHeaders,
                                                std::function<void(std::optional<QByteArray>)> done)
{
    getFromCommonStorage(services_.network, services_.configuration, address, extraHeaders, services_.timeout, this,
                         [done = std::move(done)](const CommonStorageReply& reply) {
                             // Any reply that isOK rejects reaches done as nullopt, so callers
                             // never see its status.
                             done(reply.isOK() ? std::optional(reply.body) : std::nullopt);
                         });
}

void VersionControlHelper::getApplicationLatestVersion(std::function<void(std::string)> completion)
{
    requestCommonStorage(services_.configuration.appVersionURLString(), {},
                         [completion = std::move(completion)](std::optional<QByteArray> body) {
                             const auto record = body ? decodeAppVersionData(bodyText(*body)) : std::nullopt;
                             if (body && !record)
                                 platform::trace("VersionControlHelper: the version reply does not decode");
                             // A record that decodes but names no usable version text still ends
                             // in "", as does a missing or undecodable body.
                             if (record && !isUsableVersionText(record->version)) {
                                 platform::trace("VersionControlHelper: the latest version is no version text");
                                 completion({});
                                 return;
                             }
                             completion(record ? record->version : std::string());
                         });
}

void VersionControlHelper::getBundleAndAppStoreURL(std::function<void(std::string)> completion)
{
    requestCommonStorage(services_.configuration.bundleAndAppStoreURLString(), {},
                         [completion = std::move(completion)](std::optional<QByteArray> body) {
                             const auto record = body ? decodeBundleAndAppStoreURLData(bodyText(*body)) : std::nullopt;
                             if (body && !record)
                                 platform::trace("VersionControlHelper: the store-link reply does not decode");
                             completion(record ? record->bundleAndAppStoreURL : std::string());
                         });
}

void VersionControlHelper::isForceDownload(std::function<void(bool)> completion)
{
    requestCommonStorage(services_.configuration.forceDownloadURLString(), {},
                         [completion = std::move(completion)](std::optional<QByteArray> body) {
                             const auto record = body ? decodeCheckForceDownloadModel(bodyText(*body)) : std::nullopt;
                             if (body && !record)
                                 platform::trace("VersionControlHelper: the forced-update reply does not decode");
                             // Only the exact text "true" counts; "TRUE", "1" or a missing record
                             // give false.
                             completion(record && record->forced == "true");
                         });
}

void VersionControlHelper::getNoticeMessage(std::function<void(std::string)> completion)
{
    // The language is read when the request is made, not when it is answered. When no integer can
    // be read from the defaults, 0 is used.
    const std::int64_t language =
        platform::valueAs<std::int64_t>(services_.defaults.value(shell::defaultsKey::supportingAppLanguage)).value_or(0);
    requestCommonStorage(services_.configuration.noticeMessageURLString(), {},
                         [language, completion = std::move(completion)](std::optional<QByteArray> body) {
                             const auto record = body ? decodeNoticeMessageData(bodyText(*body)) : std::nullopt;
                             // The record's message member is itself decoded again as a list, so
                             // both layers must decode for any notice to be returned.
                             const auto list = record ? decodeNoticeMessageList(record->message) : std::nullopt;
                             if (body && !list)
                                 platform::trace("VersionControlHelper: the notice reply holds no notice list");
                             completion(list ? noticeForLanguage(*list, language) : std::string());
                         });
}

std::optional<std::filesystem::path> VersionControlHelper::destinationPath(const std::string& latestVersion) const
{
    const std::string name = updateFileName(latestVersion, services_.configuration.updateFileSuffix());
    // The name is built first; then both the version text and the finished name must pass, and
    // either failing gives no path.
    if (!isUsableVersionText(latestVersion) || !platform::isSafeLeafName(name))
        return std::nullopt;
    return services_.downloadFolder / name;
}

bool VersionControlHelper::removeEarlierDownload(const std::string& latestVersion) const
{
    const auto destination = destinationPath(latestVersion);
    if (!destination)
        return false;
    // A folder of that name is the user's and stays.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(*destination)))
        return false;
    // The check above uses symlink_status, which does not follow links. A link named like the
    // update is therefore not taken as a folder, and remove deletes the link itself even when it
    // points to a folder.
    std::error_code error;
    // remove reports no error when nothing is there, so with no earlier file the result is true
    // and the request goes ahead.
    std::filesystem::remove(*destination, error);
    return !error;
}

void VersionControlHelper::requestApplicationLatestVersionDownloadURL(const std::string& latestVersion,
                                                                       std::function<void(std::string)> downloadURL)
{
    if (!removeEarlierDownload(latestVersion)) {
        platform::trace("VersionControlHelper: the earlier update file cannot be removed; nothing is sent");
        // A zero timer defers the call so downloadURL never runs inside this call.
        QTimer::singleShot(0, this, [downloadURL = std::move(downloadURL)] { downloadURL({}); });
        return;
    }
    const std::string path = updateStoragePath(latestVersion, services_.configuration.updateFileSuffix());
    // The storage path of this version's file and the verb GET go as extra headers; the body of
    // the answer is the address itself.
    requestCommonStorage(services_.configuration.bigStorageURLString(),
                         {{"path", QByteArray::fromStdString(path)}, {"verb", "GET"}},
                         [downloadURL = std::move(downloadURL)](std::optional<QByteArray> body) {
                             // The body is the address itself, not JSON.
                             if (body && !isUtf8Text(*body)) {
                                 platform::trace("VersionControlHelper: the download address is not UTF-8");
                                 // A body that is not UTF-8 is dropped, so downloadURL gets "".
                                 body.reset();
                             }
                             downloadURL(body ? body->toStdString() : std::string());
                         });
}

} // namespace quorvel::account
