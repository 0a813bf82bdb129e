#pragma once

#include "bridge/LinkCommands.h"
#include "store/DBFunctionForQuorvel.h"

#include <optional>
#include <string>
#include <string_view>

// What the live-stroke handler needs beyond the pen link: the stroke store and the audio player.
namespace quorvel::bridge {

// The store as the handler uses it: the link under a tap, and strokes to write.
class LiveStrokeStore {
public:
    virtual ~LiveStrokeStore() = default;
    // The link text of a linked stroke of the account and note near the point; on the calling thread.
    virtual std::optional<std::string> linkAt(std::string_view account, std::string_view noteInfo, double x,
                                              double y) = 0;
    // Returns at once; the write happens on the database queue.
    virtual void addStroke(store::StrokeEntry entry) = 0;
};

// The program's database: the synchronous link lookup and the queued stroke write.
class DatabaseLiveStrokeStore final : public LiveStrokeStore {
public:
    std::optional<std::string> linkAt(std::string_view account, std::string_view noteInfo, double x,
                                      double y) override;
    void addStroke(store::StrokeEntry entry) override;
};

// Opens the audio player at an audio link, or points the open one at it. Main thread.
class AudioPlayerOpener {
public:
    virtual ~AudioPlayerOpener() = default;
    virtual void showAudioPlayer(const LinkDictionary& ombrithDict) = 0;
};

} // namespace quorvel::bridge
