#pragma once

#include "store/files/TavoVolumes.h"
#include "views/quickaccess/QuickAccessPorts.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Which box of the quick-access panel has the focus, and what each click or answer does: a plain
// machine that takes the focus, the click and what the program answered, and returns the steps.
namespace quorvel::views {

// What the boxes ask about the recording device, in the order they need it.
class TavoAccessProbe {
public:
    virtual ~TavoAccessProbe() = default;
    virtual bool isTavoVolumeMounted() const = 0;
    // The first device volume as it is now.
    virtual std::optional<store::ZorStorageInfoData> firstTavoStorage() const = 0;
    virtual bool isBookmarkExist(const QString& path) const = 0;
    virtual bool isTavoVersionFileReadable(const QString& path) const = 0;
};

namespace focus {
// The box's focus look (the other boxes reset); it also makes the box the focused one.
struct Look {
    FocusedQuickAccessBox box;
    bool operator==(const Look&) const = default;
};
// A new view controller by its factory identifier in the right item.
struct RightItem {
    std::string_view identifier;
    bool operator==(const RightItem&) const = default;
};
// The pen list's marks and selection are cleared.
struct ClearMarks {
    bool operator==(const ClearMarks&) const = default;
};
// The modal question whether the program may read the device; its answer goes to permissionAnswered.
struct AskPermission {
    QString deviceName;
    bool operator==(const AskPermission&) const = default;
};
// The folder chooser on the device's root; its end goes to permissionPanelFinished.
struct OpenPermissionPanel {
    QString filePath;
    QString deviceName;
    bool operator==(const OpenPermissionPanel&) const = default;
};
struct SaveBookmark {
    QUrl folder;
    bool operator==(const SaveBookmark&) const = default;
};
// The alert that another folder than the device's root was chosen.
struct WrongPermission {
    QString deviceName;
    bool operator==(const WrongPermission&) const = default;
};
// The web page whose address is the key's text.
struct OpenPage {
    std::string_view key;
    bool operator==(const OpenPage&) const = default;
};
} // namespace focus

using QuickAccessEffect = std::variant<focus::Look, focus::RightItem, focus::ClearMarks, focus::AskPermission,
                                       focus::OpenPermissionPanel, focus::SaveBookmark, focus::WrongPermission,
                                       focus::OpenPage>;
using QuickAccessEffects = std::vector<QuickAccessEffect>;

class QuickAccessFocus {
public:
    // What stands in for the device's name when the panel has no record of it.
    static constexpr std::string_view defaultDeviceName = "KTR-M700";

    explicit QuickAccessFocus(const TavoAccessProbe& probe) : probe_(probe) {}

    // `tableHasSelection`: a pen row is selected (only while the list handles a selection).
    QuickAccessEffects pensBoxClicked(FocusedQuickAccessBox focused, bool tableHasSelection) const;
    QuickAccessEffects settingBoxClicked(FocusedQuickAccessBox focused) const;
    // `record`: the device as the panel noted it at the mount; `hasWindow`: the panel is in a window
    // that can carry the question.
    QuickAccessEffects tavoBoxClicked(FocusedQuickAccessBox focused, const std::optional<store::ZorStorageInfoData>& record,
                                      bool hasWindow) const;
    // `rightItemKind`: what the right item shows; none when the window has no main view.
    QuickAccessEffects permissionAnswered(bool granted, const std::optional<std::string>& rightItemKind) const;
    // `chosen`: the folder picked when the chooser ended with OK; `device`: the one it was opened on.
    QuickAccessEffects permissionPanelFinished(bool accepted, const std::optional<QUrl>& chosen, const QString& devicePath,
                                               const std::optional<store::ZorStorageInfoData>& record) const;

    static QuickAccessEffects csCenterBoxClicked() { return {focus::OpenPage{"FAQURL"}}; }
    static QuickAccessEffects ombrithBoxClicked() { return {focus::OpenPage{"ombrithURL"}}; }
    static QuickAccessEffects ombrithHelpClicked() { return {focus::OpenPage{"ombrithHelpURL"}}; }

private:
    static QuickAccessEffects tavoFocus();
    static QString deviceNameOf(const std::optional<store::ZorStorageInfoData>& record);

    const TavoAccessProbe& probe_;
};

} // namespace quorvel::views
