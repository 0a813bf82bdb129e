#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvel::platform {

// A plugin of the program: a shared object beside it that carries a heavy library (FFmpeg,
// QtWebEngine, QtPdf), opened on the first call that needs it, so that a start loads none of them.
// Opened once and never closed: those libraries keep state of their own until the process ends.
// Thread-safe.
class PluginLibrary {
public:
    PluginLibrary(std::filesystem::path file, std::string entryName);

    // A plugin's place: beside the running program; empty when that is unknown.
    static std::filesystem::path besideProgram(std::string_view fileName);

    // Whether opening can work: false once it failed, or while there is no file. Opens nothing.
    bool available() const;
    // The plugin's entry function, opening the plugin on the first call; null when it cannot,
    // with failure() saying why.
    void* entry();
    template <typename Entry>
    Entry entryAs()
    {
        return reinterpret_cast<Entry>(entry());
    }
    std::string failure() const;

private:
    const std::filesystem::path file_;
    const std::string entryName_;
    mutable std::mutex opening_;
    bool opened_ = false;
    void* entry_ = nullptr;
    std::string failure_;
};

} // namespace quorvel::platform
