#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace quorvel::platform {

// A file written under a hidden temporary name in its target's folder and moved to the target only
// when complete, never over a file that is already there: a crash or a cancel leaves no half file,
// and nothing the user (or another writer) put at the target is ever replaced.
class ExclusiveTempFile {
public:
    // Creates ".<target name>.<random><suffix>" beside the target with O_EXCL (no link followed),
    // mode `mode` less the umask. Sets `error` to the errno and returns nothing when it cannot.
    static std::optional<ExclusiveTempFile> create(const std::filesystem::path& target, int& error,
                                                   mode_t mode = 0666, std::string_view suffix = ".tmp");

    ExclusiveTempFile(ExclusiveTempFile&& other) noexcept;
    ExclusiveTempFile& operator=(ExclusiveTempFile&& other) noexcept;
    ExclusiveTempFile(const ExclusiveTempFile&) = delete;
    ExclusiveTempFile& operator=(const ExclusiveTempFile&) = delete;
    ~ExclusiveTempFile();  // discards the temporary unless it was published

    int descriptor() const { return fd_; }
    const std::filesystem::path& temporaryPath() const { return temporary_; }
    const std::filesystem::path& target() const { return target_; }

    // Flushes the contents to disk and closes the file. Returns 0 or the errno; on failure the
    // temporary is removed.
    int flush();

    // Flushes (unless done), then renames the file to the target without replacing anything
    // (EEXIST when the target is taken) and syncs the folder. Returns 0 or the errno; on failure the
    // temporary is removed.
    int publish();

    // Closes and removes the temporary; idempotent.
    void discard();

private:
    ExclusiveTempFile(int fd, std::filesystem::path temporary, std::filesystem::path target);

    int fd_ = -1;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
};

// The target name of a temporary that ExclusiveTempFile::create named with `suffix`; none for any
// other name. A writer killed part-way leaves its temporary, and this tells whose it is.
std::optional<std::string> targetOfTemporaryName(std::string_view name, std::string_view suffix = ".tmp");

// rename(2) that refuses to replace: RENAME_NOREPLACE, or link + unlink where the file system lacks
// it. Returns 0 or the errno.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace quorvel::platform
