/*
 * Keeps one process-wide configuration behind a mutex and one database connection per thread in
 * thread-local storage. Each new configuration bumps a generation counter, and a thread reuses its
 * cached connection only while it holds a connection and its recorded generation matches.
 * Otherwise it drops the connection and opens a new one from a copy of the configuration taken
 * under the lock. The open itself runs outside the lock, so other threads are not held while a
 * file opens.
 */
#include "store/db/DefaultDatabase.h"

#include "platform/SerialQueue.h"
#include "platform/Trace.h"

#include <memory>
#include <mutex>

namespace quorvel::store {
namespace {

struct Shared {
    std::mutex mutex;
    Configuration configuration;
    std::uint64_t generation = 1;
};

Shared& shared()
{
    static Shared instance;
    return instance;
}

struct ThreadConnection {
    std::uint64_t generation = 0;
    std::shared_ptr<Database> database;
};

thread_local ThreadConnection threadConnection;

} // namespace

void setDefaultConfiguration(Configuration configuration)
{
    std::lock_guard lock(shared().mutex);
    shared().configuration = std::move(configuration);
    ++shared().generation;
}

Configuration defaultConfiguration()
{
    std::lock_guard lock(shared().mutex);
    return shared().configuration;
}

Database* defaultDatabase(std::string* error)
{
    return defaultDatabaseHandle(error).get();
}

std::shared_ptr<Database> defaultDatabaseHandle(std::string* error)
{
    Configuration configuration;
    {
        std::lock_guard lock(shared().mutex);
        if (threadConnection.database && threadConnection.generation == shared().generation)
            return threadConnection.database;
        // The generation is recorded before the open; if the open fails the connection stays null,
        // so the next call tries again.
        threadConnection.generation = shared().generation;
        configuration = shared().configuration;
    }
    // Drops only this thread's reference; callers still holding a handle keep the old connection
    // open.
    threadConnection.database.reset();
    auto opened = Database::open(configuration);
    if (!opened.database) {
        platform::trace("realm error:", opened.error);
        if (error)
            *error = opened.error;
        return nullptr;
    }
    threadConnection.database = std::move(opened.database);
    return threadConnection.database;
}

platform::SerialQueue& realmDBQueue()
{
    static platform::SerialQueue queue("realmDB_queue");
    return queue;
}

} // namespace quorvel::store
