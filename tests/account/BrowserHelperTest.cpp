/*
 * Tests the helper that opens links preferring Chrome. Each test sets PATH through ChromeOnPath,
 * so isChromeInstalled finds either nothing or a script that records its arguments, and a
 * RecordingOpener catches what goes to the default browser instead. Without Chrome every link
 * opens followed by the download page, but the download alert shows once and is remembered in user
 * defaults. With Chrome the link reaches the script as one argument. Links that are not web links
 * open nowhere, while the social login page always goes to the opener.
 */
#include "account/BrowserHelper.h"

#include "fakes/RecordingOpener.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace quorvel;

namespace {

const QUrl kDownloadPage(QStringLiteral("https://download.example/chrome"));

// PATH for the test's length: empty, or a folder holding a stand-in "google-chrome" that writes its
// arguments to a file.
class ChromeOnPath {
public:
    // saved_ takes PATH before anything changes it, so the destructor restores it whether the
    // folder was put on PATH or PATH was emptied.
    explicit ChromeOnPath(bool installed) : saved_(qgetenv("PATH"))
    {
        if (installed) {
            QFile script(folder_.filePath(QStringLiteral("google-chrome")));
            script.open(QIODevice::WriteOnly);
            // The script writes each argument on its own line to a .tmp file and then moves it
            // into place, so a test polling for the arguments file never reads it half written.
            script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp' && /bin/mv '%1.tmp' '%1'\n")
                             .arg(arguments())
                             .toUtf8());
            script.close();
            // Owner execute permission lets the shell run the script when it is found on PATH.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // An empty PATH hides every program, so isChromeInstalled reports false; otherwise only
        // the temporary folder is searched.
        qputenv("PATH", installed ? folder_.path().toUtf8() : QByteArray());
    }
    ~ChromeOnPath() { qputenv("PATH", saved_); }

    QString arguments() const { return folder_.filePath(QStringLiteral("arguments")); }

private:
    QTemporaryDir folder_;
    QByteArray saved_;
};

class Browser : public testing::Test {
protected:
    static void SetUpTestSuite() { test::widgetApplication(); }

    const test::LanguageScope english_{"en"};
    fakes::RecordingOpener opener_;
    platform::InMemoryUserDefaults defaults_;
    std::shared_ptr<fakes::ScriptedAlerts> alerts_ = std::make_shared<fakes::ScriptedAlerts>();
    // Declared after opener_, defaults_ and alerts_, so the objects it is given references to
    // already exist when it is constructed.
    account::BrowserHelper browser_{opener_, defaults_, *alerts_, kDownloadPage.toString().toStdString()};
};

} // namespace

TEST_F(Browser, WithoutChromeTheDownloadPageOpensEveryTimeAndTheAlertOnce)
{
    ChromeOnPath chrome(false);
    EXPECT_FALSE(account::BrowserHelper::isChromeInstalled());
    const QUrl link(QStringLiteral("https://quorvel.app/help"));
    browser_.openURLPreferringChrome(link.toString());
    browser_.openURLPreferringChrome(link.toString());
    // Each call opens the link and then the download page, so two calls give four URLs in that
    // order.
    EXPECT_EQ(opener_.opened, (QList<QUrl>{link, kDownloadPage, link, kDownloadPage}));
    // The alert appears only after events run; the extra processEvents gives a second alert the
    // chance to show, which the one-message check would catch.
    ASSERT_TRUE(test::processEventsUntil([&] { return !alerts_->shown().empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts_->messages(), QStringList{shell::localized("Dialog_requestChromeDownload")});
    EXPECT_TRUE(defaults_.boolForKey("alreadyRequestedChromeDownload"));
}

TEST_F(Browser, WithChromeTheLinkIsItsOneArgument)
{
    ChromeOnPath chrome(true);
    ASSERT_TRUE(account::BrowserHelper::isChromeInstalled());
    // The query holds +, &, ; and %20, so the check shows the link arrives as one argument,
    // neither split by the shell nor decoded.
    browser_.openURLPreferringChrome(QStringLiteral("https://quorvel.app/help?q=a+b&x=1;rm%20-rf"));
    ASSERT_TRUE(test::processEventsUntil([&] { return QFile::exists(chrome.arguments()); }));
    QFile arguments(chrome.arguments());
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll(), "https://quorvel.app/help?q=a+b&x=1;rm%20-rf\n");
    // With Chrome found, nothing goes to the default opener.
    EXPECT_TRUE(opener_.opened.isEmpty());
}

TEST_F(Browser, OnlyWebLinksOpenAndTheLoginPageAlwaysGoesToTheDefaultBrowser)
{
    for (const bool installed : {false, true}) {
        ChromeOnPath chrome(installed);
        // Each is refused: other schemes, an option-like argument, a local file, the program's own
        // scheme, an https URL with no host, and empty text.
        for (const char* link : {"ftp://a/b", "-x", "file:///etc/passwd", "quorvel://login?code=1", "https://", ""})
            browser_.openURLPreferringChrome(QString::fromLatin1(link));
        EXPECT_TRUE(opener_.opened.isEmpty());
        EXPECT_FALSE(QFile::exists(chrome.arguments()));

        const QUrl page(QStringLiteral("https://account.example/login_social/id?redirect_uri=Quorvel://login&state=s"));
        // openSocialLogin uses the opener even when Chrome is on PATH; the outer loop checks both
        // cases.
        browser_.openSocialLogin(page);
        EXPECT_EQ(opener_.opened, QList<QUrl>{page});
        opener_.opened.clear();
    }
    // Refused links raise no download alert, even without Chrome.
    EXPECT_TRUE(alerts_->shown().empty());
}
