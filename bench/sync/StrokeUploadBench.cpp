// A run's stroke upload against the fake ink store on loopback, answering 200, for 10,000
// unsynchronised strokes of 200 dots on 20 pages (4 requests of 5 pages, about 16 MB each). Three
// figures, each taken in the same run:
//  - encode: one pass that reads and encodes the same bodies without the network;
//  - bare transfer: the same bodies sent by a bare QNetworkAccessManager, one request at a time, as
//    the same POST to the same fake;
//  - whole: the upload as the engine drives it (set-up, bodies, requests, marks).
// Goals: the whole in at most 1.2 times encode plus bare transfer; a peak heap of at most three times
// the largest body.
#include "pen/AllocationCounter.h"
#include "sync/SyncBenchClient.h"
#include "sync/SyncBenchStrokes.h"

#include "fakes/FakeHttpServer.h"
#include "fakes/FakeInkStore.h"
#include "fakes/RunEventsUntil.h"
#include "platform/SerialQueue.h"
#include "store/db/DefaultDatabase.h"
#include "store/db/Database.h"
#include "sync/StrokeUpload.h"
#include "sync/StrokeUploadBody.h"
#include "sync/UploadSetUp.h"
#include "sync/core/SyncEnums.h"

#include <benchmark/benchmark.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kHandle = 7;

std::vector<sync::UploadGroup> planGroups()
{
    const sync::SynchronizeData data = sync::setUpSynchronizeData(bench::kSyncAccount, {});
    return sync::splitSendingData(sync::makeInkServerSendingData(data.strokesInPage),
                                  sync::sendingLimit(sync::InkServerSendingDataSize::pagePerOnce));
}

void markAllUnsynchronized()
{
    store::Database* database = store::defaultDatabase();
    database->write([&] { return database->execute("UPDATE ExtensionStrokeData SET isSynchronized = 0"); });
}

// The fake ink store on a thread of its own. It hashes the bodies as they come instead of keeping them.
struct InkStoreThread {
    InkStoreThread()
    {
        service.run([this] {
            service.server->keepBodies(false);
            store = std::make_unique<fakes::FakeInkStore>(*service.server, kHandle);
        });
        service.stop = [this] { store.reset(); };
    }

    // The store goes on the service's thread, before the server: declared before the service.
    std::unique_ptr<fakes::FakeInkStore> store;
    bench::FakeServiceThread service;
    const std::string& address = service.address;
};

// The program's side of an upload: a signed-in account with a handle, the network on the main thread.
struct UploadBench {
    UploadBench()
    {
        store::saveUserHandleData(bench::kSyncAccount, kHandle, {}, "pointer", {}, true, "c", "m");
        context.account = bench::kSyncAccount;
    }

    // One pass over the same groups that reads and encodes every body, one after the other, on the
    // queue that makes them in the upload. Keeps the bodies for the bare transfer.
    double encodeSeconds(std::size_t& largestBody)
    {
        bodies.clear();
        const auto started = Clock::now();
        strokeQueue.post([&] {
            for (const auto& group : planGroups()) {
                if (auto body = sync::makeStrokeUploadBody(group, context, *database.defaults())) {
                    largestBody = std::max(largestBody, body->json->size());
                    bodies.push_back(std::move(body->json));
                }
            }
        });
        strokeQueue.waitUntilIdle();
        return std::chrono::duration<double>(Clock::now() - started).count();
    }

    // The bodies of the encode pass sent by a bare access manager, one request at a time, as the
    // upload's own POST; none of the program's request handling.
    double bareTransferSeconds()
    {
        QNetworkRequest request(QUrl(QString::fromStdString(client.configuration.inkStoreHandleURLString() + "/" +
                                                            std::to_string(kHandle) + "/data")));
        request.setRawHeader("Authorization", "Bearer acc.T0ken+/=");
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        const auto started = Clock::now();
        for (const auto& body : bodies) {
            QNetworkReply* reply = bareNetwork.post(
                request, QByteArray::fromRawData(body->data(), static_cast<qsizetype>(body->size())));
            fakes::runEventsUntil([reply] { return reply->isFinished(); });
            reply->deleteLater();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        bodies.clear();
        return seconds;
    }

    // The whole upload, as the engine drives it; answers whether every group was accepted.
    bool upload()
    {
        sync::StrokeUpload upload({client.http, client.configuration, strokeQueue, *database.defaults(), {}}, context);
        const auto group = sync::TaskGroup::make();
        for (const auto& sending : planGroups())
            upload.sendUserStrokeDataToInkServer(sending, group->enter());
        bool done = false;
        group->notify([&] { done = true; });
        fakes::runEventsUntil([&] { return done; });
        return done && store::getUnsynchronizedStrokes(bench::kSyncAccount).count() == 0;
    }

    const bench::BenchDatabase& database = bench::syncBenchDatabase();
    InkStoreThread inkStore;
    bench::SyncBenchClient client{database.defaults(), "inkStoreAddress", inkStore.address, bench::kSyncAccount,
                                  "acc.T0ken+/="};
    platform::SerialQueue strokeQueue{"synchronize_Stroke_queue"};
    sync::StrokeUploadContext context;
    QNetworkAccessManager bareNetwork;
    std::vector<std::shared_ptr<const std::string>> bodies;
};

void uploadsTheBacklogInFourRequests(benchmark::State& state)
{
    static UploadBench bench;
    std::size_t largestBody = 0;
    double encode = std::numeric_limits<double>::infinity();
    double transfer = std::numeric_limits<double>::infinity();
    double upload = std::numeric_limits<double>::infinity();
    double peakRatio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        markAllUnsynchronized();
        // The baselines read the same database, just as freshly unmarked.
        encode = std::min(encode, bench.encodeSeconds(largestBody));
        transfer = std::min(transfer, bench.bareTransferSeconds());
        markAllUnsynchronized();
        const std::size_t heldBefore = bench::liveBytes();
        bench::resetPeakBytes();
        state.ResumeTiming();

        const auto started = Clock::now();
        if (!bench.upload()) {
            state.SkipWithError("the upload did not finish with every stroke marked");
            break;
        }
        upload = std::min(upload, std::chrono::duration<double>(Clock::now() - started).count());
        peakRatio = double(bench::peakBytes() - heldBefore) / double(largestBody);
    }
    state.counters["largest_body_MB"] = double(largestBody) / 1e6;
    state.counters["encode_ms"] = encode * 1000;
    state.counters["bare_transfer_ms"] = transfer * 1000;
    state.counters["whole_ms"] = upload * 1000;
    state.counters["time_per_encode_pass"] = upload / encode;
    state.counters["ratio"] = upload / (encode + transfer);  // goal: <= 1.2
    state.counters["peak_heap_per_body"] = peakRatio;       // goal: <= 3
}
BENCHMARK(uploadsTheBacklogInFourRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
