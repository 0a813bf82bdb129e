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

// A database file in its own temp folder, removed when the run ends, set up with settings of its own
// as the program sets up its database with its settings: they name the account its strokes are written for.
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
    const std::shared_ptr<platform::UserDefaults>& defaults() const { return defaults_; }
    void signIn(const std::string& account) const { defaults_->set("lastLoginAccount", account); }
    void use() const
    {
        if (store::defaultConfiguration().path != file())
            if (auto error = store::configureDatabase(file(), defaults_))
                std::fprintf(stderr, "cannot open %s\n", error->c_str());
    }

private:
    std::filesystem::path folder_;
    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
};

} // namespace quorvel::bench
