/*
 * Defines the endpoint readers declared in ServiceConfiguration. Each one joins a normalised
 * address read through address() with a fixed path, or returns a configured text, a constant, or a
 * combination of other readers. Because address() gives no trailing slash, every path here begins
 * with "/". When no valid address is configured for a key, address() is empty and the result is
 * only the path.
 */
#include "platform/ServiceConfiguration.h"

// The service endpoints: a configured address followed by the fixed path the service expects.
namespace quorvel::platform {
namespace {
// Appended to a client id by googleLoginURLPathString() and appleLoginURLPathString(), so each
// login path carries a redirect to a fixed loopback address and port.
constexpr const char* kRedirect = "?redirect_uri=http://127.0.0.1:55555";
}

std::string ServiceConfiguration::localHostString() const { return "http://127.0.0.1"; }
// loginBaseURLString() already ends in "/login_social", so the result is the address, then
// "/login_social/", then the client id, then the redirect query.
std::string ServiceConfiguration::loginURLString() const { return loginBaseURLString() + "/" + googleLoginURLPathString(); }
std::string ServiceConfiguration::tokenRequestURL() const { return address("accountServiceAddress") + "/oauth/token"; }
std::string ServiceConfiguration::userProfileRequestURL() const { return address("accountServiceAddress") + "/v1/me"; }
std::string ServiceConfiguration::loginBaseURLString() const { return address("accountServiceAddress") + "/login_social"; }
std::string ServiceConfiguration::googleLoginURLPathString() const { return googleClientID() + kRedirect; }
std::string ServiceConfiguration::scope() const { return "userdata.read"; }
std::string ServiceConfiguration::grantType() const { return "authorization_code"; }
std::string ServiceConfiguration::googleClientID() const { return text("googleClientID"); }
std::string ServiceConfiguration::googleClientSecret() const { return text("googleClientSecret"); }
std::string ServiceConfiguration::appleClientID() const
{
    // Built from two text keys; if either is absent its part is empty, but the result still
    // contains the "@".
    return text("appleClientIDPrefix") + "@" + text("applicationDomain");
}
std::string ServiceConfiguration::appleClientSecret() const { return text("appleClientSecret"); }
std::string ServiceConfiguration::appleLoginURLPathString() const { return appleClientID() + kRedirect; }
std::string ServiceConfiguration::appKey() const { return text("appKey"); }
std::string ServiceConfiguration::noteServer() const
{
    return address("noteServerAddress") + "/v1/notebooks/attributes?device=ios";
}
std::string ServiceConfiguration::requestUserId() const { return address("commonStorageAddress") + "/quorvel/eula"; }
std::string ServiceConfiguration::appVersionURLString() const
{
    return address("commonStorageAddress") + "/common/storage/Quorvel_MAC/version";
}
std::string ServiceConfiguration::bundleAndAppStoreURLString() const
{
    return address("commonStorageAddress") + "/common/storage/Quorvel_MAC/bundleAndAppStoreURL";
}
std::string ServiceConfiguration::forceDownloadURLString() const
{
    return address("commonStorageAddress") + "/common/storage/Quorvel_MAC/forced";
}
std::string ServiceConfiguration::noticeMessageURLString() const
{
    return address("commonStorageAddress") + "/common/storage/Quorvel_MAC/message";
}
std::string ServiceConfiguration::bigStorageURLString() const { return address("commonStorageAddress") + "/common/bigstorage"; }
std::string ServiceConfiguration::updateFileSuffix() const { return text("updateFileSuffix"); }
std::string ServiceConfiguration::inkStoreHandleURLString() const
{
    return address("inkStoreAddress") + "/inkstore/v1/handle";
}
std::string ServiceConfiguration::inkStorageFileURLString() const
{
    return address("fileStorageAddress") + "/storage/v1/file";
}
std::vector<std::string> ServiceConfiguration::tokenAddresses() const
{
    // The three fixed services come first, then the "bearerHosts" entries in list order;
    // addressList() has already dropped entries that are not addresses.
    std::vector<std::string> addresses{address("accountServiceAddress"), address("inkStoreAddress"),
                                       address("fileStorageAddress")};
    for (std::string& listed : addressList("bearerHosts"))
        addresses.push_back(std::move(listed));
    return addresses;
}
std::string ServiceConfiguration::videoServiceAddress() const { return address("videoServiceAddress"); }
std::uint64_t ServiceConfiguration::maxAudioFileBytes() const
{
    // Only values from 1 up to just below 9.0e18 are used, which keeps the conversion within
    // std::uint64_t, and fractions are truncated. For example 5e8 gives 500000000, while 0.5, a
    // negative number, an absent key or a non-number (read as 0) give 0.
    const double bytes = number("maxAudioFileBytes");
    return bytes >= 1 && bytes < 9.0e18 ? static_cast<std::uint64_t>(bytes) : 0;
}
std::string ServiceConfiguration::firmwareInfoURLStringForDev() const
{
    // The dev and release readers share one host and differ only in their directory.
    return address("firmwareServerAddress") + "/resource/dev_fw/firmware_all_3.json";
}
std::string ServiceConfiguration::firmwareInfoURLStringForRelease() const
{
    return address("firmwareServerAddress") + "/resource/fw20/firmware_all_3.json";
}
std::string ServiceConfiguration::firmwareDefaultURLString() const
{
    return address("firmwareServerAddress") + "/resource/dev_fw";
}
std::string ServiceConfiguration::firmwareUpdateBaseURLString() const
{
    return address("firmwareServerAddress") + "/resource/fw20";
}

} // namespace quorvel::platform
