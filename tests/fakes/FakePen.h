#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/Cmd.h"
#include "pen/wire/PenFrame.h"
#include "pen/parser/PenCommParser.h"
#include "pen/parser/PenTransport.h"
#include "platform/SerialQueue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvel::fakes {

// A scripted pen behind the PenTransport interface. It receives the parser's requests (framed and
// un-framed again, as on the wire), answers them from a table of request -> reply, and sends
// scripted unsolicited events. Everything it sends is framed, cut into notifications of a chosen
// size and delivered to the parser on the parsing queue, as a Bluetooth link does.
class FakePen final : public pen::PenTransport, public std::enable_shared_from_this<FakePen> {
public:
    struct Options {
        std::string macAddress = "a1b2c3d4e5f6";
        pen::PenConnectingType connectingType = pen::PenConnectingType::BT;
        std::size_t notificationSize = 20;
    };
    // The packets the pen answers one request with (possibly none).
    using Reply = std::function<std::vector<pen::Bytes>(pen::ByteSpan request)>;

    // Where the pen's notifications go when it stands behind a radio device instead of a parser.
    using OutputSink = std::function<void(const pen::Bytes& notification)>;

    static std::shared_ptr<FakePen> create(platform::SerialQueue& parsingQueue, Options options);
    // A pen whose notifications go to `sink`, on the thread that made them; the device in front of it
    // hands it the written bytes through receiveBytes().
    static std::shared_ptr<FakePen> behind(OutputSink sink, Options options);
    FakePen(platform::SerialQueue* parsingQueue, OutputSink sink, Options options);

    // The parser this pen talks to; held weakly, as a transport's owner would release it.
    void attach(const std::shared_ptr<pen::PenCommParser>& parser);

    // Table entries; a later entry for the same command replaces the earlier one.
    void onRequest(pen::CMD cmd, Reply reply);
    void onRequest(pen::CMD cmd, std::vector<pen::Bytes> replies);

    // Sends packets on the pen's own initiative, framed back to back and cut into notifications.
    void sendUnsolicited(const std::vector<pen::Bytes>& packets);
    // Sends raw bytes as they are, cut into notifications.
    void sendRawBytes(const pen::Bytes& bytes);
    // Framed bytes as a device wrote them, possibly a slice of a frame.
    void receiveBytes(pen::ByteSpan bytes);

    std::vector<pen::Bytes> receivedRequests() const;
    // Waits until the pen and its parser stop talking to each other: every request answered and
    // every answer read on the parsing queue. A pen behind a radio device has no queue to wait on.
    void settle() const;
    std::size_t disconnectCount() const;

    pen::PenConnectingType connectingType() const override { return options_.connectingType; }
    std::string macAddress() const override { return options_.macAddress; }
    void sendPenPacket(std::span<const std::uint8_t> packet) override;
    void disconnect() override;

private:
    void deliver(const pen::Bytes& stream);
    void answer(const std::vector<pen::Bytes>& requests);

    platform::SerialQueue* const parsingQueue_;
    const OutputSink sink_;
    const Options options_;
    mutable std::mutex mutex_;
    std::mutex deliveryMutex_;
    std::weak_ptr<pen::PenCommParser> parser_;
    pen::PenDeframer deframer_;
    std::map<pen::CMD, Reply> replies_;
    std::vector<pen::Bytes> received_;
    std::size_t disconnects_ = 0;
};

} // namespace quorvel::fakes
