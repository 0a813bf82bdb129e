#pragma once

#include "store/db/Model.h"

#include <cstdint>
#include <string>

namespace quorvel::store {

// A pen registered to an account. Nothing keeps a MAC to one record per account: the shell asks
// isPenExist before it registers a pen.
struct MyPenListData {
    std::int64_t penNumber = 0;  // primary key, counted across all accounts
    std::string mac;
    std::string account;  // the signed-in account's text or "Guest"
    std::string subName;
    bool isConnected = false;
    std::string uuidString;  // the pen's Bluetooth identifier on this machine

    // The largest stored pen number + 1, or 0 when no pen is stored.
    static std::int64_t incrementID();
    std::string description() const;
    bool operator==(const MyPenListData&) const = default;
};

template <>
struct Model<MyPenListData> {
    static const Table<MyPenListData>& table();
};

} // namespace quorvel::store
