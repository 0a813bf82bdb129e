// The start-up's views in the gallery: both status menus and the about pane.
#include "app/AboutViewController.h"
#include "app/SystemTrayStatusItem.h"
#include "fakes/RecordingOpener.h"
#include "gallery/Gallery.h"

using namespace quorvel;

namespace {
fakes::RecordingOpener galleryOpener;
}

QUORVEL_GALLERY_VIEW("statusMenuLogin", [] { return new app::StatusMenuWidget(shell::loginStatusMenu(), {}); });
QUORVEL_GALLERY_VIEW("statusMenuMain", [] { return new app::StatusMenuWidget(shell::mainStatusMenu(), {}); });
QUORVEL_GALLERY_VIEW("aboutVC", [] {
    return new app::AboutViewController(galleryOpener, {QStringLiteral("1.0.0"), QStringLiteral("1")});
});
