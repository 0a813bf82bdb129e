#pragma once

#include "sync/SyncHttp.h"

#include <QNetworkReply>
#include <QPointer>

#include <chrono>
#include <optional>

namespace quorvel::sync {

// The lambdas that watch a reply hold the caller's callbacks and what those captured, so they must be
// freed on the main thread. Connected with the reply as their context, they would go with the reply, and
// Qt may free them on its HTTP thread as it tears an upload down. They are connected with this child of
// the reply instead, which endConnectionScope deletes ahead of the reply.
inline QObject* connectionScope(QNetworkReply* reply)
{
    return new QObject(reply);
}

// In this order: the scope's deletion takes the connections with it while the reply is still there.
inline void endConnectionScope(QObject* scope, QNetworkReply* reply)
{
    scope->deleteLater();
    reply->deleteLater();
}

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
