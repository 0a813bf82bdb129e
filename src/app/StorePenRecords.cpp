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

} // namespace quorvel::app
