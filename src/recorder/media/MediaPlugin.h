#pragma once

#include "platform/PluginLibrary.h"
#include "recorder/media/RecordingExporter.h"
#include "sync/core/RecordingDuration.h"

#include <filesystem>
#include <mutex>

namespace quorvel::recorder {

class MediaBackend;

// The media plugin as the program uses it: conversion and running times on FFmpeg, opened on the
// first call that needs them, so that a start loads none of FFmpeg. Without a usable plugin every
// call fails with the reason (traced once) and nothing else breaks. The export worker and the
// synchronisation's queue may call at the same time. The plugin stays loaded for the process.
class MediaPlugin final : public RecordingExporter, public sync::RecordingDuration {
public:
    explicit MediaPlugin(std::filesystem::path file = besideProgram());

    // The plugin's place: beside the running program; empty when that is unknown.
    static std::filesystem::path besideProgram();

    // Whether conversion can work: false once opening failed, or while there is no file to open.
    // Opens nothing itself.
    bool available() const;

    DurationProbe probeDuration(const std::vector<std::filesystem::path>& sources) override;
    ExportResult exportM4a(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& output,
                           ExportControl& control) override;
    std::optional<std::int64_t> durationMicroseconds(const std::filesystem::path& recording) override;

private:
    // The backend, opening the plugin on the first call; null with `failure` set when it cannot.
    MediaBackend* backend(ExportFailure& failure);

    platform::PluginLibrary library_;
    std::mutex opening_;
    bool opened_ = false;
    MediaBackend* backend_ = nullptr;
    ExportFailure failure_;
};

} // namespace quorvel::recorder
