#pragma once

#include "store/db/Configuration.h"
#include "store/db/SqlValue.h"
#include "store/db/Statement.h"

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel::store {

// One connection to a database file, for use on one thread. Opening creates missing tables,
// columns and indexes and migrates an older schema version, all in one transaction; a file that
// cannot be opened or migrated is left exactly as it was and the reason is reported.
class Database {
public:
    struct Opened {
        std::unique_ptr<Database> database;
        std::string error;  // why it could not be opened; empty when database is set
    };
    static Opened open(const Configuration& configuration);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const Configuration& configuration() const { return configuration_; }

    // Runs body as one write transaction: committed when body returns true and nothing in it
    // failed; rolled back otherwise. Returns whether it committed; lastError() tells why not.
    // Write transactions of every connection of this process to the same file take turns.
    bool write(const std::function<bool()>& body);
    bool inWriteTransaction() const { return inWrite_; }

    // While one lives, every commit of this connection is on the disk when write() returns, not only
    // in the system's cache: for the commits that something irreversible follows (a server or a pen
    // told that the data is kept). Make it before the write; they nest.
    class DurableCommits {
    public:
        explicit DurableCommits(Database& database);
        ~DurableCommits();
        DurableCommits(const DurableCommits&) = delete;
        DurableCommits& operator=(const DurableCommits&) = delete;

    private:
        Database& database_;
    };

    Statement prepare(std::string_view sql);
    // Prepares, binds the arguments and runs sql to its end.
    bool execute(std::string_view sql, std::span<const SqlValue> arguments = {});

    std::uint64_t userVersion();
    const std::string& lastError() const { return lastError_; }
    // Called by statements and the object layer: a failure inside a write transaction dooms it.
    void recordFailure(std::string_view reason);

private:
    explicit Database(Configuration configuration);
    std::string openConnection();
    std::string bringSchemaUpToDate();
    bool schemaIsCurrent(std::uint64_t version);
    bool createAndMigrate();

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    Configuration configuration_;
    sqlite3* connection_ = nullptr;
    std::shared_ptr<std::mutex> writerLock_;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, Hash, std::equal_to<>> idleStatements_;
    std::string lastError_;
    bool inWrite_ = false;
    bool writeFailed_ = false;
    int durableCommits_ = 0;
};

} // namespace quorvel::store
