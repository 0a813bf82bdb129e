#pragma once

#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::store::test {

struct ZipEntry {
    std::string name;
    std::string content;
    std::optional<unsigned> unixMode = {};  // file type and permissions, such as S_IFLNK | 0777
};

// Writes an archive with the entries, stored uncompressed so a test can find and spoil their bytes.
inline bool makeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipEntry& entry : entries) {
        zip_int64_t index = -1;
        if (entry.name.ends_with('/')) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (entry.unixMode)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             *entry.unixMode << 16);
    }
    return zip_close(archive) == 0;
}

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Flips one byte of the first stored copy of the content, so the entry fails its CRC check.
inline bool spoilEntry(const std::filesystem::path& path, const std::string& content)
{
    std::string bytes = readBytes(path);
    const auto at = bytes.find(content);
    if (at == std::string::npos)
        return false;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

} // namespace quorvel::store::test
