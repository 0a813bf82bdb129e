/*
 * Plays the dongle on the master side of a pseudo-terminal, whose slave path the program opens.
 * Bytes the program writes gather in received_ through readSome, and nextFrame cuts whole frames
 * off its front. send and sendRaw write back through the same descriptor. After unplug, reads
 * report nothing.
 */
#include "fakes/FakeDongle.h"

#include "pen/wire/PenFrame.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>
#include <utility>

namespace quorvel::fakes {

FakeDongle::FakeDongle()
{
    // O_NOCTTY keeps the test process from taking this terminal as its controlling one; grantpt
    // and unlockpt must succeed before the slave path can be opened.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal name");
    path_ = name;
    // Non-blocking, so a full terminal buffer surfaces as EAGAIN, which sendRaw waits out.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

FakeDongle::~FakeDongle()
{
    unplug();
}

bool FakeDongle::readSome(std::chrono::milliseconds timeout)
{
    pollfd readable{master_, POLLIN, 0};
    if (master_ < 0 || poll(&readable, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    std::uint8_t buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    received_.insert(received_.end(), buffer, buffer + n);
    return true;
}

std::optional<pen::Bytes> FakeDongle::nextFrame(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Bytes before the first start marker go with the frame. For received x S a E S, the frame
        // is S a E and the last S stays for the next call. With no start marker both finds give
        // end(), so more is read.
        const auto start = std::find(received_.begin(), received_.end(), pen::kFrameStart);
        const auto end = std::find(start, received_.end(), pen::kFrameEnd);
        if (end != received_.end()) {
            pen::Bytes frame(start, end + 1);
            received_.erase(received_.begin(), end + 1);
            return frame;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Each wait gets only what is left of the one deadline.
        if (left.count() <= 0 || !readSome(left))
            return std::nullopt;
    }
}

std::optional<pen::Bytes> FakeDongle::nextPacket(std::chrono::milliseconds timeout)
{
    const auto frame = nextFrame(timeout);
    if (!frame)
        return std::nullopt;
    // A fresh deframer per frame carries no state between calls. If it yields nothing the result
    // is empty; if it yields more than once, the last packet stays.
    pen::PenDeframer deframer;
    std::optional<pen::Bytes> packet;
    pen::deframePenPacketBytes(deframer, *frame, [&](pen::ByteSpan p) { packet.emplace(p.begin(), p.end()); });
    return packet;
}

pen::Bytes FakeDongle::drain()
{
    while (readSome(std::chrono::milliseconds(0))) {
    }
    return std::exchange(received_, {});
}

void FakeDongle::send(pen::ByteSpan packet)
{
    sendRaw(pen::encodePenFrame(packet));
}

void FakeDongle::sendRaw(pen::ByteSpan bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd room{master_, POLLOUT, 0};
            poll(&room, 1, 1000);
        } else if (!(n < 0 && errno == EINTR)) {
            throw std::runtime_error("fake dongle cannot write");
        }
    }
}

void FakeDongle::unplug()
{
    if (master_ >= 0)
        close(std::exchange(master_, -1));
}

pen::Dot calibrationDot(float x, float y)
{
    pen::Dot dot;
    dot.x = x;
    dot.y = y;
    dot.pageInfo = {true, 3, 27, 610, 12};
    return dot;
}

} // namespace quorvel::fakes
