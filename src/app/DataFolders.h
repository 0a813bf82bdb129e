#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {
class UserDefaults;
}

// The main view's data folders in the program's data folder: "NoteData", one for all accounts,
// and "TavoData/<account folder name>", each stored as a file URL in the user defaults.
namespace quorvel::app {

// The account's recording folder name: "Guest", the encrypted name, or (should the encryption
// give nothing) the account text itself when it is a safe leaf name; otherwise nothing.
std::optional<std::string> tavoFolderName(std::string_view account);

// Creates the folder when it is missing (a failure is logged with its reason), stores its URL
// under "noteDataDestination" and answers it.
std::filesystem::path makeNoteDataDirectory(const std::filesystem::path& dataFolder, platform::UserDefaults& defaults);
// The same under "tavoPenDataDestination"; nothing is made or stored without a folder name.
std::optional<std::filesystem::path> makeTavoDataDirectory(const std::filesystem::path& dataFolder,
                                                           std::string_view account, platform::UserDefaults& defaults);

} // namespace quorvel::app
