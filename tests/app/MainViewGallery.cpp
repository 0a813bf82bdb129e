// The main view in the gallery, on the same fakes as its tests.
#include "app/MainViewFixture.h"
#include "gallery/Gallery.h"
#include "shell/AlertBox.h"
#include "shell/Localization.h"

#include <QMessageBox>

namespace {
quorvel::app::testing::MainViewFixture& fixture()
{
    // Kept for the program's life: the gallery renders after every test has run.
    static auto* made = new quorvel::app::testing::MainViewFixture("u1");
    return *made;
}
} // namespace

QUORVEL_GALLERY_VIEW("mainSVC", [] { return new quorvel::app::MainSplitViewController(fixture().services()); },
                     QSize(1001, 700));

// The alerts of the pen connections.
namespace {
QWidget* connectionAlert(const char* key)
{
    using quorvel::shell::localized;
    return quorvel::shell::makeAlertBox(nullptr, QStringLiteral("Quorvel"), localized(key), {localized("Dialog_OK")});
}
} // namespace

QUORVEL_GALLERY_VIEW("connectionFailAlert", [] { return connectionAlert("Dialog_connectionFail"); });
QUORVEL_GALLERY_VIEW("connectionFailedOverThreeTimesAlert",
                     [] { return connectionAlert("Dialog_connectionFailedOverThreeTimes"); });
QUORVEL_GALLERY_VIEW("notSupportingPenAlert", [] { return connectionAlert("Dialog_notSupportingPen"); });
QUORVEL_GALLERY_VIEW("disconnectedAlert", [] { return connectionAlert("Dialog_disconnected"); });
