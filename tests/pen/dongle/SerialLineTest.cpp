#include "pen/dongle/SerialLine.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <array>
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

TEST(SerialLine, AReadThatKeepsFailingIsAnsweredOnlyAfterThePause)
{
    const auto line = alwaysFailingLine(30ms);
    ASSERT_TRUE(line);
    std::array<std::uint8_t, 16> buffer{};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2; ++i) {
        const auto result = line->waitForInput(buffer);
        EXPECT_EQ(result.input, SerialLine::Input::Failed);
        EXPECT_EQ(result.error, std::errc::is_a_directory);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
}

TEST(SerialLine, WakingEndsThePauseOfAFailedRead)
{
    const auto line = alwaysFailingLine(1h);
    ASSERT_TRUE(line);
    SerialLine::Input input = SerialLine::Input::Bytes;
    std::thread reader([&] {
        std::array<std::uint8_t, 16> buffer{};
        input = line->waitForInput(buffer).input;
    });
    line->wake();
    reader.join();
    EXPECT_EQ(input, SerialLine::Input::Woken);
}

} // namespace
} // namespace quorvel::pen::dongle
