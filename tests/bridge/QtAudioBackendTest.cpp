// The real backend on a short generated recording, in the program and through the audio plugin;
// skipped where the machine has no media backend.
#include "bridge/PluginAudioBackend.h"
#include "bridge/QtAudioBackend.h"
#include "fakes/BuildPaths.h"
#include "gallery/WidgetTests.h"
#include "recorder/media/M4aExporter.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <QMediaFormat>

#include <cmath>
#include <cstdint>
#include <optional>

namespace quorvel::bridge::test {
namespace {

// A mono 16-bit PCM WAV of a quiet tone.
std::string wavFile(double seconds, std::uint32_t rate = 8000)
{
    // The sample count is cut toward zero: 1.5 s × 8000 gives 12000 samples.
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string bytes;
    // Writes `value` little-endian in `size` bytes, the byte order of WAV header fields.
    auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the data: 12000 samples give
    // 36 + 24000 = 24036.
    put(36 + samples * 2, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    // Byte rate is rate × 2, for one channel of 2-byte samples; the block align is 2 and the
    // sample size is 16 bits.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(1000 * std::sin(i * 0.2))), 2);
    return bytes;
}

// What the backend reports for a file: its length, or the failure.
struct LoadResult {
    std::optional<double> duration;
    std::optional<std::string> failure;
};

LoadResult load(AudioBackend& backend, const std::filesystem::path& file)
{
    LoadResult result;
    AudioBackend::Events events;
    events.loaded = [&](double seconds) { result.duration = seconds; };
    events.failed = [&](int code, const std::string& text) { result.failure = std::to_string(code) + " " + text; };
    // The playback handle is held to the end of the function, while the wait runs until either
    // callback has filled in the result.
    const auto playback = backend.open(file, events);
    EXPECT_TRUE(quorvel::test::processEventsUntil([&] { return result.duration || result.failure; }));
    return result;
}

// A tone of 1.5 seconds, written as tone.wav in `folder`, loads with its length; a missing file fails.
void expectToneLoads(AudioBackend& backend, const std::filesystem::path& folder)
{
    store::test::writeFile(folder / "tone.wav", wavFile(1.5));
    const LoadResult wav = load(backend, folder / "tone.wav");
    // The message dereferences `failure` only when the assertion fails, which is exactly when
    // `failure` is set.
    ASSERT_FALSE(wav.failure) << *wav.failure;
    // value_or(0) turns a missing length into a plain miss of 1.5 instead of an exception.
    EXPECT_NEAR(wav.duration.value_or(0), 1.5, 0.05);
    EXPECT_TRUE(load(backend, folder / "missing.wav").failure);
}

TEST(QtAudioBackend, LoadsARecordingAndReportsItsLength)
{
    quorvel::test::widgetApplication();
    if (!QtAudioBackend::isAvailable())
        GTEST_SKIP() << "no media backend on this machine";
    store::test::TempDir folder;
    const auto file = folder.path() / "tone.wav";
    QtAudioBackend backend;
    // An ASSERT inside the helper only returns from the helper; this wrapper stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(expectToneLoads(backend, folder.path()));

    // The recordings are AAC in m4a: the set-up installs the decoder.
    const auto decoders = QMediaFormat().supportedAudioCodecs(QMediaFormat::Decode);
    EXPECT_TRUE(decoders.contains(QMediaFormat::AudioCodec::AAC));
    const auto m4a = folder.path() / "tone.m4a";
    recorder::ExportControl control;
    // Converts the tone.wav that expectToneLoads wrote (the same path as `file`) to m4a. The AAC
    // length is then allowed a wider tolerance than the WAV's.
    ASSERT_EQ(recorder::M4aExporter().exportM4a({file}, m4a, control).status,
              recorder::ExportResult::Status::completed);
    const LoadResult aac = load(backend, m4a);
    ASSERT_FALSE(aac.failure) << *aac.failure;
    EXPECT_NEAR(aac.duration.value_or(0), 1.5, 0.1);
}

// The failure must come after open returns. `returned` is set right after the call, so a callback
// fired during open fails the expectation, and `loaded` must never be called.
TEST(PluginAudioBackend, WithoutThePluginARecordingFailsAfterOpenReturnsSayingWhy)
{
    quorvel::test::widgetApplication();
    store::test::TempDir folder;
    const auto file = folder.path() / "tone.wav";
    store::test::writeFile(file, wavFile(0.5));
    PluginAudioBackend missing(folder.path() / "gone" / "quorvel-audio.so");
    bool returned = false;
    std::optional<std::string> failure;
    AudioBackend::Events events;
    events.loaded = [](double) { ADD_FAILURE() << "loaded without the plugin"; };
    events.failed = [&](int, const std::string& text) {
        EXPECT_TRUE(returned);
        failure = text;
    };
    const auto playback = missing.open(file, events);
    returned = true;
    ASSERT_TRUE(playback);
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return failure.has_value(); }));
    EXPECT_NE(failure->find("cannot be opened"), std::string::npos) << *failure;
}

TEST(PluginAudioBackend, LoadsARecordingThroughThePlugin)
{
    quorvel::test::widgetApplication();
    if (!QtAudioBackend::isAvailable())
        GTEST_SKIP() << "no media backend on this machine";
    store::test::TempDir folder;
    // The same load checks, run through the plugin built for this checkout.
    PluginAudioBackend backend(build_paths::audioPlugin);
    ASSERT_NO_FATAL_FAILURE(expectToneLoads(backend, folder.path()));
}

} // namespace
} // namespace quorvel::bridge::test
