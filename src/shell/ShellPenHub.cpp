#include "shell/ShellPenHub.h"

#include "platform/MainQueue.h"
#include "shell/Alerts.h"
#include "shell/Localization.h"
#include "shell/Sounds.h"

#include <QCoreApplication>
#include <QThread>

namespace quorvel::shell {
namespace {

void onMainThread(std::function<void()> work)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        work();
    else
        platform::postToMain(std::move(work));
}

} // namespace

std::string ShellPenHub::localizedString(std::string_view key)
{
    return localizedText(key);
}

void ShellPenHub::showAlert(const std::string& message)
{
    onMainThread([message] { alerts().showAlert(QString::fromStdString(message)); });
}

void ShellPenHub::playSound(pen::SoundEffect effect)
{
    onMainThread([effect] { shell::playSound(effect); });
}

} // namespace quorvel::shell
