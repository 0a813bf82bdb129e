#pragma once

#include <string>
#include <vector>

namespace quorvel::platform {
class UserDefaults;
}

// The two lists the audio exchange compares: the file storage's recordings and the account's
// recording folder ("tavoPenDataDestination" of the defaults). Without a folder both lists are empty.
namespace quorvel::sync {

// The storage's names, in order, that have nothing under that name in the folder (a link counts as
// something, even a broken one). Only names of the program's recording form are offered: any other
// name is traced and left out, so nothing from the storage can name a path outside the folder.
std::vector<std::string> getNotDownloadedFileFromInkServer(const std::vector<std::string>& inkStorageFileArray,
                                                           const platform::UserDefaults& defaults);

// The folder's own recordings (non-empty ".m4a" files at its top level), in listing order, whose
// names the storage's list lacks; names compare exactly.
std::vector<std::string> getNotUploadedFileFromLocal(const std::vector<std::string>& inkStorageFileArray,
                                                     const platform::UserDefaults& defaults);

} // namespace quorvel::sync
