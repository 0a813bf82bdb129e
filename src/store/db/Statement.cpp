/*
 * Wraps one sqlite3_stmt. When the handle ends, the statement is reset and returned to its cache
 * vector if it has one, or finalized if not. Any status other than OK goes through check, which
 * sets a failed flag that stays set until reset and sends the connection's message to the
 * Database. Once that flag is set, step refuses to run. Byte vectors bound by move are kept in
 * kept_ until reset or release.
 */
#include "store/db/Statement.h"

#include "store/db/Database.h"

#include <sqlite3.h>

#include <utility>

namespace quorvel::store {

Statement::Statement(Database& database, sqlite3_stmt* statement, std::vector<sqlite3_stmt*>* home)
    : database_(&database)
    , statement_(statement)
    , home_(home)
{
}

Statement::~Statement()
{
    release();
}

// The moved-from handle has a null statement, so its destructor does nothing.
Statement::Statement(Statement&& other) noexcept
    : database_(std::exchange(other.database_, nullptr))
    , statement_(std::exchange(other.statement_, nullptr))
    , home_(std::exchange(other.home_, nullptr))
    , failed_(other.failed_)
    , kept_(std::move(other.kept_))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The statement this handle already holds goes back to its cache before the other one is
        // taken.
        release();
        database_ = std::exchange(other.database_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        home_ = std::exchange(other.home_, nullptr);
        failed_ = other.failed_;
        kept_ = std::move(other.kept_);
    }
    return *this;
}

void Statement::release()
{
    if (!statement_)
        return;
    // Bindings are cleared before kept_ is emptied, so SQLite never holds a pointer to freed
    // bytes, and the next borrower starts with no bindings.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    kept_.clear();
    if (home_)
        home_->push_back(statement_);
    else
        sqlite3_finalize(statement_);
    statement_ = nullptr;
}

// A failure stays recorded: later step() calls return false at once until reset().
void Statement::check(int status)
{
    if (status == SQLITE_OK)
        return;
    failed_ = true;
    // The message is read from the connection that owns this statement.
    database_->recordFailure(sqlite3_errmsg(sqlite3_db_handle(statement_)));
}

void Statement::bind(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(statement_, index, value));
}

void Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(statement_, index, value));
}

void Statement::bind(int index, std::string_view value)
{
    // A null pointer would bind NULL; an empty text must stay an empty text.
    check(sqlite3_bind_text64(statement_, index, value.empty() ? "" : value.data(), value.size(),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
}

// SQLITE_STATIC makes SQLite use the caller's bytes as they are, whereas SQLITE_TRANSIENT in bind
// copies them.
void Statement::bindBorrowed(int index, std::string_view value)
{
    check(sqlite3_bind_text64(statement_, index, value.empty() ? "" : value.data(), value.size(), SQLITE_STATIC,
                              SQLITE_UTF8));
}

void Statement::bind(int index, std::span<const std::uint8_t> value)
{
    check(sqlite3_bind_blob64(statement_, index, value.empty() ? "" : static_cast<const void*>(value.data()),
                              value.size(), SQLITE_TRANSIENT));
}

// kept_ may reallocate, but moving a vector keeps its heap buffer, so earlier bound pointers stay
// valid.
void Statement::bind(int index, std::vector<std::uint8_t>&& value)
{
    kept_.push_back(std::move(value));
    const auto& bytes = kept_.back();
    // An empty vector is bound through "" because a null pointer would bind NULL rather than an
    // empty blob.
    check(sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                              bytes.size(), SQLITE_STATIC));
}

void Statement::bindNull(int index)
{
    check(sqlite3_bind_null(statement_, index));
}

// Texts and bytes held in the variant are bound with a copy, since the SqlValue may be a
// temporary.
void Statement::bind(int index, const SqlValue& value)
{
    std::visit(
        [&](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate>)
                bindNull(index);
            else if constexpr (std::is_same_v<Held, std::vector<std::uint8_t>>)
                bind(index, std::span<const std::uint8_t>(held));
            else if constexpr (std::is_same_v<Held, std::string>)
                bind(index, std::string_view(held));
            else
                bind(index, held);
        },
        value);
}

// Binds consecutive parameters: three values with firstIndex 2 go to parameters 2, 3 and 4.
void Statement::bindAll(std::span<const SqlValue> values, int firstIndex)
{
    for (const SqlValue& value : values)
        bind(firstIndex++, value);
}

// SQLITE_DONE ends without failure; any other status is recorded as one.
bool Statement::step()
{
    if (failed_)
        return false;
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW)
        return true;
    if (status != SQLITE_DONE)
        check(status);
    return false;
}

// Any rows produced are stepped past and discarded.
bool Statement::run()
{
    while (step()) {
    }
    return !failed_;
}

// Unlike release(), this also clears the failed flag, so the statement can run again.
void Statement::reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    kept_.clear();
    failed_ = false;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::int64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(statement_, column);
}

// A NULL column gives an empty view. The length is read after the text call, and the view lasts
// only until the next step or reset.
std::string_view Statement::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!text)
        return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

// Both NULL and zero-length blobs give an empty span.
std::span<const std::uint8_t> Statement::blob(int column) const
{
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    if (!bytes)
        return {};
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

} // namespace quorvel::store
