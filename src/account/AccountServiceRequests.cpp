/*
 * Builds the two sign-in requests through requestTo, which turns away any URL the configuration
 * says may not carry secrets and sets the transfer timeout. Each public function adds its own
 * header only when a request came back.
 */
#include "account/AccountServiceRequests.h"

#include "platform/ServiceConfiguration.h"

namespace quorvel::account {
namespace {

std::optional<QNetworkRequest> requestTo(const platform::ServiceConfiguration& configuration,
                                         const std::string& address, std::chrono::milliseconds timeout)
{
    const QUrl url(QString::fromStdString(address));
    if (!configuration.mayCarrySecrets(url))
        return std::nullopt;
    QNetworkRequest request(url);
    // The millisecond count is narrowed to int, the type Qt's timeout takes.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    return request;
}

} // namespace

std::optional<QNetworkRequest> tokenRequest(const platform::ServiceConfiguration& configuration,
                                            std::chrono::milliseconds timeout)
{
    std::optional<QNetworkRequest> request = requestTo(configuration, configuration.tokenRequestURL(), timeout);
    if (request)
        request->setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

std::optional<QNetworkRequest> profileRequest(const platform::ServiceConfiguration& configuration,
                                              const GoogleAccessData& accessData, std::chrono::milliseconds timeout)
{
    std::optional<QNetworkRequest> request = requestTo(configuration, configuration.userProfileRequestURL(), timeout);
    // The header value comes whole from accessData.authorization(); nothing is prefixed here.
    if (request)
        request->setRawHeader("Authorization", QByteArray::fromStdString(accessData.authorization()));
    return request;
}

} // namespace quorvel::account
