/*
 * Two recording fakes: the bridge appends each requested port to starts with no lock, and the
 * stroke input keeps each dot's x, its connection type and the calling thread under a mutex.
 */
#pragma once

#include "shell/LeftPanelPorts.h"

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// What the quick-access panel hands to the browser bridge and to the live-stroke handler, recorded.
namespace quorvel::fakes {

struct RecordingBridge final : shell::BridgeServer {
    std::vector<std::uint16_t> starts;
    void startWebSocketServer(std::uint16_t port) override { starts.push_back(port); }
};

struct RecordingLiveStrokes final : shell::LiveStrokeInput {
    struct Received {
        float x = 0;
        pen::PenConnectingType type = pen::PenConnectingType::BT;
        std::thread::id thread;
    };
    std::vector<Received> received() const
    {
        // received() copies under the same lock, so a test can read while another thread still
        // delivers dots.
        std::lock_guard lock(mutex);
        return dots;
    }
    void handleRealtimeDot(const pen::Dot& dot, pen::PenConnectingType type, const pen::ZorPenHelper::Controller&) override
    {
        std::lock_guard lock(mutex);
        dots.push_back({dot.x, type, std::this_thread::get_id()});
    }

private:
    mutable std::mutex mutex;
    std::vector<Received> dots;
};

} // namespace quorvel::fakes
