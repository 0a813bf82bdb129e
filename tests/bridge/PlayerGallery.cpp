// The audio player in the gallery: a recording of an hour playing a minute in.
#include "bridge/FakeAudioBackend.h"
#include "bridge/PlayerWindow.h"
#include "gallery/Gallery.h"
#include "platform/UserDefaults.h"
#include "store/StoreTestSupport.h"

using namespace quorvel;

namespace {

// Builds one playing player window for the gallery. Its collaborators are function-level statics,
// so they outlive this call and the window returned to the gallery keeps working on them.
QWidget* playingPlayer()
{
    static bridge::test::FakeAudioBackend backend;
    static platform::ManualScheduler scheduler;
    static platform::NotificationCenter notifications;
    static store::test::TempDir folder;
    static platform::InMemoryUserDefaults defaults;
    store::test::writeFile(folder.path() / "1700000000000_123456789012.m4a", "recording");
    defaults.set("tavoPenDataDestination", folder.path().string());
    // 3725.9 seconds is a little over an hour; the time texts cut it toward zero to 01 : 02 : 05.
    backend.loadAtOnce = 3725.9;
    auto* player = new bridge::PlayerWindow({backend, scheduler, notifications, defaults});
    // A playTimeMs of 75000 starts playback half a second earlier, at 74.5 seconds, as the player
    // window's start-position cases show.
    player->setReceivedOmbrithDictionary({{"fileName", "1700000000000_123456789012.m4a"}, {"playTimeMs", "75000"}});
    return player;
}

} // namespace

QUORVEL_GALLERY_VIEW("playerVC", playingPlayer);
