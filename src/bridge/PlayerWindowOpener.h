#pragma once

#include "bridge/LiveStrokePorts.h"
#include "bridge/PlayerWindow.h"
#include "platform/NotificationCenter.h"

#include <functional>

namespace quorvel::shell {
class StoryboardFactory;
}

namespace quorvel::bridge {

// Registers "playerVC" with the view factory: a player window on these services.
void registerPlayerVC(shell::StoryboardFactory& views, PlayerWindow::Services services);
// The factory's "playerVC"; null without a registered maker.
PlayerWindow* makePlayerVC(const shell::StoryboardFactory& views);

// Opens one player window at a time: a tap while none is open makes one; a tap while one is open
// points it at the new link. Main thread.
class PlayerWindowOpener final : public AudioPlayerOpener {
public:
    using Maker = std::function<PlayerWindow*()>;

    PlayerWindowOpener(Maker makePlayer, platform::NotificationCenter& notifications);

    void showAudioPlayer(const LinkDictionary& ombrithDict) override;

private:
    Maker makePlayer_;
    platform::NotificationCenter& notifications_;
};

// The player windows still open, of every opener.
std::vector<PlayerWindow*> openPlayerWindows();
// Closes every player window, ending playback (sign-out).
void closeAllPlayerWindows();

} // namespace quorvel::bridge
