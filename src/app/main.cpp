#include "shell/Alerts.h"
#include "shell/ShellServices.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    quorvel::shell::installShellServices();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(960, 640);
    window.show();
    const int status = application.exec();
    quorvel::shell::alerts().closeDeliveredNotifications();
    return status;
}
