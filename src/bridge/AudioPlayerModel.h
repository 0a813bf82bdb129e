#pragma once

#include "bridge/AudioBackend.h"
#include "bridge/LinkCommands.h"
#include "platform/Clock.h"
#include "platform/RepeatingTimer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::bridge {

// What an audio link names: a recording in the account's recording folder and a position in it.
struct AudioPlayData {
    std::string fileName;
    double playTimeSec = 0;
    double fullTimeSec = 0;
};

// "HH : MM : SS" of a number of seconds, each part cut toward zero; "00 : 00 : 00" for a length
// that is not a finite number.
std::string hoursMinutesSeconds(double seconds);

// What the player window shows; the model tells it. Main thread.
class PlayerView {
public:
    virtual ~PlayerView() = default;
    virtual void setSliderRange(double maximumSeconds) = 0;
    // Moves the knob only: never seeks.
    virtual void setSliderValue(double seconds) = 0;
    virtual void setPlayTimeText(const std::string& text) = 0;
    virtual void setFullTimeText(const std::string& text) = 0;
    virtual void showPlaying(bool playing) = 0;  // the button's image
};

// The player's decisions: which recording to open, when a newly opened one takes over, play and
// pause, the 0.1-second display timer, seeking. The window shows and forwards. Main thread.
class AudioPlayerModel {
public:
    struct Services {
        AudioBackend& backend;
        platform::Scheduler& scheduler;
        // The account's recording folder ("tavoPenDataDestination"); nothing when it is not set.
        std::function<std::optional<std::filesystem::path>()> recordingFolder;
    };

    AudioPlayerModel(Services services, PlayerView& view);
    ~AudioPlayerModel();
    AudioPlayerModel(const AudioPlayerModel&) = delete;
    AudioPlayerModel& operator=(const AudioPlayerModel&) = delete;

    void setReceivedOmbrithDictionary(LinkDictionary dictionary);
    const LinkDictionary& receivedOmbrithDictionary() const { return receivedOmbrithDictionary_; }

    // Opens the link's recording; once it has loaded it replaces the one playing and plays from
    // half a second before the link's position. A failure leaves the one playing as it was.
    void initAudioPlayer();
    // The play and pause button.
    void audioControllerImageButtonAction();
    // The user moved the slider.
    void sliderChangedAction(double seconds);
    // Stops the timer and releases the recording, ending playback.
    void close();

    bool isPlaying() const { return isPlaying_; }
    bool hasAudioPlayer() const { return audioPlayer_ != nullptr; }
    bool isLoading() const { return loading_ != nullptr; }
    bool isTimerRunning() const { return timer_.isRunning(); }
    const std::optional<AudioPlayData>& audioData() const { return audioData_; }

    static constexpr platform::Duration kTimerInterval{100};
    static constexpr double kLeadInSeconds = 0.5;

private:
    AudioPlayData parseAudioPlayData() const;
    void loaded(double durationSeconds);
    void failed(int code, const std::string& text);
    void finished();
    void startTimer();
    void invalidateTimer();
    void tick();

    Services services_;
    PlayerView& view_;
    LinkDictionary receivedOmbrithDictionary_;
    std::optional<AudioPlayData> audioData_;
    std::unique_ptr<AudioPlayback> audioPlayer_;
    std::unique_ptr<AudioPlayback> loading_;
    std::optional<AudioPlayData> loadingData_;
    platform::RepeatingTimer timer_;
    bool isPlaying_ = false;
    // Closures from the backend and the scheduler check this, so none outlives the model.
    std::shared_ptr<AudioPlayerModel*> self_;
};

} // namespace quorvel::bridge
