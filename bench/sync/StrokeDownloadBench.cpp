// A run's stroke download against the fake ink store on a thread of its own: pages of 500 strokes of
// 200 dots (one element of about 3 MB a reply) read, converted and stored into a temp database, with the
// read pointer moved after each. Goals:
//  - at least 10,000 strokes a second over 100 pages (a bare insert of the same rows reaches about
//    23,000 a second here, measured beside it);
//  - a peak heap of at most 8 times one reply body, within 10 % between 10 and 100 pages. The counter
//    sees what goes through operator new; the reply body itself is a QByteArray (malloc): one body more.
#include "pen/AllocationCounter.h"
#include "store/BenchDatabase.h"
#include "sync/SyncBenchClient.h"

#include "fakes/FakeStrokePages.h"
#include "fakes/RunEventsUntil.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "store/DBFunctionForPenData.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/db/Database.h"
#include "store/db/DefaultDatabase.h"
#include "sync/DownloadSteps.h"
#include "sync/InkServerRecords.h"
#include "sync/InkStoreDotEntry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

constexpr const char* kAccount = "maker@example.com";
constexpr std::int64_t kHandle = 7;
constexpr int kStrokesPerPage = 500;
constexpr int kDotsPerStroke = 200;
constexpr int kFirstPageNumber = 100000;  // six digits for every page

sync::Stroke benchStroke(int n)
{
    std::vector<store::ExtensionDotInfoData> dots;
    dots.reserve(kDotsPerStroke);
    for (int i = 0; i < kDotsPerStroke; ++i)
        dots.emplace_back(i % 20, 80 + i % 20, 90, 0.5f + float(i % 7) / 10, 10.0f + float(i % 40) * 0.7f,
                          10.0f + float(i / 2 % 30) * 0.9f, float(i % 250));
    sync::Stroke stroke;
    stroke.color = 4278190080;
    stroke.startTime = 1700000000000.0 + n * 1000.0;
    stroke.updated = stroke.startTime + 850;
    stroke.mac = "9c:7b:d2:01:02:03";
    stroke.dots = sync::inkStoreDotText(dots);
    stroke.dotCount = kDotsPerStroke;
    return stroke;
}

// Replies that differ only in their page number: each page's strokes are new to the store, while
// the fake keeps one page's Base64 and writes each reply as it is asked for.
struct PageReplies {
    PageReplies()
    {
        sync::InkServerData data;
        data.page.section = 3;
        data.page.owner = 27;
        data.page.bookCode = 603;
        data.page.pageNumber = kFirstPageNumber;
        for (int n = 0; n < kStrokesPerPage; ++n)
            data.page.strokes.push_back(benchStroke(n));
        // The text up to the page number is padded to whole Base64 groups, so the rest encodes alike.
        std::string text;
        std::size_t split = 0;
        for (;; data.page.bookName += ' ') {
            text = data.jsonString();
            split = text.find("\"pageNumber\":") + 13 + 6;
            if (split % 3 == 0)
                break;
        }
        head = text.substr(0, split - 6);
        rest = QByteArray::fromStdString(text.substr(split)).toBase64();
        pageBytes = text.size();
    }

    QByteArray reply(int page, int pages) const
    {
        const std::string prefix = head + std::to_string(kFirstPageNumber + page);
        const QByteArray data = QByteArray::fromStdString(prefix).toBase64() + rest;
        const bool more = page + 1 < pages;
        QByteArray body;
        body.reserve(data.size() + 400);
        body += R"({"kind":"inkstore#data","totalElements":1,"resultElements":[{"userDataId":"u","uploadHandle":"h",)"
                R"("mimeType":"application/vnd.tessam.stroke.v2+json","data":")";
        body += data;
        body += R"(","tag":"3_27_603_)" + QByteArray::number(kFirstPageNumber + page) +
                R"(","createDate":"2023-11-14T22:13:20.000Z","uploadDate":"2023-11-14T22:13:21.000Z","dataSize":)" +
                QByteArray::number(data.size()) + R"(}],"nextDataPointer":"p)" + QByteArray::number(page + 1) +
                R"(","previousDataPointer":"","totalDataSize":1,"hasMore":)" + (more ? "true" : "false") + "}";
        return body;
    }

    std::string head;
    QByteArray rest;
    std::size_t pageBytes = 0;
};

// The fake ink store on a thread of its own, answering the page at its pointer.
struct InkStoreThread {
    explicit InkStoreThread(const PageReplies& replies)
    {
        service.run([this, &replies] {
            pages = std::make_unique<fakes::FakeStrokePages>(*service.server, kHandle);
            pages->generate = [this, &replies](const QByteArray& pointer) -> std::optional<QByteArray> {
                const int page = pointer.isEmpty() ? 0 : pointer.mid(1).toInt();
                if (page >= pageCount)
                    return std::nullopt;
                return replies.reply(page, pageCount);
            };
        });
        service.stop = [this] { pages.reset(); };
    }
    void start(int count)
    {
        service.run([this, count] {
            pageCount = count;
            pages->pointer.clear();
        });
    }

    // The pages go on the service's thread, before the server: declared before the service.
    std::unique_ptr<fakes::FakeStrokePages> pages;
    int pageCount = 0;
    bench::FakeServiceThread service;
    const std::string& address = service.address;
};

// The program's side: a signed-in account with a handle, the network on the main thread, and the
// download steps driven page by page as the engine drives them.
struct DownloadBench {
    DownloadBench()
    {
        database.signIn(kAccount);
        store::saveUserHandleData(kAccount, kHandle, {}, "pointer", {}, true, "c", "m");
        // One page first, so that the connection, the queues' database connections and the network
        // layer's set-up are not counted against the pages measured.
        download(1);
        clearStrokes();
    }

    static void clearStrokes()
    {
        store::Database* database = store::defaultDatabase();
        database->write([&] { return database->execute("DELETE FROM ExtensionStrokeData"); });
    }

    // One run's download of `pages` pages; answers whether every page ended stored.
    bool download(int pages)
    {
        inkStore.start(pages);
        sync::StrokeUploadContext context;
        context.account = kAccount;
        bool done = false;
        bool failed = false;
        bool lastMove = false;
        std::string pointer;
        std::function<void(sync::StepEnd)> next;
        const sync::SyncRun run(++runs, context, [&](std::uint64_t, sync::StepEnd end) {
            platform::postToMain([&next, end] { next(end); });
        });
        next = [&](sync::StepEnd end) {
            switch (end.kind) {
            case sync::StepEnd::Kind::strokePageHandled:
                if (end.nextDataPointer)
                    pointer = *end.nextDataPointer;
                lastMove = !end.hasMore;
                if (end.hasMore || !pointer.empty())
                    steps.updateUserDataReadPointUsingHandleAndDataPointer(run, pointer);
                else
                    done = true;
                break;
            case sync::StepEnd::Kind::dataPointerMoved:
                if (lastMove)
                    done = true;
                else
                    steps.getUserStrokeDataFromInkServer(run);
                break;
            default:
                failed = done = true;
                break;
            }
        };
        steps.getUserStrokeDataFromInkServer(run);
        fakes::runEventsUntil([&] { return done; });
        return done && !failed;
    }

    QCoreApplication& app = bench::syncBenchApplication();  // before every Qt object below
    bench::BenchDatabase database{"sync-download"};
    PageReplies replies;
    InkStoreThread inkStore{replies};
    bench::SyncBenchClient client{database.defaults(), "inkStoreAddress", inkStore.address, kAccount, "acc.T0ken+/="};
    platform::SerialQueue pageQueue{"synchronize_page_queue"};
    platform::SerialQueue strokeQueue{"synchronize_Stroke_queue"};
    sync::DownloadSteps steps{{client.http, client.configuration, pageQueue, strokeQueue, client.scheduler,
                               client.clock, *database.defaults()}};
    std::uint64_t runs = 0;
};

DownloadBench& downloadBench()
{
    static DownloadBench bench;
    return bench;
}

void downloadsPagesIntoTheStore(benchmark::State& state)
{
    DownloadBench& bench = downloadBench();
    const int pages = int(state.range(0));
    const std::size_t body = std::size_t(bench.replies.reply(0, pages).size());
    double seconds = 0;
    double peakRatio = 0;
    for (auto _ : state) {
        DownloadBench::clearStrokes();
        const std::size_t heldBefore = bench::liveBytes();
        bench::resetPeakBytes();
        const auto started = Clock::now();
        if (!bench.download(pages)) {
            state.SkipWithError("the download did not store every page");
            break;
        }
        seconds = std::chrono::duration<double>(Clock::now() - started).count();
        state.SetIterationTime(seconds);
        peakRatio = double(bench::peakBytes() - heldBefore) / double(body);
        if (store::objects<store::ExtensionStrokeData>(*store::defaultDatabase()).count() != std::size_t(pages) * kStrokesPerPage)
            state.SkipWithError("not every stroke was stored");
    }
    state.counters["reply_body_MB"] = double(body) / 1e6;
    state.counters["strokes_per_s"] = double(pages) * kStrokesPerPage / seconds;
    state.counters["peak_heap_per_body"] = peakRatio;
}
BENCHMARK(downloadsPagesIntoTheStore)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same rows stored without the network or the decoding: a page of converted strokes at a time.
void insertsTheSameRowsBare(benchmark::State& state)
{
    downloadBench();  // the rows go into the download's database
    const int pages = int(state.range(0));
    std::vector<store::StrokeEntry> page;
    for (int n = 0; n < kStrokesPerPage; ++n) {
        const sync::Stroke stroke = benchStroke(n);
        const QByteArray dots = QByteArray::fromBase64(QByteArray::fromStdString(stroke.dots));
        store::StrokeEntry entry;
        entry.account = kAccount;
        entry.mac = "9c7bd2010203";
        entry.dots = sync::InkServerDataParser::parseDotInfoData(
            std::span(reinterpret_cast<const std::uint8_t*>(dots.constData()), std::size_t(dots.size())));
        entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
        entry.startTimeMilliSec = std::to_string(std::int64_t(stroke.startTime));
        entry.endTimeMilliSec = std::to_string(std::int64_t(stroke.updated));
        entry.isSynchronized = true;
        page.push_back(std::move(entry));
    }
    double seconds = 0;
    for (auto _ : state) {
        DownloadBench::clearStrokes();
        seconds = 0;
        for (int p = 0; p < pages; ++p) {
            std::vector<store::StrokeEntry> copy = page;
            for (auto& entry : copy)
                entry.noteInfo = "3_27_603_" + std::to_string(kFirstPageNumber + p);
            const auto started = Clock::now();
            store::addStrokesToDB(std::move(copy));
            seconds += std::chrono::duration<double>(Clock::now() - started).count();
        }
        state.SetIterationTime(seconds);
    }
    state.counters["strokes_per_s"] = double(pages) * kStrokesPerPage / seconds;
}
BENCHMARK(insertsTheSameRowsBare)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
