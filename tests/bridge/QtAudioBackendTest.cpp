// The real backend on a short generated recording; skipped where the machine has no media backend.
#include "bridge/QtAudioBackend.h"
#include "gallery/WidgetTests.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace quorvel::bridge::test {
namespace {

// A mono 16-bit PCM WAV of a quiet tone.
std::string wavFile(double seconds, std::uint32_t rate = 8000)
{
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string bytes;
    auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    put(36 + samples * 2, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(1000 * std::sin(i * 0.2))), 2);
    return bytes;
}

TEST(QtAudioBackend, LoadsARecordingAndReportsItsLength)
{
    quorvel::test::widgetApplication();
    if (!QtAudioBackend::isAvailable())
        GTEST_SKIP() << "no media backend on this machine";
    store::test::TempDir folder;
    const auto file = folder.path() / "tone.wav";
    store::test::writeFile(file, wavFile(1.5));

    QtAudioBackend backend;
    std::optional<double> duration;
    std::optional<std::string> failure;
    AudioBackend::Events events;
    events.loaded = [&](double seconds) { duration = seconds; };
    events.failed = [&](int code, const std::string& text) { failure = std::to_string(code) + " " + text; };
    auto playback = backend.open(file, events);
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return duration || failure; }));
    ASSERT_FALSE(failure) << *failure;
    EXPECT_NEAR(*duration, 1.5, 0.05);

    auto missing = backend.open(folder.path() / "missing.wav", events);
    failure.reset();
    duration.reset();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return duration || failure; }));
    EXPECT_TRUE(failure);
}

} // namespace
} // namespace quorvel::bridge::test
