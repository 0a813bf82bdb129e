#include "gallery/WidgetTests.h"

#include "platform/QtMainDispatcher.h"

namespace quorvel::test {

QApplication& widgetApplication()
{
    static int argc = 1;
    static char name[] = "quorvel_widget_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets and Qt's own statics still refer to it while the program exits.
    static QApplication* const application = [] {
        QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
        auto* made = new QApplication(argc, argv);
        QApplication::setCursorFlashTime(0);
        platform::installQtMainDispatcher();
        return made;
    }();
    return *application;
}

} // namespace quorvel::test

// Fontconfig keeps its configuration for the life of the process, and the leak checker of the
// sanitizer build would report it at exit in every program that draws text; so does the sound
// server's client library and the media framework's GLib in every program that opens a media player,
// and the embedded browser's context in the programs that start one. The application object lives on
// too, so what Qt frees only with it stays: the scroll gestures that views grab, and QtPdf's
// page-rendering threads and the parser state of a document it failed to load.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpulse.so\nleak:libglib-2.0.so\nleak:libQt6WebEngineCore.so\n"
           "leak:QScroller::grabGesture\nleak:libQt6Pdf.so\n";
}
