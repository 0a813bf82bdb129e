#include "shell/desktop/DesktopOpener.h"

#include "platform/Trace.h"
#include "shell/Localization.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

void DesktopOpener::openWebPageOrElse(const QUrl& url, std::function<void()> failed)
{
    if (!openWebPage(url) && failed)
        failed();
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

void QtDesktopOpener::openWebPageOrElse(const QUrl& url, std::function<void()> failed)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // $BROWSER is xdg-open's own choice; without xdg-mime the opener's answer is all there is.
    if (!isWebPage(url) || xdgMime.isEmpty() || qEnvironmentVariableIsSet("BROWSER")) {
        DesktopOpener::openWebPageOrElse(url, std::move(failed));
        return;
    }
    auto* query = new QProcess;
    query->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(query, &QProcess::finished, query, [this, query, url, failed](int code, QProcess::ExitStatus status) {
        query->deleteLater();
        const bool hasBrowser =
            status == QProcess::NormalExit && code == 0 && !query->readAllStandardOutput().trimmed().isEmpty();
        if (!hasBrowser) {
            platform::trace("DesktopOpener: the desktop has no browser for", url.scheme().toStdString());
            if (failed)
                failed();
            return;
        }
        DesktopOpener::openWebPageOrElse(url, failed);
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [this, query, url, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        query->deleteLater();
        DesktopOpener::openWebPageOrElse(url, failed);
    });
    query->start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                           QStringLiteral("x-scheme-handler/") + url.scheme().toLower()});
}

bool QtDesktopOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace quorvel::shell
