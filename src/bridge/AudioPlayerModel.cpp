/*
 * Model of the audio player window: it reads a link's file name and position, opens that recording
 * through the backend, and lets it take over only once it reports loaded. The recording playing
 * and the one still loading are kept apart, so a failure leaves playback alone. Backend events
 * reach the model through weak handles on self_, and the 0.1-second timer copies the player's
 * position to the view while it plays.
 */
#include "bridge/AudioPlayerModel.h"

#include "platform/LeafName.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "store/records/RectText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace quorvel::bridge {

// Each part is cut toward zero on its own: 3725.9 gives 1 hour, fmod 125.9 / 60 gives 2 minutes,
// fmod 5.9 gives 5 seconds, so the text is "01 : 02 : 05".
std::string hoursMinutesSeconds(double seconds)
{
    // Beyond this a part would not fit a long; nothing plays that long.
    constexpr double kLongest = 1e15;
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLongest)
        seconds = 0;
    const auto hours = static_cast<long>(seconds / 3600);
    const auto minutes = static_cast<long>(std::fmod(seconds, 3600) / 60);
    const auto secs = static_cast<long>(std::fmod(seconds, 60));
    char text[80];
    std::snprintf(text, sizeof text, "%02ld : %02ld : %02ld", hours, minutes, secs);
    return text;
}

// timer_ is built from services_.scheduler after services_ has been moved in, which works only
// because services_ is declared before timer_.
AudioPlayerModel::AudioPlayerModel(Services services, PlayerView& view)
    : services_(std::move(services)), view_(view), timer_(services_.scheduler), self_(std::make_shared<AudioPlayerModel*>(this))
{
}

AudioPlayerModel::~AudioPlayerModel()
{
    // Stops the timer and releases both playbacks before the members go, so no tick runs on a
    // released player.
    close();
}

void AudioPlayerModel::setReceivedOmbrithDictionary(LinkDictionary dictionary)
{
    receivedOmbrithDictionary_ = std::move(dictionary);
}

AudioPlayData AudioPlayerModel::parseAudioPlayData() const
{
    // A missing key reads as empty text.
    const auto text = [this](std::string_view key) {
        const auto found = receivedOmbrithDictionary_.find(key);
        return found == receivedOmbrithDictionary_.end() ? std::string() : found->second;
    };
    AudioPlayData data;
    data.fileName = text("fileName");
    // Whole text only: "1500" reads, " 1500", "0x10", "inf" and "abc" start at 0.
    const double milliseconds = store::readDecimal(text("playTimeMs")).value_or(0);
    // Milliseconds to seconds: "1500" becomes 1.5.
    data.playTimeSec = std::isfinite(milliseconds) ? milliseconds / 1000 : 0;
    return data;
}

void AudioPlayerModel::initAudioPlayer()
{
    AudioPlayData data = parseAudioPlayData();
    // The folder function may be unset; that is treated like an unset folder.
    const auto folder = services_.recordingFolder ? services_.recordingFolder() : std::nullopt;
    if (!folder) {
        platform::trace("audio player: no recording folder");
        return;
    }
    // The name comes from a link text: it must name a file inside the recording folder.
    if (!platform::isSafeLeafName(data.fileName)) {
        platform::trace("audio player: cannot open, code", EINVAL, "not a file name:", data.fileName);
        return;
    }
    std::error_code error;
    const auto file = std::filesystem::absolute(*folder / data.fileName, error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        platform::trace("audio player: cannot open, code", ENOENT, "no such recording:", file.string());
        return;
    }
    AudioBackend::Events events;
    // The handlers hold only weak handles to self_, so an event that comes after the model is gone
    // does nothing.
    events.loaded = [self = std::weak_ptr(self_)](double duration) {
        if (const auto model = self.lock())
            (*model)->loaded(duration);
    };
    events.failed = [self = std::weak_ptr(self_)](int code, const std::string& text) {
        if (const auto model = self.lock())
            (*model)->failed(code, text);
    };
    events.finished = [self = std::weak_ptr(self_)] {
        if (const auto model = self.lock())
            (*model)->finished();
    };
    // A newer request replaces one still loading.
    loadingData_ = std::move(data);
    // Assigning loading_ releases any playback still loading, which silences its events, so only
    // the newest request can report back.
    loading_ = services_.backend.open(file, std::move(events));
}

void AudioPlayerModel::loaded(double durationSeconds)
{
    // After close() or a failure nothing is pending, so a late event is dropped.
    if (!loading_)
        return;
    // The earlier recording goes now, which ends its playback.
    audioPlayer_ = std::move(loading_);
    audioData_ = std::move(loadingData_);
    loadingData_.reset();
    audioData_->fullTimeSec = durationSeconds;
    // Cleared so that the toggle at the end always starts playback.
    isPlaying_ = false;
    // A duration that is not a finite number leaves the slider with a range of 0.
    view_.setSliderRange(std::isfinite(durationSeconds) ? durationSeconds : 0);
    view_.setFullTimeText(hoursMinutesSeconds(durationSeconds));
    // Starts half a second early, never before 0: a link at 12 s starts at 11.5 s, one at 0.3 s at
    // 0.
    const double start = std::max(0.0, audioData_->playTimeSec - kLeadInSeconds);
    audioPlayer_->setCurrentTime(start);
    // The knob is set from what the player reports, not from the value asked for.
    view_.setSliderValue(audioPlayer_->currentTime());
    audioControllerImageButtonAction();
}

void AudioPlayerModel::failed(int code, const std::string& text)
{
    platform::trace("audio player: cannot open, code", code, text);
    // Released on a later turn: this call comes from inside the failing player.
    platform::postToMain([doomed = std::shared_ptr<AudioPlayback>(std::move(loading_))] {});
    loadingData_.reset();
}

void AudioPlayerModel::finished()
{
    // Without a recording there is nothing to pause.
    if (!audioPlayer_)
        return;
    // The display timer keeps running and keeps showing where the player stands.
    audioPlayer_->pause();
    view_.showPlaying(false);
    // The next button press plays again.
    isPlaying_ = false;
}

void AudioPlayerModel::audioControllerImageButtonAction()
{
    // Before any recording has loaded the button does nothing.
    if (!audioPlayer_)
        return;
    if (!isPlaying_) {
        audioPlayer_->play();
        startTimer();
        view_.showPlaying(true);
        isPlaying_ = true;
    } else {
        audioPlayer_->pause();
        // Pausing stops the display, so the shown time stays where it paused.
        invalidateTimer();
        view_.showPlaying(false);
        isPlaying_ = false;
    }
}

void AudioPlayerModel::sliderChangedAction(double seconds)
{
    // The time text follows the slider even when no recording is open.
    view_.setPlayTimeText(hoursMinutesSeconds(seconds));
    if (audioPlayer_)
        audioPlayer_->setCurrentTime(seconds);
}

void AudioPlayerModel::close()
{
    isPlaying_ = false;
    // The timer stops before the player is released, so its tick never finds a released player;
    // when it is not running this only leaves a trace.
    invalidateTimer();
    audioPlayer_.reset();
    loading_.reset();
    loadingData_.reset();
}

void AudioPlayerModel::startTimer()
{
    // The closure captures this directly; the destructor's close() stops the timer before the
    // model goes.
    timer_.start(kTimerInterval, [this] { tick(); });
}

void AudioPlayerModel::invalidateTimer()
{
    if (!timer_.isRunning())
        platform::trace("audio player: no timer to stop");
    timer_.stop();
}

void AudioPlayerModel::tick()
{
    // A tick with no recording stops its own timer.
    if (!audioPlayer_) {
        platform::trace("audio player: no recording; the timer stops");
        invalidateTimer();
        return;
    }
    const double now = audioPlayer_->currentTime();
    view_.setPlayTimeText(hoursMinutesSeconds(now));
    // setSliderValue only moves the knob, so this does not seek back into sliderChangedAction.
    view_.setSliderValue(now);
}

} // namespace quorvel::bridge
