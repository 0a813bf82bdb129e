/*
 * Builds, for one to-many property, the child table's schema and its delete, insert and select
 * texts, then stores save and load closures that capture them. Save deletes every row of the owner
 * and inserts one row per element, using the element's index as its position. Load reads rows back
 * in position order into a cleared vector. A table without a primary key registers no list.
 */
#pragma once

// Part of Model.h: the child-table form of a to-many list.

namespace quorvel::store {

template <typename T>
template <typename Element>
Table<T>& Table<T>::list(std::string property, std::vector<Element> T::*member,
                         std::vector<Column<Element>> elementColumns)
{
    const Column<T>* key = primaryKey();
    if (!key)
        return *this;  // a list needs an owner that can be found again
    // For example, table "Note" with property "marks" gives the child table "Note_marks".
    const std::string child = name_ + "_" + property;
    const std::string table = detail::quoted(child);

    TableDefinition definition{child, {}, {}, {}};
    std::string body = "\"owner\" " + key->type + " NOT NULL, \"position\" INTEGER NOT NULL";
    std::string names;
    std::string parameters;
    // These column entries carry a default ('' for a TEXT key, 0 otherwise), unlike the CREATE
    // text below, which declares owner and position without one.
    definition.columns.push_back({"owner", key->type + " NOT NULL DEFAULT " + (key->type == "TEXT" ? "''" : "0")});
    definition.columns.push_back({"position", "INTEGER NOT NULL DEFAULT 0"});
    for (const auto& column : elementColumns) {
        definition.columns.push_back({column.name, column.type + " " + column.constraints});
        body += ", " + detail::quoted(column.name) + " " + column.type + " " + column.constraints;
        names += ", " + detail::quoted(column.name);
        parameters += ", ?";
    }
    // The composite key allows one row per owner and position, so rows saved by the loop below
    // never collide.
    definition.createSql = "CREATE TABLE IF NOT EXISTS " + table + " (" + body + ", PRIMARY KEY (\"owner\", \"position\"))";

    const std::string removeSql = "DELETE FROM " + table + " WHERE \"owner\" = ?";
    const std::string insertSql
        = "INSERT INTO " + table + " (\"owner\", \"position\"" + names + ") VALUES (?, ?" + parameters + ")";
    // substr(2) drops the leading ", ": with element columns a and b, names is ", "a", "b"" and
    // the select lists ""a", "b"". Element columns are therefore read from index 0.
    const std::string selectSql
        = "SELECT " + names.substr(2) + " FROM " + table + " WHERE \"owner\" = ? ORDER BY \"position\"";
    // The key's bind function is copied so that the closures never reach back into the Column that
    // key points to.
    const auto bindKey = key->bind;

    ListProperty<T> list{property, std::move(definition), {}, {}};
    // Captures the SQL texts, the member pointer and the element columns by copy, so the closure
    // outlives this call.
    list.save = [=](Database& database, const T& owner) {
        Statement remove = database.prepare(removeSql);
        if (!remove)
            return false;
        bindKey(remove, 1, owner);
        if (!remove.run())
            return false;
        const auto& elements = owner.*member;
        for (std::size_t position = 0; position < elements.size(); ++position) {
            // The handle goes back to the connection's cache at the end of each iteration, after
            // run() has finished with the borrowed texts bound from the element.
            Statement insert = database.prepare(insertSql);
            if (!insert)
                return false;
            bindKey(insert, 1, owner);
            // Positions are 0-based and follow vector order.
            insert.bind(2, static_cast<std::int64_t>(position));
            for (std::size_t c = 0; c < elementColumns.size(); ++c)
                elementColumns[c].bind(insert, int(c) + 3, elements[position]);
            if (!insert.run())
                return false;
        }
        return true;
    };
    list.load = [=](Database& database, T& owner) {
        auto& elements = owner.*member;
        // The vector is cleared first, so a failed prepare leaves the list empty.
        elements.clear();
        Statement select = database.prepare(selectSql);
        if (!select)
            return;
        bindKey(select, 1, owner);
        while (select.step()) {
            // Value-initialised, so fields that have no element column keep their defaults.
            Element element{};
            for (std::size_t c = 0; c < elementColumns.size(); ++c)
                elementColumns[c].read(select, int(c), element);
            elements.push_back(std::move(element));
        }
    };
    lists_.push_back(std::move(list));
    return *this;
}

} // namespace quorvel::store
