#pragma once

#include "recorder/media/AudioSource.h"
#include "recorder/media/RecordingExporter.h"

namespace quorvel::recorder {

// The real exporter on FFmpeg: sources in join order, streamed packet by packet, decoded whatever
// their codec, resampled to the first source's rate and channels and encoded as one AAC track into a
// hidden temporary file beside the output, which is renamed into place only when complete.
class M4aExporter final : public RecordingExporter {
public:
    explicit M4aExporter(SourceRead read = systemSourceRead());

    DurationProbe probeDuration(const std::vector<std::filesystem::path>& sources) override;
    ExportResult exportM4a(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& output,
                           ExportControl& control) override;

private:
    SourceRead read_;
};

} // namespace quorvel::recorder
