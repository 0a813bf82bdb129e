#pragma once

#include "platform/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::platform {

struct Notification {
    std::string name;
    ValueMap userInfo;
};

// Observers by notification name. A post is delivered synchronously on the poster's thread,
// to the observers registered when it was made. The program makes one and hands it to every poster
// and observer; a test makes its own.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    Token addObserver(std::string name, Observer observer);
    void removeObserver(Token token);
    void post(std::string_view name, ValueMap userInfo = {});
    // Posts on a later main-thread turn, from any thread; dropped when this centre is gone by then.
    void postOnMain(std::string name, ValueMap userInfo = {});

private:
    struct Entry {
        Token token;
        std::string name;
        std::shared_ptr<const Observer> observer;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    Token nextToken_ = 1;
    const std::shared_ptr<NotificationCenter*> alive_ = std::make_shared<NotificationCenter*>(this);
};

// Removes its observer when it goes out of scope.
class ScopedObserver {
public:
    ScopedObserver() = default;
    ScopedObserver(NotificationCenter& center, std::string name, NotificationCenter::Observer observer)
        : center_(&center), token_(center.addObserver(std::move(name), std::move(observer))) {}
    ~ScopedObserver() { reset(); }
    ScopedObserver(ScopedObserver&& other) noexcept { *this = std::move(other); }
    ScopedObserver& operator=(ScopedObserver&& other) noexcept
    {
        reset();
        center_ = std::exchange(other.center_, nullptr);
        token_ = other.token_;
        return *this;
    }
    void reset()
    {
        if (center_)
            std::exchange(center_, nullptr)->removeObserver(token_);
    }

private:
    NotificationCenter* center_ = nullptr;
    NotificationCenter::Token token_ = 0;
};

} // namespace quorvel::platform
