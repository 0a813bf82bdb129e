#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::store {

class Database;

// What the database needs to know to create or bring one table up to date.
struct TableDefinition {
    struct Column {
        std::string name;
        std::string declaration;  // type, constraints and default, as in CREATE TABLE
    };
    struct Index {
        std::string name;
        std::string sql;  // CREATE INDEX IF NOT EXISTS ...
    };
    std::string name;
    std::string createSql;  // CREATE TABLE IF NOT EXISTS ...
    std::vector<Column> columns;
    std::vector<Index> indexes;
};

// Runs inside the opening write transaction when the file's schema version is older;
// returns false to abandon the open (nothing of it is kept).
using Migration = std::function<bool(Database& database, std::uint64_t oldVersion)>;

struct Configuration {
    std::filesystem::path path;
    std::uint64_t schemaVersion = 0;
    std::vector<TableDefinition> tables;
    Migration migration;
    bool readOnly = false;
    std::uint32_t pageSize = 0;  // bytes per page of a new file; 0 keeps SQLite's default
    std::chrono::milliseconds busyTimeout{10000};
};

} // namespace quorvel::store
