#pragma once

#include <chrono>
#include <optional>

namespace quorvel::views {

// How a pen firmware update ended.
enum class PenFirmwareResult { success, refused, startFailed, noAnswer, cancelled, disconnected, downloadFailed };

// The stages of one pen firmware update: the download, the start sent to the pen, the pieces the pen
// asks for, and its end. Each event answers whether the sheet shows something new; events after
// the end change nothing, but for the pen's success after a Cancel or its silence. Main thread.
class PenFirmwareUpdateFlow {
public:
    enum class Stage { downloading, starting, transferring, ended };
    // A pen that asks for no piece this long after the start or its last piece is not coming back.
    static constexpr std::chrono::seconds silenceLimit{30};

    // The share of the file downloaded so far.
    bool downloadProgress(float percent);
    // The download ended: with the whole image the start goes to the pen, without it the update ends.
    bool downloaded(bool whole);
    // The pen asked for the piece at this share of the image.
    bool progressReceived(float percent);
    // The pen's own end: the image taken, or refused or not received. Its success also ends an
    // update that Cancel or its silence ended first: the pen's word is what its firmware is.
    bool finished(bool success);
    // The pen answered the start with an error code.
    bool startFailed(int errorCode);
    // The pen asked for nothing for silenceLimit.
    bool silent();
    // The user's Cancel, or Esc.
    bool cancel();
    // The pen's link went down.
    bool penLost();

    Stage stage() const { return stage_; }
    float percent() const { return percent_; }
    const std::optional<PenFirmwareResult>& result() const { return result_; }
    // The error code of a start that failed; 0 otherwise.
    int errorCode() const { return errorCode_; }
    // The pen is asked to stop once the start went out and the update ended without its success, so
    // that a pen that asks again gets no further piece without the cancel flag.
    bool stopsThePen() const { return startSent_ && result_ && *result_ != PenFirmwareResult::success; }
    // Whether the pen's silence is being watched: from the start on, until the end.
    bool awaitsThePen() const { return stage_ == Stage::starting || stage_ == Stage::transferring; }
    bool canCancel() const { return stage_ != Stage::ended; }
    // Ended by Cancel or silence once the start went out: the cancel flag reaches the pen only with
    // its next piece reply, so a pen that already had the last piece may still report its success.
    bool mayStillSucceed() const
    {
        return startSent_ && (result_ == PenFirmwareResult::cancelled || result_ == PenFirmwareResult::noAnswer);
    }

private:
    bool end(PenFirmwareResult result);

    Stage stage_ = Stage::downloading;
    float percent_ = 0;
    bool startSent_ = false;
    int errorCode_ = 0;
    std::optional<PenFirmwareResult> result_;
};

} // namespace quorvel::views
