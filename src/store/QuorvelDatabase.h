#pragma once

#include "store/db/Configuration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::store {

inline constexpr std::uint64_t kSchemaVersion = 1;

// Every table of the program's database; a new record type joins the schema here.
std::vector<TableDefinition> quorvelTables();

// The program's database at file: schema version 1, and from version 0 every stored stroke
// becomes unsynchronised (the flag came with version 1).
Configuration quorvelConfiguration(std::filesystem::path file);

// "default.realm" in the program's data folder.
std::filesystem::path defaultDatabasePath();

// Installs the default configuration and opens the file on this thread, creating or migrating
// it. Answers why the database cannot be used, or nothing when it is ready. A file that cannot
// be opened or migrated is left untouched. The strokes written without an account of their own go
// to the one the defaults name as signed in (see lastLoginAccountOrGuest).
std::optional<std::string> configureDatabase(std::filesystem::path file,
                                             std::shared_ptr<const platform::UserDefaults> defaults);
std::optional<std::string> configureDatabase(std::shared_ptr<const platform::UserDefaults> defaults);

} // namespace quorvel::store
