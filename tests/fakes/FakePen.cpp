/*
 * Implements the scripted pen. Requests arrive whole through sendPenPacket or as byte slices
 * through receiveBytes; each is recorded and answered from the per-command reply table. Answers
 * and events are framed into one stream and cut into notifications, which go either straight to a
 * sink or to the attached parser as tasks posted on the parsing queue. mutex_ guards the table,
 * the records and the deframer, while deliveryMutex_ only keeps one stream's notifications
 * together.
 */
#include "fakes/FakePen.h"

#include <algorithm>

namespace quorvel::fakes {

std::shared_ptr<FakePen> FakePen::create(platform::SerialQueue& parsingQueue, Options options)
{
    // Exactly one of queue and sink is given: deliver() uses the sink when there is one and
    // otherwise posts to the queue.
    return std::make_shared<FakePen>(&parsingQueue, nullptr, std::move(options));
}

std::shared_ptr<FakePen> FakePen::behind(OutputSink sink, Options options)
{
    return std::make_shared<FakePen>(nullptr, std::move(sink), std::move(options));
}

FakePen::FakePen(platform::SerialQueue* parsingQueue, OutputSink sink, Options options)
    : parsingQueue_(parsingQueue), sink_(std::move(sink)), options_(std::move(options))
{
}

void FakePen::attach(const std::shared_ptr<pen::PenCommParser>& parser)
{
    std::lock_guard lock(mutex_);
    parser_ = parser;
}

void FakePen::onRequest(pen::CMD cmd, Reply reply)
{
    std::lock_guard lock(mutex_);
    replies_[cmd] = std::move(reply);
}

void FakePen::onRequest(pen::CMD cmd, std::vector<pen::Bytes> replies)
{
    // The fixed list is wrapped in a reply that ignores the request and returns the same packets
    // every time.
    onRequest(cmd, [replies = std::move(replies)](pen::ByteSpan) { return replies; });
}

void FakePen::sendUnsolicited(const std::vector<pen::Bytes>& packets)
{
    pen::Bytes stream;
    for (const pen::Bytes& packet : packets)
        pen::appendPenFrame(packet, stream);
    deliver(stream);
}

void FakePen::sendRawBytes(const pen::Bytes& bytes)
{
    deliver(bytes);
}

std::vector<pen::Bytes> FakePen::receivedRequests() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void FakePen::settle() const
{
    if (!parsingQueue_)
        return;
    // Answering posts work to the queue, and reading that work can make the parser send new
    // requests, so one wait is not enough. The loop waits again until a wait ends with no new
    // request recorded.
    std::size_t before = 0;
    do {
        before = receivedRequests().size();
        parsingQueue_->waitUntilIdle();
    } while (receivedRequests().size() != before);
}

std::size_t FakePen::disconnectCount() const
{
    std::lock_guard lock(mutex_);
    return disconnects_;
}

void FakePen::sendPenPacket(std::span<const std::uint8_t> packet)
{
    // Through the wire format and back, so that the request is checked as the pen would read it.
    std::vector<pen::Bytes> requests;
    // A fresh deframer per packet, so each packet must form whole frames and leaves nothing behind
    // for later calls.
    pen::PenDeframer deframer;
    pen::deframePenPacketBytes(deframer, pen::encodePenFrame(packet),
                               [&](pen::ByteSpan request) { requests.emplace_back(request.begin(), request.end()); });
    answer(requests);
}

void FakePen::receiveBytes(pen::ByteSpan bytes)
{
    std::vector<pen::Bytes> requests;
    {
        std::lock_guard lock(mutex_);
        // deframer_ persists across calls, so a frame split over several writes comes out once its
        // last slice arrives.
        pen::deframePenPacketBytes(deframer_, bytes,
                                   [&](pen::ByteSpan request) { requests.emplace_back(request.begin(), request.end()); });
    }
    answer(requests);
}

void FakePen::answer(const std::vector<pen::Bytes>& requests)
{
    std::vector<pen::Bytes> answers;
    for (const pen::Bytes& request : requests) {
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(request);
            // An empty request is looked up as command byte 0. Requests whose command is unknown
            // or has no entry are still recorded but get no answer.
            if (const auto cmd = pen::cmdFromByte(request.empty() ? 0 : request[0])) {
                if (const auto found = replies_.find(*cmd); found != replies_.end())
                    reply = found->second;
            }
        }
        // The reply is a copy and runs outside the lock, so it may call into this pen, for example
        // onRequest, without blocking on mutex_.
        if (reply)
            for (pen::Bytes& answer : reply(request))
                answers.push_back(std::move(answer));
    }
    // All answers to one batch of requests go out as a single stream, framed back to back.
    if (!answers.empty())
        sendUnsolicited(answers);
}

void FakePen::disconnect()
{
    std::lock_guard lock(mutex_);
    // Only counts the call; the parser stays attached and delivery goes on.
    ++disconnects_;
}

void FakePen::deliver(const pen::Bytes& stream)
{
    std::weak_ptr<pen::PenCommParser> parser;
    {
        std::lock_guard lock(mutex_);
        parser = parser_;
    }
    // A size of zero is taken as one so the loop always advances; with 20, a 45-byte stream goes
    // out as 20, 20 and 5 bytes.
    const std::size_t size = std::max<std::size_t>(options_.notificationSize, 1);
    // One stream's notifications stay together on the queue, as on one radio link: a reply sent
    // from another thread must not land in the middle of a frame.
    std::lock_guard delivering(deliveryMutex_);
    for (std::size_t at = 0; at < stream.size(); at += size) {
        const auto first = stream.begin() + static_cast<std::ptrdiff_t>(at);
        pen::Bytes notification(first, first + static_cast<std::ptrdiff_t>(std::min(size, stream.size() - at)));
        if (sink_) {
            sink_(notification);
            continue;
        }
        // The task holds the parser weakly, so a notification for a parser released in the
        // meantime is dropped.
        parsingQueue_->post([parser, notification = std::move(notification)] {
            if (const auto target = parser.lock())
                target->deframePenPacketBytes(notification);
        });
    }
}

} // namespace quorvel::fakes
