#pragma once

#include "platform/Clock.h"
#include "recorder/media/RecordingExporter.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvel::recorder {

// Polls a running export's progress every 0.5 s on the main thread and shows it as a whole percent,
// 0 to 98: from 0.99 on the last value stays until the completion shows 100. Stops when destroyed.
class ExportProgressPoll {
public:
    using Show = std::function<void(int percent)>;

    // `tracePrefix` is "===> " for a single recording, "~~~~~~~~~~~> " for a session.
    ExportProgressPoll(platform::Scheduler& scheduler, std::shared_ptr<const ExportControl> control,
                       std::string tracePrefix, std::string outputName, Show show);
    ~ExportProgressPoll();
    ExportProgressPoll(const ExportProgressPoll&) = delete;
    ExportProgressPoll& operator=(const ExportProgressPoll&) = delete;

private:
    void scheduleTick();
    void tick();

    platform::Scheduler& scheduler_;
    std::shared_ptr<const ExportControl> control_;
    std::string tracePrefix_;
    std::string outputName_;
    Show show_;
    platform::Scheduler::TimerId timer_ = 0;
};

} // namespace quorvel::recorder
