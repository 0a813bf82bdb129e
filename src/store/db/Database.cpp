#include "store/db/Database.h"

#include "platform/PrivateFile.h"
#include "platform/Trace.h"

#include <sqlite3.h>

#include <map>
#include <set>

namespace quorvel::store {
namespace {

// SQLite's own lock makes a second writer sleep and poll; in-process writers wait here instead
// and are woken the moment the file is free.
std::shared_ptr<std::mutex> writerLockFor(const std::filesystem::path& path)
{
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<std::mutex>> registry;
    std::error_code error;
    std::string key = std::filesystem::weakly_canonical(path, error).string();
    if (error)
        key = path.string();
    std::lock_guard lock(registryMutex);
    auto& entry = registry[key];
    auto shared = entry.lock();
    if (!shared) {
        shared = std::make_shared<std::mutex>();
        entry = shared;
    }
    return shared;
}

} // namespace

Database::Database(Configuration configuration)
    : configuration_(std::move(configuration))
{
}

Database::~Database()
{
    for (auto& [sql, statements] : idleStatements_)
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
    sqlite3_close_v2(connection_);
}

Database::Opened Database::open(const Configuration& configuration)
{
    std::unique_ptr<Database> database(new Database(configuration));
    std::string error = database->openConnection();
    if (error.empty())
        error = database->bringSchemaUpToDate();
    if (!error.empty())
        return {nullptr, configuration.path.string() + ": " + error};
    return {std::move(database), {}};
}

namespace {

// The database holds the user's handwriting: its file and the -wal and -shm beside it are this user's
// alone. SQLite gives those two the main file's mode, so the main file is made 0600 before SQLite
// creates it; files left looser by an older version are tightened.
void makeDatabaseFilesPrivate(const std::filesystem::path& path)
{
    if (!platform::makePrivateFile(path))
        platform::trace("database: cannot make the file private:", path.string());
    for (const char* companion : {"-wal", "-shm"})
        platform::tightenPrivateFileIfPresent(path.string() + companion);
}

} // namespace

std::string Database::openConnection()
{
    if (!configuration_.readOnly)
        makeDatabaseFilesPrivate(configuration_.path);
    const int flags = SQLITE_OPEN_NOMUTEX
        | (configuration_.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(configuration_.path.c_str(), &connection_, flags, nullptr) != SQLITE_OK)
        return connection_ ? sqlite3_errmsg(connection_) : "out of memory";
    sqlite3_extended_result_codes(connection_, 1);
    sqlite3_busy_timeout(connection_, static_cast<int>(configuration_.busyTimeout.count()));
    writerLock_ = writerLockFor(configuration_.path);

    // Reading first: a file that is not a database fails here, before anything is written to it.
    if (const std::uint64_t version = userVersion(); !lastError_.empty())
        return lastError_;
    else if (version > configuration_.schemaVersion)
        return "its schema version " + std::to_string(version) + " is newer than this program's "
            + std::to_string(configuration_.schemaVersion);
    if (!configuration_.readOnly) {
        // Takes effect only while the file is still empty.
        if (configuration_.pageSize && !execute("PRAGMA page_size = " + std::to_string(configuration_.pageSize)))
            return lastError_;
        // WAL lets readers on other threads go on while one thread writes; with WAL, NORMAL
        // synchronisation cannot corrupt the file and only risks the last commits on power loss.
        Statement journal = prepare("PRAGMA journal_mode=WAL");
        if (!journal.step())
            return lastError_;
        if (journal.text(0) != "wal")
            platform::trace("database: journal mode stays", journal.text(0));
        journal = Statement();
        if (!execute("PRAGMA synchronous=NORMAL"))
            return lastError_;
    }
    return {};
}

std::string Database::bringSchemaUpToDate()
{
    const std::uint64_t version = userVersion();
    if (!lastError_.empty())
        return lastError_;
    if (schemaIsCurrent(version))
        return {};
    if (configuration_.readOnly)
        return "its schema is out of date and it is opened read-only";
    if (!write([this] { return createAndMigrate(); }))
        return lastError_;
    return {};
}

bool Database::schemaIsCurrent(std::uint64_t version)
{
    if (version != configuration_.schemaVersion)
        return false;
    std::set<std::string, std::less<>> names;
    Statement objects = prepare("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')");
    while (objects.step())
        names.emplace(objects.text(0));
    for (const TableDefinition& table : configuration_.tables) {
        if (!names.contains(table.name))
            return false;
        for (const auto& index : table.indexes)
            if (!names.contains(index.name))
                return false;
        std::set<std::string, std::less<>> columns;
        Statement info = prepare("SELECT name FROM pragma_table_info(?)");
        info.bind(1, std::string_view(table.name));
        while (info.step())
            columns.emplace(info.text(0));
        for (const auto& column : table.columns)
            if (!columns.contains(column.name))
                return false;
    }
    return true;
}

bool Database::createAndMigrate()
{
    // Read again inside the transaction: another connection may have migrated meanwhile.
    const std::uint64_t version = userVersion();
    if (version > configuration_.schemaVersion) {
        recordFailure("its schema version " + std::to_string(version) + " is newer than this program's "
                      + std::to_string(configuration_.schemaVersion));
        return false;
    }
    Statement anyTable = prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    const bool fresh = anyTable.step() && anyTable.int64(0) == 0;
    anyTable = Statement();

    for (const TableDefinition& table : configuration_.tables) {
        if (!execute(table.createSql))
            return false;
        std::set<std::string, std::less<>> present;
        Statement info = prepare("SELECT name FROM pragma_table_info(?)");
        info.bind(1, std::string_view(table.name));
        while (info.step())
            present.emplace(info.text(0));
        info = Statement();
        // A table written by an older version gains the properties added since, at their defaults.
        for (const auto& column : table.columns)
            if (!present.contains(column.name)
                && !execute("ALTER TABLE \"" + table.name + "\" ADD COLUMN \"" + column.name + "\" "
                            + column.declaration))
                return false;
        for (const auto& index : table.indexes)
            if (!execute(index.sql))
                return false;
    }
    if (!fresh && version < configuration_.schemaVersion && configuration_.migration
        && !configuration_.migration(*this, version)) {
        if (lastError_.empty())
            recordFailure("the migration from schema version " + std::to_string(version) + " failed");
        return false;
    }
    return execute("PRAGMA user_version = " + std::to_string(configuration_.schemaVersion));
}

bool Database::write(const std::function<bool()>& body)
{
    if (inWrite_) {
        recordFailure("a write transaction is already open on this connection");
        return false;
    }
    std::lock_guard lock(*writerLock_);
    lastError_.clear();
    if (!execute("BEGIN IMMEDIATE"))
        return false;
    inWrite_ = true;
    writeFailed_ = false;
    bool committed = false;
    struct Finish {
        Database& database;
        bool& committed;
        ~Finish()
        {
            database.inWrite_ = false;
            if (committed)
                return;
            // Keep the first reason: the rollback itself must not hide it.
            const std::string reason = database.lastError_;
            database.execute("ROLLBACK");
            database.lastError_ = reason.empty() ? "the write transaction was abandoned" : reason;
        }
    } finish{*this, committed};
    if (body() && !writeFailed_) {
        inWrite_ = false;
        committed = execute("COMMIT");
    }
    return committed;
}

Statement Database::prepare(std::string_view sql)
{
    auto home = idleStatements_.find(sql);
    if (home == idleStatements_.end())
        home = idleStatements_.emplace(std::string(sql), std::vector<sqlite3_stmt*>{}).first;
    if (!home->second.empty()) {
        sqlite3_stmt* statement = home->second.back();
        home->second.pop_back();
        return Statement(*this, statement, &home->second);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(connection_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr)
            != SQLITE_OK
        || !statement) {
        recordFailure(sqlite3_errmsg(connection_));
        sqlite3_finalize(statement);
        return {};
    }
    return Statement(*this, statement, &home->second);
}

bool Database::execute(std::string_view sql, std::span<const SqlValue> arguments)
{
    Statement statement = prepare(sql);
    if (!statement)
        return false;
    statement.bindAll(arguments);
    return statement.run();
}

// In WAL mode, FULL syncs the log at every commit, and with it every commit before; NORMAL syncs it
// only at checkpoints, so a power cut can take the last commits back.
Database::DurableCommits::DurableCommits(Database& database) : database_(database)
{
    if (database_.durableCommits_++ == 0)
        database_.execute("PRAGMA synchronous=FULL");
}

Database::DurableCommits::~DurableCommits()
{
    if (--database_.durableCommits_ == 0)
        database_.execute("PRAGMA synchronous=NORMAL");
}

std::uint64_t Database::userVersion()
{
    Statement statement = prepare("PRAGMA user_version");
    if (!statement || !statement.step())
        return 0;
    return static_cast<std::uint64_t>(statement.int64(0));
}

void Database::recordFailure(std::string_view reason)
{
    lastError_ = reason;
    if (inWrite_)
        writeFailed_ = true;
}

} // namespace quorvel::store
