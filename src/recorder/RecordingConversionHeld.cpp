// The held half of the recording conversion: whether an m4a that the recording folder holds already
// stands for a recording or a session, so that it is not converted twice.
#include "recorder/RecordingConversion.h"

#include "platform/Trace.h"

#include <algorithm>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {

namespace {

// How much shorter than its sources an m4a may run: the encoder works in whole AAC frames of 1,024
// samples (64 ms at 16 kHz). A session member that a held m4a lacks is longer than that.
constexpr double encoderPaddingSeconds = 0.1;

} // namespace

void RecordingConversion::findHeldCopy(const std::string& startText, double seconds, HeldAnswer answer)
{
    const auto held = startText.empty() ? held_.end() : held_.find(startText);
    if (held == held_.end()) {
        answer(std::nullopt);
        return;
    }
    probeHeldCopies(held->second, seconds, std::move(answer));
}

void RecordingConversion::probeHeldCopies(std::vector<std::string> candidates, double seconds, HeldAnswer answer)
{
    if (candidates.empty() || !session_->tavoPenDataDestinationURL) {
        answer(std::nullopt);
        return;
    }
    const fs::path candidate = *session_->tavoPenDataDestinationURL / candidates.front();
    queue_.probeDuration({candidate}, [this, candidates = std::move(candidates), seconds,
                                       answer = std::move(answer)](DurationProbe probe) mutable {
        if (stopped())
            return;
        // A held m4a of a session may run longer: the wipe takes a session's newest members first, so
        // a device cut short holds only its earliest.
        if (probe.seconds && *probe.seconds + encoderPaddingSeconds >= seconds) {
            answer(candidates.front());
            return;
        }
        trace("held m4a does not stand for this recording:", candidates.front(),
              probe.seconds ? std::to_string(*probe.seconds) + " s" : probe.failure.message);
        candidates.erase(candidates.begin());
        probeHeldCopies(std::move(candidates), seconds, std::move(answer));
    });
}

void RecordingConversion::keepHeldCopyFor(const std::string& made)
{
    if (session_->tavoPenDataDestinationURL)
        std::erase(session_->audioFileURLArrayForCancelTransfer, *session_->tavoPenDataDestinationURL / made);
}

} // namespace quorvel::recorder
