#include "app/LaunchRules.h"

#include <nlohmann/json.hpp>

namespace quorvel::app {

std::optional<QString> userIdMenuTitle(const std::optional<std::string>& userIdFromAgreementServer)
{
    const QString notAuthorized = QStringLiteral("Not Authorized User");
    if (!userIdFromAgreementServer)
        return notAuthorized;
    const nlohmann::json answer = nlohmann::json::parse(*userIdFromAgreementServer, nullptr, false);
    if (!answer.is_object() || !answer.contains("userid"))
        return notAuthorized;
    const nlohmann::json& userId = answer["userid"];
    if (!userId.is_string())
        return std::nullopt;
    return QStringLiteral("User ID: ") + QString::fromStdString(userId.get<std::string>());
}

bool routesToMainView(const std::optional<std::string>& lastLoginAccount)
{
    const std::string account = lastLoginAccount.value_or("Guest");
    return !account.empty() && account != "Guest";
}

} // namespace quorvel::app
