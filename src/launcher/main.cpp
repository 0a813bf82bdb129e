#include "launcher/QuorvelAutoLauncherAppDelegate.h"

#include <QGuiApplication>

// Started by the desktop at login when the user chose so; opens no window and idles until the
// session ends it.
int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quorvel-autolauncher"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    quorvel::launcher::QuorvelAutoLauncherAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    return application.exec();
}
