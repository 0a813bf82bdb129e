/*
 * Polls an export's shared progress every 500 ms through the scheduler and shows it as a percent.
 * Each tick first schedules the next one, so exactly one timer id is held in timer_ and the
 * destructor's cancel stops the chain.
 */
#include "recorder/media/ExportProgressPoll.h"

#include "platform/Trace.h"

#include <chrono>

namespace quorvel::recorder {

ExportProgressPoll::ExportProgressPoll(platform::Scheduler& scheduler, std::shared_ptr<const ExportControl> control,
                                       std::string tracePrefix, std::string outputName, Show show)
    : scheduler_(scheduler)
    , control_(std::move(control))
    , tracePrefix_(std::move(tracePrefix))
    , outputName_(std::move(outputName))
    , show_(std::move(show))
{
    scheduleTick();
}

ExportProgressPoll::~ExportProgressPoll()
{
    scheduler_.cancel(timer_);
}

void ExportProgressPoll::scheduleTick()
{
    timer_ = scheduler_.schedule(std::chrono::milliseconds(500), [this] { tick(); });
}

void ExportProgressPoll::tick()
{
    // Rescheduling comes before the read, so polling goes on even once progress passes 0.99.
    scheduleTick();
    const float progress = control_->progress();
    // From 0.99 on nothing is shown or traced, so the last percent shown stays until the
    // completion reports 100.
    if (progress >= 0.99f)
        return;
    // The cast truncates: 0.987 shows 98.
    show_(static_cast<int>(progress * 100));
    platform::traceWith({"", "\n"}, tracePrefix_, outputName_, " progress : ", progress);
}

} // namespace quorvel::recorder
