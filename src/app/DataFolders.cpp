#include "app/DataFolders.h"

#include "account/KeyEncoder.h"
#include "platform/LeafName.h"
#include "platform/UserDefaults.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <system_error>

namespace quorvel::app {
namespace {
void createDirectoryIfNeeded(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::exists(folder, error))
        return;
    std::filesystem::create_directories(folder, error);
    if (error)
        qWarning("Cannot create the folder %s: %s", folder.c_str(), error.message().c_str());
}

void storeFolder(platform::UserDefaults& defaults, std::string_view key, const std::filesystem::path& folder)
{
    const QString url = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString();
    defaults.set(key, url.toStdString());
    defaults.synchronize();
}
} // namespace

std::optional<std::string> tavoFolderName(std::string_view account)
{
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
    if (!name) {
        qWarning("No recording folder: the account cannot name a folder");
        return std::nullopt;
    }
    const auto folder = dataFolder / "TavoData" / *name;
    createDirectoryIfNeeded(folder);
    storeFolder(defaults, "tavoPenDataDestination", folder);
    return folder;
}

} // namespace quorvel::app
