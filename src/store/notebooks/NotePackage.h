#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::store {

// Every package keeps its definition and page backgrounds under these names, whatever the notebook.
inline constexpr std::string_view kPgdefEntryName = "note_570.pgdef";
inline constexpr std::string_view kPdfEntryName = "note_570.pdf";

// What one package may unpack to; a package beyond either is refused whole.
struct UnzipLimits {
    std::uint64_t maxTotalSize = std::uint64_t{1} << 30;
    std::uint64_t maxEntries = 10'000;
};

// The package folder's name inside the notebook folder: section_owner_note.
std::string notePackageFolderName(std::int64_t section, std::int64_t owner, std::int64_t note);

// The downloaded archive lies beside the package folder, named like it with ".zip".
std::filesystem::path notePackageArchivePath(const std::filesystem::path& packageFolder);

// Unpacks the archive into the package folder and deletes the archive. The entries go into a
// temporary folder beside it, which becomes the package folder only when every entry was written
// and checked, so a failure leaves no folder behind. Entries leaving the folder, links and
// archives beyond the limits are refused. The archive stays when unpacking fails.
bool unzipNoteFile(const std::filesystem::path& archive, const std::filesystem::path& packageFolder,
                   const UnzipLimits& limits = {});

} // namespace quorvel::store
