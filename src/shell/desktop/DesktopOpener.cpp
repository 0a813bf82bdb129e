#include "shell/desktop/DesktopOpener.h"

#include "platform/Trace.h"
#include "shell/Localization.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace quorvel::shell {

bool DesktopOpener::isWebPage(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool DesktopOpener::openWebPage(const QUrl& url)
{
    if (!isWebPage(url)) {
        platform::trace("DesktopOpener: not a web page, not opened");
        return false;
    }
    return open(url);
}

bool DesktopOpener::openLocalizedWebPage(std::string_view key)
{
    return openWebPage(QUrl(localized(key), QUrl::StrictMode));
}

bool DesktopOpener::openFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (!folder.isDir())
        return false;
    return open(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

bool DesktopOpener::revealFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    return openFolder(file.absolutePath());
}

bool QtDesktopOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quorvel::shell
