#pragma once

#include "platform/SerialQueue.h"
#include "sync/core/TaskGroup.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::sync {

// The work of one stroke page reply, kept off the main thread in the order the run needs it: one item
// on the page queue reads the reply and then its elements one after another, handing each element's
// strokes on to the stroke queue as one item of their own; what those items make is collected in
// element and stroke order. Once every item has run, `ended` gets the reply's head (none when the reply
// did not read) and the collection, on the main thread.
template <typename Head, typename Entry>
class StrokePageWork {
public:
    // Runs on the stroke queue: converts one element's strokes, appending to the page's collection.
    using Convert = std::function<void(std::vector<Entry>& collected)>;
    using HandOn = std::function<void(Convert)>;
    // Runs on the page queue: reads the reply (none when it does not read), calling handOn once for each
    // element to convert, in order.
    using ReadReply = std::function<std::optional<Head>(const HandOn& handOn)>;
    using Ended = std::function<void(std::optional<Head> head, std::vector<Entry> collected)>;

    static void start(platform::SerialQueue& pageQueue, platform::SerialQueue& strokeQueue, ReadReply readReply,
                      Ended ended)
    {
        struct Page {
            std::optional<Head> head;
            std::vector<Entry> collected;  // the stroke queue's alone until the group has emptied
        };
        const auto page = std::make_shared<Page>();
        const auto group = TaskGroup::make();
        platform::SerialQueue* strokes = &strokeQueue;
        // Each element's item enters the group before the page item leaves it, so the group cannot
        // empty while an element is still to be converted.
        const HandOn handOn = [page, group, strokes](Convert convert) {
            strokes->post([page, membership = group->enter(), convert = std::move(convert)]() mutable {
                convert(page->collected);
                convert = nullptr;  // what the element held goes before the page ends
                membership.leave();
            });
        };
        pageQueue.post([page, membership = group->enter(), readReply = std::move(readReply), handOn]() mutable {
            page->head = readReply(handOn);
            readReply = nullptr;  // the reply goes as soon as it has been read
            membership.leave();
        });
        group->notify([page, ended = std::move(ended)] { ended(std::move(page->head), std::move(page->collected)); });
    }
};

} // namespace quorvel::sync
