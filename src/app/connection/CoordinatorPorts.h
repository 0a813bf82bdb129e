#pragma once

#include "pen/hub/PenHubShell.h"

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
};

} // namespace quorvel::app
