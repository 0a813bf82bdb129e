/*
 * Gives each store test its own database: SetUp configures the program's database on default.realm
 * inside a fresh temporary folder with in-memory user defaults, and TearDown waits for the
 * database queue to go idle before the folder goes away. Helpers build stroke entries with a fixed
 * pen, timing and dot layout, read every stored stroke back in dataNumber order, and set the
 * signed-in account through the defaults that the database configuration shares.
 */
#pragma once

#include "store/StoreTestSupport.h"

#include "fakes/DefaultDatabaseScope.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/db/DefaultDatabase.h"
#include "store/QuorvelDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace quorvel::store::test {

// The program's database on a temp file as the default database, set up with fresh user defaults.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // configureDatabase hands back an optional error message, so an empty result means the
        // file opened and the test can go on.
        const auto error = configureDatabase(file(), defaults_);
        ASSERT_FALSE(error) << *error;
    }

    void TearDown() override
    {
        // Asynchronous writes run on this queue, so waiting here keeps a queued write from running
        // after the temporary folder and the database scope are destroyed.
        realmDBQueue().waitUntilIdle();
    }

    std::filesystem::path file() const { return folder_.path() / "default.realm"; }
    Database& database() { return *defaultDatabase(); }

    // Strokes that do not name their own account take the account stored here when they are
    // written; with nothing set, the tests expect "Guest".
    void signIn(const std::string& account) { defaults_->set("lastLoginAccount", account); }

    // Dot i carries i as its first value and adds i to two of its values, so each dot differs from
    // its neighbours. Start 1000 and end 2500 give the writing time of 1500 that the tests expect.
    static StrokeEntry entry(std::string note, int dots = 3, std::string link = {})
    {
        StrokeEntry stroke;
        stroke.mac = "9c:7b:d2:01:02:03";
        stroke.noteInfo = std::move(note);
        for (int i = 0; i < dots; ++i)
            stroke.dots.emplace_back(i, 90, 91, 0.5f, 10.0f + i, 20.0f + i, 0.0f);
        stroke.dotContainerRectStr = "{{9.5, 19.5}, {3, 3}}";
        stroke.ombrithJsonStr = std::move(link);
        stroke.startTimeMilliSec = "1000";
        stroke.endTimeMilliSec = "2500";
        return stroke;
    }

    std::vector<ExtensionStrokeData> allStrokes()
    {
        return objects<ExtensionStrokeData>(database()).sorted("dataNumber").list();
    }

    // The same object goes to configureDatabase, so a later signIn changes what the next write
    // reads.
    const std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();

private:
    TempDir folder_;
    // Members are destroyed in reverse order of declaration, so this scope ends before folder_
    // removes the file.
    fakes::DefaultDatabaseScope databaseScope_;
};

} // namespace quorvel::store::test
