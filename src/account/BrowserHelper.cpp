/*
 * Opens links for the account views through the desktop opener. Ordinary links go to Chrome when
 * it is found on PATH, and a once-only alert is remembered in the user defaults.
 */
#include "account/BrowserHelper.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/desktop/DesktopOpener.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"

#include <QProcess>
#include <QStandardPaths>

namespace quorvel::account {

BrowserHelper::BrowserHelper(shell::DesktopOpener& opener, platform::UserDefaults& defaults, shell::Alerts& alerts,
                             std::string chromeDownloadPage)
    : opener_(opener), defaults_(defaults), alerts_(alerts), chromeDownloadPage_(std::move(chromeDownloadPage))
{
}

void BrowserHelper::openSocialLogin(const QUrl& page, std::function<void()> noBrowser)
{
    opener_.openWebPageOrElse(page, std::move(noBrowser));
}

std::optional<QString> BrowserHelper::chromeProgram()
{
    // google-chrome is tried before google-chrome-stable; the first name findExecutable resolves
    // wins.
    for (const QString& name : {QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable")}) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return program;
    }
    return std::nullopt;
}

void BrowserHelper::openURLPreferringChrome(const QString& text)
{
    // StrictMode turns malformed text into an invalid URL, which isWebPage then refuses.
    const QUrl url(text, QUrl::StrictMode);
    // A web page only: anything else could reach Chrome as an option or open a local program.
    if (!shell::DesktopOpener::isWebPage(url)) {
        platform::trace("BrowserHelper: not a web page, not opened");
        return;
    }
    if (const std::optional<QString> chrome = chromeProgram()) {
        // The link is passed fully percent-encoded as a single argument; startDetached gives false
        // when the program cannot be started.
        if (QProcess::startDetached(*chrome, {url.toString(QUrl::FullyEncoded)}))
            return;
        platform::trace("BrowserHelper: Chrome did not start; the default browser opens the link");
        opener_.openWebPage(url);
        return;
    }
    opener_.openWebPage(url);
    // Without Chrome both pages open on every call; only the alert is gated by the flag.
    opener_.openWebPage(QUrl(QString::fromStdString(chromeDownloadPage_)));
    if (defaults_.boolForKey(shell::defaultsKey::alreadyRequestedChromeDownload))
        return;
    // The alert is posted to the main queue, not shown inline. The flag is set and synchronized at
    // once, so a second call made before the alert appears does not post another.
    platform::postToMain([&alerts = alerts_] { alerts.showAlert(shell::localized("Dialog_requestChromeDownload")); });
    defaults_.set(shell::defaultsKey::alreadyRequestedChromeDownload, true);
    defaults_.synchronize();
}

} // namespace quorvel::account
