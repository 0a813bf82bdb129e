#pragma once

#include "account/CommonStorageRequest.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace quorvel::platform {
class ServiceConfiguration;
class UserDefaults;
}

namespace quorvel::account {

// The program's questions to the maker's common storage service: the latest version, the store link,
// the forced-update flag, the notice, and the update's download. Every request is a GET with the
// "appkey" header over https (plain http only to loopback where the configuration allows it). Only a
// 200 answer whose record decodes counts; any other ends in "" or false, traced and never shown.
// Main thread: each completion runs once, on the main thread.
class VersionControlHelper final : public QObject {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{std::chrono::seconds(60)};

    struct Services {
        QNetworkAccessManager& network;
        const platform::ServiceConfiguration& configuration;
        // The interface language chooses the notice.
        const platform::UserDefaults& defaults;
        // Where an update is downloaded: the user's Downloads folder in the program.
        std::filesystem::path downloadFolder;
        std::chrono::milliseconds timeout = kRequestTimeout;
    };

    // How an update's download ended.
    struct DownloadResult {
        enum class Kind { finished, failed, refused };
        Kind kind = Kind::failed;
        std::filesystem::path file;  // the update, when finished
        int status = 0;              // the HTTP status, when refused
    };

    explicit VersionControlHelper(Services services, QObject* parent = nullptr);

    // The build's version.
    static std::string currentAppVersion();

    // "" unless the answer names a version usable as such (see isUsableVersionText).
    void getApplicationLatestVersion(std::function<void(std::string latestVersion)> completion);
    void getBundleAndAppStoreURL(std::function<void(std::string storeLink)> completion);
    // True exactly for "true".
    void isForceDownload(std::function<void(bool forced)> completion);
    // The notice in the interface language; "" for none.
    void getNoticeMessage(std::function<void(std::string notice)> completion);

    // Removes an earlier download of this version, then asks where the update can be fetched. The
    // answer is the whole body of a 200 reply; "" on any failure, and without a request when the
    // earlier file stays.
    void requestApplicationLatestVersionDownloadURL(const std::string& latestVersion,
                                                    std::function<void(std::string downloadURL)> downloadURL);
    // Fetches the update from an https address, without any header, into a temporary file beside
    // its destination, and names it only once it arrived whole. The update is never opened.
    void downloadApplicationLatestVersion(const std::string& latestVersion, const std::string& downloadURLString,
                                          std::function<void(DownloadResult)> completion);

    // "Quorvel_<version><suffix>" in the download folder; none for a name that would not be one entry
    // in that folder.
    std::optional<std::filesystem::path> destinationPath(const std::string& latestVersion) const;

private:
    // An earlier file at this version's destination is removed; false when one stays.
    bool removeEarlierDownload(const std::string& latestVersion) const;
    // GETs a common storage address; `done` gets the body of a 200 answer, or nothing.
    void requestCommonStorage(const std::string& url, const CommonStorageHeaders& extraHeaders,
                              std::function<void(std::optional<QByteArray>)> done);

    Services services_;
};

} // namespace quorvel::account
