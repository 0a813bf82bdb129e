/*
 * Each playback connects a QMediaPlayer to its own QAudioOutput and turns the player's signals
 * into the caller's events. It reports loaded once, with the length in seconds, after both a
 * loaded status and a positive duration have arrived. Otherwise it reports failed once, on the
 * first error. settled_ lets at most one of the two fire. finished is reported on every end of
 * media. Positions are converted between the player's milliseconds and the caller's seconds.
 */
#include "bridge/QtAudioBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QString>
#include <QUrl>

namespace quorvel::bridge {
namespace {

class QtAudioPlayback final : public AudioPlayback {
public:
    QtAudioPlayback(const std::filesystem::path& file, AudioBackend::Events events) : events_(std::move(events))
    {
        player_.setAudioOutput(&output_);
        // The player is the context: once it is gone, so are these connections.
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                         [this](QMediaPlayer::MediaStatus status) { statusChanged(status); });
        // The duration can arrive before or after the loaded status, so both signals call
        // reportLoaded, which waits for the other.
        QObject::connect(&player_, &QMediaPlayer::durationChanged, &player_, [this](qint64) { reportLoaded(); });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                         [this](QMediaPlayer::Error error, const QString& text) {
                             if (settled_)
                                 return;
                             settled_ = true;
                             if (events_.failed)
                                 events_.failed(static_cast<int>(error), text.toStdString());
                         });
        player_.setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    }

    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    double currentTime() const override { return static_cast<double>(player_.position()) / 1000; }
    // 1.5 seconds becomes 1500 ms; anything below a millisecond is truncated.
    void setCurrentTime(double seconds) override { player_.setPosition(static_cast<qint64>(seconds * 1000)); }

private:
    void statusChanged(QMediaPlayer::MediaStatus status)
    {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
            loadedMedia_ = true;
            reportLoaded();
        } else if (status == QMediaPlayer::EndOfMedia && events_.finished) {
            events_.finished();
        }
    }

    // Some backends learn the length only after the media has loaded: wait for both.
    void reportLoaded()
    {
        // If the status is loaded but the duration is still 0, this returns; a later
        // durationChanged completes the report.
        if (settled_ || !loadedMedia_ || player_.duration() <= 0)
            return;
        settled_ = true;
        if (events_.loaded)
            events_.loaded(static_cast<double>(player_.duration()) / 1000);
    }

    AudioBackend::Events events_;
    QAudioOutput output_;
    QMediaPlayer player_;  // after the output, so it goes first
    bool loadedMedia_ = false;
    bool settled_ = false;
};

} // namespace

std::unique_ptr<AudioPlayback> QtAudioBackend::open(const std::filesystem::path& file, Events events)
{
    return std::make_unique<QtAudioPlayback>(file, std::move(events));
}

bool QtAudioBackend::isAvailable()
{
    // Builds a throwaway player only to ask whether a media backend exists.
    return QMediaPlayer().isAvailable();
}

} // namespace quorvel::bridge
