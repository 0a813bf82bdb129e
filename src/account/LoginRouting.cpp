/*
 * Both routes go through replaceContent: the caller may act on the old content, the window's
 * content is cleared, the factory's new view is set, and the window is shown. The two routes
 * differ only in their trace line and the factory call.
 */
#include "account/LoginRouting.h"

#include "platform/Trace.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/window/ZorWindowController.h"

namespace quorvel::account {
namespace {

void replaceContent(shell::ZorWindowController& window, const LeavingContent& leaving, QWidget* next)
{
    // The leaving callback is skipped when the window has no content or when no callback was
    // given.
    if (QWidget* current = window.content(); current && leaving)
        leaving(*current);
    window.setContent(nullptr);
    window.setContent(next);
    window.showAndActivate();
}

} // namespace

void showMainSplitView(shell::ZorWindowController& window, const shell::StoryboardFactory& views,
                       const LeavingContent& leaving)
{
    platform::trace("Route: main view");
    replaceContent(window, leaving, views.makeMainSVC());
}

void showLoginView(shell::ZorWindowController& window, const shell::StoryboardFactory& views,
                   const LeavingContent& leaving)
{
    platform::trace("Route: login view");
    replaceContent(window, leaving, views.makeLoginVC());
}

} // namespace quorvel::account
