// The import sheet in the gallery: running, saving, done, and done with its warnings.
#include "gallery/Gallery.h"
#include "recorder/sheet/DataTransferDialog.h"

using namespace quorvel;
using namespace quorvel::recorder;

namespace {

// Builds a dialog with no parent; each view below sets up its own dialog.
DataTransferDialog* sheet()
{
    return new DataTransferDialog(nullptr);
}

QWidget* running()
{
    auto* view = sheet();
    // The running and saving views fill status, progress and count through the dialog's display
    // calls, each at a different point of an import.
    view->showStatus("Tavo_transcribing_AudioData");
    view->showProgress(42, "42 %");
    view->showTransferCount("3 / 7");
    return view;
}

QWidget* saving()
{
    auto* view = sheet();
    view->showStatus("Tavo_data_synchronize");
    view->showProgress(87, "87 %");
    view->showTransferCount("6 / 7");
    return view;
}

QWidget* done(bool warnings)
{
    auto* view = sheet();
    // Shows the completion view with a sample folder path.
    view->showCompleteView(QStringLiteral("/home/maker/.local/share/Quorvel/aGVsbG8_/TavoData"));
    if (warnings)
        view->showWarnings({true, 3, 12, 2});
    return view;
}

} // namespace

// Each view is registered under a name and shown at a fixed size; the warning view is 20 pixels
// taller than the others.
QUORVEL_GALLERY_VIEW("dataTransferVC-running", running, QSize(460, 200));
QUORVEL_GALLERY_VIEW("dataTransferVC-saving", saving, QSize(460, 200));
QUORVEL_GALLERY_VIEW("dataTransferVC-done", [] { return done(false); }, QSize(460, 200));
QUORVEL_GALLERY_VIEW("dataTransferVC-warning", [] { return done(true); }, QSize(460, 220));
