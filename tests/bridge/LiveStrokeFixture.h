#pragma once

#include "bridge/LiveStrokeHandler.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "store/StoreFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel::bridge::test {

// Remembers every link it was asked to play.
class RecordingPlayerOpener final : public AudioPlayerOpener {
public:
    void showAudioPlayer(const LinkDictionary& ombrithDict) override { shown.push_back(ombrithDict); }
    std::vector<LinkDictionary> shown;
};

// The program's store, counting the link lookups the handler makes on the main thread.
class CountingLiveStrokeStore final : public LiveStrokeStore {
public:
    std::optional<std::string> linkAt(std::string_view account, std::string_view noteInfo, double x,
                                      double y) override
    {
        ++lookups;
        return database.linkAt(account, noteInfo, x, y);
    }
    void addStroke(store::StrokeEntry entry) override { database.addStroke(std::move(entry)); }

    DatabaseLiveStrokeStore database;
    int lookups = 0;
};

inline constexpr const char* kPenA = "9c7bd2000001";
inline constexpr const char* kPenB = "9c7bd2000002";
// A linked stroke's rectangle; a tap at y 10.5 lies within 1.0 of its top edge.
inline constexpr const char* kLinkedRect = "{{10, 10}, {20, 20}}";
inline constexpr const char* kAudioLink =
    R"({"cmd":"audio","uid":"1700000000000","type":"audio","fileName":"1700000000000_123456789012.m4a","playTimeMs":"75000"})";

// A handler on a temp database, a virtual clock and a pumped main queue, with a pen that writes.
class LiveStrokeTest : public store::test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        makeHandler();
    }

    void makeHandler()
    {
        handler = std::make_unique<LiveStrokeHandler>(LiveStrokeHandler::Services{
            clock, databaseStore, player, [this] { return calibrationMode; }});
    }

    static pen::Dot dot(pen::DotType type, float x, float y, const char* mac = kPenA, std::int64_t note = 601)
    {
        pen::Dot dot;
        dot.isValid = true;
        dot.dotType = type;
        dot.x = x;
        dot.y = y;
        dot.force = 0.5f;
        dot.nTimeDelta = 7;
        dot.xtilt = 80;
        dot.ytilt = 81;
        dot.twist = 300;
        dot.pageInfo = {true, 3, 27, note, 1};
        dot.macAddress = mac;
        return dot;
    }

    void send(const pen::Dot& dot, pen::PenConnectingType type = pen::PenConnectingType::BT,
              const pen::ZorPenHelper::Controller& controller = nullptr)
    {
        handler->handleRealtimeDot(dot, type, controller);
        mainQueue.pump();
    }

    void after(int milliseconds) { clock.advance(platform::Duration(milliseconds)); }

    // A pen-down, a pen-up `durationMs` later at `length` to the right.
    void tap(int durationMs = 100, double length = 0, const char* mac = kPenA, std::int64_t note = 601)
    {
        send(dot(pen::DotType::Down, 15, 10.5f, mac, note));
        after(durationMs);
        send(dot(pen::DotType::Up, static_cast<float>(15 + length), 10.5f, mac, note));
    }

    void storeLinkedStroke(std::string link, std::string account = "Guest", std::int64_t note = 601)
    {
        store::StrokeEntry entry;
        entry.mac = kPenB;
        entry.noteInfo = "3_27_" + std::to_string(note) + "_1";
        entry.dots.emplace_back(0, 90, 90, 0.5f, 10.5f, 10.5f, 0.0f);
        entry.dotContainerRectStr = kLinkedRect;
        entry.ombrithJsonStr = std::move(link);
        entry.startTimeMilliSec = "1";
        entry.endTimeMilliSec = "2";
        entry.account = std::move(account);
        ASSERT_TRUE(store::addStrokeToDB(std::move(entry)));
    }

    // The strokes the handler stored, once their writes have run.
    std::vector<store::ExtensionStrokeData> writtenStrokes()
    {
        store::realmDBQueue().waitUntilIdle();
        auto strokes = allStrokes();
        std::erase_if(strokes, [](const auto& stroke) { return !stroke.ombrithJsonStr.empty(); });
        return strokes;
    }

    // 2026-12-13 12:00:00 UTC: time texts of 13 digits.
    platform::ManualScheduler clock{platform::Timestamp(std::chrono::milliseconds(1'797'163'200'000))};
    platform::ManualMainQueue mainQueue;
    CountingLiveStrokeStore databaseStore;
    std::shared_ptr<RecordingPlayerOpener> player = std::make_shared<RecordingPlayerOpener>();
    bool calibrationMode = false;
    std::unique_ptr<LiveStrokeHandler> handler;
};

} // namespace quorvel::bridge::test
