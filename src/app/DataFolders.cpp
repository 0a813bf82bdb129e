/*
 * Creates the main view's data folders with private permissions and records each one as a file URL
 * in the user defaults. The note folder is always made and stored, even if creating it fails. The
 * recording folder depends on tavoFolderName: without a name, nothing is made or stored. TavoData
 * is created before the account folder inside it.
 */
#include "app/DataFolders.h"

#include "account/KeyEncoder.h"
#include "platform/LeafName.h"
#include "platform/PrivateFile.h"
#include "platform/UserDefaults.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <system_error>

namespace quorvel::app {
namespace {
// The folders hold the user's handwriting and recordings: made 0700, and an older looser one tightened.
void createDirectoryIfNeeded(const std::filesystem::path& folder)
{
    if (!platform::makePrivateDirectory(folder))
        qWarning("Cannot create the folder %s, or make it private", folder.c_str());
}

void storeFolder(platform::UserDefaults& defaults, std::string_view key, const std::filesystem::path& folder)
{
    const QString url = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString();
    defaults.set(key, url.toStdString());
    // Written out after each store, so readers see the value at once.
    defaults.synchronize();
}
} // namespace

std::optional<std::string> tavoFolderName(std::string_view account)
{
    // The encrypted name wins; the account text is used only when the encryption gives nothing and
    // the text is a safe leaf name.
    if (auto name = account::encryptedUserDirectoryName(account))
        return name;
    if (platform::isSafeLeafName(account))
        return std::string(account);
    return std::nullopt;
}

std::filesystem::path makeNoteDataDirectory(const std::filesystem::path& dataFolder, platform::UserDefaults& defaults)
{
    const auto folder = dataFolder / "NoteData";
    createDirectoryIfNeeded(folder);
    // Stored even when it could not be made, as the readers expect a value.
    storeFolder(defaults, "noteDataDestination", folder);
    return folder;
}

std::optional<std::filesystem::path> makeTavoDataDirectory(const std::filesystem::path& dataFolder,
                                                           std::string_view account, platform::UserDefaults& defaults)
{
    const auto name = tavoFolderName(account);
    // With no name, nothing is created or stored, and the caller gets no folder.
    if (!name) {
        qWarning("No recording folder: the account cannot name a folder");
        return std::nullopt;
    }
    const auto folder = dataFolder / "TavoData" / *name;
    createDirectoryIfNeeded(folder.parent_path());
    createDirectoryIfNeeded(folder);
    storeFolder(defaults, "tavoPenDataDestination", folder);
    return folder;
}

} // namespace quorvel::app
