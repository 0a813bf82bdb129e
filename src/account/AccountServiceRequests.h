#pragma once

#include "account/LoginRecords.h"

#include <QNetworkRequest>

#include <chrono>
#include <optional>

namespace quorvel::platform {
class ServiceConfiguration;
}

// The account service's two sign-in requests, as every sign-in sends them. None when the configured
// address may not carry the code or the token (https only; loopback http where the configuration
// allows it).
namespace quorvel::account {

// The code exchange: a POST of a form body.
std::optional<QNetworkRequest> tokenRequest(const platform::ServiceConfiguration& configuration,
                                            std::chrono::milliseconds timeout);
// The profile, with the token reply's Authorization.
std::optional<QNetworkRequest> profileRequest(const platform::ServiceConfiguration& configuration,
                                              const GoogleAccessData& accessData, std::chrono::milliseconds timeout);

} // namespace quorvel::account
