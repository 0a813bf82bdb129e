#pragma once

#include "platform/QtMainDispatcher.h"

#include <QApplication>

namespace quorvel::test {

// One widget application for the whole test program (QT_QPA_PLATFORM=offscreen under CTest), with
// postToMain() on its event loop.
inline QApplication& guiApplication()
{
    static int argc = 1;
    static char name[] = "quorvel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        auto* made = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        platform::installQtMainDispatcher();
        return made;
    }();
    return *application;
}

} // namespace quorvel::test
