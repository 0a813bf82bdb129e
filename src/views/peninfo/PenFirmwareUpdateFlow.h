#pragma once

#include <optional>

namespace quorvel::views {

// How a pen firmware update ended.
enum class PenFirmwareResult { success, refused, disconnected, downloadFailed };

// The stages of one pen firmware update: the download, the start sent to the pen, the pieces the pen
// asks for, and its end. Each event answers whether the sheet shows something new; events after
// the end change nothing. Main thread.
class PenFirmwareUpdateFlow {
public:
    enum class Stage { downloading, starting, transferring, ended };

    // The download ended: with the whole image the start goes to the pen, without it the update ends.
    bool downloaded(bool whole);
    // The pen asked for the piece at this share of the image.
    bool progressReceived(float percent);
    // The pen's own end: the image taken, or refused or not received.
    bool finished(bool success);
    // The pen's link went down.
    bool penLost();

    Stage stage() const { return stage_; }
    float percent() const { return percent_; }
    const std::optional<PenFirmwareResult>& result() const { return result_; }
    // Until the start went out; after it the pen decides.
    bool canCancel() const { return stage_ == Stage::downloading; }

private:
    bool end(PenFirmwareResult result);

    Stage stage_ = Stage::downloading;
    float percent_ = 0;
    std::optional<PenFirmwareResult> result_;
};

} // namespace quorvel::views
