#include "platform/QtMainDispatcher.h"
#include "platform/SettingsUserDefaults.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));

    quorvel::platform::installQtMainDispatcher();
    quorvel::platform::UserDefaults::setStandard(std::make_shared<quorvel::platform::SettingsUserDefaults>());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(960, 640);
    window.show();
    return application.exec();
}
