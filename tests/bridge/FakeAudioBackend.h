#pragma once

#include "bridge/AudioBackend.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::bridge::test {

// Opens nothing: each recording loads, fails or ends when the test says so.
class FakeAudioBackend final : public AudioBackend {
public:
    class Playback final : public AudioPlayback {
    public:
        Playback(FakeAudioBackend& owner, std::filesystem::path file, Events events)
            : file(std::move(file)), events(std::move(events)), owner_(owner)
        {
            owner_.live.push_back(this);
        }
        ~Playback() override { std::erase(owner_.live, this); }
        std::weak_ptr<Playback> weak() { return std::shared_ptr<Playback>(alive_, this); }

        void play() override { playing = true; }
        void pause() override { playing = false; }
        double currentTime() const override { return position; }
        void setCurrentTime(double seconds) override
        {
            position = seconds;
            ++seeks;
        }

        const std::filesystem::path file;
        const Events events;
        bool playing = false;
        double position = 0;
        int seeks = 0;

    private:
        FakeAudioBackend& owner_;
        std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    };

    std::unique_ptr<AudioPlayback> open(const std::filesystem::path& file, Events events) override
    {
        ++opened;
        auto playback = std::make_unique<Playback>(*this, file, std::move(events));
        if (loadAtOnce) {
            platform::postToMain([weak = playback->weak(), duration = *loadAtOnce] {
                if (const auto loading = weak.lock())
                    loading->events.loaded(duration);
            });
        }
        return playback;
    }

    // Every recording opened from now on loads with this length on the next turn of the main queue.
    std::optional<double> loadAtOnce;

    // The most recently opened recording still alive, or null.
    Playback* latest() const { return live.empty() ? nullptr : live.back(); }
    bool isLive(const Playback* playback) const { return std::ranges::find(live, playback) != live.end(); }

    int opened = 0;
    std::vector<Playback*> live;  // in the order they were opened
};

} // namespace quorvel::bridge::test
