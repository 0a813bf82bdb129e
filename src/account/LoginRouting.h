#pragma once

#include <functional>

class QWidget;

namespace quorvel::shell {
class StoryboardFactory;
class ZorWindowController;
}

namespace quorvel::account {

// What must happen to a content before another replaces it (the main view stops its timers).
using LeavingContent = std::function<void(QWidget& content)>;

// The login manager's routings on the one window: the old content goes, a new one comes from the view
// factory ("mainSVC" or "loginVC"), and the window is shown, made key and brought to the front. Main
// thread.
void showMainSplitView(shell::ZorWindowController& window, const shell::StoryboardFactory& views,
                       const LeavingContent& leaving);
void showLoginView(shell::ZorWindowController& window, const shell::StoryboardFactory& views,
                   const LeavingContent& leaving);

} // namespace quorvel::account
