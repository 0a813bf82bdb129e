#pragma once

#include "store/db/Configuration.h"
#include "store/db/Database.h"

#include <memory>
#include <string>

namespace quorvel::platform {
class SerialQueue;
}

namespace quorvel::store {

// The configuration every default-database user opens. Installing a new one makes each thread
// reopen on its next use.
void setDefaultConfiguration(Configuration configuration);
Configuration defaultConfiguration();

// This thread's connection to the default database, opened on its first use and kept for the
// thread's life; the main thread's connection is the process-wide handle. Answers null when the
// file cannot be opened, with the reason traced and, when asked, given.
Database* defaultDatabase(std::string* error = nullptr);
// The same connection, for results handed to callers: it stays open while they hold it, even
// if a new configuration is installed meanwhile.
std::shared_ptr<Database> defaultDatabaseHandle(std::string* error = nullptr);

// The serial queue "realmDB_queue" for the live-stroke writes and the synchronised marks.
platform::SerialQueue& realmDBQueue();

} // namespace quorvel::store
