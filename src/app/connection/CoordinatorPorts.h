#pragma once

#include "pen/hub/PenHubShell.h"
#include "pen/parser/PenTransport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::app {

// The registered-pen records as the coordinator reaches them; the program answers from the store.
class PenRecords {
public:
    virtual ~PenRecords() = default;
    virtual bool isPenExist(std::string_view mac, std::string_view account) = 0;
    // The MAC of the first record with this Bluetooth identifier, of any account.
    virtual std::optional<std::string> getPenMac(std::string_view uuid) = 0;
    virtual void setPenDisconnected(std::string_view mac, std::string_view account) = 0;
    virtual void deletePen(std::string_view mac, std::string_view account) = 0;
    // An authorised pen: a new record, connected, or an existing one marked connected.
    virtual void addMyPen(std::string_view account, std::string_view mac, std::string_view subName,
                          std::string_view uuid) = 0;
    virtual void setPenConnected(std::string_view mac, std::string_view account) = 0;
    virtual void changeUUIDString(std::string_view mac, std::string_view uuid) = 0;
    virtual std::vector<std::string> getDisconnectedPenMacList(std::string_view account) = 0;
};

// One window of the program as the disconnection handling sees it.
struct WindowState {
    enum class Content { none, player, mainView, other };
    Content content = Content::none;
    bool isKey = false;
    // The main view's right panel by its factory identifier ("managementSVC", "penInfoSVC", ...).
    std::string rightPanel;
};

inline constexpr std::string_view kManagementPanel = "managementSVC";
inline constexpr std::string_view kPenInfoPanel = "penInfoSVC";
inline constexpr std::string_view kTavoInfoPanel = "tavoInfoVC";

// What the window side does for the coordinator, on the main thread.
class CoordinatorShell {
public:
    virtual ~CoordinatorShell() = default;
    // The product alert with the localised text of the key; returns when it is closed.
    virtual void showAlert(std::string_view key) = 0;
    virtual void playSound(pen::SoundEffect sound) = 0;
    virtual void endSheets() = 0;
    virtual void removePassword(std::string_view account, std::string_view mac) = 0;
    virtual void showManagementPanel() = 0;
    // The program's windows in their order.
    virtual std::vector<WindowState> windows() = 0;

    // What pen authorisation asks of the window side.
    virtual std::optional<std::string> storedPassword(std::string_view account, std::string_view mac) = 0;
    // Whether the main view is in a window, and its right panel's identifier.
    virtual bool hasWindow() = 0;
    virtual std::string rightPanelKind() = 0;
    // The alert titled "Quorvel" as a sheet on the main window: the localised key with one integer.
    virtual void showSheetAlert(std::string_view key, int value) = 0;
    virtual void showUserNotification(std::string_view title, std::string_view subtitle, std::string_view body,
                                      bool localizeBody) = 0;
    // How a password sheet ended, as the authorisation tells its results apart.
    enum class SheetEnd { Continue, Abort, Stop, Cancel, other };
    using SheetEnded = std::function<void(SheetEnd end, const std::optional<std::string>& sheetMac)>;
    // The password sheet for the pen behind this controller, on the main window; `ended` runs once,
    // when it ends, with the MAC the sheet asked for. Answers that MAC: none when the sheet has none
    // or no sheet was made.
    virtual std::optional<std::string> presentPasswordSheet(pen::PenConnectingType type,
                                                            const std::shared_ptr<pen::PenTransport>& controller,
                                                            SheetEnded ended) = 0;
};

} // namespace quorvel::app
