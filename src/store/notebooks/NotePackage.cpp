/*
 * Unpacks a downloaded note package archive with libzip into its package folder, and derives the
 * names of that folder and of its archive. unzipNoteFile calls unzipInto, which opens the archive
 * read-only and makes a hidden temporary folder beside the package folder. An Extraction then
 * checks the entry count and declared sizes and writes the entries one after another, and the
 * temporary folder is finally renamed into place. Each failure comes back as a text reason that
 * unzipNoteFile traces. The holders for the archive, the open entry, the descriptor and the
 * temporary folder release everything on every early return.
 */
#include "store/notebooks/NotePackage.h"

#include "platform/Trace.h"
#include "store/files/FileManagerHelper.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::store {

namespace {

struct ZipCloser {
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;
using ArchiveEntry = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Owns one descriptor, where -1 means none, so a failed open needs no special handling on the way
// out.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Removes the half-filled temporary folder unless it was moved into place.
struct TemporaryFolder {
    fs::path path;
    ~TemporaryFolder()
    {
        // Errors while cleaning up are dropped, because the caller already returns the first
        // failure's reason.
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

// Turns the error code that zip_open leaves behind into libzip's own message, since there is no
// archive handle yet to ask.
std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The entry's path below the package folder, or nothing when it would leave the folder.
std::optional<fs::path> confinedPath(std::string_view name)
{
    // A leading slash is refused before normalizing, so an absolute name never turns into a
    // relative-looking path.
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    // Normalizing folds "a/./b" into "a/b" and "a/../b" into "b". The loop below then only meets
    // ".." steps that climb above the root, such as "../x" or "a/../../x".
    fs::path path = fs::path(name).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();  // "sub/" names a folder
    // Names that normalize to nothing or to the folder itself would aim at the package root, so
    // they are refused.
    if (path.empty() || path.is_absolute() || path == ".")
        return std::nullopt;
    for (const fs::path& part : path) {
        if (part == "..")
            return std::nullopt;
    }
    return path;
}

// Only plain files and folders: a link (or a device) could point anywhere on the machine.
bool isPlainEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // An entry whose attributes cannot be read is refused rather than guessed at.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // Only entries made on Unix carry a file type, so entries from other systems have nothing to
    // check and pass.
    if (system != ZIP_OPSYS_UNIX)
        return true;
    // The Unix mode sits in the upper 16 bits of the external attributes. A type of 0 means that
    // no type was recorded, and such an entry counts as plain.
    const mode_t type = (attributes >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG || type == S_IFDIR;
}

// Writes every entry of one archive below root, in archive order. Root and limits are held by
// reference, so an Extraction must not outlive the objects passed in.
class Extraction {
public:
    Extraction(zip_t* archive, const fs::path& root, const UnzipLimits& limits)
        : archive_(archive), root_(root), limits_(limits)
    {
    }

    // Returns the reason of the first failure, or nothing when every entry was written.
    std::optional<std::string> run()
    {
        const zip_int64_t count = zip_get_num_entries(archive_, 0);
        // A negative count is libzip's error value, and it is reported like an excess.
        if (count < 0 || static_cast<zip_uint64_t>(count) > limits_.maxEntries)
            return "too many entries: " + std::to_string(count);
        // Declared sizes are checked for every entry before the first byte is written, so an
        // oversized package fails without filling the disk.
        if (auto failure = checkDeclaredSizes(count))
            return failure;
        for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
            if (auto failure = extract(index))
                return failure;
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> checkDeclaredSizes(zip_int64_t count)
    {
        std::uint64_t total = 0;
        for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
            zip_stat_t stat;
            if (zip_stat_index(archive_, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
                return std::string("unreadable entry: ") + zip_strerror(archive_);
            // Comparing against the room left, instead of adding first, keeps the total from
            // overflowing. With a limit of 100 and 60 already counted, an entry of 50 is refused
            // because 50 > 40.
            if (stat.size > limits_.maxTotalSize - total)
                return "entries larger than " + std::to_string(limits_.maxTotalSize) + " bytes";
            total += stat.size;
        }
        return std::nullopt;
    }

    // The checks run in this order: the name must stay inside the folder, then the entry must be a
    // plain file or folder, and only then is anything created.
    std::optional<std::string> extract(zip_uint64_t index)
    {
        const char* rawName = zip_get_name(archive_, index, 0);
        const std::string name = rawName ? rawName : "";
        const auto relative = confinedPath(name);
        if (!relative)
            return "entry outside the package folder: " + name;
        if (!isPlainEntry(archive_, index))
            return "entry is a link or a special file: " + name;

        const fs::path target = root_ / *relative;
        std::error_code error;
        // A trailing slash marks a folder entry. An empty name never reaches this line, because
        // confinedPath refused it.
        if (name.back() == '/') {
            fs::create_directories(target, error);
            return error ? std::optional("cannot create " + name + ": " + error.message()) : std::nullopt;
        }
        // Folders are created for every file, because an archive need not list a file's folders as
        // entries of their own.
        fs::create_directories(target.parent_path(), error);
        if (error)
            return "cannot create the folder of " + name + ": " + error.message();
        return writeEntry(index, name, target);
    }

    std::optional<std::string> writeEntry(zip_uint64_t index, const std::string& name, const fs::path& target)
    {
        const ArchiveEntry entry(zip_fopen_index(archive_, index, 0));
        if (!entry)
            return "cannot open " + name + ": " + zip_strerror(archive_);
        // The temporary folder is ours and holds no links, so a fresh file cannot land elsewhere.
        const Fd out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
        if (out.fd < 0)
            return "cannot write " + name + ": " + std::generic_category().message(errno);

        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t count = zip_fread(entry.get(), buffer, sizeof buffer);
            if (count < 0)
                return name + ": " + zip_file_strerror(entry.get());
            if (count == 0)
                break;
            // Declared sizes may differ from the real data, so the bytes actually read are counted
            // across all entries. The count is checked before each chunk is written, so no more
            // than the limit ever reaches the disk.
            written_ += static_cast<std::uint64_t>(count);
            if (written_ > limits_.maxTotalSize)
                return "entries larger than " + std::to_string(limits_.maxTotalSize) + " bytes";
            // write may store fewer bytes than asked or be interrupted by a signal. The loop
            // retries on EINTR and carries on from the bytes already written.
            for (zip_int64_t done = 0; done < count;) {
                const ssize_t step = ::write(out.fd, buffer + done, static_cast<std::size_t>(count - done));
                if (step < 0 && errno == EINTR)
                    continue;
                if (step < 0)
                    return "cannot write " + name + ": " + std::generic_category().message(errno);
                done += step;
            }
        }
        return std::nullopt;
    }

    zip_t* archive_;
    const fs::path& root_;
    const UnzipLimits& limits_;
    // A running byte count over every entry of this extraction, not per file.
    std::uint64_t written_ = 0;
};

// "a/b/" becomes "a/b", so that filename() and the ".zip" name built from it are not empty.
fs::path withoutTrailingSlash(const fs::path& folder)
{
    return folder.has_filename() ? folder : folder.parent_path();
}

std::optional<std::string> unzipInto(const fs::path& archivePath, const fs::path& folder,
                                     const UnzipLimits& limits)
{
    const fs::path packageFolder = withoutTrailingSlash(folder);
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so a damaged archive
    // fails here.
    const Archive archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        return zipErrorText(code);

    std::error_code error;
    const fs::path parent = packageFolder.parent_path();
    fs::create_directories(parent, error);
    if (error)
        return "cannot create " + parent.string() + ": " + error.message();
    // The temporary folder sits in the same parent as the package folder, so the final rename
    // stays within one filesystem. For "/n/3_27_1001" the pattern is
    // "/n/.3_27_1001.unzipping-XXXXXX", and mkdtemp replaces the Xs in place.
    std::string pattern = (parent / ("." + packageFolder.filename().string() + ".unzipping-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return "cannot create a temporary folder: " + std::generic_category().message(errno);
    TemporaryFolder temporary{pattern};

    if (auto failure = Extraction(archive.get(), temporary.path, limits).run())
        return failure;
    // mkdtemp makes the folder for its owner only, so it is widened to rwxr-xr-x before it becomes
    // the package folder. The error is not checked here, because rename sets or clears it next.
    fs::permissions(temporary.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec, error);
    // rename replaces an empty package folder but fails when one with content already exists. That
    // folder is then left untouched, and the temporary folder is removed.
    fs::rename(temporary.path, packageFolder, error);
    if (error)
        return "cannot move the package into place: " + error.message();
    // Clearing the path disarms TemporaryFolder, which would otherwise delete the package just
    // moved into place.
    temporary.path.clear();
    return std::nullopt;
}

} // namespace

std::string notePackageFolderName(std::int64_t section, std::int64_t owner, std::int64_t note)
{
    // Section 3, owner 27 and note 1001 give "3_27_1001".
    return std::to_string(section) + '_' + std::to_string(owner) + '_' + std::to_string(note);
}

fs::path notePackageArchivePath(const fs::path& packageFolder)
{
    // "/n/3_27_1001/" and "/n/3_27_1001" both give "/n/3_27_1001.zip".
    return withoutTrailingSlash(packageFolder).string() + ".zip";
}

bool unzipNoteFile(const fs::path& archive, const fs::path& packageFolder, const UnzipLimits& limits)
{
    trace("Unzipping " + archive.string());
    if (const auto failure = unzipInto(archive, packageFolder, limits)) {
        trace("Unzipping Error: " + *failure);
        return false;
    }
    trace("Unzipping Finished");
    FileManagerHelper().removeFile(archive);
    return true;
}

} // namespace quorvel::store
