#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/Dot.h"

#include <chrono>
#include <optional>
#include <string>

namespace quorvel::fakes {

// The dongle's end of a pseudo-terminal pair: the program opens path(), the test reads what the
// program wrote and answers with framed packets.
class FakeDongle {
public:
    FakeDongle();
    ~FakeDongle();
    FakeDongle(const FakeDongle&) = delete;
    FakeDongle& operator=(const FakeDongle&) = delete;

    const std::string& path() const { return path_; }
    int masterDescriptor() const { return master_; }

    // The next frame the program wrote, 0xC0 to 0xC1 as on the wire; none if nothing comes in time.
    std::optional<pen::Bytes> nextFrame(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The same frame un-framed.
    std::optional<pen::Bytes> nextPacket(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Everything the program wrote that is still unread, without waiting.
    pen::Bytes drain();

    void send(pen::ByteSpan packet); // frames one dongle packet and writes it
    void sendRaw(pen::ByteSpan bytes);
    // The dongle goes away: the program's end reports the device gone.
    void unplug();

private:
    bool readSome(std::chrono::milliseconds timeout);

    int master_ = -1;
    std::string path_;
    pen::Bytes received_;
};

// A calibration tap of the dongle's pen at (x, y), on page 3.27.610.12.
pen::Dot calibrationDot(float x, float y);

} // namespace quorvel::fakes
