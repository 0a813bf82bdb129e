#pragma once

#include "store/records/MyPenListData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The registered-pen functions of DBFunctionForPenData. Each opens this thread's default database,
// matches texts exactly (every value is a bound parameter), and runs each change as one write
// transaction that also finds the record it changes; a failed one is traced and leaves the
// database as it was. Every change answers whether its write committed (false too when the
// database cannot be opened). Where several records match, "the first" is the oldest.
namespace quorvel::store {

std::vector<MyPenListData> getMyPenList(std::string_view account);
std::optional<MyPenListData> getMyPen(std::string_view mac, std::string_view account);
// The empty text when the pen is not registered to the account.
std::string getPenSubName(std::string_view mac, std::string_view account);
// False also when the pen is not registered to the account: no name was stored.
bool changeSubNamePen(std::string_view mac, std::string_view subName, std::string_view account);
std::vector<std::string> getConnectedPenMacList(std::string_view account);
std::vector<std::string> getDisconnectedPenMacList(std::string_view account);
// Every pen of every account.
bool setAllPenDisconnected();
// Adds a record with a new pen number, also when the account already has one for this MAC.
bool addMyPen(std::string_view account, std::string_view mac, std::string_view subName, bool isConnected,
              std::string_view uuidString);
// A pen that is not registered to the account is left as it is: nothing to change, true.
bool setPenConnected(std::string_view mac, std::string_view account);
bool setPenDisconnected(std::string_view mac, std::string_view account);
// Changes the first record of the MAC, whichever account it belongs to; none is nothing to change.
bool changeUUIDString(std::string_view mac, std::string_view uuidString);
std::optional<std::string> getPenMac(std::string_view uuidString);
bool isPenExist(std::string_view mac, std::string_view account);
// False also when the pen is not registered to the account: nothing was deleted.
bool deletePen(std::string_view mac, std::string_view account);

} // namespace quorvel::store
