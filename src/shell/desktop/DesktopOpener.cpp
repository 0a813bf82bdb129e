/*
 * DesktopOpener accepts only http and https links that have a host, and passes them to the
 * subclass's open. Its folder and file helpers check the file system before opening anything.
 * QtDesktopOpener opens through QDesktopServices. Its openWebPageOrElse instead builds a list of
 * opener commands from xdg-open and $BROWSER and hands them to runUntilOneOpens with the
 * scheduler. `failed` then learns of a page that did not open only after those commands answer.
 */
#include "shell/desktop/DesktopOpener.h"

#include "platform/Trace.h"
#include "shell/Localization.h"
#include "shell/desktop/WebPageOpeners.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvel::shell {

bool DesktopOpener::isWebPage(const QUrl& url)
{
    const QString scheme = url.scheme();
    // A file link has neither a host nor a web scheme, and a link without a host is refused even
    // when its scheme is https.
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

void DesktopOpener::openWebPageOrElse(const QUrl& url, std::function<void()> failed)
{
    // In the base class `failed` runs at once, and only when the link was refused or open answered
    // false.
    if (!openWebPage(url) && failed)
        failed();
}

bool DesktopOpener::openLocalizedWebPage(std::string_view key)
{
    // Strict parsing makes a translated text that is no well-formed address invalid, so it is
    // refused rather than guessed at.
    return openWebPage(QUrl(localized(key), QUrl::StrictMode));
}

bool DesktopOpener::openFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (!folder.isDir())
        return false;
    // The path is made absolute first, so a relative path resolves against the current directory.
    return open(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

bool DesktopOpener::revealFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    // Only the parent folder is opened; the file's own path never reaches the opener.
    return openFolder(file.absolutePath());
}

void QtDesktopOpener::openWebPageOrElse(const QUrl& url, std::function<void()> failed)
{
    // A link that is no web page takes the base route, which traces the refusal and runs `failed`
    // at once.
    if (!isWebPage(url)) {
        DesktopOpener::openWebPageOrElse(url, std::move(failed));
        return;
    }
    // xdg-open's path is empty when findExecutable does not find it.
    std::vector<QStringList> openers = webPageOpeners(url, QStandardPaths::findExecutable(QStringLiteral("xdg-open")),
                                                      qEnvironmentVariable("BROWSER"));
    if (openers.empty())
        platform::trace("DesktopOpener: neither xdg-open nor $BROWSER is there to open a web page");
    runUntilOneOpens(std::move(openers), scheduler_, [failed = std::move(failed)](bool opened) {
        if (opened)
            return;
        platform::trace("DesktopOpener: the web page did not open");
        if (failed)
            failed();
    });
}

bool QtDesktopOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quorvel::shell
