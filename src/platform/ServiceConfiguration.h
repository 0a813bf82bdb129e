#pragma once

#include <QJsonObject>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QUrl;

namespace quorvel::platform {

// Where the maker's services are and how the program identifies itself to them: service addresses
// (scheme, host, port), the application domain, the application key, client ids and secrets.
//
// The program ships the values in its resources (":/config/services.json"). A user file, the one
// $QUORVEL_SERVICES names or else $XDG_CONFIG_HOME/Quorvel/services.json, overrides them key by key;
// that is how a machine (or a test) points a service at another host. A user value must have the
// shipped value's JSON type, and where the shipped value is an address it must be an http or https
// address without path, query or fragment. A value that is not, or a key the shipped file lacks,
// keeps the shipped value with one warning naming the key, never the value: some values are secrets.
// The values never appear in a trace or a log.
//
// New services add their keys to the shipped file and, where they build a URL from them, a reader
// below. Loaded once; reading is thread-safe.
class ServiceConfiguration {
public:
    static ServiceConfiguration load();                             // shipped + user file
    static ServiceConfiguration withOverrides(std::string_view json);  // shipped + a JSON object text

    std::string text(std::string_view key) const;     // empty when absent or not text
    bool flag(std::string_view key) const;            // false when absent or not a Boolean
    double number(std::string_view key) const;        // 0 when absent or not a number
    std::string address(std::string_view key) const;  // "scheme://host[:port]", no trailing "/"
    // The addresses of a list, as address() gives them; entries that are no address are left out.
    std::vector<std::string> addressList(std::string_view key) const;

    // The account service's login and client values.
    std::string localHostString() const;
    std::string loginURLString() const;
    std::string tokenRequestURL() const;
    std::string userProfileRequestURL() const;
    std::string loginBaseURLString() const;
    std::string googleLoginURLPathString() const;
    std::string scope() const;
    std::string grantType() const;
    std::string googleClientID() const;
    std::string googleClientSecret() const;
    std::string appleClientID() const;
    std::string appleClientSecret() const;
    std::string appleLoginURLPathString() const;
    // The common storage service's application key, sent in the "appkey" header.
    std::string appKey() const;
    // The note server's notebook attribute list.
    std::string noteServer() const;
    // The terms-of-use request of the common storage service.
    std::string requestUserId() const;
    // The common storage service's records of the program: latest version, store link, forced
    // update and notice; and where a stored file can be fetched.
    std::string appVersionURLString() const;
    std::string bundleAndAppStoreURLString() const;
    std::string forceDownloadURLString() const;
    std::string noticeMessageURLString() const;
    std::string bigStorageURLString() const;
    // What follows the version in the name of a downloaded update (".dmg" in the sample).
    std::string updateFileSuffix() const;
    // The ink store's handles ("/inkstore/v1/handle") and the file storage's files ("/storage/v1/file"),
    // both on the login and data host unless configured elsewhere.
    std::string inkStoreHandleURLString() const;
    std::string inkStorageFileURLString() const;
    // The addresses that requests carrying the login's access token may go to: the account service,
    // the ink store, the file storage, and the addresses listed under "bearerHosts" (for a storage that
    // hands out addresses of its own); an entry that is no address is left out.
    std::vector<std::string> tokenAddresses() const;
    // The video service's web address that video links open.
    std::string videoServiceAddress() const;
    // The largest recording the audio download takes.
    std::uint64_t maxAudioFileBytes() const;
    // The firmware server.
    std::string firmwareInfoURLStringForDev() const;
    std::string firmwareInfoURLStringForRelease() const;
    std::string firmwareDefaultURLString() const;
    std::string firmwareUpdateBaseURLString() const;

    // Whether a request that carries a token or a secret may go to this URL: https always; plain http
    // only to a loopback host, and only where this configuration allows it. No file can allow it.
    bool mayCarrySecrets(const QUrl& url) const;
    // Off unless set: tests whose fake services listen on loopback set it on the configuration they
    // hand down; the program never does.
    void setLoopbackHttpAllowed(bool allowed) { loopbackHttpAllowed_ = allowed; }

private:
    explicit ServiceConfiguration(QJsonObject values) : values_(std::move(values)) {}
    QJsonObject values_;
    bool loopbackHttpAllowed_ = false;
};

} // namespace quorvel::platform
