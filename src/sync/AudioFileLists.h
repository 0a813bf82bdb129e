#pragma once

#include <string>
#include <vector>

// The two lists the audio exchange compares: the file storage's recordings and the account's
// recording folder ("tavoPenDataDestination"). Without a folder both lists are empty.
namespace quorvel::sync {

// The storage's names, in order, that have nothing under that name in the folder (a link counts as
// something, even a broken one). Only names of the program's recording form are offered: any other
// name is traced and left out, so nothing from the storage can name a path outside the folder.
std::vector<std::string> getNotDownloadedFileFromInkServer(const std::vector<std::string>& inkStorageFileArray);

// The folder's own recordings (non-empty ".m4a" files at its top level), in listing order, whose
// names the storage's list lacks; names compare exactly.
std::vector<std::string> getNotUploadedFileFromLocal(const std::vector<std::string>& inkStorageFileArray);

} // namespace quorvel::sync
