#pragma once

#include "store/DBFunctionForQuorvel.h"
#include "sync/SyncRun.h"
#include "sync/SyncStepServices.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::sync {

// The stroke pages of the ink store and the server's read pointer. A page is read and its elements
// decoded on the page queue, each element's strokes converted on the stroke queue; the page's strokes
// are stored for the run's account in one write on the database queue, and only then does the step end,
// handing the engine the page's has-more flag and next pointer. Main thread.
class StrokeDownload {
public:
    explicit StrokeDownload(SyncStepServices services);

    // The next page: ends with strokePageHandled once its strokes are stored (a 404: nothing is left),
    // else with stepFailed after the report.
    void getUserStrokeDataFromInkServer(const SyncRun& run);
    // Moves the read pointer: ends with dataPointerMoved, else with stepFailed after the report.
    void updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run, const std::string& dataPointer);

    // Page replies are larger than most: up to this many bytes are taken.
    static constexpr qint64 kMaxPageReplyBytes = 64 * 1024 * 1024;

private:
    struct PageHead {
        bool hasMore = false;
        std::string nextDataPointer;
    };

    std::optional<std::string> handleAddress(const SyncRun& run);
    void parseUserDataFromInkServer(const SyncRun& run, QByteArray receivedDataFromInkServer);
    static void saveStrokeArrayToDB(const SyncRun& run, PageHead head, std::vector<store::StrokeEntry> strokes);

    SyncStepServices services_;
    // Answers that come after this download has gone find it expired and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace quorvel::sync
