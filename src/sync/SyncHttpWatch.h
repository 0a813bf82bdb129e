#pragma once

#include "sync/SyncHttp.h"

#include <QNetworkReply>
#include <QPointer>

#include <chrono>
#include <optional>

namespace quorvel::sync {

// What the request layer keeps of every request under way: its reply, its time limits and its place
// in the run's registry of requests.
struct SyncHttp::Watch {
    QPointer<QNetworkReply> reply;
    platform::Timestamp started;
    platform::Timestamp lastActivity;
    std::optional<std::chrono::milliseconds> totalLimit;  // besides the idle limit
    platform::Scheduler::TimerId timer = 0;
    RequestRegistry::Id registration = 0;
    bool timedOut = false;
    bool abortedByRun = false;
};

} // namespace quorvel::sync
