#include "launcher/QuorvelAutoLauncherAppDelegate.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

namespace quorvel::launcher {

QuorvelAutoLauncherAppDelegate::QuorvelAutoLauncherAppDelegate(QObject* parent) : QObject(parent) {}

void QuorvelAutoLauncherAppDelegate::applicationDidFinishLaunching()
{
    QTimer::singleShot(0, this, &QuorvelAutoLauncherAppDelegate::launchMainApplication);
}

void QuorvelAutoLauncherAppDelegate::launchMainApplication()
{
    const QUrl url(QString::fromLatin1(kMainApplicationURL));
    if (!url.isValid())
        return;
    // A refused opening ends silently: the launcher has no one to tell at login.
    QDesktopServices::openUrl(url);
}

} // namespace quorvel::launcher
