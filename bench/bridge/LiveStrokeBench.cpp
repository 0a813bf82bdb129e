// Live strokes from the pen hub's dot closure to the committed stroke. Goals:
//  - one stroke of 200 dots, from the closure's first call to its stroke committed: median under 2 ms;
//  - a burst of 100 such strokes on a page of 2,000 linked strokes, written at 20,000 dots a second
//    (a hundred times a pen's rate): the main thread's longest stall (the gap between two beats of a
//    1-ms heartbeat timer) under 5 ms, also while busy threads load the machine to twice its cores
//    (the argument: busy threads per core the benchmark may run on), and the main thread never waits on the database (the write
//    only queues; only a tap-shaped pen-up looks for a link, reading beside the writer). A stall is told
//    apart from the scheduler's delay by the main thread's processor time within it (longestBusyMs)
//    and shown beside the same heartbeat's stall with no pen in the same run (bareStallMs, stallOverBare).
#include "bridge/LiveStrokeHandler.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/QtMainDispatcher.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "store/DBFunctionForPenData.h"
#include "store/QuorvelDatabase.h"
#include "store/db/DefaultDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

constexpr int kDotsPerStroke = 200;
constexpr int kStrokesOnThePage = 2000;
constexpr std::int64_t kNote = 601;

// The store, timing how long the main thread spends in each call.
class TimedStore final : public bridge::LiveStrokeStore {
public:
    std::optional<std::string> linkAt(std::string_view account, std::string_view noteInfo, double x,
                                      double y) override
    {
        const auto start = Clock::now();
        auto link = database.linkAt(account, noteInfo, x, y);
        longestLookup = std::max(longestLookup, Clock::now() - start);
        return link;
    }
    void addStroke(store::StrokeEntry entry) override
    {
        const auto start = Clock::now();
        database.addStroke(std::move(entry));
        longestQueueing = std::max(longestQueueing, Clock::now() - start);
        ++added;
    }

    bridge::DatabaseLiveStrokeStore database;
    Clock::duration longestLookup{};
    Clock::duration longestQueueing{};
    int added = 0;  // main thread only
};

// A temp database holding a page of linked strokes, made once per program.
class PageOfStrokes {
public:
    PageOfStrokes()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-live-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        store::configureDatabase(folder_ / "default.realm", std::make_shared<platform::InMemoryUserDefaults>());
        std::vector<store::StrokeEntry> strokes;
        for (int i = 0; i < kStrokesOnThePage; ++i) {
            store::StrokeEntry entry;
            entry.mac = "9c7bd2000009";
            entry.noteInfo = "3_27_" + std::to_string(kNote) + "_1";
            const float left = float(i % 50) * 11, top = float(i / 50) * 15;
            for (int d = 0; d < 20; ++d)
                entry.dots.emplace_back(d, 90, 90, 0.5f, left + float(d) * 0.4f, top + float(d % 5), 0.0f);
            entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
            entry.ombrithJsonStr = R"({"cmd":"audio","uid":"1","type":"audio","fileName":"a.m4a","playTimeMs":"1"})";
            entry.startTimeMilliSec = "1700000000000";
            entry.endTimeMilliSec = "1700000000850";
            strokes.push_back(std::move(entry));
        }
        store::addStrokesToDB(std::move(strokes));
    }
    ~PageOfStrokes()
    {
        store::realmDBQueue().waitUntilIdle();
        store::setDefaultConfiguration({});
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

PageOfStrokes& page()
{
    static PageOfStrokes made;
    return made;
}

// A handler behind the quick-access panel's closure on a hub: the dot copied, then the hop to the
// main thread.
struct LiveStrokeRig {
    LiveStrokeRig()
    {
        hub.dotDelegate.set([weak = std::weak_ptr(handler)](const pen::Dot& dot, pen::PenConnectingType type,
                                                            const pen::ZorPenHelper::Controller& controller) {
            if (weak.expired())
                return;
            platform::postToMain([weak, dot, type, controller] {
                if (const auto handler = weak.lock())
                    handler->handleRealtimeDot(dot, type, controller);
            });
        });
    }

    platform::SystemClock clock;
    TimedStore store;
    std::shared_ptr<bridge::LiveStrokeHandler> handler = std::make_shared<bridge::LiveStrokeHandler>(
        bridge::LiveStrokeHandler::Services{clock, store, nullptr, [] { return false; }});
    pen::ZorPenHelper hub;
};

// One stroke of a pen; strokes of one burst lie side by side among the linked ones. With a
// spacing, each dot waits for its moment.
void writeStroke(pen::ZorPenHelper& hub, int stroke, std::chrono::microseconds spacing = {})
{
    auto next = Clock::now();
    pen::Dot dot;
    dot.isValid = true;
    dot.force = 0.6f;
    dot.pageInfo = {true, 3, 27, kNote, 1};
    dot.macAddress = "9c7bd2000001";
    for (int i = 0; i < kDotsPerStroke; ++i) {
        dot.dotType = i == 0 ? pen::DotType::Down : i + 1 == kDotsPerStroke ? pen::DotType::Up : pen::DotType::Move;
        dot.x = 5.3f + float(stroke % 40) * 13 + float(i) * 0.05f;
        dot.y = 7.7f + float(stroke / 40) * 15 + float(i % 9) * 0.3f;
        if (spacing.count()) {
            next += spacing;
            std::this_thread::sleep_until(next);
        }
        hub.dotDelegate(dot, pen::PenConnectingType::BT, nullptr);
    }
}

void liveStrokeFromHubClosureToCommit(benchmark::State& state)
{
    page();
    platform::ManualMainQueue mainQueue;
    LiveStrokeRig rig;
    int stroke = 0;
    for (auto _ : state) {
        writeStroke(rig.hub, stroke++);
        mainQueue.pump();
        store::realmDBQueue().waitUntilIdle();
    }
    state.counters["longestLookupMs"] = std::chrono::duration<double, std::milli>(rig.store.longestLookup).count();
}
BENCHMARK(liveStrokeFromHubClosureToCommit)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The cores this process may run on: a run pinned to one core loads that core, not the machine's.
unsigned usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The main thread's processor time so far: what it ran, not what it waited for a core.
std::chrono::nanoseconds mainThreadBusy()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The longest gap between two beats of a 1-ms heartbeat, and the most processor time the main
// thread ran within one gap, while it runs its events until `done`. A gap long in time but short in
// processor time is the scheduler's delay of a ready thread, which a loaded machine gives any
// program; only the processor time is the main thread's own work. It sleeps between events as the
// program's loop does (the overload of processEvents with a time limit never waits: it would spin and
// compete with the pen and the writer); the heartbeat wakes it at least every millisecond.
struct Stall {
    double longestGapMs = 0;
    double longestBusyMs = 0;
};
template <typename Done>
Stall longestBeatGap(Done done)
{
    QElapsedTimer sinceBeat;
    std::chrono::nanoseconds busyAtBeat = mainThreadBusy();
    Stall stall;
    const auto beat = [&] {
        const std::chrono::nanoseconds busy = mainThreadBusy();
        stall.longestGapMs = std::max(stall.longestGapMs, double(sinceBeat.nsecsElapsed()) / 1e6);
        stall.longestBusyMs =
            std::max(stall.longestBusyMs, std::chrono::duration<double, std::milli>(busy - busyAtBeat).count());
        busyAtBeat = busy;
        sinceBeat.restart();
    };
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, &heartbeat, beat);
    sinceBeat.start();
    heartbeat.start(1);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    beat();
    return stall;
}

void burstOf100StrokesOnABusyPage(benchmark::State& state)
{
    page();
    static int argc = 1;
    static char name[] = "live_stroke_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const application = new QCoreApplication(argc, argv);
    (void)application;
    platform::installQtMainDispatcher();
    LiveStrokeRig rig;

    // Busy threads at the program's own priority, as other programs on a loaded machine would be.
    std::atomic<bool> loaded{true};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < unsigned(state.range(0)) * usableCores(); ++i)
        load.emplace_back([&loaded] {
            while (loaded.load(std::memory_order_relaxed)) {
            }
        });

    Stall program, bare;
    for (auto _ : state) {
        const int handled = rig.store.added + 100;
        std::thread pen([&] {
            for (int stroke = 0; stroke < 100; ++stroke)
                writeStroke(rig.hub, stroke, std::chrono::microseconds(50));
        });
        QElapsedTimer burst;
        burst.start();
        // Until every stroke has reached its pen-up on the main thread.
        const Stall run = longestBeatGap([&] { return rig.store.added >= handled; });
        const qint64 burstNs = burst.nsecsElapsed();
        pen.join();
        store::realmDBQueue().waitUntilIdle();
        // The same heartbeat as long on the same loaded machine with no pen: the floor of the figure.
        state.PauseTiming();
        QElapsedTimer floor;
        floor.start();
        const Stall idle = longestBeatGap([&] { return floor.nsecsElapsed() >= burstNs; });
        state.ResumeTiming();
        program = {std::max(program.longestGapMs, run.longestGapMs), std::max(program.longestBusyMs, run.longestBusyMs)};
        bare = {std::max(bare.longestGapMs, idle.longestGapMs), std::max(bare.longestBusyMs, idle.longestBusyMs)};
    }
    loaded = false;
    for (std::thread& thread : load)
        thread.join();
    // The goal (< 5 ms) is the main thread's stall. On a machine that others load too, the scheduler's
    // delay alone reaches past it, so the figure is shown beside the bare floor of the same run, and the
    // main thread's own part of a gap, its processor time, apart.
    state.counters["longestStallMs"] = program.longestGapMs;
    state.counters["bareStallMs"] = bare.longestGapMs;
    state.counters["stallOverBare"] = program.longestGapMs / bare.longestGapMs;
    state.counters["longestBusyMs"] = program.longestBusyMs;  // the main thread's work within one gap
    state.counters["bareBusyMs"] = bare.longestBusyMs;
    state.counters["longestLookupMs"] = std::chrono::duration<double, std::milli>(rig.store.longestLookup).count();
    state.counters["longestQueueingUs"] = std::chrono::duration<double, std::micro>(rig.store.longestQueueing).count();
}
BENCHMARK(burstOf100StrokesOnABusyPage)->ArgName("busyThreadsPerCore")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
