/*
 * Keeps observers as token-tagged entries under one mutex. post copies the matching observers'
 * shared pointers under the lock and calls them after releasing it. postOnMain defers a post to
 * the main queue through the centre's liveness token.
 */
#include "platform/NotificationCenter.h"

#include "platform/MainQueue.h"

#include <algorithm>

namespace quorvel::platform {

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer)
{
    std::lock_guard lock(mutex_);
    // Tokens start at 1 and only increase, so a removed token is never handed out again.
    const Token token = nextToken_++;
    entries_.push_back({token, std::move(name), std::make_shared<const Observer>(std::move(observer))});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(mutex_);
    // Removing an unknown or already removed token does nothing.
    std::erase_if(entries_, [token](const Entry& entry) { return entry.token == token; });
}

void NotificationCenter::post(std::string_view name, ValueMap userInfo)
{
    // The shared pointers keep each observer's function alive through the call. An observer
    // removed during a post still receives that post.
    std::vector<std::shared_ptr<const Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_)
            if (entry.name == name)
                observers.push_back(entry.observer);
    }
    // Called outside the lock, so an observer may add or remove observers.
    const Notification notification{std::string(name), std::move(userInfo)};
    for (const auto& observer : observers)
        (*observer)(notification);
}

void NotificationCenter::postOnMain(std::string name, ValueMap userInfo)
{
    // If the centre is destroyed first, its liveness token dies and the closure drops the post.
    postToMainWhileAlive<NotificationCenter>(
        alive_, [name = std::move(name), userInfo = std::move(userInfo)](NotificationCenter& center) mutable {
            center.post(name, std::move(userInfo));
        });
}

} // namespace quorvel::platform
