/*
 * Runs RecordingConversion with the real M4aExporter on generated WAV recordings, and checks the
 * m4a files it writes by decoding them. A standalone recording is checked for its start time,
 * length and codec. Three session members listed out of order are checked for their join into one
 * file in sequence order. A cancel at random moments is checked for what it leaves in the
 * recordings folder. The fixture supplies the session, display, alerts and scheduler, and the
 * helpers recording, settle, m4aFiles and decodeAudioFile.
 */
#include "ConversionFixture.h"
#include "media/DecodedAudio.h"
#include "recorder/media/M4aExporter.h"

#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;

namespace {

class RealConversion : public ConversionFixture {
protected:
    std::unique_ptr<RecordingConversion> convert(const std::vector<fs::path>& files,
                                                 RandomDigit digit = systemRandomDigit)
    {
        // Sets one task more than there are recordings, so finishing every recording leaves the
        // finished count one short of the total.
        session->taskTotalCount = static_cast<int>(files.size()) + 1;
        // digit supplies the random digits in the output names. The cancel test passes one that
        // gives all zeros.
        auto conversion = std::make_unique<RecordingConversion>(session, exporter, alerts, scheduler, digit);
        for (const fs::path& file : files)
            conversion->addRecording(file);
        conversion->start();
        return conversion;
    }

    M4aExporter exporter;
};

} // namespace

TEST_F(RealConversion, AStandaloneRecordingBecomesAnM4aNamedByItsStart)
{
    auto conversion = convert({recording("210419-153045-123.wav", 1.5)});
    settle(*conversion);
    ASSERT_EQ(session->audioFileDataArray.size(), 1u);
    const TavoAudioData& data = session->audioFileDataArray[0];
    // The name's date and time fields, read in UTC, plus its 123 ms give the start in ms since
    // 1970.
    EXPECT_EQ(data.startTime1970Ms, "1618846245123");
    // The running time may differ by 50 ms either way from the 1.5 s written.
    EXPECT_NEAR(std::stod(data.runningTimeMs), 1500, 50);
    EXPECT_EQ(m4aFiles(), std::vector<std::string>{data.fullFileName});
    const auto audio = decodeAudioFile(recordings() / data.fullFileName);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_NEAR(audio->decodedSeconds(), 1.5, 0.05);
    EXPECT_EQ(session->fileFinishedCount, 1);
}

TEST_F(RealConversion, SessionMembersFiledOutOfOrderJoinIntoOneFileInSequence)
{
    // Sequence 2, 0, 1 as listed; 0 and 1 have more files after them.
    auto conversion = convert({recording("210419-120001-200.wav", 1.0, 0x00, 2, 77, 900),
                               recording("210419-120000-000.wav", 0.5, 0xFF, 0, 77, 300),
                               recording("210419-120000-500.wav", 0.7, 0xFF, 1, 77, 600)});
    // The running times sum to 0.5 + 0.7 + 1.0 = 2.2 s, hence 2200. The start 1618833600000 is
    // that of the sequence 0 member, 120000-000.
    settle(*conversion);
    EXPECT_EQ(session->fileFinishedCount, 3);
    EXPECT_EQ(steps.saveStarts, 1);
    ASSERT_EQ(session->audioFileDataArray.size(), 1u);
    const TavoAudioData& data = session->audioFileDataArray[0];
    EXPECT_EQ(data.startTime1970Ms, "1618833600000");
    EXPECT_TRUE(data.fullFileName.starts_with("1618833600000_"));
    EXPECT_EQ(data.runningTimeMs, "2200");
    // Only the joined file exists: no member was written under its own name.
    EXPECT_EQ(m4aFiles(), std::vector<std::string>{data.fullFileName});
    EXPECT_EQ(session->audioFileURLArrayForCancelTransfer, std::vector<fs::path>{recordings() / data.fullFileName});

    const auto audio = decodeAudioFile(recordings() / data.fullFileName);
    ASSERT_TRUE(audio);
    EXPECT_NEAR(audio->decodedSeconds(), 2.2, 0.05);
    // In sequence order the members span 0 to 0.5 s, 0.5 to 1.2 s and 1.2 to 2.2 s. Each window
    // below lies inside one member, so it should find the tone that member was written with: 300,
    // 600 or 900.
    const std::vector<double> tones{300, 600, 900};
    EXPECT_EQ(audio->dominantTone(tones, 0.1, 0.4), 300);
    EXPECT_EQ(audio->dominantTone(tones, 0.6, 1.1), 600);
    EXPECT_EQ(audio->dominantTone(tones, 1.3, 2.1), 900);
}

// The import sheet's cancel at random moments: every m4a left in the folder is one the cancel list
// names (so the sheet's clean-up removes it), no temporary remains, and a file that was there
// before is untouched, even where every other round's session is named as it is.
TEST_F(RealConversion, ACancelAtAnyMomentLeavesOnlyFilesOnTheCancelList)
{
    using Clock = std::chrono::steady_clock;
    // The file already present has exactly the name that the joined session gets when the digits
    // are all zeros: its start 1618833600000 followed by twelve zero digits.
    store::test::writeFile(recordings() / "1618833600000_000000000000.m4a", "the user's");
    std::mt19937 random(1213);
    for (int round = 0; round < 8; ++round) {
        // Each round starts with an empty device folder and a fresh session that writes into the
        // recordings folder.
        fs::remove_all(device());
        fs::create_directories(device());
        session = ImportSession::create(processing, display, steps);
        session->tavoPenDataDestinationURL = recordings();
        const RandomDigit zeros = [] { return 0; };
        auto conversion = convert({recording("210419-150000-000.wav", 1.0), recording("210419-120000-000.wav", 0.6, 0xFF, 0, 7),
                                   recording("210419-120001-000.wav", 0.6, 0x00, 1, 7)},
                                  round % 2 ? RandomDigit(systemRandomDigit) : zeros);
        // The cancel comes 0 to 80 ms after the start. Until then the main queue is pumped, with a
        // yield whenever it had nothing to run.
        const auto cancelAt = Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<int>(0, 80000)(random));
        while (Clock::now() < cancelAt) {
            if (main.pump() == 0)
                std::this_thread::yield();
        }
        // The session is cancelled first, then each export it lists.
        session->cancel();
        for (const auto& running : session->exportSessionArray)
            running->cancel();
        settle(*conversion);
        for (const std::string& name : m4aFiles()) {
            if (name == "1618833600000_000000000000.m4a")
                continue;
            // A name starting with a dot would be a leftover temporary file.
            EXPECT_EQ(name.front() == '.', false) << name;
            const auto& list = session->audioFileURLArrayForCancelTransfer;
            EXPECT_NE(std::find(list.begin(), list.end(), recordings() / name), list.end()) << name;
            fs::remove(recordings() / name);  // as the sheet's clean-up does
        }
    }
    // After all the rounds, the user's file still holds its own text.
    std::ifstream kept(recordings() / "1618833600000_000000000000.m4a");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's");
}
