#pragma once

#include "platform/UserDefaults.h"

#include <QString>
#include <QUrl>

#include <filesystem>

namespace quorvel::sync::test {

// Makes the folder the signed-in account's recording folder, stored as the main view stores it.
inline void useRecordingFolder(platform::UserDefaults& defaults, const std::filesystem::path& folder)
{
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
    defaults.set("tavoPenDataDestination", url.toString().toStdString());
}

} // namespace quorvel::sync::test
