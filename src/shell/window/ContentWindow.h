#pragma once

class QWidget;

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::shell {

// The one window as the login view and the main view set it up each time they are about to show:
// the frame the user left it in (kept under "SavedWindowFrame" while the content shows), the title
// "Quorvel", the background "#Bg1", titled, closable, minimisable and resizable without a zoom button,
// and raised to the front. Nothing for a content without a window of its own.
//
// New window flags hide a shown window; it is shown again on the main queue's next turn. Returns true
// then: the content's next show event is that re-show, no new appearance.
bool setUpContentWindow(QWidget& content, platform::UserDefaults& defaults);

} // namespace quorvel::shell
