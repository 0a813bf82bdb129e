/*
 * Two launch decisions taken from stored values only: the user-id menu title from the terms
 * service's answer, and whether the first view is the main view.
 */
#include "app/LaunchRules.h"

#include "shell/NamesAndKeys.h"
#include "shell/TextHelpers.h"

namespace quorvel::app {

std::optional<QString> userIdMenuTitle(const std::optional<std::string>& userIdFromAgreementServer)
{
    const QString notAuthorized = QStringLiteral("Not Authorized User");
    if (!userIdFromAgreementServer)
        return notAuthorized;
    const std::optional<nlohmann::json> answer = shell::toJSON(*userIdFromAgreementServer);
    if (!answer || !answer->is_object() || !answer->contains("userid"))
        return notAuthorized;
    const nlohmann::json& userId = (*answer)["userid"];
    // For {"userid":"ab12"} the title becomes "User ID: ab12"; {"userid":5} answers nothing, so
    // the current title stays.
    if (!userId.is_string())
        return std::nullopt;
    return QStringLiteral("User ID: ") + QString::fromStdString(userId.get<std::string>());
}

bool routesToMainView(const std::string& lastLoginAccountOrGuest, bool loginEntryReadable)
{
    // All three must hold, so the guest always lands on the login view.
    return !lastLoginAccountOrGuest.empty() && lastLoginAccountOrGuest != shell::Guest && loginEntryReadable;
}

} // namespace quorvel::app
