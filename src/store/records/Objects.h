/*
 * Gives record types a small object-store interface over a Database: add writes records with their
 * child lists through one prepared insert, Results builds a SELECT piece by piece, and remove
 * deletes by primary key. Every change first checks for an open write transaction and records a
 * failure otherwise. A Results is a value: filter, sorted and only each return a changed copy, and
 * nothing touches the database until count, first, last, forEach, list, setValue or removeAll
 * runs.
 */
#pragma once

#include "store/db/Model.h"

#include <concepts>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::store {

namespace detail {
inline bool requireWrite(Database& database)
{
    if (database.inWriteTransaction())
        return true;
    database.recordFailure("a change outside a write transaction");
    return false;
}

template <typename T>
bool bindAndInsert(Database& database, Statement& insert, const T& record)
{
    // SQL parameters count from 1, hence c + 1; lists are saved only once the row is in, and the
    // first failure stops the rest.
    const auto& table = Model<T>::table();
    for (std::size_t c = 0; c < table.columns().size(); ++c)
        table.columns()[c].bind(insert, int(c) + 1, record);
    if (!insert.run())
        return false;
    for (const auto& list : table.lists())
        if (!list.save(database, record))
            return false;
    return true;
}
} // namespace detail

// Inserts the records, or updates those whose primary key is stored. Inside Database::write only.
template <typename T>
bool add(Database& database, std::span<const T> records)
{
    if (!detail::requireWrite(database))
        return false;
    // One insert is prepared for all records and reset between them; on a failure part-way, the
    // earlier records stay written inside the open transaction.
    Statement insert = database.prepare(Model<T>::table().insertSql());
    if (!insert)
        return false;
    for (const T& record : records) {
        if (!detail::bindAndInsert(database, insert, record))
            return false;
        insert.reset();
    }
    return true;
}

template <typename T>
bool add(Database& database, const T& record)
{
    return add(database, std::span<const T>(&record, 1));
}

// A lazy query over the records of T: nothing is read until it is counted or walked, and it reads
// the database as it is at that moment. Use it on the thread of its Database only.
template <typename T>
class Results {
public:
    // This form does not keep the database alive; it must outlive the Results and their copies.
    explicit Results(Database* database)
        : database_(database)
    {
    }
    // Results that keep their connection open while they live.
    explicit Results(std::shared_ptr<Database> database)
        : owner_(std::move(database))
        , database_(owner_.get())
    {
    }

    // predicate is SQL over the table's columns with a ? for each argument.
    template <typename... Arguments>
    Results filter(std::string_view predicate, const Arguments&... arguments) const
    {
        Results narrowed = *this;
        // Each predicate gets its own parentheses and is joined with AND, so an OR cannot leak:
        // filter("a = ? OR b = ?", 1, 2).filter("c = ?", 3) gives WHERE (a = ? OR b = ?) AND (c =
        // ?) with arguments 1, 2, 3.
        narrowed.where_ += (where_.empty() ? " WHERE (" : " AND (") + std::string(predicate) + ")";
        (narrowed.arguments_.push_back(toSqlValue(arguments)), ...);
        return narrowed;
    }

    Results sorted(std::string_view column, bool ascending = true) const
    {
        Results ordered = *this;
        // An unknown name leaves -1 and marks this copy invalid, so its reads come back empty.
        ordered.sortColumn_ = ordered.known(column);
        ordered.ascending_ = ascending;
        return ordered;
    }

    // Reads only these properties; the others keep their defaults and lists are not loaded.
    Results only(std::initializer_list<std::string_view> columns) const
    {
        Results narrowed = *this;
        narrowed.selected_.clear();
        for (std::string_view column : columns)
            narrowed.selected_.push_back(narrowed.known(column));
        return narrowed;
    }

    std::size_t count() const
    {
        // An invalid query or a failed prepare counts 0, the same as no match.
        Statement statement = query("SELECT count(*) FROM " + detail::quoted(table().name()) + where_);
        return statement && statement.step() ? static_cast<std::size_t>(statement.int64(0)) : 0;
    }

    std::optional<T> first() const { return one(false); }
    std::optional<T> last() const { return one(true); }

    // visit(T&&) for each record in order; a visitor that returns bool stops the walk with false.
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        if (invalid_)
            return;
        // Rows are ordered only after sorted; otherwise the database's own order applies.
        Statement statement = query(selectSql(orderBy(false, false)));
        while (statement && statement.step()) {
            T record = read(statement);
            // Decided at compile time: a visitor returning anything other than bool always walks
            // to the end.
            if constexpr (std::same_as<std::invoke_result_t<Visit&, T&&>, bool>) {
                if (!visit(std::move(record)))
                    return;
            } else {
                visit(std::move(record));
            }
        }
    }

    std::vector<T> list() const
    {
        std::vector<T> records;
        forEach([&](T&& record) { records.push_back(std::move(record)); });
        return records;
    }

    // Sets one property on every matching record. Inside Database::write only.
    template <typename Value>
    bool setValue(std::string_view column, const Value& value) const
    {
        // The new value is parameter 1, and the filter's arguments follow from 2, matching their
        // places in the SQL.
        const int index = known(column);
        if (!database_ || index < 0 || !detail::requireWrite(*database_))
            return false;
        Statement update = database_->prepare("UPDATE " + detail::quoted(table().name()) + " SET "
                                              + detail::quoted(table().columns()[index].name) + " = ?" + where_);
        if (!update)
            return false;
        update.bind(1, toSqlValue(value));
        update.bindAll(arguments_, 2);
        return update.run();
    }

    // Deletes every matching record with its lists. Inside Database::write only.
    bool removeAll() const
    {
        if (!database_ || invalid_ || !detail::requireWrite(*database_))
            return false;
        const auto* key = table().primaryKey();
        // Child rows go first, picked by owner among the keys the same WHERE matches; deleting the
        // parents first would leave that subquery nothing to find.
        for (const auto& list : table().lists()) {
            Statement children = query("DELETE FROM " + detail::quoted(list.definition.name) + " WHERE \"owner\" IN (SELECT "
                                       + detail::quoted(key->name) + " FROM " + detail::quoted(table().name()) + where_ + ")");
            if (!children || !children.run())
                return false;
        }
        Statement remove = query("DELETE FROM " + detail::quoted(table().name()) + where_);
        return remove && remove.run();
    }

private:
    static const Table<T>& table() { return Model<T>::table(); }

    int known(std::string_view column) const
    {
        const int index = table().columnIndex(column);
        if (index < 0) {
            // invalid_ is mutable so this const helper can mark the query; copies made later
            // inherit the mark.
            invalid_ = true;
            if (database_)
                database_->recordFailure("no property " + std::string(column) + " in " + table().name());
        }
        return index;
    }

    Statement query(const std::string& sql) const
    {
        if (!database_ || invalid_)
            return {};
        Statement statement = database_->prepare(sql);
        if (statement)
            statement.bindAll(arguments_);
        return statement;
    }

    std::string orderBy(bool reverse, bool needsOrder) const
    {
        // reverse flips the chosen direction: last() on an ascending sort runs DESC with LIMIT 1.
        // Without a sort column, first and last still need an order and use rowid, while forEach
        // adds none.
        const bool ascending = ascending_ != reverse;
        if (sortColumn_ >= 0)
            return " ORDER BY " + detail::quoted(table().columns()[sortColumn_].name) + (ascending ? " ASC" : " DESC");
        return needsOrder ? std::string(ascending ? " ORDER BY rowid ASC" : " ORDER BY rowid DESC") : std::string();
    }

    std::string selectSql(const std::string& order) const
    {
        std::string columns;
        for (int index : selected_)
            columns += (columns.empty() ? "" : ", ") + detail::quoted(table().columns()[index].name);
        // With only, the chosen columns appear in the order given, which read relies on by
        // position.
        return "SELECT " + (selected_.empty() ? table().selectAll() : columns) + " FROM "
            + detail::quoted(table().name()) + where_ + order;
    }

    T read(const Statement& statement) const
    {
        T record{};
        const auto& columns = table().columns();
        // Full rows read result column c into column c and load each list with further queries per
        // record; with only, result column k holds selected_[k] and lists stay unloaded.
        if (selected_.empty()) {
            for (std::size_t c = 0; c < columns.size(); ++c)
                columns[c].read(statement, int(c), record);
            for (const auto& list : table().lists())
                list.load(*database_, record);
        } else {
            for (std::size_t k = 0; k < selected_.size(); ++k)
                columns[selected_[k]].read(statement, int(k), record);
        }
        return record;
    }

    std::optional<T> one(bool fromEnd) const
    {
        if (invalid_)
            return std::nullopt;
        Statement statement = query(selectSql(orderBy(fromEnd, true) + " LIMIT 1"));
        if (!statement || !statement.step())
            return std::nullopt;
        return read(statement);
    }

    // Set only by the shared_ptr constructor; copies share it, keeping database_ valid.
    std::shared_ptr<Database> owner_;
    Database* database_ = nullptr;
    std::string where_;
    std::vector<SqlValue> arguments_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    std::vector<int> selected_;
    mutable bool invalid_ = false;
};

// Every record of T; a null database gives an empty result.
template <typename T>
Results<T> objects(Database* database)
{
    return Results<T>(database);
}

template <typename T>
Results<T> objects(Database& database)
{
    return Results<T>(&database);
}

// Deletes the record with this primary key, with its lists. Inside Database::write only.
template <typename T, typename Key>
bool remove(Database& database, const Key& key)
{
    const auto* primaryKey = Model<T>::table().primaryKey();
    if (!primaryKey) {
        database.recordFailure(Model<T>::table().name() + " has no primary key");
        return false;
    }
    // The key is bound as a parameter rather than written into the SQL.
    return objects<T>(database).filter(detail::quoted(primaryKey->name) + " = ?", key).removeAll();
}

} // namespace quorvel::store
