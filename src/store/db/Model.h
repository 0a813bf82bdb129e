#pragma once

#include "store/db/Configuration.h"
#include "store/db/Database.h"
#include "store/db/Statement.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorvel::store {

// How one property of a record T is stored: its SQL type and how it is bound and read.
template <typename T>
struct Column {
    std::string name;
    std::string type;         // INTEGER, REAL, TEXT or BLOB
    std::string constraints;  // e.g. NOT NULL DEFAULT 0
    // Binds for an insert that runs while the record lives: texts are bound without a copy.
    std::function<void(Statement&, int parameter, const T&)> bind;
    std::function<void(const Statement&, int column, T&)> read;
};

namespace detail {
inline std::string quoted(std::string_view identifier)
{
    std::string text;
    text.reserve(identifier.size() + 2);
    text += '"';
    text += identifier;
    text += '"';
    return text;
}

template <typename Number>
std::string numberLiteral(Number value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}
} // namespace detail

// column("account", &UserHandleData::account): the default is the member's default value.
template <typename T, typename Member>
Column<T> column(std::string name, Member T::*member)
{
    const Member initial = T{}.*member;
    Column<T> result{std::move(name), {}, {}, {}, {}};
    if constexpr (std::is_same_v<Member, bool>) {
        result.type = "INTEGER";
        result.constraints = std::string("NOT NULL DEFAULT ") + (initial ? "1" : "0");
        result.bind = [member](Statement& s, int i, const T& r) { s.bind(i, std::int64_t{r.*member ? 1 : 0}); };
        result.read = [member](const Statement& s, int c, T& r) { r.*member = s.int64(c) != 0; };
    } else if constexpr (std::is_integral_v<Member>) {
        result.type = "INTEGER";
        result.constraints = "NOT NULL DEFAULT " + detail::numberLiteral(initial);
        result.bind = [member](Statement& s, int i, const T& r) { s.bind(i, static_cast<std::int64_t>(r.*member)); };
        result.read = [member](const Statement& s, int c, T& r) { r.*member = static_cast<Member>(s.int64(c)); };
    } else if constexpr (std::is_floating_point_v<Member>) {
        result.type = "REAL";
        result.constraints = "NOT NULL DEFAULT " + detail::numberLiteral(static_cast<double>(initial));
        result.bind = [member](Statement& s, int i, const T& r) { s.bind(i, static_cast<double>(r.*member)); };
        result.read = [member](const Statement& s, int c, T& r) { r.*member = static_cast<Member>(s.real(c)); };
    } else if constexpr (std::is_same_v<Member, std::string>) {
        result.type = "TEXT";
        result.constraints = initial.empty() ? "NOT NULL DEFAULT ''" : "NOT NULL";
        result.bind = [member](Statement& s, int i, const T& r) { s.bindBorrowed(i, r.*member); };
        result.read = [member](const Statement& s, int c, T& r) { r.*member = std::string(s.text(c)); };
    } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
        result.type = "TEXT";
        result.bind = [member](Statement& s, int i, const T& r) {
            if (r.*member)
                s.bindBorrowed(i, *(r.*member));
            else
                s.bindNull(i);
        };
        result.read = [member](const Statement& s, int c, T& r) {
            r.*member = s.isNull(c) ? std::nullopt : std::optional<std::string>(std::string(s.text(c)));
        };
    } else {
        static_assert(std::is_same_v<Member, std::vector<std::uint8_t>>, "no SQL mapping for this member type");
        result.type = "BLOB";
        result.constraints = "NOT NULL DEFAULT x''";
        result.bind = [member](Statement& s, int i, const T& r) { s.bind(i, std::span<const std::uint8_t>(r.*member)); };
        result.read = [member](const Statement& s, int c, T& r) {
            const auto bytes = s.blob(c);
            r.*member = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        };
    }
    return result;
}

// A to-many list kept in a child table: one row per element with its owner's key and position.
template <typename T>
struct ListProperty {
    std::string name;
    TableDefinition definition;
    std::function<bool(Database&, const T&)> save;  // replaces the owner's elements
    std::function<void(Database&, T&)> load;
};

// The mapping of record type T to one table. Specialise Model<T> to give a record its table.
template <typename T>
class Table {
public:
    Table(std::string name, std::vector<Column<T>> columns, std::string_view primaryKey = {})
        : name_(std::move(name))
        , columns_(std::move(columns))
    {
        primaryKey_ = columnIndex(primaryKey);
        std::string names;
        std::string parameters;
        std::string updates;
        for (int i = 0; i < int(columns_.size()); ++i) {
            const auto& column = columns_[i];
            names += (i ? ", " : "") + detail::quoted(column.name);
            parameters += i ? ", ?" : "?";
            if (i != primaryKey_)
                updates += (updates.empty() ? "" : ", ") + detail::quoted(column.name) + " = excluded."
                    + detail::quoted(column.name);
        }
        selectAll_ = names;
        insertSql_ = "INSERT INTO " + detail::quoted(name_) + " (" + names + ") VALUES (" + parameters + ")";
        if (primaryKey_ >= 0 && !updates.empty())
            insertSql_ += " ON CONFLICT (" + detail::quoted(columns_[primaryKey_].name) + ") DO UPDATE SET " + updates;
    }

    // An index: name and what follows "ON table", e.g. "(account, noteInfo) WHERE linked <> ''".
    Table& index(std::string name, std::string columnsAndCondition)
    {
        indexes_.push_back({name, "CREATE INDEX IF NOT EXISTS " + detail::quoted(name) + " ON "
                                      + detail::quoted(name_) + " " + columnsAndCondition});
        return *this;
    }

    // A to-many list of Element records in the child table "<table>_<property>"; needs a primary key.
    template <typename Element>
    Table& list(std::string property, std::vector<Element> T::*member, std::vector<Column<Element>> elementColumns);

    const std::string& name() const { return name_; }
    const std::vector<Column<T>>& columns() const { return columns_; }
    const Column<T>* primaryKey() const { return primaryKey_ >= 0 ? &columns_[primaryKey_] : nullptr; }
    const std::vector<ListProperty<T>>& lists() const { return lists_; }
    const std::string& insertSql() const { return insertSql_; }
    const std::string& selectAll() const { return selectAll_; }

    int columnIndex(std::string_view name) const
    {
        for (int i = 0; i < int(columns_.size()); ++i)
            if (columns_[i].name == name)
                return i;
        return -1;
    }

    // Everything the database creates for this table, its child tables included.
    std::vector<TableDefinition> definitions() const
    {
        TableDefinition own{name_, {}, {}, indexes_};
        std::string body;
        for (int i = 0; i < int(columns_.size()); ++i) {
            const auto& column = columns_[i];
            own.columns.push_back({column.name, column.type + " " + column.constraints});
            body += (i ? ", " : "") + detail::quoted(column.name) + " " + column.type;
            // An integer key is SQLite's row id: no second index, and the largest is found at once.
            body += i == primaryKey_ ? (column.type == "INTEGER" ? " PRIMARY KEY" : " NOT NULL PRIMARY KEY")
                                     : (column.constraints.empty() ? "" : " " + column.constraints);
        }
        own.createSql = "CREATE TABLE IF NOT EXISTS " + detail::quoted(name_) + " (" + body + ")";
        std::vector<TableDefinition> all{own};
        for (const auto& list : lists_)
            all.push_back(list.definition);
        return all;
    }

private:
    std::string name_;
    std::vector<Column<T>> columns_;
    int primaryKey_ = -1;
    std::vector<TableDefinition::Index> indexes_;
    std::vector<ListProperty<T>> lists_;
    std::string insertSql_;
    std::string selectAll_;
};

template <typename T>
struct Model;  // specialise: static const Table<T>& table();

template <typename... Records>
std::vector<TableDefinition> tableDefinitions()
{
    std::vector<TableDefinition> all;
    (
        [&] {
            for (auto& definition : Model<Records>::table().definitions())
                all.push_back(std::move(definition));
        }(),
        ...);
    return all;
}

} // namespace quorvel::store

#include "store/db/ListProperty.h"
