#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::shell {
class Alerts;
class DesktopOpener;
}

namespace quorvel::account {

// Opens the maker's pages. The social-login page always goes to the default browser; other links
// prefer Google Chrome, found on PATH and started with the link as its one argument. Where Chrome is
// missing the link opens in the default browser and Chrome's download page follows every time; the
// alert that says so comes once per user. Only http and https links open. Main thread.
class BrowserHelper {
public:
    // `chromeDownloadPage` is the configuration's "chromeDownloadPage".
    BrowserHelper(shell::DesktopOpener& opener, platform::UserDefaults& defaults, shell::Alerts& alerts,
                  std::string chromeDownloadPage);

    // `noBrowser` runs, maybe later, when the desktop has no browser that opened the page.
    void openSocialLogin(const QUrl& page, std::function<void()> noBrowser = {});
    void openURLPreferringChrome(const QString& text);

    // Google Chrome's program on PATH; none when it is not installed.
    static std::optional<QString> chromeProgram();
    static bool isChromeInstalled() { return chromeProgram().has_value(); }

private:
    shell::DesktopOpener& opener_;
    platform::UserDefaults& defaults_;
    shell::Alerts& alerts_;
    const std::string chromeDownloadPage_;
};

} // namespace quorvel::account
