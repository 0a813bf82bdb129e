// Local clients against the bridge's limits: one sends a backlog of sixteen messages of 30 MiB,
// another opens more connections than the bridge serves, then an ordinary client sends a page.
// Goal: the resident memory peaks at most 12 times the message size limit above what it was before
// ("growth_over_cap" <= 12; about 9 is measured: two messages in flight, the parsing of one, and
// Qt's socket, frame and text buffers of the one being received), every refused connection hears
// 1013 "try again later", and the ordinary client is answered. A miss ends the run with an error.
#include "bridge/ExtensionHelper.h"
#include "fakes/RawWebSocketClient.h"
#include "fakes/ScriptedAlerts.h"
#include "pen/ResidentMemory.h"
#include "platform/NotificationCenter.h"
#include "platform/QtMainDispatcher.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace quorvel;
using test::RawWebSocketClient;

constexpr int backlogMessages = 16;
constexpr std::size_t backlogMessageBytes = 30 * 1024 * 1024;
constexpr int connectionAttempts = 20;
constexpr double goalOverCap = 12;

// Parsed in full and then ignored: the bridge's whole work for a message, without an alert.
std::string backlogMessage()
{
    const std::string head = R"({"cmd":"other","page":")";
    std::string message = head;
    message.append(backlogMessageBytes - head.size() - 2, 'a');
    return message + "\"}";
}

std::string ordinaryCommand()
{
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 220, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const nlohmann::json command = {
        {"cmd", "generateClipboard"},
        {"transcribedText", "a page"},
        {"backgroundImage", ""},
        {"backgroundRect", {0, 0, 595.5, 842}},
        {"backgroundImageWithStrokes", ""},
        {"transparentBgWithStrokes", png.toBase64().toStdString()},
        {"ksfPageData", {{"section", 3}, {"owner", 27}, {"bookCode", 603}, {"pageNumber", 1}, {"noteUUID", "n"}}},
    };
    return command.dump();
}

// Runs the clients' blocking work on threads of their own while this thread serves the bridge.
template <typename Result>
Result serveUntil(std::future<Result>& result)
{
    const QDeadlineTimer deadline(300'000);
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result.get();
}

struct FloodOutcome {
    int refused = 0;    // connections closed with 1013
    int otherCloses = 0; // connections closed with anything else
    bool answered = false;
};

FloodOutcome flood(quint16 port, const std::string& backlog, const std::string& command)
{
    FloodOutcome outcome;
    RawWebSocketClient flooder;
    if (!flooder.open(port))
        return outcome;
    auto backlogSent = std::async(std::launch::async, [&] {
        for (int i = 0; i < backlogMessages && flooder.sendText(backlog); ++i) {
        }
    });

    std::vector<std::unique_ptr<RawWebSocketClient>> connections;
    for (int i = 0; i < connectionAttempts; ++i) {
        auto connection = std::make_unique<RawWebSocketClient>();
        if (connection->open(port))
            connections.push_back(std::move(connection));
    }
    for (auto& connection : connections) {
        // A connection the bridge keeps hears nothing: its wait ends after a second.
        connection->setReadTimeout(1);
        const int code = connection->waitForClose();
        outcome.refused += code == 1013;
        outcome.otherCloses += code != 1013 && code != RawWebSocketClient::noCloseCode;
    }
    backlogSent.get();
    flooder.closeSocket();
    connections.clear();

    // The bridge may not have seen the others leave yet: a refused client tries again later.
    for (int attempt = 0; attempt < 100 && !outcome.answered; ++attempt) {
        RawWebSocketClient ordinary;
        outcome.answered = ordinary.open(port) && ordinary.sendText(command)
                           && ordinary.readText() == R"({"cmd":"generateClipboard","result":true,"message":"Success"})";
        if (!outcome.answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return outcome;
}

void BM_FloodAgainstTheLimits(benchmark::State& state)
{
    platform::NotificationCenter center;
    fakes::ScriptedAlerts alerts;
    bridge::ExtensionHelper helper{center, alerts};
    helper.startWebSocketServer(0);
    const QDeadlineTimer listening(10'000);
    while (!helper.isListening() && !listening.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::string backlog = backlogMessage();
    const std::string command = ordinaryCommand();

    FloodOutcome outcome;
    double growthMiB = 0;
    for (auto _ : state) {
        bench::resetPeakResident();
        const long before = bench::residentKiB("VmRSS:");
        auto result = std::async(std::launch::async, [&] { return flood(helper.serverPort(), backlog, command); });
        outcome = serveUntil(result);
        growthMiB = std::max(growthMiB, double(bench::residentKiB("VmHWM:") - before) / 1024.0);
    }
    const double overCap = growthMiB * 1024 * 1024 / double(bridge::ExtensionHelper::maxMessageBytes);
    state.counters["peak_growth_MiB"] = growthMiB;
    state.counters["growth_over_cap"] = overCap;
    state.counters["refused_connections"] = outcome.refused;
    if (!outcome.answered)
        state.SkipWithError("the ordinary client was not answered");
    else if (outcome.refused < connectionAttempts - int(bridge::ExtensionHelper::maxSessions) || outcome.otherCloses)
        state.SkipWithError("a connection past the limit was not closed with 1013");
    else if (overCap > goalOverCap)
        state.SkipWithError("the resident memory grew past the goal");
}
BENCHMARK(BM_FloodAgainstTheLimits)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    quorvel::platform::installQtMainDispatcher();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
