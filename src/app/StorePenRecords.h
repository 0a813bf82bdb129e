/*
 * The database-backed implementation of the coordinator's PenRecords interface; every override
 * forwards to the store's functions of the same names.
 */
#pragma once

#include "app/connection/CoordinatorPorts.h"

namespace quorvel::app {

// The coordinator's registered-pen records, answered by the database.
class StorePenRecords final : public PenRecords {
public:
    bool isPenExist(std::string_view mac, std::string_view account) override;
    std::optional<std::string> getPenMac(std::string_view uuid) override;
    void setPenDisconnected(std::string_view mac, std::string_view account) override;
    void deletePen(std::string_view mac, std::string_view account) override;
    // The order of arguments differs here: account, mac, sub-name, uuid, while the other calls
    // give the mac first.
    void addMyPen(std::string_view account, std::string_view mac, std::string_view subName,
                  std::string_view uuid) override;
    void setPenConnected(std::string_view mac, std::string_view account) override;
    void changeUUIDString(std::string_view mac, std::string_view uuid) override;
    std::vector<std::string> getDisconnectedPenMacList(std::string_view account) override;
};

} // namespace quorvel::app
