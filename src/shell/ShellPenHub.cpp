/*
 * Adapts the pen hub's shell interface to the shell's translations, product alert and sounds,
 * posting alerts and sounds to the main thread through platform::runOnMain.
 */
#include "shell/ShellPenHub.h"

#include "platform/QtMainDispatcher.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"
#include "shell/desktop/Sounds.h"

namespace quorvel::shell {

ShellPenHub::ShellPenHub(std::shared_ptr<const platform::UserDefaults> defaults, Alerts& alerts,
                         std::shared_ptr<SoundOutput> sounds)
    : defaults_(std::move(defaults)), alerts_(alerts), sounds_(std::move(sounds))
{
}

std::string ShellPenHub::localizedString(std::string_view key)
{
    return localizedText(key);
}

void ShellPenHub::showAlert(const std::string& message)
{
    // The message is captured by value because the call may run after showAlert returns, while
    // alerts_ is held by reference and must outlive any queued call.
    platform::runOnMain([&alerts = alerts_, message] { alerts.showAlert(QString::fromStdString(message)); });
}

void ShellPenHub::playSound(pen::SoundEffect effect)
{
    // The shared pointers are copied into the task, which keeps the defaults and the sound output
    // alive until it runs.
    platform::runOnMain([effect, defaults = defaults_, sounds = sounds_] { shell::playSound(effect, *defaults, *sounds); });
}

} // namespace quorvel::shell
