/*
 * Sends a tapped link to a single player window: when one is open, the link dictionary goes out as
 * JSON text in a "playerVCInitAudioPlayer" notification; otherwise the maker builds a window,
 * which gets the link and opens it on its first show. Free functions register and make the
 * factory's player view, and find or close open player windows.
 */
#include "bridge/PlayerWindowOpener.h"

#include "bridge/PlayerWindow.h"
#include "platform/Trace.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/StoryboardFactory.h"

#include <QApplication>

#include <nlohmann/json.hpp>

namespace quorvel::bridge {
namespace {

// The dictionary came from a link text, so it encodes; a failure would only leave it unplayed.
std::string linkText(const LinkDictionary& dictionary)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : dictionary)
        object[key] = value;
    // Compact JSON; invalid UTF-8 in a value is replaced instead of throwing.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

PlayerWindowOpener::PlayerWindowOpener(Maker makePlayer, platform::NotificationCenter& notifications)
    : makePlayer_(std::move(makePlayer)), notifications_(notifications)
{
}

void PlayerWindowOpener::showAudioPlayer(const LinkDictionary& ombrithDict)
{
    if (!openPlayerWindows().empty()) {
        notifications_.post(shell::notification::playerVCInitAudioPlayer,
                            {{std::string(shell::userInfoKey::ombrithDict), linkText(ombrithDict)}});
        return;
    }
    // With no maker, or one that yields null, nothing is shown.
    PlayerWindow* player = makePlayer_ ? makePlayer_() : nullptr;
    if (!player) {
        platform::trace("no audio player to show");
        return;
    }
    player->setReceivedOmbrithDictionary(ombrithDict);
    player->show();
}

void registerPlayerVC(shell::StoryboardFactory& views, PlayerWindow::Services services)
{
    views.registerMaker(shell::storyboard::playerVC, [services] { return new PlayerWindow(services); });
}

PlayerWindow* makePlayerVC(const shell::StoryboardFactory& views)
{
    QWidget* made = views.makePlayerVC();
    auto* player = qobject_cast<PlayerWindow*>(made);
    if (made && !player) {
        platform::trace("playerVC is not a player window");
        // A widget of another type is deleted on a later turn, and null is returned.
        made->deleteLater();
    }
    return player;
}

std::vector<PlayerWindow*> openPlayerWindows()
{
    std::vector<PlayerWindow*> open;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A closed window stays top-level until its deferred delete, so isOpen filters it out.
        if (auto* player = qobject_cast<PlayerWindow*>(window); player && player->isOpen())
            open.push_back(player);
    }
    return open;
}

void closeAllPlayerWindows()
{
    for (PlayerWindow* player : openPlayerWindows())
        player->close();
}

} // namespace quorvel::bridge
