/*
 * Tests the generic object layer on its own Shelf model. The Model specialisation maps Shelf to a
 * Shelf table keyed by id, with an index on owner and a Shelf_books child table for its books.
 * Each test opens shelves.db in a fresh folder. The tests cover add-or-update and remove by key,
 * filtered and sorted queries with bound values, rejection of unknown property names, the order
 * and cleanup of child lists, and rollback of failed transactions. They also cover journal and
 * sync settings, file permissions, schema migrations, and the errors for files that cannot be
 * opened.
 */
#include "store/StoreFixture.h"

#include "fakes/DefaultDatabaseScope.h"
#include "store/records/Objects.h"

#include <fstream>
#include <iterator>

namespace quorvel::store {

// Each book is a row of Shelf_books; note is optional, and nullopt and an empty string come back
// distinct.
struct Book {
    std::string title;
    double price = 0;
    std::optional<std::string> note;
    bool operator==(const Book&) const = default;
};

struct Shelf {
    std::int64_t id = 0;
    std::string owner;
    bool open = true;
    std::vector<Book> books;
    bool operator==(const Shelf&) const = default;
};

template <>
struct Model<Shelf> {
    static const Table<Shelf>& table()
    {
        // Built once on first use: the id primary key, an owner index, and the books list with its
        // own columns.
        static const Table<Shelf> table
            = Table<Shelf>("Shelf", {column("id", &Shelf::id), column("owner", &Shelf::owner), column("open", &Shelf::open)},
                           "id")
                  .index("Shelf_owner", "(owner)")
                  .list("books", &Shelf::books,
                        {column("title", &Book::title), column("price", &Book::price), column("note", &Book::note)});
        return table;
    }
};

namespace test {
namespace {

// A configuration for the given file at a schema version; the migration runs when an older file is
// opened.
Configuration shelves(const std::filesystem::path& file, std::uint64_t version = 1, Migration migration = {})
{
    return {file, version, tableDefinitions<Shelf>(), std::move(migration)};
}

std::string contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ObjectLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = Database::open(shelves(file()));
        ASSERT_TRUE(opened.database) << opened.error;
        db = std::move(opened.database);
    }

    std::filesystem::path file() const { return folder.path() / "shelves.db"; }

    // Runs a query for a single value such as count(*); a query that returns no row gives 0.
    std::size_t rows(const char* sql)
    {
        Statement count = db->prepare(sql);
        return count.step() ? std::size_t(count.int64(0)) : 0;
    }

    TempDir folder;
    std::unique_ptr<Database> db;
};

// Adding a shelf whose id is already stored replaces that row, so the third add still leaves two
// shelves.
TEST_F(ObjectLayer, AddsOrUpdatesByPrimaryKeyAndRemoves)
{
    const Shelf first{1, "ann", true, {}};
    const Shelf second{2, "bob", false, {}};
    ASSERT_TRUE(db->write([&] { return add(*db, first) && add(*db, second); }));
    ASSERT_TRUE(db->write([&] { return add(*db, Shelf{1, "ann's", false, {}}); }));
    EXPECT_EQ(objects<Shelf>(*db).count(), 2u);
    EXPECT_EQ(objects<Shelf>(*db).first(), (Shelf{1, "ann's", false, {}}));

    ASSERT_TRUE(db->write([&] { return remove<Shelf>(*db, std::int64_t{1}); }));
    EXPECT_EQ(objects<Shelf>(*db).list(), std::vector<Shelf>{second});
}

TEST_F(ObjectLayer, FiltersSortsCountsAndTakesFirstAndLastWithBoundValues)
{
    ASSERT_TRUE(db->write([&] {
        bool ok = true;
        for (std::int64_t id : {5, 3, 9, 1})
            ok = ok && add(*db, Shelf{id, id % 2 ? "o'neil" : "x", id > 4, {}});
        return ok;
    }));
    auto all = objects<Shelf>(*db);
    EXPECT_EQ(all.count(), 4u);
    EXPECT_EQ(all.first()->id, 1);  // rowid is the integer key
    EXPECT_EQ(all.last()->id, 9);

    // Values are bound, not spliced into the SQL. The ids 5, 3, 9 and 1 are all odd, so every
    // owner is o'neil, and the injected text below matches nothing.
    auto oneils = all.filter("owner = ?", "o'neil");
    EXPECT_EQ(oneils.count(), 4u);
    // open is id > 4, so the open shelves are 5 and 9; in descending order, 9 comes first.
    EXPECT_EQ(oneils.filter("open = ?", true).sorted("id", false).first()->id, 9);
    // Ids under 5 are 1 and 3; in ascending order, the last is 3.
    EXPECT_EQ(oneils.filter("id < ?", 5).sorted("id").last()->id, 3);
    EXPECT_EQ(all.filter("owner = ?", "o'neil' OR 1=1 --").count(), 0u);

    std::vector<std::int64_t> ids;
    // The callback's result decides whether the walk goes on, and it turns false after the third
    // id.
    all.sorted("id", false).forEach([&](Shelf&& shelf) {
        ids.push_back(shelf.id);
        return ids.size() < 3;  // stops the walk
    });
    EXPECT_EQ(ids, (std::vector<std::int64_t>{9, 5, 3}));

    // only loads just the listed properties, so owner stays at its default.
    const auto partial = all.only({"id"}).sorted("id").first();
    EXPECT_EQ(partial->owner, "");
    EXPECT_EQ(partial->id, 1);

    // setValue changes every shelf the filter matches, here 5 and 9.
    ASSERT_TRUE(db->write([&] { return all.filter("id > ?", 4).setValue("owner", "closed"); }));
    EXPECT_EQ(all.filter("owner = 'closed'").count(), 2u);
}

// An unknown property name given to sorted, only or setValue yields no result, an empty list or a
// failed write, and the table is left intact.
TEST_F(ObjectLayer, UnknownPropertiesNeverReachTheQuery)
{
    ASSERT_TRUE(db->write([&] { return add(*db, Shelf{1, "ann", true, {}}); }));
    EXPECT_EQ(objects<Shelf>(*db).sorted("id; DROP TABLE Shelf").first(), std::nullopt);
    EXPECT_TRUE(objects<Shelf>(*db).only({"nope"}).list().empty());
    EXPECT_FALSE(db->write([&] { return objects<Shelf>(*db).setValue("nope", 1); }));
    EXPECT_EQ(objects<Shelf>(*db).count(), 1u);
}

// Books are stored in their given order. Adding the shelf again replaces its old books instead of
// appending, so two rows remain, and removing shelves removes their books.
TEST_F(ObjectLayer, KeepsListsInAChildTableInOrder)
{
    Shelf shelf{1, "ann", true, {{"b", 2.5, "signed"}, {"a", 1, std::nullopt}, {"c", 0, ""}}};
    ASSERT_TRUE(db->write([&] { return add(*db, shelf) && add(*db, Shelf{2, "bob", true, {{"z", 9, {}}}}); }));
    EXPECT_EQ(objects<Shelf>(*db).first(), shelf);

    shelf.books = {{"d", 4, {}}};
    ASSERT_TRUE(db->write([&] { return add(*db, shelf); }));
    EXPECT_EQ(objects<Shelf>(*db).first(), shelf);
    EXPECT_EQ(rows("SELECT count(*) FROM Shelf_books"), 2u);

    ASSERT_TRUE(db->write([&] { return remove<Shelf>(*db, std::int64_t{1}); }));
    EXPECT_EQ(rows("SELECT count(*) FROM Shelf_books"), 1u);
    ASSERT_TRUE(db->write([&] { return objects<Shelf>(*db).removeAll(); }));
    EXPECT_EQ(rows("SELECT count(*) FROM Shelf_books"), 0u);
}

// write commits only when the callback returns true and no statement inside it failed; otherwise
// everything in it is rolled back.
TEST_F(ObjectLayer, AFailedWriteStoresNothingAndSaysWhy)
{
    EXPECT_FALSE(db->write([&] { return add(*db, Shelf{1, "ann", true, {{"a", 1, {}}}}) && false; }));
    EXPECT_FALSE(db->write([&] {
        add(*db, Shelf{2, "bob", true, {}});
        db->execute("INSERT INTO Shelf (id, owner) VALUES (NULL, NULL)");  // violates NOT NULL; result ignored
        return true;
    }));
    // lastError holds the message of the statement that failed.
    EXPECT_NE(db->lastError().find("NOT NULL"), std::string::npos) << db->lastError();
    EXPECT_FALSE(add(*db, Shelf{3, "cy", true, {}}));  // outside a write transaction
    // A write inside a write is refused, and the outer write fails with it.
    EXPECT_FALSE(db->write([&] { return db->write([] { return true; }); }));
    EXPECT_EQ(objects<Shelf>(*db).count(), 0u);
    EXPECT_EQ(rows("SELECT count(*) FROM Shelf_books"), 0u);
    // After these failures the connection still accepts writes.
    EXPECT_TRUE(db->write([&] { return add(*db, Shelf{4, "dee", true, {}}); }));
}

TEST_F(ObjectLayer, UsesWriteAheadLoggingWithNormalSynchronisation)
{
    Statement journal = db->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.text(0), "wal");
    EXPECT_EQ(rows("PRAGMA synchronous"), 1u);  // NORMAL
    EXPECT_EQ(db->userVersion(), 1u);
}

// Each commit records the sync level it ran under. The inner scope's end must not lower the level
// while the outer one lives, so the third commit still sees 2.
TEST_F(ObjectLayer, DurableCommitsSyncEveryCommitWhileTheyLastAndNest)
{
    std::vector<std::int64_t> levels;
    const auto commitAndRecordLevel = [&] {
        ASSERT_TRUE(db->write([&] {
            levels.push_back(std::int64_t(rows("PRAGMA synchronous")));
            return add(*db, Shelf{std::int64_t(levels.size()), "ann", true, {}});
        }));
    };
    {
        const Database::DurableCommits outer(*db);
        commitAndRecordLevel();
        {
            const Database::DurableCommits inner(*db);
            commitAndRecordLevel();
        }
        commitAndRecordLevel();
    }
    commitAndRecordLevel();
    EXPECT_EQ(levels, (std::vector<std::int64_t>{2, 2, 2, 1}));  // FULL while one lives, then NORMAL again
    EXPECT_EQ(objects<Shelf>(*db).count(), 4u);
}

TEST_F(ObjectLayer, TheFileAndItsLogAreTheUsersAloneAndLooserOnesAreTightened)
{
    namespace fs = std::filesystem;
    // The mask keeps only the permission bits.
    const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; };
    const auto owner = fs::perms::owner_read | fs::perms::owner_write;
    ASSERT_TRUE(db->write([&] { return add(*db, Shelf{1, "ann", true, {}}); }));
    // The database file and its -wal and -shm files are all expected to be readable and writable
    // by the owner alone.
    const fs::path files[] = {file(), file().string() + "-wal", file().string() + "-shm"};
    for (const fs::path& path : files)
        EXPECT_EQ(modeOf(path), owner) << path;

    // As an older version left them, while another connection keeps the log open.
    for (const fs::path& path : files)
        fs::permissions(path, owner | fs::perms::group_read | fs::perms::others_read);
    // Opening again, while the first connection still holds the files, is expected to take group
    // and others' read rights away again.
    auto next = Database::open(shelves(file()));
    ASSERT_TRUE(next.database) << next.error;
    for (const fs::path& path : files)
        EXPECT_EQ(modeOf(path), owner) << path;
}

// Version 2 adds a colour column with a default, and its migration receives the file's old
// version. The row stored at version 1 gets "red" and owner "migrated". A second open at version 2
// runs no migration, so migratedFrom holds a single 1.
TEST_F(ObjectLayer, MigratesAnOlderFileOnceAndAddsNewColumnsAtTheirDefaults)
{
    ASSERT_TRUE(db->write([&] { return add(*db, Shelf{1, "ann", true, {}}); }));
    db.reset();

    // Version 2 adds a column and renames every owner.
    auto version2 = shelves(file(), 2);
    version2.tables[0].columns.push_back({"colour", "TEXT NOT NULL DEFAULT 'red'"});
    std::vector<std::uint64_t> migratedFrom;
    version2.migration = [&](Database& database, std::uint64_t oldVersion) {
        migratedFrom.push_back(oldVersion);
        return objects<Shelf>(database).setValue("owner", "migrated");
    };
    auto opened = Database::open(version2);
    ASSERT_TRUE(opened.database) << opened.error;
    EXPECT_EQ(opened.database->userVersion(), 2u);
    EXPECT_EQ(objects<Shelf>(*opened.database).first()->owner, "migrated");
    Statement colour = opened.database->prepare("SELECT colour FROM Shelf");
    ASSERT_TRUE(colour.step());
    EXPECT_EQ(colour.text(0), "red");
    // The statement is dropped before the database it was prepared on is reset.
    colour = Statement();
    opened.database.reset();

    ASSERT_TRUE(Database::open(version2).database);
    EXPECT_EQ(migratedFrom, std::vector<std::uint64_t>{1});
}

// The migration changes rows and then returns false. The open is expected to fail with an error
// naming the migration, and the file to stay at version 1 with owner ann, so both the change and
// the version bump are rolled back.
TEST_F(ObjectLayer, AFailedMigrationLeavesTheFileAsItWas)
{
    ASSERT_TRUE(db->write([&] { return add(*db, Shelf{1, "ann", true, {}}); }));
    db.reset();
    auto failing = shelves(file(), 2, [](Database& database, std::uint64_t) {
        objects<Shelf>(database).setValue("owner", "half-done");
        return false;
    });
    auto opened = Database::open(failing);
    EXPECT_FALSE(opened.database);
    EXPECT_NE(opened.error.find("migration"), std::string::npos) << opened.error;

    auto reopened = Database::open(shelves(file()));
    ASSERT_TRUE(reopened.database) << reopened.error;
    EXPECT_EQ(reopened.database->userVersion(), 1u);
    EXPECT_EQ(objects<Shelf>(*reopened.database).first()->owner, "ann");
}

// Three opens are expected to be refused without writing anything. The first is 5000 bytes of x,
// which SQLite reports as not a database. The second is a file at version 1 opened by a
// configuration for version 0. The third is a path inside a missing folder.
TEST_F(ObjectLayer, AFileThatCannotBeOpenedIsReportedAndLeftUntouched)
{
    const auto garbage = folder.path() / "garbage.realm";
    const std::string bytes(5000, 'x');
    writeFile(garbage, bytes);
    auto opened = Database::open(shelves(garbage));
    EXPECT_FALSE(opened.database);
    EXPECT_NE(opened.error.find("not a database"), std::string::npos) << opened.error;
    EXPECT_EQ(contentOf(garbage), bytes);
    {
        const fakes::DefaultDatabaseScope garbageDatabase;
        // configureDatabase reports the same file as an error, and the store functions then fail
        // instead of writing.
        EXPECT_TRUE(configureDatabase(garbage, std::make_shared<platform::InMemoryUserDefaults>()).has_value());
        EXPECT_EQ(contentOf(garbage), bytes);
        EXPECT_FALSE(addStrokeToDB({}));  // no database: the write fails, it does not crash
        EXPECT_EQ(getUnsynchronizedStrokes("Guest").count(), 0u);
    }

    db.reset();
    // A byte-for-byte comparison shows that the refused open wrote nothing.
    const std::string before = contentOf(file());
    auto older = Database::open(shelves(file(), 0));
    EXPECT_FALSE(older.database);
    EXPECT_NE(older.error.find("newer"), std::string::npos) << older.error;
    EXPECT_EQ(contentOf(file()), before);

    EXPECT_FALSE(Database::open(shelves(folder.path() / "missing" / "x.db")).database);
}

} // namespace
} // namespace test
} // namespace quorvel::store
