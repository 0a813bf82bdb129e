#pragma once

#include "pen/wire/Bytes.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

namespace quorvel::pen::dongle {

// The dongle's serial line on POSIX termios, with a wake descriptor so that a reader blocked in
// waitForInput() can be released from another thread.
class SerialLine {
    struct Token {};

public:
    // Opens the device for reading and writing, locked for us alone, without making it our
    // controlling terminal, and applies the dongle's line settings. Null on failure, with `failure` set.
    struct OpenFailure {
        enum Stage { Opening, Configuring } stage = Opening;
        std::error_code error;
    };
    static std::unique_ptr<SerialLine> open(const std::string& path, OpenFailure& failure);
    // Takes a descriptor that is already open, as it is: no lock and no line settings. For a
    // stand-in device in tests. Null when no wake descriptor can be made (the fd is then closed).
    static std::unique_ptr<SerialLine> adopt(int fd, std::chrono::milliseconds failurePause = kFailurePause);
    SerialLine(Token, int fd, int wakeFd, std::chrono::milliseconds failurePause = kFailurePause);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Writes every byte; waits for room when the line is full.
    std::error_code write(ByteSpan bytes);

    enum class Input { Bytes, Woken, Gone, Failed };
    struct ReadResult {
        Input input = Input::Failed;
        std::size_t count = 0;
        std::error_code error;
    };
    // How long a failed read holds its answer back: a line that keeps failing without saying it
    // is gone must not have its reader read again at once, forever. The line's own read gap.
    static constexpr std::chrono::milliseconds kFailurePause{200};

    // Blocks until bytes arrive (read into `buffer`), wake() is called, or the device goes away.
    // A failed read answers Failed after the failure pause, or Woken when woken during it.
    ReadResult waitForInput(std::span<std::uint8_t> buffer);
    // Releases waitForInput() now and every later call; safe from any thread.
    void wake();

    int descriptor() const { return fd_; }

private:
    // True when woken within `pause`.
    bool wokenWithin(std::chrono::milliseconds pause);

    int fd_;
    int wakeFd_;
    std::chrono::milliseconds failurePause_;
};

} // namespace quorvel::pen::dongle
