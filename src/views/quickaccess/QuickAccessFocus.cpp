#include "views/quickaccess/QuickAccessFocus.h"

#include "platform/Trace.h"
#include "shell/window/StoryboardFactory.h"

namespace quorvel::views {
namespace {
using platform::trace;
namespace storyboard = shell::storyboard;
} // namespace

QString QuickAccessFocus::deviceNameOf(const std::optional<store::ZorStorageInfoData>& record)
{
    return record ? record->deviceName : QString::fromLatin1(defaultDeviceName.data(), qsizetype(defaultDeviceName.size()));
}

QuickAccessEffects QuickAccessFocus::tavoFocus()
{
    return {focus::ClearMarks{}, focus::Look{FocusedQuickAccessBox::TavoBox}, focus::RightItem{storyboard::tavoInfoVC}};
}

QuickAccessEffects QuickAccessFocus::pensBoxClicked(FocusedQuickAccessBox focused, bool tableHasSelection) const
{
    if (focused != FocusedQuickAccessBox::QuorvelBox) {
        QuickAccessEffects effects{focus::Look{FocusedQuickAccessBox::QuorvelBox}};
        // A selection being handled puts the pen's own panel on the right.
        if (!tableHasSelection)
            effects.emplace_back(focus::RightItem{storyboard::managementSVC});
        return effects;
    }
    if (tableHasSelection)
        return {};
    return {focus::ClearMarks{}, focus::RightItem{storyboard::managementSVC}};
}

QuickAccessEffects QuickAccessFocus::settingBoxClicked(FocusedQuickAccessBox focused) const
{
    // A second click keeps the pane the user is working in.
    if (focused == FocusedQuickAccessBox::SettingBox)
        return {};
    return {focus::ClearMarks{}, focus::Look{FocusedQuickAccessBox::SettingBox}, focus::RightItem{storyboard::settingSVC}};
}

QuickAccessEffects QuickAccessFocus::tavoBoxClicked(FocusedQuickAccessBox focused,
                                                    const std::optional<store::ZorStorageInfoData>& record,
                                                    bool hasWindow) const
{
    if (!probe_.isTavoVolumeMounted()) {
        // The device panel shows that no device is there, each time it is asked.
        trace("Tavo volume is not mounted");
        return tavoFocus();
    }
    if (focused == FocusedQuickAccessBox::TavoBox)
        return {};
    if (record) {
        const bool bookmarked = probe_.isBookmarkExist(record->filePath);
        trace(bookmarked ? "Tavo bookmark exists" : "Tavo bookmark does not exist");
        const bool readable = probe_.isTavoVersionFileReadable(record->filePath);
        trace(readable ? "Tavo version file is readable" : "Tavo version file is not readable");
        if (bookmarked && readable)
            return tavoFocus();
    }
    trace("Tavo permission is needed");
    if (!hasWindow) {
        trace("currentWindow is nil... return");
        return {};
    }
    return {focus::AskPermission{deviceNameOf(record)}};
}

QuickAccessEffects QuickAccessFocus::permissionAnswered(bool granted, const std::optional<std::string>& rightItemKind) const
{
    if (!granted) {
        trace("Tavo permission refused");
        // The settings pane stays where it is; anything else makes way for the management panel.
        if (rightItemKind && *rightItemKind != storyboard::settingSVC)
            return {focus::RightItem{storyboard::managementSVC}};
        return {};
    }
    // The device may have gone while the question was open.
    const auto device = probe_.firstTavoStorage();
    if (!device)
        return {};
    return {focus::OpenPermissionPanel{device->filePath, device->deviceName}};
}

QuickAccessEffects QuickAccessFocus::permissionPanelFinished(bool accepted, const std::optional<QUrl>& chosen,
                                                             const QString& devicePath,
                                                             const std::optional<store::ZorStorageInfoData>& record) const
{
    if (!accepted) {
        trace("not allowed");
        return {};
    }
    trace("chosen folder: " + (chosen ? store::urlText(*chosen).toStdString() : std::string("none")));
    // Only the device's root, exactly as its URL reads, is the consent asked for.
    if (chosen && store::urlText(*chosen) == devicePath) {
        QuickAccessEffects effects{focus::SaveBookmark{*chosen}};
        for (auto& effect : tavoFocus())
            effects.push_back(std::move(effect));
        return effects;
    }
    return {focus::WrongPermission{deviceNameOf(record)}};
}

} // namespace quorvel::views
