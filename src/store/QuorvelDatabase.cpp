/*
 * Defines the program's database: its tables, its configuration with the version-0 migration, and
 * its default path. configureDatabase stores the account defaults under a mutex, installs the
 * configuration as the default and opens the database on the calling thread so it can report why
 * it failed. lastLoginAccountOrGuest later copies the defaults pointer under the same mutex and
 * reads the signed-in account from that copy.
 */
#include "store/QuorvelDatabase.h"

#include "platform/Paths.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/db/DefaultDatabase.h"
#include "store/records/MyPenListData.h"
#include "store/records/NotebookModels.h"
#include "store/records/Objects.h"
#include "store/records/StoreModels.h"

#include <mutex>

namespace quorvel::store {
namespace {

// The settings the database was set up with, for the signed-in account; read from any thread.
std::mutex accountDefaultsMutex;
// A function-local static, read and replaced only while accountDefaultsMutex is held.
std::shared_ptr<const platform::UserDefaults>& accountDefaults()
{
    static std::shared_ptr<const platform::UserDefaults> defaults;
    return defaults;
}

} // namespace

std::vector<TableDefinition> quorvelTables()
{
    // Eight record types; each must be listed here to be part of the schema.
    return tableDefinitions<ExtensionStrokeData, UserHandleData, OmbrithTypeData, NoteServerNoteData, MyPenListData,
                            NoteData, PageData, SymbolData>();
}

Configuration quorvelConfiguration(std::filesystem::path file)
{
    Configuration configuration;
    configuration.path = std::move(file);
    configuration.schemaVersion = kSchemaVersion;
    configuration.tables = quorvelTables();
    // A stroke row is about 3 KB: 4 KB pages would hold one each and leave a quarter empty.
    configuration.pageSize = 16384;
    // Example: a file at version 0 has every stroke set unsynchronised, and one at version 1 is
    // left as it is; a failed setValue fails the migration.
    configuration.migration = [](Database& database, std::uint64_t oldVersion) {
        if (oldVersion >= 1)
            return true;
        return objects<ExtensionStrokeData>(database).setValue("isSynchronized", false);
    };
    return configuration;
}

std::filesystem::path defaultDatabasePath()
{
    return platform::appDataDirectory() / "default.realm";
}

std::optional<std::string> configureDatabase(std::filesystem::path file,
                                             std::shared_ptr<const platform::UserDefaults> defaults)
{
    {
        // Stored before the database opens, so the account is known once the database is usable.
        std::lock_guard lock(accountDefaultsMutex);
        accountDefaults() = std::move(defaults);
    }
    platform::trace("===== realm Migration ...");
    setDefaultConfiguration(quorvelConfiguration(std::move(file)));
    std::string error;
    // Opening here reports the failure now instead of at the first read or write; defaultDatabase
    // fills error when it fails.
    if (!defaultDatabase(&error))
        return error;
    return std::nullopt;
}

std::optional<std::string> configureDatabase(std::shared_ptr<const platform::UserDefaults> defaults)
{
    return configureDatabase(defaultDatabasePath(), std::move(defaults));
}

std::string lastLoginAccountOrGuest()
{
    std::shared_ptr<const platform::UserDefaults> defaults;
    {
        std::lock_guard lock(accountDefaultsMutex);
        // The pointer is copied under the lock and read outside it, so a concurrent
        // configureDatabase cannot free the defaults during the read.
        defaults = accountDefaults();
    }
    // No defaults, or no "lastLoginAccount" among them, gives "Guest".
    return (defaults ? defaults->stringForKey("lastLoginAccount") : std::nullopt).value_or("Guest");
}

} // namespace quorvel::store
