#pragma once

#include "store/records/MyPenListData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The registered-pen functions of DBFunctionForPenData. Each opens this thread's default database,
// matches texts exactly (every value is a bound parameter), and runs each change as one write
// transaction; a failed one is traced and leaves the database as it was. Where several records
// match, "the first" is the oldest.
namespace quorvel::store {

std::vector<MyPenListData> getMyPenList(std::string_view account);
std::optional<MyPenListData> getMyPen(std::string_view mac, std::string_view account);
// The empty text when the pen is not registered to the account.
std::string getPenSubName(std::string_view mac, std::string_view account);
void changeSubNamePen(std::string_view mac, std::string_view subName, std::string_view account);
std::vector<std::string> getConnectedPenMacList(std::string_view account);
std::vector<std::string> getDisconnectedPenMacList(std::string_view account);
// Every pen of every account.
void setAllPenDisconnected();
// Adds a record with a new pen number, also when the account already has one for this MAC.
void addMyPen(std::string_view account, std::string_view mac, std::string_view subName, bool isConnected,
              std::string_view uuidString);
void setPenConnected(std::string_view mac, std::string_view account);
void setPenDisconnected(std::string_view mac, std::string_view account);
// Changes the first record of the MAC, whichever account it belongs to.
void changeUUIDString(std::string_view mac, std::string_view uuidString);
std::optional<std::string> getPenMac(std::string_view uuidString);
bool isPenExist(std::string_view mac, std::string_view account);
void deletePen(std::string_view mac, std::string_view account);

} // namespace quorvel::store
