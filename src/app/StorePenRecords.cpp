/*
 * Each method passes its arguments unchanged to the store function of the same name and returns
 * its result, so the coordinator reaches the registered-pen database only through the PenRecords
 * interface.
 */
#include "app/StorePenRecords.h"

#include "store/RegisteredPens.h"

namespace quorvel::app {

bool StorePenRecords::isPenExist(std::string_view mac, std::string_view account)
{
    return store::isPenExist(mac, account);
}

std::optional<std::string> StorePenRecords::getPenMac(std::string_view uuid)
{
    return store::getPenMac(uuid);
}

void StorePenRecords::setPenDisconnected(std::string_view mac, std::string_view account)
{
    store::setPenDisconnected(mac, account);
}

void StorePenRecords::deletePen(std::string_view mac, std::string_view account)
{
    store::deletePen(mac, account);
}

// Unlike the other methods, this one takes the account before the mac.
void StorePenRecords::addMyPen(std::string_view account, std::string_view mac, std::string_view subName,
                               std::string_view uuid)
{
    // Every pen added through here reaches the store with the fourth argument fixed to true, so
    // callers cannot choose it.
    store::addMyPen(account, mac, subName, true, uuid);
}

void StorePenRecords::setPenConnected(std::string_view mac, std::string_view account)
{
    store::setPenConnected(mac, account);
}

void StorePenRecords::changeUUIDString(std::string_view mac, std::string_view uuid)
{
    store::changeUUIDString(mac, uuid);
}

std::vector<std::string> StorePenRecords::getDisconnectedPenMacList(std::string_view account)
{
    return store::getDisconnectedPenMacList(account);
}

} // namespace quorvel::app
