/*
 * Wraps one serial device descriptor together with an eventfd used as a wake signal. open() gets
 * exclusive use of the device and applies the line settings, while adopt() takes a descriptor as
 * given; both hand the pair to the constructor, and the destructor closes both. Readers block in
 * waitForInput(), which polls the device and the wake descriptor together. Nothing ever reads the
 * eventfd counter, so once wake() makes it readable it stays readable.
 */
#include "pen/dongle/SerialLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace quorvel::pen::dongle {
namespace {

// Reads errno as it stands, so it must be called before any further system call, such as the
// close() in open() or the poll in wokenWithin().
std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// 115200 8N1, receiver on, modem lines ignored, no flow control, raw in and out, reads of at
// least one byte with a 0.2 s gap timer; applied at once.
bool applyLineSettings(int fd)
{
    termios options{};
    if (tcgetattr(fd, &options) != 0)
        return false;
    cfmakeraw(&options);
    options.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    options.c_cflag |= CS8 | CREAD | CLOCAL;
    options.c_iflag &= ~(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR);
    options.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    options.c_oflag &= ~OPOST;
    for (cc_t& c : options.c_cc)
        c = 0;
    options.c_cc[VMIN] = 1;
    // VTIME counts tenths of a second, so 2 gives the 0.2 s gap.
    options.c_cc[VTIME] = 2;
    if (cfsetispeed(&options, B115200) != 0 || cfsetospeed(&options, B115200) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &options) == 0;
}

bool isDeviceGone(int error)
{
    // These errors are taken to mean that the device itself has gone away, rather than that one
    // read failed.
    return error == EIO || error == ENXIO || error == ENODEV;
}

} // namespace

std::unique_ptr<SerialLine> SerialLine::open(const std::string& path, OpenFailure& failure)
{
    // Non-blocking: opening must not wait for a carrier, and the reader waits in poll() instead.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = {OpenFailure::Opening, lastError()};
        return nullptr;
    }
    // TIOCEXCL refuses further opens of the tty. The non-blocking flock fails at once, instead of
    // waiting, when another process holds the lock.
    const bool exclusive = ioctl(fd, TIOCEXCL) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int wakeFd = exclusive && applyLineSettings(fd) ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    if (wakeFd < 0) {
        // A failed lock is reported as Opening. Configuring covers the line settings or the
        // eventfd failing once the lock is held.
        failure = {exclusive ? OpenFailure::Configuring : OpenFailure::Opening, lastError()};
        ::close(fd);
        return nullptr;
    }
    // Token is private, so only open() and adopt() can reach the public constructor that
    // make_unique needs.
    return std::make_unique<SerialLine>(Token{}, fd, wakeFd);
}

std::unique_ptr<SerialLine> SerialLine::adopt(int fd, std::chrono::milliseconds failurePause)
{
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SerialLine>(Token{}, fd, wakeFd, failurePause);
}

SerialLine::SerialLine(Token, int fd, int wakeFd, std::chrono::milliseconds failurePause)
    : fd_(fd)
    , wakeFd_(wakeFd)
    , failurePause_(failurePause)
{
}

SerialLine::~SerialLine()
{
    ::close(fd_);
    ::close(wakeFd_);
}

std::error_code SerialLine::write(ByteSpan bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (n >= 0) {
            // A short write moves the offset forward: after 6 of 10 bytes are written, the next
            // pass sends the remaining 4 from offset 6.
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return lastError();
        pollfd room{fd_, POLLOUT, 0};
        // A poll failure and a full second without room both answer timed_out.
        if (poll(&room, 1, 1000) <= 0)
            return std::make_error_code(std::errc::timed_out);
    }
    return {};
}

SerialLine::ReadResult SerialLine::waitForInput(std::span<std::uint8_t> buffer)
{
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return {Input::Failed, 0, lastError()};
        }
        // A wake takes precedence over bytes that are waiting. Because the counter is never
        // drained, every later call also returns here at once.
        if (fds[1].revents != 0)
            return {Input::Woken, 0, {}};
        // POLLNVAL means fd_ is not an open descriptor.
        if (fds[0].revents & POLLNVAL)
            return {Input::Gone, 0, {}};
        if (fds[0].revents == 0)
            continue;
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n > 0)
            return {Input::Bytes, static_cast<std::size_t>(n), {}};
        // A read of zero bytes is end of file on the line, reported as Gone without an error code.
        if (n == 0 || isDeviceGone(errno))
            return {Input::Gone, 0, n == 0 ? std::error_code{} : lastError()};
        if (errno == EAGAIN || errno == EINTR)
            continue;
        // A failure the line keeps reporting would have us read again at once, forever.
        if (fds[0].revents & (POLLERR | POLLHUP))
            return {Input::Gone, 0, lastError()};
        // The error is captured before the pause, because the poll in wokenWithin() can overwrite
        // errno.
        const std::error_code error = lastError();
        if (wokenWithin(failurePause_))
            return {Input::Woken, 0, {}};
        return {Input::Failed, 0, error};
    }
}

bool SerialLine::wokenWithin(std::chrono::milliseconds pause)
{
    const auto deadline = std::chrono::steady_clock::now() + pause;
    for (;;) {
        // The remaining time is recomputed on each pass, so a poll interrupted after 50 of 200 ms
        // waits only the 150 ms left. Rounding up keeps 0.4 ms left from turning into a
        // zero-length poll.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wake{wakeFd_, POLLIN, 0};
        // poll() takes an int timeout, so a very long pause is clamped to INT32_MAX milliseconds.
        const int ready = poll(&wake, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT32_MAX)));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

void SerialLine::wake()
{
    const std::uint64_t one = 1;
    // Adding one to the counter makes the eventfd readable for this poll and every later one.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

} // namespace quorvel::pen::dongle
