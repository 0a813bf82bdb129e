/*
 * Tests the recording file names. recordingStartTime turns a device WAV name of the form
 * yyMMdd-HHmmss-SSS.wav into epoch milliseconds, read as UTC. m4aFileName joins that start to
 * twelve random digits, and startTextOfName and startTimeOfName read the start back from an m4a
 * name. The random digits come from a RandomDigit function that a test can replace.
 */
#include "recorder/device/RecordingNames.h"

#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

using namespace quorvel::recorder;
using quorvel::fakes::TraceCapture;

namespace {

// Sets TZ for one test, so a parse that wrongly used local time would move by hours.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // Keeps any earlier TZ so the destructor can restore it; tzset makes the C library reread
        // the variable.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

} // namespace

TEST(RecordingStartTime, ReadsTheDeviceNameInUtcWhateverTheLocalZone)
{
    EXPECT_EQ(recordingStartTime("210419-153045-123.wav"), "1618846245123");
    ScopedTimeZone seoul("Asia/Seoul");
    // The same name gives the same milliseconds before and after the zone changes.
    EXPECT_EQ(recordingStartTime("210419-153045-123.wav"), "1618846245123");
    EXPECT_EQ(recordingStartTime("000101-000000-000.wav"), "946684800000");
    EXPECT_EQ(recordingStartTime("240229-235959-999.wav"), "1709251199999");
}

TEST(RecordingStartTime, RefusesAnythingButARealDateInTheDeviceFormAndTracesIt)
{
    // Refused names include month 13, day 29 of month 02 in year 21, hour 24, minute 60, second 60
    // and day 00. Also refused are too few digits, text after .wav, an uppercase extension, a
    // letter for a digit, underscores as separators, and the empty name.
    for (const char* name : {"211319-153045-123.wav", "210229-120000-000.wav", "210419-243045-123.wav",
                             "210419-156045-123.wav", "210419-153060-123.wav", "210400-153045-123.wav",
                             "21041-153045-123.wav", "210419-153045-12.wav", "x.wav", "210419-153045-123.wav.bak",
                             "210419-153045-123.WAV", "a10419-153045-123.wav", "210419_153045_123.wav", ""}) {
        TraceCapture trace;
        EXPECT_EQ(recordingStartTime(name), "") << name;
        EXPECT_TRUE(trace.contains("date is nil... return")) << name;
    }
}

TEST(RecordingNames, MakeTheM4aNameFromTheStartAndTwelveRandomDigits)
{
    const std::string name = m4aFileName(recordingStartTime("210419-153045-123.wav"));
    EXPECT_TRUE(std::regex_match(name, std::regex("1618846245123_[0-9]{12}\\.m4a"))) << name;

    int next = 0;
    // A digit source that cycles from 0 to 9, so each result shows how many digits were drawn
    // before it.
    const RandomDigit counting = [&] { return next++ % 10; };
    // Twelve draws give 0 through 9, then 0 and 1.
    EXPECT_EQ(randomAdder(12, counting), "012345678901");
    EXPECT_EQ(randomAdder(0, counting), "");
    // An empty start still gets its underscore. The digits resume at the thirteenth draw, so they
    // begin with 2.
    EXPECT_EQ(m4aFileName("", counting), "_234567890123.m4a");
}

TEST(RecordingNames, SystemDigitsCoverZeroToNine)
{
    // With 2000 digits made by the system source, each of the ten is expected to appear.
    const std::string digits = randomAdder(2000);
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_NE(digits.find(digit), std::string::npos) << digit;
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
}

TEST(RecordingNames, StartOfAnM4aNameIsItsFirstNonEmptyPiece)
{
    struct Case {
        const char* name;
        const char* text;
        std::int64_t number;
    };
    // The start is the first non-empty piece between underscores. Its number is 0 unless the whole
    // piece parses as a 64-bit integer, where a leading sign is accepted. So "12ab", a value past
    // the range, and "012345678901.m4a" all give 0.
    for (const Case& c : {Case{"1618846245123_012345678901.m4a", "1618846245123", 1618846245123},
                          Case{"_012345678901.m4a", "012345678901.m4a", 0},
                          Case{"__7_x.m4a", "7", 7},
                          Case{"-5_1.m4a", "-5", -5},
                          Case{"+5_1.m4a", "+5", 5},
                          Case{"12ab_1.m4a", "12ab", 0},
                          Case{"99999999999999999999_1.m4a", "99999999999999999999", 0},
                          Case{"", "", 0}}) {
        EXPECT_EQ(startTextOfName(c.name), c.text) << c.name;
        EXPECT_EQ(startTimeOfName(c.name), c.number) << c.name;
    }
}
