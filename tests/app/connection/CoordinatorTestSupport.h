/*
 * In-memory fakes for the coordinator's records and window ports, plus builders for the BLE values
 * tests feed the fake central. FakePenRecords keeps registered and connected (mac, account) pairs
 * and a uuid-to-mac map, and appends a text line per change so tests compare changes() with
 * expected strings; add() is for setup and logs nothing. FakeCoordinatorShell turns each
 * window-side call into a line and keeps each password sheet's ending in sheets for the test to
 * call later. The logs and lookups take a mutex, since the tests call in from worker threads as
 * well as the main thread.
 */
#pragma once

#include "app/connection/CoordinatorPorts.h"
#include "fakes/FakeBluetooth.h"
#include "pen/ble/PeripheralHelper.h"
#include "platform/Clock.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quorvel::app::testing {

// Registered pens in memory, with a log of the changes.
class FakePenRecords final : public PenRecords {
public:
    // Duplicate pairs are ignored by the set; an empty uuid adds no mapping, and reusing a uuid
    // points it at the newer MAC.
    void add(const std::string& mac, const std::string& account, const std::string& uuid = {})
    {
        std::lock_guard lock(mutex_);
        pens_.insert({mac, account});
        if (!uuid.empty())
            uuids_[uuid] = mac;
    }
    bool isPenExist(std::string_view mac, std::string_view account) override
    {
        std::lock_guard lock(mutex_);
        // Matches the exact (mac, account) pair, so the same MAC under another account is absent.
        return pens_.count({std::string(mac), std::string(account)}) > 0;
    }
    std::optional<std::string> getPenMac(std::string_view uuid) override
    {
        std::lock_guard lock(mutex_);
        // Returns nullopt for a uuid never added or changed.
        if (const auto found = uuids_.find(std::string(uuid)); found != uuids_.end())
            return found->second;
        return std::nullopt;
    }
    void setPenDisconnected(std::string_view mac, std::string_view account) override
    {
        std::lock_guard lock(mutex_);
        // Only the connected mark is dropped, so the pen stays registered and reappears in
        // getDisconnectedPenMacList. The change is logged even if the pen was not marked
        // connected.
        connected_.erase({std::string(mac), std::string(account)});
        changes_.push_back("disconnected " + std::string(mac) + " " + std::string(account));
    }
    void deletePen(std::string_view mac, std::string_view account) override
    {
        std::lock_guard lock(mutex_);
        pens_.erase({std::string(mac), std::string(account)});
        changes_.push_back("delete " + std::string(mac) + " " + std::string(account));
    }
    void addMyPen(std::string_view account, std::string_view mac, std::string_view subName,
                  std::string_view uuid) override
    {
        std::lock_guard lock(mutex_);
        // Registers and marks connected in one step; the uuid goes only into the log line, not
        // into uuids_.
        pens_.insert({std::string(mac), std::string(account)});
        connected_.insert({std::string(mac), std::string(account)});
        changes_.push_back("add " + std::string(mac) + " " + std::string(account) + " \"" + std::string(subName) +
                           "\" \"" + std::string(uuid) + "\"");
    }
    void setPenConnected(std::string_view mac, std::string_view account) override
    {
        std::lock_guard lock(mutex_);
        connected_.insert({std::string(mac), std::string(account)});
        changes_.push_back("connected " + std::string(mac) + " " + std::string(account));
    }
    void changeUUIDString(std::string_view mac, std::string_view uuid) override
    {
        std::lock_guard lock(mutex_);
        // Points the uuid at the MAC; a uuid the MAC had before keeps its mapping.
        uuids_[std::string(uuid)] = std::string(mac);
        changes_.push_back("uuid " + std::string(mac) + " \"" + std::string(uuid) + "\"");
    }
    std::vector<std::string> getDisconnectedPenMacList(std::string_view account) override
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> macs;
        // Registered pens of the account not marked connected, in set order, sorted by MAC.
        // Example: u1 has a1b2c3d4e5f6 and 0a0b0c0d0e0f, a1b2c3d4e5f6 connected, giving
        // {0a0b0c0d0e0f}.
        for (const auto& pen : pens_)
            if (pen.second == account && !connected_.contains(pen))
                macs.push_back(pen.first);
        return macs;
    }
    std::vector<std::string> changes() const
    {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so a caller can compare it while other threads keep
        // appending.
        return changes_;
    }

private:
    // Mutable so the const changes() can lock it.
    mutable std::mutex mutex_;
    std::set<std::pair<std::string, std::string>> pens_;
    std::set<std::pair<std::string, std::string>> connected_;
    std::map<std::string, std::string> uuids_;
    // One line per change in call order, e.g. "disconnected <mac> <account>".
    std::vector<std::string> changes_;
};

// A connected pen's transport on a scripted device, as the central hands it over.
inline std::shared_ptr<pen::ble::PeripheralHelper> connectedTransport(platform::Scheduler& scheduler,
                                                                    const std::string& mac, const std::string& uuid,
                                                                    std::optional<std::string> name = "Zor Pen")
{
    // The name defaults to "Zor Pen" and may be nullopt for a nameless device.
    auto device = std::make_shared<pen::ble::fake::FakePeripheral>(uuid, std::move(name));
    auto transport = pen::ble::PeripheralHelper::make(device, scheduler);
    // The MAC is set directly on the transport.
    transport->setMacAddress(mac);
    return transport;
}

inline pen::ble::PeripheralInfo device(const std::string& uuid, std::optional<std::string> name = "Zor Pen",
                                       pen::ble::PeripheralState state = pen::ble::PeripheralState::disconnected)
{
    // Defaults to a named device in the disconnected state.
    return {uuid, std::move(name), state};
}

inline pen::ble::PenAdvertisementStruct advertisement(const std::string& mac)
{
    // Only mac and subName are set; every other field keeps its default.
    pen::ble::PenAdvertisementStruct advertisement;
    advertisement.mac = mac;
    advertisement.subName = "Zor Pen";
    return advertisement;
}

// The window side as a log.
class FakeCoordinatorShell final : public CoordinatorShell {
public:
    // Each override only adds a line, with the key or body after a fixed word, e.g. "alert
    // Dialog_disconnected".
    void showAlert(std::string_view key) override { add("alert " + std::string(key)); }
    void playSound(pen::SoundEffect) override { add("sound"); }
    void endSheets() override { add("end sheets"); }
    void removePassword(std::string_view account, std::string_view mac) override
    {
        const std::string key = std::string(account) + "_" + std::string(mac);
        add("remove password " + key);
        std::lock_guard lock(mutex_);
        // Also erases the entry, so storedPassword returns nullopt afterwards.
        passwords.erase(key);
    }
    void showManagementPanel() override { add("management panel"); }
    std::vector<WindowState> windows() override { return windowList; }
    std::optional<std::string> storedPassword(std::string_view account, std::string_view mac) override
    {
        std::lock_guard lock(mutex_);
        const auto found = passwords.find(std::string(account) + "_" + std::string(mac));
        // Key "<account>_<mac>", the same form removePassword erases.
        return found == passwords.end() ? std::nullopt : std::optional(found->second);
    }
    bool hasWindow() override { return inWindow; }
    std::string rightPanelKind() override { return panel; }
    void showSheetAlert(std::string_view key, int value) override
    {
        add("sheet alert " + std::string(key) + " " + std::to_string(value));
    }
    void showUserNotification(std::string_view, std::string_view, std::string_view body, bool) override
    {
        add("notify " + std::string(body));
    }
    // Keeps the sheet's ending for the test to call; the sheet asks for its controller's MAC.
    std::optional<std::string> presentPasswordSheet(pen::PenConnectingType, const std::shared_ptr<pen::PenTransport>& controller,
                                                    SheetEnded ended) override
    {
        // A null controller is logged as "none" and returns nullopt.
        const std::optional<std::string> mac = controller ? std::optional(controller->macAddress()) : std::nullopt;
        add("password sheet " + mac.value_or("none"));
        std::lock_guard lock(mutex_);
        // The stored closure passes the test's chosen SheetEnd to the coordinator's callback
        // together with the MAC captured here.
        sheets.push_back([ended, mac](SheetEnd end) { ended(end, mac); });
        return mac;
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Defaults: one main-view window whose panel matches rightPanelKind's "managementSVC".
    std::vector<WindowState> windowList{{WindowState::Content::mainView, true, "managementSVC"}};
    // By "<account>_<mac>".
    std::map<std::string, std::string> passwords;
    bool inWindow = true;
    std::string panel = "managementSVC";
    // One entry per sheet, in the order presented; sheets[i](end) ends the i-th sheet.
    std::vector<std::function<void(SheetEnd)>> sheets;

private:
    void add(std::string line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace quorvel::app::testing
