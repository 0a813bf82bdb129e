// The launch's version gate against the fake common storage service.
#include "account/VersionGate.h"

#include "account/StartUpGateFixture.h"
#include "account/NoticePopup.h"
#include "account/VersionGateRules.h"

#include <gtest/gtest.h>

using namespace quorvel;
using account::test::StartUpGate;
using fakes::FakeHttpResponse;
using fakes::ScriptedAlerts;
using Outcome = shell::VersionCheckOutcome;

namespace {
// The three storage records the gate reads in order, version, store link and forced, and the
// request for a download address.
const QByteArray kVersion = "/common/storage/Quorvel_MAC/version";
const QByteArray kStoreLink = "/common/storage/Quorvel_MAC/bundleAndAppStoreURL";
const QByteArray kForced = "/common/storage/Quorvel_MAC/forced";
const QByteArray kBigStorage = "/common/bigstorage";
} // namespace

// Each case checks the order of requests (version, then store link, then forced only when asked),
// that every request carries the app key, which alert shows, and whether the store page was
// opened.
TEST_F(StartUpGate, EachPathAsksInOrderAndAnswersOnce)
{
    const struct {
        const char* name;
        std::string current;
        std::optional<QString> latest;            // none: the version request fails
        std::optional<QByteArray> versionBody;    // a raw body in place of the record
        QString storeLink;
        QString forced;
        bool accept;                              // the new-version alert's answer
        bool forcedAsked;
        std::optional<ScriptedAlerts::Kind> alert;
        Outcome outcome;
    } cases[] = {
        {"numbers, not text", "1.9.0", "1.10.0", {}, "", "false", false, true, ScriptedAlerts::Kind::choice, Outcome::continueLaunch},
        {"a longer version", "1.2", "1.2.1", {}, "", "false", false, true, ScriptedAlerts::Kind::choice, Outcome::continueLaunch},
        {"equal", "1.2.1", "1.2.1", {}, "", "true", true, false, std::nullopt, Outcome::continueLaunch},
        {"equal as numbers", "1.2", "1.2.0", {}, "", "true", true, false, std::nullopt, Outcome::continueLaunch},
        {"older", "2.0", "1.9.9", {}, "", "true", true, false, std::nullopt, Outcome::continueLaunch},
        {"failed version, store link", "1.0.0", std::nullopt, {}, "com.a.b_https://s.example/app_1", "", true, false,
         ScriptedAlerts::Kind::singleButton, Outcome::quit},
        {"no errorcode", "1.0.0", {}, R"({"version":"9.0.0"})", "", "true", true, false, std::nullopt, Outcome::continueLaunch},
        {"True is not forced", "1.0.0", "1.1", {}, "", "True", false, true, ScriptedAlerts::Kind::choice, Outcome::continueLaunch},
        {"true is forced", "1.0.0", "1.1", {}, "", "true", true, true, ScriptedAlerts::Kind::confirm, Outcome::continueLaunch},
        {"path in the version", "1.0.0", "1.2/../x", {}, "", "true", true, false, std::nullopt, Outcome::continueLaunch},
        {"a long version", "1.0.0", QString(65, QLatin1Char('9')), {}, "", "true", true, false, std::nullopt, Outcome::continueLaunch},
        {"store page over http", "1.0.0", "1.0.0", {}, "com.a.b_http://s.example", "", true, false, std::nullopt, Outcome::continueLaunch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage_.version = c.latest;
        if (c.versionBody)
            server_.script("GET", kVersion, FakeHttpResponse::json(200, *c.versionBody));
        storage_.storeLink = c.storeLink;
        storage_.forced = c.forced;
        if (c.alert)
            alerts_->answerNext(c.accept);
        // The address request gets a 404, so an accepted forced update ends without a download and
        // the launch goes on.
        server_.respond(QString::fromLatin1(kBigStorage), FakeHttpResponse(404));
        // Baselines for this case, since server, alerts and opener persist across cases.
        const int before = server_.received().size();
        const auto shownBefore = alerts_->shown().size();
        const QList<QUrl> openedBefore = opener_.opened;

        const std::optional<Outcome> outcome = runGate(c.current);

        ASSERT_EQ(outcome, c.outcome);
        const auto requests = server_.received().mid(before);
        ASSERT_GE(requests.size(), 2);
        EXPECT_EQ(requests[0].path(), kVersion);
        EXPECT_EQ(requests[1].path(), kStoreLink);
        // The third request is the forced record exactly when the case expects it.
        EXPECT_EQ(requests.size() > 2 && requests[2].path() == kForced, c.forcedAsked);
        for (const auto& request : requests)
            EXPECT_EQ(request.header("appkey"), storage_.appKey);
        // Only the alerts shown during this run.
        const std::vector<ScriptedAlerts::Shown> shown(alerts_->shown().begin() + static_cast<long>(shownBefore),
                                                       alerts_->shown().end());
        if (c.alert) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front().kind, *c.alert);
            if (*c.alert == ScriptedAlerts::Kind::choice) {
                EXPECT_EQ(shown.front().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
            }
        } else {
            EXPECT_TRUE(shown.empty());
        }
        // On quit the one newly opened page is the store link with its bundle prefix removed;
        // otherwise nothing new is opened.
        if (c.outcome == Outcome::quit)
            EXPECT_EQ(opener_.opened.mid(openedBefore.size()), QList<QUrl>{QUrl(QStringLiteral("https://s.example/app_1"))});
        else
            EXPECT_EQ(opener_.opened, openedBefore);
    }
}

// Declining the offer shows no menu or popup and never asks for a download address.
TEST_F(StartUpGate, CancelInstallsNothingAndAsksForNoDownload)
{
    storage_.version = QStringLiteral("1.1.0");
    alerts_->answerNext(false);
    EXPECT_EQ(runGate("1.0.0"), Outcome::continueLaunch);
    EXPECT_TRUE(menus_.empty());
    EXPECT_FALSE(popupWhenAnswered_);
    EXPECT_EQ(requestsTo(kBigStorage), 0);
    ASSERT_EQ(alerts_->shown().size(), 1u);
    EXPECT_EQ(alerts_->shown()[0].message, shell::localized("Dialog_NewVersionExist"));
}

// With the version equal and an https store link, a one-button alert opens the store page and the
// gate quits without reading the forced record.
TEST_F(StartUpGate, TheNotSupportedAlertOpensTheStorePageThenQuits)
{
    storage_.version = QStringLiteral("1.0.0");
    storage_.storeLink = QStringLiteral("com.a.b_https://s.example/app_1");
    EXPECT_EQ(runGate("1.0.0"), Outcome::quit);
    ASSERT_EQ(alerts_->shown().size(), 1u);
    EXPECT_EQ(alerts_->shown()[0].message, shell::localized("Quorvel_Not_Support"));
    EXPECT_EQ(alerts_->shown()[0].buttons, QStringList{shell::localized("Dialog_Direct_Link")});
    EXPECT_EQ(opener_.opened, QList<QUrl>{QUrl(QStringLiteral("https://s.example/app_1"))});
    EXPECT_EQ(requestsTo(kForced), 0);
}

// Storage with a different app key answers nothing, and the launch goes on without any alert.
TEST_F(StartUpGate, AnotherAppKeyGetsNoAnswerAndTheLaunchGoesOn)
{
    storage_.version = QStringLiteral("9.0.0");
    storage_.storeLink = QStringLiteral("com.a.b_https://s.example/app_1");
    storage_.appKey = "0000000000000000000000000000a";
    EXPECT_EQ(runGate("1.0.0"), Outcome::continueLaunch);
    EXPECT_TRUE(alerts_->shown().empty());
}

// A store link yields the https page after the bundle identifier and any underscores, or a bare
// https link is taken whole; http, file, no URL at all or an https link with no host yield none.
TEST(VersionGateRules, StoreLinksVersionsAndNames)
{
    using account::storePageOfLink;
    const struct {
        const char* link;
        const char* page;  // nullptr: none
    } links[] = {
        {"com.a.b_https://s.example/app_1", "https://s.example/app_1"},
        {"_com.a.b_https://s.example/app", "https://s.example/app"},
        {"com.a.b__https://s.example/app", "https://s.example/app"},
        {"https://s.example/app", "https://s.example/app"},
        {"http://s.example", nullptr},
        {"com.a.b_http://s.example", nullptr},
        {"com.a.b_file:///etc/passwd", nullptr},
        {"com.a.b", nullptr},
        {"___", nullptr},
        {"com.a.b_https://", nullptr},
    };
    for (const auto& l : links) {
        const auto page = storePageOfLink(l.link);
        // Compared as text, with an empty string standing for none.
        EXPECT_EQ(page ? page->toString().toStdString() : std::string(), l.page ? l.page : "") << l.link;
    }

    // The second version is newer only when greater part by part as numbers, missing parts count
    // as zero, and a non-numeric version is never newer.
    EXPECT_TRUE(account::isNewerVersion("1.9.0", "1.10.0"));
    EXPECT_TRUE(account::isNewerVersion("1.2", "1.2.1"));
    EXPECT_FALSE(account::isNewerVersion("1.2", "1.2.0"));
    EXPECT_FALSE(account::isNewerVersion("1.10.0", "1.9.0"));
    EXPECT_FALSE(account::isNewerVersion("1.0.0", "beta"));
    // Letters, digits, '-' and '_' between single dots are usable; empty text, empty parts,
    // slashes, spaces, line breaks, percent signs and non-ASCII are refused.
    for (const char* usable : {"1.0.0", "2.1.0-rc_1", "A.b"})
        EXPECT_TRUE(account::isUsableVersionText(usable)) << usable;
    for (const char* unusable : {"", "1.2/../x", "1..2", "1 2", "1.2\n", "1.2%2F", "한.1"})
        EXPECT_FALSE(account::isUsableVersionText(unusable)) << unusable;
    // The storage path of an update is tessam_common/Quorvel_ followed by the version and the
    // extension.
    EXPECT_EQ(account::updateStoragePath("2.1.0", ".dmg"), "tessam_common/Quorvel_2.1.0.dmg");
}

// The popup is centred on the icon's QRect centre, x 1011 for an icon at 1000 of width 24, so 1011
// − 140 = 871, and placed 6 px below the icon, 4 + 24 + 6 = 34. In the corner, the centred x 1761
// would overflow the screen, so it is clamped to 1920 − 280 = 1640; with no room below, it goes
// above: 1050 − 6 − 60 = 984.
TEST(NoticePopup, SitsByTheStatusIconInsideTheScreenOrInItsMiddle)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize popup(280, 60);
    // An icon in the top bar: below it, centred on it.
    EXPECT_EQ(account::noticePopupFrame(popup, QRect(1000, 4, 24, 24), screen), QRect(871, 34, 280, 60));
    // In a bottom panel's corner: above it, pushed back inside the screen.
    EXPECT_EQ(account::noticePopupFrame(popup, QRect(1890, 1050, 24, 24), screen), QRect(1640, 984, 280, 60));
    // No icon: the middle of the screen.
    EXPECT_EQ(account::noticePopupFrame(popup, QRect(), screen).center(), screen.center());
}
