#include "pen/dongle/SerialLine.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace quorvel::pen::dongle {
namespace {

using namespace std::chrono_literals;

// A directory polls as readable and fails every read (EISDIR) without POLLERR or POLLHUP: a line
// that keeps failing without saying that it is gone.
std::unique_ptr<SerialLine> alwaysFailingLine(std::chrono::milliseconds pause)
{
    const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? nullptr : SerialLine::adopt(fd, pause);
}

TEST(SerialLine, AReadThatKeepsFailingIsAnsweredFailedAfterEachPause)
{
    const auto line = alwaysFailingLine(1ms);
    ASSERT_TRUE(line);
    std::array<std::uint8_t, 16> buffer{};
    for (int i = 0; i < 2; ++i) {
        const auto result = line->waitForInput(buffer);
        EXPECT_EQ(result.input, SerialLine::Input::Failed);
        EXPECT_EQ(result.error, std::errc::is_a_directory);
    }
}

// The pause holds the failed read until the line is woken: with a pause of an hour, the read cannot
// answer before the wake, and answers Woken after it.
TEST(SerialLine, AFailedReadWaitsOutItsPauseUntilWoken)
{
    const auto line = alwaysFailingLine(1h);
    ASSERT_TRUE(line);
    std::atomic<bool> answered = false;
    SerialLine::Input input = SerialLine::Input::Bytes;
    std::thread reader([&] {
        std::array<std::uint8_t, 16> buffer{};
        input = line->waitForInput(buffer).input;
        answered = true;
    });
    // Time for the read to fail and enter its pause; a busy machine only makes this look weaker.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(answered.load()) << "answered without waiting out the pause";
    line->wake();
    reader.join();
    EXPECT_EQ(input, SerialLine::Input::Woken);
}

} // namespace
} // namespace quorvel::pen::dongle
