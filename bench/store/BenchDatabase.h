#pragma once

#include "store/QuorvelDatabase.h"
#include "store/db/DefaultDatabase.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace quorvel::bench {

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
            if (auto error = store::configureDatabase(file()))
                std::fprintf(stderr, "cannot open %s\n", error->c_str());
    }

private:
    std::filesystem::path folder_;
};

} // namespace quorvel::bench
