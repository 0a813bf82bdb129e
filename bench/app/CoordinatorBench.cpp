// Advertisements on the main thread. Goal: with 20 pens advertising (5 of them registered to the
// account) and the database on a temp file, the main thread handles one advertisement (the
// coordinator's decision, its database lookup and what it then does) in a median under 100 µs.
#include "app/StorePenRecords.h"
#include "app/connection/CoordinatorDriver.h"
#include "pen/ble/CentralHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"
#include "store/db/DefaultDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {
using namespace quorvel;

// A radio that is always on and does nothing it is asked.
class QuietCentral final : public pen::ble::CentralPort {
public:
    // The observer is dropped, so no state change ever reaches the helper, and state() always
    // reports poweredOn.
    void setObserver(std::weak_ptr<Observer>) override {}
    pen::ble::CentralState state() const override { return pen::ble::CentralState::poweredOn; }
    void scanForPeripherals(std::vector<pen::ble::BluetoothUuid>, bool) override {}
    void stopScan() override {}
    void connect(const std::string&) override {}
    void cancelPeripheralConnection(const std::string&) override {}
};

// Every call returns empty or false and does nothing else, so no alert, sound, window or password
// sheet runs or waits during the measurement.
class QuietShell final : public app::CoordinatorShell {
public:
    void showAlert(std::string_view) override {}
    void playSound(pen::SoundEffect) override {}
    void endSheets() override {}
    void removePassword(std::string_view, std::string_view) override {}
    void showManagementPanel() override {}
    std::vector<app::WindowState> windows() override { return {}; }
    std::optional<std::string> storedPassword(std::string_view, std::string_view) override { return {}; }
    bool hasWindow() override { return false; }
    std::string rightPanelKind() override { return {}; }
    void showSheetAlert(std::string_view, int) override {}
    void showUserNotification(std::string_view, std::string_view, std::string_view, bool) override {}
    std::optional<std::string> presentPasswordSheet(pen::PenConnectingType, const std::shared_ptr<pen::PenTransport>&,
                                                    SheetEnded) override
    {
        return {};
    }
};

// Ten fixed characters plus two hex digits make 12 characters and a NUL, which fit the 13 bytes.
// For example, pen 19 gives "a1b2c3d4e513".
std::string macOf(int pen)
{
    char text[13];
    std::snprintf(text, sizeof text, "a1b2c3d4e5%02x", pen);
    return text;
}

void BM_AdvertisementOnTheMainThread(benchmark::State& state)
{
    char pattern[] = "/tmp/quorvel-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    // A true result counts as failure, and the benchmark is skipped before any pen is stored.
    if (store::configureDatabase(folder / "default.realm", std::make_shared<platform::InMemoryUserDefaults>())) {
        state.SkipWithError("no database");
        return;
    }
    // Pens 0 to 4 are stored for account "u1" under the same MACs and uuids that the 20 devices
    // below use, so 5 of the 20 advertisers are registered.
    for (int pen = 0; pen < 5; ++pen)
        store::addMyPen("u1", macOf(pen), "Zor Pen", false, "uuid-" + std::to_string(pen));

    platform::ManualMainQueue mainQueue;
    platform::ManualScheduler scheduler;
    platform::InMemoryUserDefaults defaults;
    platform::NotificationCenter notifications;
    app::StorePenRecords records;
    QuietShell shell;
    const auto central = pen::ble::CentralHelper::make(std::make_shared<QuietCentral>(), scheduler);
    const auto hub = std::make_shared<pen::ZorPenHelper>();
    const auto driver = app::CoordinatorDriver::make(
        "u1", {*central, *hub, scheduler, scheduler, records, shell, defaults, notifications});
    driver->takeCentral();
    // Whatever taking the central posted to the main queue is drained here, so none of it is
    // counted in the first timed advertisement.
    mainQueue.pump();

    std::vector<pen::ble::PeripheralInfo> devices;
    std::vector<pen::ble::PenAdvertisementStruct> advertisements;
    for (int pen = 0; pen < 20; ++pen) {
        devices.push_back({"uuid-" + std::to_string(pen), "Zor Pen", pen::ble::PeripheralState::disconnected});
        advertisements.emplace_back();
        advertisements.back().mac = macOf(pen);
        advertisements.back().subName = "Zor Pen";
    }
    // 10,000 advertisements cycle through the 20 pens, 500 each.
    constexpr int kAdvertisements = 10'000;
    std::vector<double> micros;
    micros.reserve(kAdvertisements);
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < kAdvertisements; ++i) {
            // For example, i = 23 picks pen 3 (registered) and i = 27 picks pen 7 (not
            // registered).
            const auto pen = static_cast<std::size_t>(i % 20);
            // As from the Bluetooth queue; the main thread's share is what is measured.
            driver->centralDelegate()->discoveredPen(devices[pen], advertisements[pen], -60);
            // The clock starts after discoveredPen returns, so only the main queue's share is
            // timed.
            const auto start = std::chrono::steady_clock::now();
            mainQueue.pump();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    // After sorting 10,000 samples, the median is index 5,000 and the p99 is index 9,900.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    // The driver is stopped before the database configuration is cleared and its folder removed.
    driver->stop();
    store::setDefaultConfiguration({});
    std::filesystem::remove_all(folder);
}
// One iteration runs the whole 10,000-advertisement loop once. The reported time covers all of it;
// the counters carry the per-advertisement figures.
BENCHMARK(BM_AdvertisementOnTheMainThread)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
