#pragma once

#include "platform/UserDefaults.h"
#include "store/QuorvelDatabase.h"
#include "store/db/DefaultDatabase.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace quorvel::bench {

// The benchmark program's settings, as the program has one: every bench database is set up with them,
// so they name the account its strokes are written for.
inline const std::shared_ptr<platform::UserDefaults>& benchDefaults()
{
    static const std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::InMemoryUserDefaults>();
    return defaults;
}

// A database file in its own temp folder, removed when the run ends.
class BenchDatabase {
public:
    explicit BenchDatabase(const std::string& name)
    {
        folder_ = std::filesystem::temp_directory_path() / ("quorvel-bench-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        use();
    }
    ~BenchDatabase() { std::filesystem::remove_all(folder_); }

    std::filesystem::path file() const { return folder_ / "default.realm"; }
    void use() const
    {
        if (store::defaultConfiguration().path != file())
            if (auto error = store::configureDatabase(file(), benchDefaults()))
                std::fprintf(stderr, "cannot open %s\n", error->c_str());
    }

private:
    std::filesystem::path folder_;
};

} // namespace quorvel::bench
