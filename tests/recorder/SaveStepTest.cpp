#include "recorder/import/SaveStep.h"

#include "ImportFakes.h"
#include "bridge/LinkCommands.h"
#include "platform/MainQueue.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;
using quorvel::bridge::OmbrithJson::AudioCMD;

namespace {

// Keeps what it is asked to store; can hold the writer at one stroke until released.
class RecordingWriter final : public StrokeWriter {
public:
    bool addStrokeToDB(store::StrokeEntry entry, bool last) override
    {
        std::unique_lock lock(mutex_);
        if (static_cast<int>(entries_.size()) == holdAt) {
            holding_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        entries_.push_back(std::move(entry));
        lasts_.push_back(last);
        return entries_.size() != static_cast<std::size_t>(failAt + 1);
    }
    void waitUntilHolding()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return holding_; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<store::StrokeEntry> entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::vector<bool> lasts() const
    {
        std::lock_guard lock(mutex_);
        return lasts_;
    }

    int holdAt = -1;
    int failAt = -1;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<store::StrokeEntry> entries_;
    std::vector<bool> lasts_;
    bool holding_ = false;
    bool released_ = false;
};

OfflineStrokeData stroke(const std::string& downTime, int dotOffset, int dotCount)
{
    return {"3_27_7_1", "010203040506", downTime, "500", 0xFFFF0000u, dotOffset, dotCount};
}

class Save : public ::testing::Test {
protected:
    Save()
    {
        session->taskTotalCount = 1;
        session->isTavoDataTransferFinished = true;  // as the completion check leaves it
        session->offlineStrokeDataDict["3_27_7_010203040506"] = {stroke("1618846246000", 0, 2), stroke("1", 2, 2),
                                                                 stroke("1618846246500", 4, 0)};
        OfflineDotFile dots;
        for (int i = 0; i < 4; ++i)
            dots.dots.push_back({1.0f, 10.0f + i, 20.0f, 0.0f, 5, 1, 2});
        session->offlineDotDataDict["3_27_7_010203040506"] = dots;
        session->audioFileDataArray = {{"1618846245123_000000000001.m4a", "1618846245123", "2000"}};
    }

    void settle()
    {
        do
            step.waitUntilIdle();
        while (main.pump() > 0);
    }

    platform::ManualMainQueue main;
    store::test::TraceLines traces;
    std::atomic<bool> processing{true};
    RecordingDisplay display;
    CountingSteps steps;
    std::shared_ptr<ImportSession> session = ImportSession::create(processing, display, steps);
    RecordingWriter writer;
    SaveStep step{session, writer, "a@example.com"};
};

} // namespace

TEST_F(Save, StoresEachStrokeBlackUnsynchronisedAndLinkedToItsRecording)
{
    step.offlineStorkeAndDotDataSynchronization();
    settle();
    EXPECT_EQ(display.status, "Tavo_data_synchronize");

    const auto entries = writer.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].account, "a@example.com");
    EXPECT_EQ(entries[0].penTipColor, store::kStrokeColorOpaqueBlack);
    EXPECT_FALSE(entries[0].isSynchronized);
    EXPECT_EQ(entries[0].startTimeMilliSec, "1618846246000");
    EXPECT_EQ(entries[0].endTimeMilliSec, "1618846246500");
    ASSERT_EQ(entries[0].dots.size(), 2u);
    EXPECT_EQ(entries[0].dots[1].x, 11.0f);
    EXPECT_EQ(entries[0].dots[1].nTimeDelta, 5);
    EXPECT_EQ(entries[0].dotContainerRectStr, "{{9.5, 19.5}, {2, 1}}");
    EXPECT_EQ(AudioCMD::decode(entries[0].ombrithJsonStr),
              (AudioCMD{"audio", "1618846246000", "audio", "1618846245123_000000000001.m4a", "877"}));
    EXPECT_EQ(entries[1].ombrithJsonStr, "");  // written outside every recording
    EXPECT_EQ(writer.lasts(), (std::vector<bool>{false, true}));

    // The stroke without dots is skipped and counted; the step counts itself and completes.
    EXPECT_EQ(session->skippedStrokeCount, 1);
    EXPECT_EQ(session->fileFinishedCount, 1);
    EXPECT_EQ(display.progress, "100 %");
    EXPECT_TRUE(session->offlineStrokeDataDict.empty());
    main.pump();
    EXPECT_EQ(steps.completions, 1);
}

TEST_F(Save, AFailedWriteIsCountedAndTheStepStillEnds)
{
    writer.failAt = 0;
    step.offlineStorkeAndDotDataSynchronization();
    settle();
    EXPECT_EQ(session->failedStrokeCount, 1);
    EXPECT_EQ(session->fileFinishedCount, 1);
}

TEST_F(Save, ACancelWhileAStrokeIsWrittenKeepsWhatIsStoredAndCompletesNothing)
{
    writer.holdAt = 1;
    step.offlineStorkeAndDotDataSynchronization();
    writer.waitUntilHolding();
    session->cancel();
    writer.release();
    settle();
    EXPECT_EQ(writer.entries().size(), 2u);  // the one in hand is finished, none after it
    EXPECT_EQ(session->fileFinishedCount, 0);
    EXPECT_EQ(steps.completions, 0);
}
