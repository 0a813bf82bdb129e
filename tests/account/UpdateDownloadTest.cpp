// An accepted update: the download menu and popup, the download into Downloads, and every way it ends.
#include "account/StartUpGateFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>

using namespace quorvel;
using account::test::StartUpGate;
using fakes::FakeHttpResponse;
using Outcome = shell::VersionCheckOutcome;

namespace {

// The storage request that returns the download address, and the path of the artefact the loopback
// storage serves there.
const QByteArray kBigStoragePath = "/common/bigstorage";
const QByteArray kArtefact = "/files/update";

// A gate that offers 2.1.0 to 1.0.0, is accepted and finds the update stored.
class UpdateDownload : public StartUpGate {
protected:
    // Storage offers 2.1.0 stored under the given path, and the first alert answer accepts the
    // offer.
    void SetUp() override
    {
        StartUpGate::SetUp();
        storage_.version = QStringLiteral("2.1.0");
        storage_.storedPath = "tessam_common/Quorvel_2.1.0.dmg";
        // A 15-byte pattern that includes NUL bytes, repeated 4096 times, so the saved file must
        // match 61440 bytes exactly.
        storage_.artefact = QByteArray("update-bytes\0\x01\x02", 15).repeated(4096);
        alerts_->answerNext(true);
    }

    // The name the download must take in the Downloads folder.
    QString downloaded() const { return downloads_.filePath(QStringLiteral("Quorvel_2.1.0.dmg")); }
    QStringList downloadsFolder() const
    {
        // Hidden entries are listed too, so any leftover file is counted.
        return QDir(downloads_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList alertMessages() const { return alerts_->messages(); }
};

} // namespace

// A file already under the download's name is replaced, not kept beside the new one.
TEST_F(UpdateDownload, ReplacesTheOlderFileShowsItsFolderAndQuits)
{
    QFile older(downloaded());
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older download");
    older.close();

    ASSERT_EQ(runGate("1.0.0"), Outcome::quit);

    // Two requests happen: one to storage for the address with appkey, path and verb headers, then
    // a plain GET of the returned address that carries none of these headers.
    const auto addresses = server_.received("GET", kBigStoragePath);
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses[0].header("appkey"), storage_.appKey);
    EXPECT_EQ(addresses[0].header("path"), "tessam_common/Quorvel_2.1.0.dmg");
    EXPECT_EQ(addresses[0].header("verb"), "GET");
    const auto artefacts = server_.received("GET", kArtefact);
    ASSERT_EQ(artefacts.size(), 1);
    EXPECT_TRUE(artefacts[0].header("appkey").isEmpty());
    EXPECT_TRUE(artefacts[0].header("path").isEmpty());

    QFile file(downloaded());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), storage_.artefact);
    EXPECT_EQ(downloadsFolder(), QStringList{QStringLiteral("Quorvel_2.1.0.dmg")});
    // Exactly two alerts: the offer, then the finished notice.
    EXPECT_EQ(alertMessages(), (QStringList{shell::localized("Dialog_NewVersionExist"), shell::localized("Dialog_UpdateFinished")}));
    // After saving, the Downloads folder itself is opened, and one downloading status menu was
    // shown.
    EXPECT_EQ(opener_.opened, QList<QUrl>{QUrl::fromLocalFile(downloads_.path())});
    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(menus_[0], shell::downloadingStatusMenu());
    EXPECT_FALSE(popupWhenAnswered_);
}

TEST_F(UpdateDownload, ThePopupShowsWhileTheUpdateDownloads)
{
    // The artefact request is left unanswered, so the gate stays mid-download while the popup is
    // inspected.
    server_.script("GET", kArtefact, FakeHttpResponse::silent());
    // Built by hand rather than through runGate, which would wait for an answer; no frame function
    // is passed here.
    gate_ = std::make_unique<account::VersionGate>(account::VersionGate::Ports{
        *helper_, opener_, *alerts_, views_, [this](const shell::StatusMenu& menu) { menus_.push_back(menu); }, {},
        "1.0.0"});
    gate_->checkAtLaunch([this](Outcome outcome) { outcomes_.push_back(outcome); });
    ASSERT_TRUE(waitFor([&] { return server_.received("GET", kArtefact).size() == 1; }));
    QWidget* popup = gate_->popupWindow();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("noticeTextField"))->text(),
              shell::localized("Dialog_DownloadingNewVersion"));
    // No outcome yet while the download hangs.
    EXPECT_TRUE(outcomes_.empty());
}

TEST_F(UpdateDownload, AnAddressWithEscapesAndALineBreakIsUsedAsItStands)
{
    // The expected target keeps the %20 escape and loses only the trailing carriage return and
    // line feed.
    storage_.addressSuffix = "?name=Quorvel%202.1.0\r\n";
    ASSERT_EQ(runGate("1.0.0"), Outcome::quit);
    const auto artefacts = server_.received("GET", kArtefact);
    ASSERT_EQ(artefacts.size(), 1);
    EXPECT_EQ(artefacts[0].target, "/files/update?name=Quorvel%202.1.0");
    EXPECT_TRUE(QFile::exists(downloaded()));
}

TEST_F(UpdateDownload, ARefusedDownloadAlertsAndTheLaunchGoesOn)
{
    // A 404 for the artefact shows the update error and lets the launch go on, with nothing saved
    // and nothing opened.
    server_.script("GET", kArtefact, FakeHttpResponse(404, "not here"));
    ASSERT_EQ(runGate("1.0.0"), Outcome::continueLaunch);
    EXPECT_EQ(alertMessages().last(), shell::localized("Dialog_UpdateError"));
    EXPECT_FALSE(popupWhenAnswered_);
    EXPECT_TRUE(downloadsFolder().isEmpty());
    EXPECT_TRUE(opener_.opened.isEmpty());
}

TEST_F(UpdateDownload, AFailedWayHandsTheLaunchBackQuietlyAndLeavesNoFile)
{
    // Each case breaks one step; artefactRequests is how many artefact GETs that case makes: one
    // for the cut body, two for the dropped one, and none where no usable address arrives.
    const struct {
        const char* name;
        std::function<void(fakes::FakeHttpServer&, fakes::FakeCommonStorage&)> arrange;
        int artefactRequests;
    } cases[] = {
        {"cut body", [](auto& server, auto& storage) {
             // The artefact response is cut short, so no partial file may stay in Downloads.
             server.script("GET", kArtefact, FakeHttpResponse(200, storage.artefact, 1000));
         }, 1},
        // Qt sends a GET again once when its connection closes unanswered: both attempts are dropped.
        {"dropped", [](auto& server, auto&) {
             for (int attempt = 0; attempt < 2; ++attempt)
                 server.script("GET", kArtefact, FakeHttpResponse::dropped());
         }, 2},
        {"empty address", [](auto& server, auto&) { server.script("GET", kBigStoragePath, FakeHttpResponse(200, "")); }, 0},
        {"address refused", [](auto& server, auto&) { server.script("GET", kBigStoragePath, FakeHttpResponse(403, "no")); }, 0},
        {"plain http elsewhere", [](auto& server, auto&) {
             // An address over plain http is refused before any download starts.
             server.script("GET", kBigStoragePath, FakeHttpResponse(200, "http://s.example/u"));
         }, 0},
        {"no address at all", [](auto& server, auto&) { server.script("GET", kBigStoragePath, FakeHttpResponse(200, "not a url")); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are taken before each case because the server and alerts persist across cases.
        const int before = server_.received("GET", kArtefact).size();
        const auto alertsBefore = alerts_->shown().size();
        c.arrange(server_, storage_);
        ASSERT_EQ(runGate("1.0.0"), Outcome::continueLaunch);
        EXPECT_EQ(server_.received("GET", kArtefact).size() - before, c.artefactRequests);
        EXPECT_EQ(alerts_->shown().size(), alertsBefore + 1);  // the offer alone
        EXPECT_TRUE(downloadsFolder().isEmpty()) << downloadsFolder().join(u',').toStdString();
        EXPECT_FALSE(popupWhenAnswered_);
    }
    EXPECT_TRUE(opener_.opened.isEmpty());
}

// A directory under the download's name makes the gate skip even the address request and leave the
// directory in place.
TEST_F(UpdateDownload, AFolderInTheWayStaysAndNothingIsAsked)
{
    ASSERT_TRUE(QDir(downloads_.path()).mkdir(QStringLiteral("Quorvel_2.1.0.dmg")));
    ASSERT_EQ(runGate("1.0.0"), Outcome::continueLaunch);
    EXPECT_EQ(server_.received("GET", kBigStoragePath).size(), 0);
    EXPECT_TRUE(QFileInfo(downloaded()).isDir());
}
