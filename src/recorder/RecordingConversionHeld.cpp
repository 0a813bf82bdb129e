// The held half of the recording conversion: whether an m4a that the recording folder holds already
// stands for a recording or a session, so that it is not converted twice.
#include "recorder/RecordingConversion.h"

#include "platform/Trace.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {

namespace {

// The exporter's m4a runs as long as its sources to within a millisecond, at every rate the device
// records: a held m4a further off than this holds another recording of the same start (a shortened
// copy put back onto the device, a recorder whose clock was reset).
constexpr double sameRunningTimeSeconds = 0.010;

} // namespace

void RecordingConversion::findHeldCopy(const std::string& startText, double seconds, bool mayRunLonger,
                                       HeldAnswer answer)
{
    const auto held = startText.empty() ? held_.end() : held_.find(startText);
    if (held == held_.end()) {
        answer(std::nullopt);
        return;
    }
    probeHeldCopies(held->second, seconds, mayRunLonger, std::move(answer));
}

void RecordingConversion::probeHeldCopies(std::vector<std::string> candidates, double seconds, bool mayRunLonger,
                                          HeldAnswer answer)
{
    if (candidates.empty() || !session_->tavoPenDataDestinationURL) {
        answer(std::nullopt);
        return;
    }
    const fs::path candidate = *session_->tavoPenDataDestinationURL / candidates.front();
    queue_.probeDuration({candidate}, [this, candidates = std::move(candidates), seconds, mayRunLonger,
                                       answer = std::move(answer)](DurationProbe probe) mutable {
        if (stopped())
            return;
        const bool standsIn = probe.seconds
            && (mayRunLonger ? *probe.seconds + sameRunningTimeSeconds >= seconds
                             : std::abs(*probe.seconds - seconds) <= sameRunningTimeSeconds);
        if (standsIn) {
            answer(candidates.front());
            return;
        }
        trace("held m4a does not stand for this recording:", candidates.front(),
              probe.seconds ? std::to_string(*probe.seconds) + " s" : probe.failure.message);
        candidates.erase(candidates.begin());
        probeHeldCopies(std::move(candidates), seconds, mayRunLonger, std::move(answer));
    });
}

void RecordingConversion::keepHeldCopyFor(const std::string& made)
{
    if (session_->tavoPenDataDestinationURL)
        std::erase(session_->audioFileURLArrayForCancelTransfer, *session_->tavoPenDataDestinationURL / made);
}

} // namespace quorvel::recorder
