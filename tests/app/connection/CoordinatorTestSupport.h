#pragma once

#include "app/connection/CoordinatorPorts.h"
#include "fakes/FakeBluetooth.h"
#include "pen/ble/PeripheralHelper.h"
#include "platform/Clock.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quorvel::app::testing {

// Registered pens in memory, with a log of the changes.
class FakePenRecords final : public PenRecords {
public:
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
        return pens_.count({std::string(mac), std::string(account)}) > 0;
    }
    std::optional<std::string> getPenMac(std::string_view uuid) override
    {
        std::lock_guard lock(mutex_);
        if (const auto found = uuids_.find(std::string(uuid)); found != uuids_.end())
            return found->second;
        return std::nullopt;
    }
    void setPenDisconnected(std::string_view mac, std::string_view account) override
    {
        std::lock_guard lock(mutex_);
        changes_.push_back("disconnected " + std::string(mac) + " " + std::string(account));
    }
    void deletePen(std::string_view mac, std::string_view account) override
    {
        std::lock_guard lock(mutex_);
        pens_.erase({std::string(mac), std::string(account)});
        changes_.push_back("delete " + std::string(mac) + " " + std::string(account));
    }
    std::vector<std::string> changes() const
    {
        std::lock_guard lock(mutex_);
        return changes_;
    }

private:
    mutable std::mutex mutex_;
    std::set<std::pair<std::string, std::string>> pens_;
    std::map<std::string, std::string> uuids_;
    std::vector<std::string> changes_;
};

// A connected pen's transport on a scripted device, as the central hands it over.
inline std::shared_ptr<pen::ble::PeripheralHelper> connectedTransport(platform::Scheduler& scheduler,
                                                                    const std::string& mac, const std::string& uuid,
                                                                    std::optional<std::string> name = "Zor Pen")
{
    auto device = std::make_shared<pen::ble::fake::FakePeripheral>(uuid, std::move(name));
    auto transport = pen::ble::PeripheralHelper::make(device, scheduler);
    transport->setMacAddress(mac);
    return transport;
}

inline pen::ble::PeripheralInfo device(const std::string& uuid, std::optional<std::string> name = "Zor Pen",
                                       pen::ble::PeripheralState state = pen::ble::PeripheralState::disconnected)
{
    return {uuid, std::move(name), state};
}

inline pen::ble::PenAdvertisementStruct advertisement(const std::string& mac)
{
    pen::ble::PenAdvertisementStruct advertisement;
    advertisement.mac = mac;
    advertisement.subName = "Zor Pen";
    return advertisement;
}

// The window side as a log.
class FakeCoordinatorShell final : public CoordinatorShell {
public:
    void showAlert(std::string_view key) override { add("alert " + std::string(key)); }
    void playSound(pen::SoundEffect) override { add("sound"); }
    void endSheets() override { add("end sheets"); }
    void removePassword(std::string_view account, std::string_view mac) override
    {
        add("remove password " + std::string(account) + "_" + std::string(mac));
    }
    void showManagementPanel() override { add("management panel"); }
    std::vector<WindowState> windows() override { return windowList; }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<WindowState> windowList{{WindowState::Content::mainView, true, "managementSVC"}};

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
