#include "recorder/ZorStorageManager.h"
#include "shell/Alerts.h"
#include "shell/ShellServices.h"
#include "store/files/BookmarkManager.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    quorvel::shell::installShellServices();

    // The recording device's volumes and the user's consent to read them, for the start-up and the panels.
    quorvel::store::BookmarkManager bookmarks(quorvel::recorder::ZorStorageManager::shared());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(960, 640);
    window.show();
    const int status = application.exec();
    quorvel::shell::alerts().closeDeliveredNotifications();
    return status;
}
