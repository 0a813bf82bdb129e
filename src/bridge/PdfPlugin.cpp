/*
 * Wraps the plugin library, opened with the versioned entry name, and makes each page view through
 * that entry or traces why it cannot.
 */
#include "bridge/PdfPlugin.h"

#include "platform/Trace.h"

namespace quorvel::bridge {

PdfPlugin::PdfPlugin(std::filesystem::path file) : library_(std::move(file), kPageBackgroundViewEntry) {}

PageBackgroundView* PdfPlugin::makePageView(QWidget* parent)
{
    if (auto entry = library_.entryAs<PageBackgroundViewEntry>())
        return entry(parent);
    platform::trace("notebook pages cannot be shown:", library_.failure());
    return nullptr;
}

} // namespace quorvel::bridge
