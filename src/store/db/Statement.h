#pragma once

#include "store/db/SqlValue.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace quorvel::store {

class Database;

// One prepared statement borrowed from its connection's cache; it goes back (reset, bindings
// cleared) when this handle ends. A handle must not outlive its Database. Failures are recorded
// on the Database, so callers check the result of step()/run() and read Database::lastError().
class Statement {
public:
    Statement() = default;
    Statement(Database& database, sqlite3_stmt* statement, std::vector<sqlite3_stmt*>* home);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }

    // Parameters are numbered from 1, as in SQL.
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view value);
    // Binds text without copying it: it must stay alive and unchanged until the statement is reset.
    void bindBorrowed(int index, std::string_view value);
    void bind(int index, std::span<const std::uint8_t> value);
    // Binds bytes made for this statement without copying them: they are kept until reset.
    void bind(int index, std::vector<std::uint8_t>&& value);
    void bind(int index, const SqlValue& value);
    void bindNull(int index);
    void bindAll(std::span<const SqlValue> values, int firstIndex = 1);

    // True while a row is ready; false when done or failed (failed() tells which).
    bool step();
    // Steps to the end; true when the statement completed.
    bool run();
    bool failed() const { return failed_; }
    // Makes the statement ready to run again with new bindings.
    void reset();

    // Columns are numbered from 0.
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string_view text(int column) const;
    std::span<const std::uint8_t> blob(int column) const;

private:
    void check(int status);
    void release();

    Database* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<sqlite3_stmt*>* home_ = nullptr;
    bool failed_ = false;
    std::vector<std::vector<std::uint8_t>> kept_;
};

} // namespace quorvel::store
