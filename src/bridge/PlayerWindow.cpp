/*
 * Builds the floating player window and serves as the view of its audio model: clicks and user
 * slider moves go to the model as actions, and the model calls back to set the slider, the two
 * time texts and the play or pause icon. The model works in seconds, while the slider holds whole
 * milliseconds. The first show opens the link set beforehand, a "playerVCInitAudioPlayer"
 * notification re-points an open window, and closing closes the model.
 */
#include "bridge/PlayerWindow.h"

#include "bridge/PlayerSlider.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "shell/controls/Theme.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

#include <climits>
#include <cmath>

namespace quorvel::bridge {
namespace {

constexpr QSize kWindowSize{360, 80};
constexpr QSize kButtonSize{32, 32};

// The slider counts milliseconds; a recording longer than an int holds shows as that long.
int sliderMilliseconds(double seconds)
{
    // Non-finite, zero and negative durations give 0; 2.5 s gives 2500, and a duration past
    // INT_MAX milliseconds is capped at INT_MAX.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return static_cast<int>(std::min(seconds * 1000, static_cast<double>(INT_MAX)));
}

QLabel* timeLabel(const char* objectName, QWidget* parent)
{
    // Shows the text for zero seconds until the model sets the times.
    auto* label = new QLabel(QString::fromStdString(hoursMinutesSeconds(0)), parent);
    label->setObjectName(objectName);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shell::Theme::color("#F3").value_or(Qt::darkGray));
    label->setPalette(palette);
    return label;
}

} // namespace

// The model's folder function reads the defaults afresh on each call; it captures the referenced
// UserDefaults itself rather than the by-value Services, so that object must outlive the window.
PlayerWindow::PlayerWindow(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint),
      model_({services.backend, services.scheduler,
              [&defaults = services.defaults] { return recordingFolderIn(defaults); }},
             *this)
{
    setObjectName("playerVC");
    // Closing deletes the window on a later turn, which is why open_ tracks the span in between.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kTitle));
    setFixedSize(kWindowSize);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, shell::Theme::color("#Bg2").value_or(Qt::white));
    setPalette(palette);

    audioControllerImageButton_ = new QPushButton(this);
    audioControllerImageButton_->setObjectName("audioControllerImageButton");
    audioControllerImageButton_->setFlat(true);
    audioControllerImageButton_->setFixedSize(kButtonSize);
    audioControllerImageButton_->setIconSize(kButtonSize);
    audioControllerImageButton_->setFocusPolicy(Qt::NoFocus);
    // Sets the initial play icon; it needs the button made just above.
    showPlaying(false);
    slider_ = new PlayerSlider(this);
    slider_->setObjectName("playerSlider");
    slider_->setTracking(true);  // continuous: every step of a drag seeks
    playTimeTextField_ = timeLabel("playTimeTextField", this);
    fullTimeTextField_ = timeLabel("fullTimeTextField", this);

    // The button beside the slider, the two times under the slider's ends.
    auto* times = new QHBoxLayout;
    times->setContentsMargins(4, 0, 4, 0);
    times->addWidget(playTimeTextField_);
    times->addStretch(1);
    times->addWidget(fullTimeTextField_);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(2);
    layout->addWidget(audioControllerImageButton_, 0, 0);
    layout->addWidget(slider_, 0, 1);
    layout->addLayout(times, 1, 1);

    connect(audioControllerImageButton_, &QPushButton::clicked, this,
            [this] { model_.audioControllerImageButtonAction(); });
    // The timer's updates are made with signals blocked, so only the user's moves seek.
    connect(slider_, &QSlider::valueChanged, this, &PlayerWindow::sliderMoved);
    // The observer is held in a member so it is removed with the window, or earlier on close.
    initObserver_ = platform::ScopedObserver(services.notifications,
                                             std::string(shell::notification::playerVCInitAudioPlayer),
                                             [this](const platform::Notification& note) { playerShouldInit(note); });
}

PlayerWindow::~PlayerWindow() = default;

void PlayerWindow::setReceivedOmbrithDictionary(LinkDictionary dictionary)
{
    model_.setReceivedOmbrithDictionary(std::move(dictionary));
}

std::optional<std::filesystem::path> PlayerWindow::recordingFolderIn(const platform::UserDefaults& defaults)
{
    const auto text = defaults.stringForKey(shell::defaultsKey::tavoPenDataDestination);
    if (!text || text->empty())
        return std::nullopt;
    const QUrl url(QString::fromStdString(*text));
    if (url.isLocalFile())
        return std::filesystem::path(url.toLocalFile().toStdString());
    const std::filesystem::path path(*text);
    if (path.is_absolute())
        return path;
    return std::nullopt;
}

void PlayerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show opens the player; later shows, e.g. after minimising, just bring it to
    // the front.
    if (!loaded_) {
        loaded_ = true;
        model_.initAudioPlayer();
    }
    raise();
    activateWindow();
}

void PlayerWindow::closeEvent(QCloseEvent* event)
{
    // Cleared first so openPlayerWindows skips this window while it waits for deletion, and the
    // observer is dropped so a later notification cannot open the player again.
    open_ = false;
    initObserver_.reset();
    model_.close();
    event->accept();
}

void PlayerWindow::playerShouldInit(const platform::Notification& notification)
{
    const auto found = notification.userInfo.find(shell::userInfoKey::ombrithDict);
    const auto text = found == notification.userInfo.end() ? std::nullopt
                                                            : platform::valueAs<std::string>(found->second);
    auto dictionary = text ? linkDictionary(*text) : std::nullopt;
    // A missing key, a value that is not a string, or text that does not parse as a link all end
    // here.
    if (!dictionary) {
        platform::trace("playerVCInitAudioPlayer without a link dictionary; ignored");
        return;
    }
    model_.setReceivedOmbrithDictionary(std::move(*dictionary));
    // Opens at once at the new link, unlike the constructor path, which waits for the first show.
    model_.initAudioPlayer();
}

void PlayerWindow::sliderMoved(int milliseconds)
{
    // E.g. a knob at 1500 ms seeks to 1.5 s.
    model_.sliderChangedAction(static_cast<double>(milliseconds) / 1000);
}

void PlayerWindow::setSliderRange(double maximumSeconds)
{
    // Blocked so that a value clamped by the new range does not seek.
    const QSignalBlocker blocker(slider_);
    slider_->setRange(0, sliderMilliseconds(maximumSeconds));
}

void PlayerWindow::setSliderValue(double seconds)
{
    if (slider_->isSliderDown())
        return;  // the knob stays under the user's pointer
    const QSignalBlocker blocker(slider_);
    slider_->setValue(sliderMilliseconds(seconds));
    slider_->update();
}

void PlayerWindow::setPlayTimeText(const std::string& text)
{
    playTimeTextField_->setText(QString::fromStdString(text));
}

void PlayerWindow::setFullTimeText(const std::string& text)
{
    fullTimeTextField_->setText(QString::fromStdString(text));
}

void PlayerWindow::showPlaying(bool playing)
{
    // A missing icon leaves the previous one in place.
    if (const auto icon = shell::Theme::icon(playing ? "btn-pause" : "btn-play"))
        audioControllerImageButton_->setIcon(*icon);
}

} // namespace quorvel::bridge
