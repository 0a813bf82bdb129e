#include "shell/ShellServices.h"

#include "platform/QtMainDispatcher.h"
#include "platform/SettingsUserDefaults.h"
#include "shell/AppVersion.h"
#include "shell/Localization.h"
#include "shell/Settings.h"

#include <QCoreApplication>

namespace quorvel::shell {

std::shared_ptr<platform::UserDefaults> installShellServices()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(currentAppVersion()));
    platform::installQtMainDispatcher();

    auto defaults = std::make_shared<platform::SettingsUserDefaults>();
    registerDefaultSettings(*defaults);
    // The system's language until the launch applies the stored choice (an early alert needs one).
    setLanguage("");
    return defaults;
}

} // namespace quorvel::shell
