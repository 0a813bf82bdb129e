#pragma once

#include "store/db/DefaultDatabase.h"

#include <utility>

namespace quorvel::fakes {

// The default database's configuration while it lives; when it goes, the one installed before it is
// back, also when an assertion ended the test early. Made without a configuration it only keeps the
// earlier one, for a test that installs its own (as store::configureDatabase does).
class DefaultDatabaseScope {
public:
    DefaultDatabaseScope() : previous_(store::defaultConfiguration()) {}
    explicit DefaultDatabaseScope(store::Configuration configuration) : DefaultDatabaseScope()
    {
        store::setDefaultConfiguration(std::move(configuration));
    }
    ~DefaultDatabaseScope() { store::setDefaultConfiguration(std::move(previous_)); }
    DefaultDatabaseScope(const DefaultDatabaseScope&) = delete;
    DefaultDatabaseScope& operator=(const DefaultDatabaseScope&) = delete;

private:
    store::Configuration previous_;
};

} // namespace quorvel::fakes
