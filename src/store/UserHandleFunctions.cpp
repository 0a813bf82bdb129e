/*
 * Stores, checks and reads the handle records kept per account. A save adds one record in its own
 * write transaction, traces the outcome and answers whether it committed. Reading uses the
 * last-login account, answers nothing for "Guest", and copies the first matching record into a
 * GoogleAccountUserHandleData that leaves the account out.
 */
#include "store/DBFunctionForQuorvel.h"

#include "platform/Trace.h"
#include "store/db/DefaultDatabase.h"

namespace quorvel::store {

bool isUserHandleDataExist(std::string_view account)
{
    return objects<UserHandleData>(defaultDatabase()).filter("account = ?", account).count() != 0;
}

bool saveUserHandleData(std::string account, std::int64_t handleId, std::optional<std::string> scope,
                        std::string dataPointer, std::optional<std::string> expireData, bool isActive,
                        std::string createdAt, std::string modifiedAt)
{
    const UserHandleData handle{std::move(account), handleId, std::move(scope), std::move(dataPointer),
                                std::move(expireData), isActive, std::move(createdAt), std::move(modifiedAt)};
    Database* database = defaultDatabase();
    // A database that cannot be opened gives false without a trace, since there is no error to
    // read.
    const bool committed = database && database->write([&] { return add(*database, handle); });
    if (committed)
        platform::trace("UserHandleData Saved! account:", handle.account);
    else if (database)
        platform::trace("Realm Error:", database->lastError());
    return committed;
}

std::optional<GoogleAccountUserHandleData> getUserHandleDataFromDB()
{
    const std::string account = lastLoginAccountOrGuest();
    platform::trace("===> getUserHandleDataFromDB, account:", account);
    Database* database = defaultDatabase();
    if (account == "Guest")
        return std::nullopt;
    // Saving only adds, so an account can hold several records; only the first is read.
    const auto stored = objects<UserHandleData>(database).filter("account = ?", account).first();
    if (!stored)
        return std::nullopt;
    return GoogleAccountUserHandleData{stored->handleId,  stored->scope,     stored->dataPointer, stored->expireData,
                                       stored->isActive, stored->createdAt, stored->modifiedAt};
}

} // namespace quorvel::store
