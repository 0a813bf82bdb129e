/*
 * Filesystem helpers for the store tests. TempDir makes a uniquely named folder with mkdtemp and
 * deletes it, with everything in it, when it is destroyed. Free functions write bytes to a file,
 * creating its parent folders, read a file back whole, and list a folder's entry names sorted, so
 * a test can compare them with a fixed list.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorvel::store::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        // On failure path_ stays empty and the test is marked failed, but it goes on.
        EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
    }
    ~TempDir()
    {
        std::error_code ignored;
        // Owner rights on the folder are restored first, so remove_all can still delete inside it
        // after a test has taken them away. Errors are ignored so the destructor never throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // std::ofstream truncates an existing file, so the file holds exactly these bytes afterwards.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quorvel::store::test
