#include "shell/ShellServices.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/QtMainDispatcher.h"
#include "platform/SettingsUserDefaults.h"
#include "shell/AppVersion.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/desktop/DesktopNotifications.h"
#include "shell/Localization.h"
#include "shell/window/QtAlerts.h"
#include "shell/ShellPenHub.h"
#include "shell/Settings.h"
#include "shell/desktop/Sounds.h"

#include <QCoreApplication>

namespace quorvel::shell {

void installShellServices()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(currentAppVersion()));
    platform::installQtMainDispatcher();

    auto defaults = std::make_shared<platform::SettingsUserDefaults>();
    registerDefaultSettings(*defaults);
    platform::UserDefaults::setStandard(std::move(defaults));
    // The system's language until the launch applies the stored choice (an early alert needs one).
    setLanguage("");

    setAlerts(std::make_shared<QtAlerts>(std::make_shared<DesktopNotifications>()));
    setSoundOutput(makeMediaSoundOutput());
    CredentialStore::setStandard(CredentialStore::makeForSession());
    pen::ZorPenHelper::shared()->setShell(std::make_shared<ShellPenHub>());
}

} // namespace quorvel::shell
