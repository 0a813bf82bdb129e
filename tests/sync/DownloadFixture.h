#pragma once

#include "EngineFixture.h"

#include "fakes/FakeStrokePages.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "store/DBFunctionForQuorvel.h"
#include "sync/AccountTokenRefresher.h"
#include "sync/DownloadSteps.h"
#include "sync/InkServerRecords.h"
#include "sync/InkStoreDotEntry.h"
#include "sync/SyncHttp.h"

#include <QByteArray>

namespace quorvel::sync::test {

// One stroke as the ink store keeps it: `dots` dots of the pen "a1:b2:c3:d4:e5:f6" unless told.
inline Stroke inkStroke(double startTime, int dots = 2, std::string mac = "a1:b2:c3:d4:e5:f6")
{
    std::vector<store::ExtensionDotInfoData> dotInfo;
    for (int i = 0; i < dots; ++i)
        dotInfo.emplace_back(i, 10, 20, 0.5f, 10.0f + i, 20.0f + i, 0.0f);
    Stroke stroke;
    stroke.color = 255;
    stroke.startTime = startTime;
    stroke.updated = startTime + 850;
    stroke.mac = std::move(mac);
    stroke.dots = inkStoreDotText(dotInfo);
    stroke.dotCount = dots;
    return stroke;
}

// The JSON text of a page record of page 3_27_603_<pageNumber>.
inline std::string pageText(std::vector<Stroke> strokes, std::int64_t pageNumber = 12)
{
    InkServerData data;
    data.page.section = 3;
    data.page.owner = 27;
    data.page.bookCode = 603;
    data.page.bookName = "Idea pad";
    data.page.pageNumber = pageNumber;
    data.page.strokes = std::move(strokes);
    return data.jsonString();
}

inline std::string base64Of(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size())).toBase64().toStdString();
}

// A data reply whose elements carry these "data" texts (each usually base64Of(pageText(...))).
inline QByteArray dataReply(std::vector<std::string> data, bool hasMore, std::string next)
{
    InkServerReceivedData reply;
    reply.kind = "inkstore#data";
    reply.totalElements = std::int32_t(data.size());
    for (std::string& text : data) {
        ResultElements element;
        element.userDataId = "u";
        element.uploadHandle = "h";
        element.mimeType = "application/vnd.tessam.stroke.v2+json";
        element.data = std::move(text);
        element.tag = "3_27_603_12";
        element.createDate = "2021-04-19T15:30:45.000Z";
        element.uploadDate = "2021-04-19T15:31:00.000Z";
        element.dataSize = std::int32_t(element.data.size());
        reply.resultElements.push_back(std::move(element));
    }
    reply.nextDataPointer = std::move(next);
    reply.previousDataPointer = "";
    reply.totalDataSize = 1;
    reply.hasMore = hasMore;
    return QByteArray::fromStdString(json(reply).dump());
}

// The engine's services faked on loopback, with the ink store's pages and the signed-in account's
// handle stored; the download steps run directly, each in a run of the test's own whose ends and
// reports it records, on queues of its own.
class DownloadStepsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        signInAccount();
        ASSERT_TRUE(store::saveUserHandleData(kEngineAccount, kEngineHandle, "scope", "p0", std::nullopt, true, "c", "m"));
        pages_.currentToken = [this] { return accountService_.accessToken; };
        makeSteps();
    }

    // The request layer and the steps on the current configuration; `timeout` is the idle limit.
    void makeSteps(std::chrono::milliseconds timeout = SyncHttp::kTimeout)
    {
        steps_.reset();
        refresher_.reset();
        http_ = std::make_unique<SyncHttp>(SyncHttp::Services{network_, *configuration_, loginData(), clock_, clock_, timeout});
        refresher_ = std::make_shared<AccountTokenRefresher>(AccountTokenRefresher::Services{
            *http_, *configuration_, loginData(), [this](const SyncErrorType& error) { reports_.push_back(error); }});
        steps_ = std::make_unique<DownloadSteps>(
            SyncStepServices{*http_, *configuration_, pageQueue_, strokeQueue_, clock_, clock_, *defaults_});
    }

    void TearDown() override
    {
        steps_.reset();
        refresher_.reset();
        pageQueue_.waitUntilIdle();
        strokeQueue_.waitUntilIdle();
        EngineTest::TearDown();
    }

    SyncRun makeRun()
    {
        base_ = StrokeUploadContext{};
        base_.account = kEngineAccount;
        base_.refresher = std::make_shared<SharedTokenRefresh>(refresher_);
        base_.reporter = [this](const SyncErrorType& error) { reports_.push_back(error); };
        return SyncRun(++runId_, base_, [this](std::uint64_t, StepEnd end) {
            platform::postToMain([this, end] { ends_.push_back(end); });
        });
    }

    fakes::FakeStrokePages pages_{server_, kEngineHandle};
    platform::SerialQueue pageQueue_{"synchronize_page_queue"};
    platform::SerialQueue strokeQueue_{"synchronize_Stroke_queue"};
    std::unique_ptr<SyncHttp> http_;
    std::shared_ptr<AccountTokenRefresher> refresher_;
    std::unique_ptr<DownloadSteps> steps_;
    StrokeUploadContext base_;
    std::uint64_t runId_ = 0;
    std::vector<StepEnd> ends_;
    std::vector<SyncErrorType> reports_;
};

} // namespace quorvel::sync::test
