#pragma once

#include "bridge/AudioPlayerModel.h"
#include "platform/NotificationCenter.h"

#include <QWidget>

#include <filesystem>
#include <optional>

class QLabel;
class QPushButton;

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::bridge {

class PlayerSlider;

// The small floating audio player: play and pause, a position slider and two time texts. It stays
// above other windows, cannot be resized, and closing it ends playback and deletes it. An open
// player follows "playerVCInitAudioPlayer" to the link in its "ombrithDict" (a link text).
class PlayerWindow final : public QWidget, private PlayerView {
    Q_OBJECT
public:
    struct Services {
        AudioBackend& backend;
        platform::Scheduler& scheduler;
        platform::NotificationCenter& notifications;
        // Read for "tavoPenDataDestination" each time a recording opens.
        const platform::UserDefaults& defaults;
    };

    explicit PlayerWindow(Services services, QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // The link to play; set before the window is first shown, which opens it.
    void setReceivedOmbrithDictionary(LinkDictionary dictionary);
    // False once the window has closed (it is deleted on a later turn).
    bool isOpen() const { return open_; }
    const AudioPlayerModel& model() const { return model_; }

    // The account's recording folder: the user default "tavoPenDataDestination", a folder URL or path.
    static std::optional<std::filesystem::path> recordingFolderIn(const platform::UserDefaults& defaults);

    static constexpr const char* kTitle = "Quorvel Audio Player";

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void playerShouldInit(const platform::Notification& notification);
    void sliderMoved(int milliseconds);

    void setSliderRange(double maximumSeconds) override;
    void setSliderValue(double seconds) override;
    void setPlayTimeText(const std::string& text) override;
    void setFullTimeText(const std::string& text) override;
    void showPlaying(bool playing) override;

    QPushButton* audioControllerImageButton_ = nullptr;
    PlayerSlider* slider_ = nullptr;
    QLabel* playTimeTextField_ = nullptr;
    QLabel* fullTimeTextField_ = nullptr;
    AudioPlayerModel model_;
    platform::ScopedObserver initObserver_;
    bool loaded_ = false;
    bool open_ = true;
};

} // namespace quorvel::bridge
