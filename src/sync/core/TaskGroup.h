#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

// A count of pieces of work under way, with one notification when the last of them has ended.
namespace quorvel::sync {

class TaskGroup : public std::enable_shared_from_this<TaskGroup> {
public:
    // One piece of work's place in its group. Copies share the one place; it is left once, by
    // leave() or when the last copy goes, so no piece can leave twice or be forgotten.
    class Membership {
    public:
        Membership() = default;  // belongs to no group: leaving it changes nothing
        void leave();
        bool isMember() const;

    private:
        friend class TaskGroup;
        struct Place;
        explicit Membership(std::shared_ptr<Place> place) : place_(std::move(place)) {}
        std::shared_ptr<Place> place_;
    };

    static std::shared_ptr<TaskGroup> make();

    [[nodiscard]] Membership enter();
    // Runs done once, queued onto the main thread, when no member is left: at once when the group is
    // empty now. A second notify is ignored; so is every leave after the notification was queued,
    // and a leave of a group that the owner has meanwhile replaced by a new one touches only the old.
    void notify(std::function<void()> done);
    std::size_t memberCount() const;

private:
    TaskGroup() = default;
    void left();
    // Hands the notification over, under the lock; the caller posts it after unlocking.
    std::function<void()> takeDueNotification();

    mutable std::mutex mutex_;
    std::size_t members_ = 0;
    std::function<void()> done_;
    bool notifyAsked_ = false;
    bool notified_ = false;
};

} // namespace quorvel::sync
