// The least a Qt window program does: an application and a main window, timed like the probe.
#include "ExposedTimer.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    const auto start = std::chrono::steady_clock::now();
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(960, 640);
    window.show();
    reportWhenExposed(window, start, [] { QApplication::exit(0); });
    return application.exec();
}
