/*
 * Writes a file under a random hidden name beside its target and moves it into place only without
 * replacing an existing file. create picks the name and opens it exclusively, the caller writes
 * through descriptor(), and publish syncs, closes, renames and syncs the folder. discard, also run
 * by the destructor and by any failing step, closes and unlinks. An empty temporary_ marks an
 * object that was published, discarded or moved from.
 */
#include "platform/ExclusiveTempFile.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quorvel::platform {

namespace {

constexpr std::string_view randomAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t randomLength = 10;

std::string randomSuffix()
{
    // One generator per thread, seeded once, so threads never share its state.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, randomAlphabet.size() - 1);
    std::string suffix(randomLength, ' ');
    for (char& c : suffix)
        c = randomAlphabet[pick(generator)];
    return suffix;
}

// The folder's entry of the new name only survives a crash once the folder itself is synced.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::optional<ExclusiveTempFile> ExclusiveTempFile::create(const fs::path& target, int& error, mode_t mode,
                                                           std::string_view suffix)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Only a name collision (EEXIST) retries with a fresh suffix, and after 16 collisions create
    // gives up with EEXIST; any other error returns at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // A target "report.pdf" gives a name like ".report.pdf.k3x9a0b2qz.tmp".
        fs::path temporary = folder / ("." + target.filename().string() + "." + randomSuffix() + std::string(suffix));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            error = 0;
            return ExclusiveTempFile(fd, std::move(temporary), target);
        }
        if (errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
    error = EEXIST;
    return std::nullopt;
}

ExclusiveTempFile::ExclusiveTempFile(int fd, fs::path temporary, fs::path target)
    : fd_(fd)
    , temporary_(std::move(temporary))
    , target_(std::move(target))
{
}

// The moved-from object is left with fd -1 and an empty temporary, so its destructor removes
// nothing.
ExclusiveTempFile::ExclusiveTempFile(ExclusiveTempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , temporary_(std::exchange(other.temporary_, {}))
    , target_(std::move(other.target_))
{
}

ExclusiveTempFile& ExclusiveTempFile::operator=(ExclusiveTempFile&& other) noexcept
{
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        temporary_ = std::exchange(other.temporary_, {});
        target_ = std::move(other.target_);
    }
    return *this;
}

ExclusiveTempFile::~ExclusiveTempFile()
{
    discard();
}

int ExclusiveTempFile::flush()
{
    // After publish or discard there is no file, hence EBADF; a file already flushed (fd closed)
    // answers 0, so publish can follow flush.
    if (temporary_.empty())
        return EBADF;
    if (fd_ < 0)
        return 0;
    int error = ::fsync(fd_) != 0 ? errno : 0;
    // The close still runs when fsync failed, and the first errno is kept.
    if (::close(std::exchange(fd_, -1)) != 0 && error == 0)
        error = errno;
    if (error != 0)
        discard();
    return error;
}

int ExclusiveTempFile::publish()
{
    if (const int error = flush(); error != 0)
        return error;
    if (const int error = renameNoReplace(temporary_, target_); error != 0) {
        discard();
        return error;
    }
    // Clearing the temporary path marks the file published, so discard and the destructor leave it
    // alone.
    temporary_.clear();
    syncFolder(target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
    return 0;
}

void ExclusiveTempFile::discard()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

std::optional<std::string> targetOfTemporaryName(std::string_view name, std::string_view suffix)
{
    // ".<target>.<random><suffix>" with a target of at least one character.
    if (name.size() < 1 + 1 + 1 + randomLength + suffix.size() || !name.starts_with('.') || !name.ends_with(suffix))
        return std::nullopt;
    // For ".report.pdf.k3x9a0b2qz.tmp" with suffix ".tmp", the stem is "report.pdf.k3x9a0b2qz";
    // its last ten characters must come from the alphabet and follow a '.', which leaves
    // "report.pdf".
    const std::string_view stem = name.substr(1, name.size() - 1 - suffix.size());
    const std::string_view random = stem.substr(stem.size() - randomLength);
    if (stem[stem.size() - randomLength - 1] != '.'
        || random.find_first_not_of(randomAlphabet) != std::string_view::npos)
        return std::nullopt;
    return std::string(stem.substr(0, stem.size() - randomLength - 1));
}

int renameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS are taken to mean the flag is unsupported; any other error, EEXIST
    // included, is returned.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: link(2) refuses a taken name just the same.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace quorvel::platform
