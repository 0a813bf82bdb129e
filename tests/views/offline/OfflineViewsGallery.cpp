// The stored-notes sheet with three notes (one moved, one moving, one waiting) and the calibration view.
#include "gallery/Gallery.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/hub/ZorPenHelper.h"
#include "views/calibration/HIDCalibrationViewController.h"
#include "views/offline/PenOfflineDataTransferViewController.h"

using namespace quorvel;
using namespace quorvel::views;

namespace {

// Builds two gallery views: a stored-notes sheet brought by hand into the middle of a transfer,
// and a calibration view. The sheet's hub has one registered pen whose fake transport and parser
// never reply. The session calls after construction feed it, in order, a start, a note list, one
// page list per note, three ticks, a transfer, one finished chunk and a progress value. Each maker
// returns a new widget with no parent.
const std::string kPen = "a1b2c3d4e5f6";

QWidget* offlineSheet()
{
    PenOfflineDataTransferServices services;
    services.hub = std::make_shared<pen::ZorPenHelper>();
    // A pen that takes the sheet's requests and answers nothing: the answers come below.
    services.hub->registerPen(kPen, pen::PenLink{std::make_shared<pen::testing::FakeTransport>(kPen),
                                                 std::make_shared<pen::testing::FakeParser>(), ""});
    // Every section-4 note gets the sketchbook title, and otherwise note 610 and note 611 get
    // different titles, so the three keys below show three distinct names.
    services.noteTitle = [](const OfflineNoteKey& note) {
        if (note.section == 4)
            return std::string("Zor Sketchbook");
        return std::string(note.note == 610 ? "Zor Note A5 Plain" : "Zor Planner 2024");
    };
    services.penName = [](const std::string&) { return std::string("Studio Pen"); };
    auto* sheet = new PenOfflineDataTransferViewController(std::move(services), nullptr);
    sheet->setPenMacAddress(kPen);
    sheet->setConnectedPenMacList({kPen});
    // The pen's answers as if it had been asked.
    OfflineTransferSession& session = sheet->session();
    session.start();
    // Three notes, and the page lists that follow give them 12, 2 and 1 pages.
    session.noteListReceived(kPen, {{3, 27, 610}, {3, 27, 611}, {4, 27, 610}});
    session.pageListReceived(kPen, {true, 3, 27, 610, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    session.pageListReceived(kPen, {true, 3, 27, 611, {1, 2}});
    session.pageListReceived(kPen, {true, 4, 27, 610, {1}});
    // Rows 0 to 2 are every note, so all three are queued before the transfer starts.
    session.setTicked(0, true);
    session.setTicked(1, true);
    session.setTicked(2, true);
    session.transfer();
    // Only the first note is reported handled, so the progress value that follows falls on a later
    // ticked note while the last one still waits.
    session.chunkHandled({kPen, 3, 27, 610}, true, true);
    session.progressReceived(45);
    return sheet;
}

QWidget* calibration()
{
    // Static, so repeated calls to this maker share one hub.
    static const auto hub = std::make_shared<pen::ZorPenHelper>();
    auto* view = new HIDCalibrationViewController(hub);
    // The view is given two value-initialised dots before it is returned.
    view->getCalibrationInfo(std::vector<pen::Dot>(2));
    return view;
}

} // namespace

// The identifier matches the one the storyboard factory gives the sheet in the widget test, and
// the view is sized 520 by 520.
QUORVEL_GALLERY_VIEW("penOfflineDataTransferVC", offlineSheet, QSize(520, 520));
QUORVEL_GALLERY_VIEW("HIDCalibrationViewController", calibration, QSize(800, 500));
