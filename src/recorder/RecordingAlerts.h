#pragma once

#include <string>

namespace quorvel::recorder {

// The alerts of the recording conversion; the import sheet shows them. Main thread.
class RecordingAlerts {
public:
    virtual ~RecordingAlerts() = default;
    // "Tavo_dataTransferError_requestRetry" with the failure's code; the import stays open.
    virtual void showRequestRetryAlert(const std::string& code) = 0;
    // The same text with "Audio File Size Error"; once dismissed the import ends with Cancel.
    virtual void showAudioFileSizeErrorAlert() = 0;
};

} // namespace quorvel::recorder
