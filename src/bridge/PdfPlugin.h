#pragma once

#include "bridge/PageBackgroundView.h"
#include "platform/PluginLibrary.h"

#include <filesystem>
#include <string>

namespace quorvel::bridge {

// The PDF plugin as the program uses it: opened when the first canvas needs its page view.
// Main thread.
class PdfPlugin {
public:
    explicit PdfPlugin(std::filesystem::path file = platform::PluginLibrary::besideProgram(kPdfPluginFileName));

    // A page view in `parent`; null when the plugin cannot be opened, with failure() telling why.
    PageBackgroundView* makePageView(QWidget* parent);
    std::string failure() const { return library_.failure(); }

private:
    platform::PluginLibrary library_;
};

} // namespace quorvel::bridge
