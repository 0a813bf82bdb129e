// A pen's firmware update from its information panel: the maker's list on the loopback firmware
// server offers a version, Update downloads the file from there and the scripted pen takes it piece
// by piece through its real parser; each way it can end has its own text, a file that did not
// arrive whole never reaches the pen, after the end the pen gets no piece without the cancel flag,
// and the pen's success still wins over a Cancel or silence that ended the sheet first.
#include "app/PenFirmwareCatalog.h"
#include "fakes/FakeFirmwareServer.h"
#include "fakes/FakeHttpServer.h"
#include "platform/ServiceConfiguration.h"
#include "shell/Localization.h"
#include "shell/window/Sheet.h"
#include "store/RegisteredPens.h"
#include "views/peninfo/PenFirmwareUpdateSheet.h"
#include "views/peninfo/PenInfoFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

using namespace quorvel;
using namespace quorvel::views;
using namespace std::chrono_literals;
using Result = PenFirmwareResult;

namespace {

// An end-to-end fixture built on PenInfoTest joins a real QNetworkAccessManager, a FakeHttpServer
// with a FakeFirmwareServer on top of it, and PenFirmwareCatalog into the pen-info panel's maker,
// so the panel's firmware lookup and download both go to the loopback server. Each test first
// connects a scripted pen and installs a FakeFirmwareConsumer on it, then publishes the file at
// kLocation, shows the panel and presses Update. After that it drives time with scheduler.advance,
// and uses settle and drain to let the pen's queue and the main thread catch up. SetUp lists
// version 1.05 before any test runs. Tests that loop undo each pass with penDisconnected and
// pens.clear.
const std::string kMac = "a1b2c3d4e5f6";
// The list's "location" and the path where the file is published must be the same string, or the
// download reaches nothing that was published.
const QString kLocation = QStringLiteral("/ZR01_1.05.bin");

// Deterministic bytes in the range 0..250 that repeat every 251 bytes, for example i = 36 gives
// 252 % 251 = 1. The default size of 5000 matches the size the list gives, so image() is a whole
// file and image(6000) is longer than listed.
QByteArray image(int size = 5000)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((i * 7) % 251));
    return bytes;
}

class PenFirmwareEndToEnd : public test::PenInfoTest {
protected:
    void SetUp() override
    {
        // Runs first because the base creates the application, and the network manager below needs
        // it to exist already.
        PenInfoTest::SetUp();
        // After the application, which the base made.
        manager = std::make_unique<QNetworkAccessManager>();
        server = std::make_unique<fakes::FakeHttpServer>();
        firmwareServer = std::make_unique<fakes::FakeFirmwareServer>(*server);
        network = manager.get();
        // The override points the configuration at the fake's address, so both the info URL handed
        // to the catalog and firmwareBase resolve to the loopback server.
        const auto configuration = platform::ServiceConfiguration::withOverrides(
            QStringLiteral(R"({"firmwareServerAddress": "%1"})").arg(firmwareServer->address()).toStdString());
        firmwareBase = configuration.firmwareUpdateBaseURLString();
        catalog = std::make_unique<app::PenFirmwareCatalog>(
            *manager, QUrl(QString::fromStdString(configuration.firmwareInfoURLStringForRelease())));
        PenInfoServices made = services();
        // Wraps the lookup so that every answer from the list, including an empty one, is counted.
        // Tests where no offer appears then have something to wait on, because the button stays
        // disabled either way.
        made.findFirmware = [this](const std::string& model, const std::string& version,
                                   std::function<void(std::optional<PenFirmwareOffer>)> done) {
            catalog->lookUp(model, version, [this, done](std::optional<PenFirmwareOffer> offer) {
                ++listAnswers;
                done(offer);
            });
        };
        // Registered only after findFirmware has been replaced, so any panel the storyboard makes
        // uses the counting lookup.
        views::registerPenInfoMaker(storyboard, made);
        defaults.set("tavoPenDataDestination", QUrl::fromLocalFile(folder.path()).toString().toStdString());
        // The pen must be registered before connectPen and showPanel can find it under kMac.
        ASSERT_TRUE(store::addMyPen(account, kMac, "Blue pen", true, "uuid-1"));
        listVersion("1.05");
    }
    void TearDown() override
    {
        // The base is torn down first, then the catalog is released before the manager it was
        // given by reference. The firmware server is also released before the HTTP server it was
        // built on.
        PenInfoTest::TearDown();
        catalog.reset();
        firmwareServer.reset();
        server.reset();
        manager.reset();
    }
    // The maker's list: the pens' model ("ZorPen", as the scripted pen reports it) at this version.
    void listVersion(const char* version, qint64 size = 5000)
    {
        // Model "ZorPen" with a COMMON entry. The size defaults to the length of image(), so a
        // file of another length counts as a failed download.
        firmwareServer->publish(QStringLiteral("/firmware_all_3.json"),
                                fakes::FakeHttpResponse(200, QStringLiteral(R"({"ZorPen": {"COMMON": {
                                    "version": "%1", "location": "%2", "size": %3, "build": "7"}}})")
                                                                 .arg(QLatin1String(version), kLocation)
                                                                 .arg(size)
                                                                 .toUtf8()));
    }
    // Valid only once showPanel has made the panel.
    QPushButton& updateButton() { return *panel().outlets().firmwareUpdateButton; }
    // The panel of the connected pen once the list's answer is in.
    void showOffer()
    {
        showPanel(kMac);
        // An enabled button means the list answered with an offer for a version other than the one
        // the pen runs.
        ASSERT_TRUE(settle([&] { return updateButton().isEnabled(); }));
    }
    // Update pressed and confirmed.
    PenFirmwareUpdateSheet* pressUpdate()
    {
        // Queues a yes for the confirmation alert before the click raises it.
        alerts->answerNext(true);
        updateButton().click();
        // A pass that loops can leave ended sheets as children of the window, so only the one
        // still running is returned. The result is nullptr if there is none.
        for (auto* sheet : window->findChildren<PenFirmwareUpdateSheet*>())
            if (!sheet->isEnded())
                return sheet;
        return nullptr;
    }
    // A few turns of the pen's queue and the main thread: what is already on its way arrives.
    void drain()
    {
        // Several rounds, because a step on one side can queue work on the other: a pen reply
        // parsed on the queue posts to the main thread, which may write back to the pen.
        for (int round = 0; round < 20; ++round) {
            parsingQueue.waitUntilIdle();
            queue->pump();
            QCoreApplication::processEvents();
        }
    }
    // A sheet that was deleted counts as ended, and so does one whose flow has a result.
    bool ended(const QPointer<PenFirmwareUpdateSheet>& sheet) { return !sheet || sheet->flow().result(); }
    std::size_t firmwareRequests(const fakes::FakePen& pen, pen::CMD cmd) const
    {
        const auto requests = pen.receivedRequests();
        // Counts the requests whose first byte is the given command and skips empty ones.
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [cmd](const pen::Bytes& request) {
            return !request.empty() && request[0] == static_cast<std::uint8_t>(cmd);
        }));
    }

    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<fakes::FakeHttpServer> server;
    std::unique_ptr<fakes::FakeFirmwareServer> firmwareServer;
    std::unique_ptr<app::PenFirmwareCatalog> catalog;
    // Counts every answer from the list, whether or not it holds an offer.
    int listAnswers = 0;
    // A temporary folder used as the pen data destination in SetUp.
    QTemporaryDir folder;
};

} // namespace

TEST(PenFirmwareOffer, OnlyAnotherVersionOfThePensModelIsOffered)
{
    recorder::FirmwareInfoData list;
    list["ZorPen"].common = {"1.05", "/ZR01_1.05.bin", 5000, "7"};
    list["OtherPen"].common = {"9.00", "/OP.bin", 10, "1"};
    // A listed version that differs from the pen's version yields an offer with the model,
    // version, location and size.
    EXPECT_EQ(app::penFirmwareOffer(list, "ZorPen", "1.02"),
              (PenFirmwareOffer{"ZorPen", "1.05", "/ZR01_1.05.bin", 5000}));
    EXPECT_TRUE(app::penFirmwareOffer(list, "ZorPen", "1.07").has_value());  // an older one too: versions are not ranked
    // No offer when the listed version equals the pen's, or when the model is not listed at all.
    EXPECT_EQ(app::penFirmwareOffer(list, "ZorPen", "1.05"), std::nullopt);
    EXPECT_EQ(app::penFirmwareOffer(list, "NoSuchPen", "1.02"), std::nullopt);
}

TEST_F(PenFirmwareEndToEnd, TheListedVersionIsOfferedAndTheWholeFileReachesThePenInOrder)
{
    auto& scripted = connectPen(kMac);  // runs 1.02
    // Default arguments: the pen grants permission, is never silent and reports no start error.
    const auto consumer = fakes::FakeFirmwareConsumer::install(*scripted.pen);
    const QByteArray bytes = image();
    firmwareServer->publish(kLocation, fakes::FakeHttpResponse(200, bytes));
    showOffer();
    EXPECT_EQ(updateButton().text(), shell::localized("PenInfo_firmwareUpdateTo").arg("v 1.05"));
    const QLabel& marker = *panel().outlets().newFirmwareVersionExistImageView;
    EXPECT_TRUE(marker.isVisibleTo(&panel()));
    EXPECT_EQ(marker.property("imageName").toString(), "ic-firmware-new");  // the recording device's mark
    EXPECT_FALSE(marker.pixmap().isNull());

    // A QPointer, so a sheet that gets deleted reads as null instead of dangling.
    const QPointer<PenFirmwareUpdateSheet> sheet = pressUpdate();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(alerts->messages(), QStringList{shell::localized("PenFirmware_confirm").arg("1.05")});
    ASSERT_TRUE(settle([&] { return ended(sheet); }));
    EXPECT_EQ(sheet->flow().result(), Result::success);
    EXPECT_EQ(sheet->findChild<QLabel*>("messageTextField")->text(), shell::localized("PenFirmware_success").arg("1.05"));
    // The consumer rebuilt the whole image with no checksum error, so every piece arrived and in
    // order.
    EXPECT_EQ(consumer->image(), pen::Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(consumer->checksumErrors(), 0u);
    EXPECT_TRUE(consumer->startCompressed());
    // Exactly one download of the file.
    EXPECT_EQ(firmwareServer->requestsFor(kLocation), 1);
    EXPECT_EQ(sheet->findChild<QPushButton*>("button")->text(), shell::localized("PenFirmware_close"));
    sheet->findChild<QPushButton*>("button")->click();
    EXPECT_TRUE(settle([&] { return !sheet || !sheet->isVisible(); }));
}

TEST_F(PenFirmwareEndToEnd, TheDownloadShowsHowMuchOfTheFileArrived)
{
    auto& scripted = connectPen(kMac);
    fakes::FakeFirmwareConsumer::install(*scripted.pen);
    // The server sends 2500 of the 5000 listed bytes and then stalls, so the bar should stop at
    // 2500 / 5000 = 50.
    firmwareServer->publish(kLocation, fakes::FakeHttpResponse::stalled(image(), 2500));
    showOffer();
    const QPointer<PenFirmwareUpdateSheet> sheet = pressUpdate();
    ASSERT_TRUE(sheet);
    const auto* bar = sheet->findChild<QProgressBar*>("progressBar");
    ASSERT_TRUE(settle([&] { return bar->value() == 50; }));
    EXPECT_EQ(sheet->findChild<QLabel*>("messageTextField")->text(), shell::localized("PenFirmware_downloading").arg("1.05"));
    QTest::keyClick(sheet, Qt::Key_Escape);  // Cancel while it downloads: the sheet goes, nothing went to the pen
    EXPECT_TRUE(settle([&] { return !sheet || !sheet->isVisible(); }));
    drain();
    // No start request was sent, so the pen never saw the partial file.
    EXPECT_EQ(firmwareRequests(*scripted.pen, pen::CMD::REQ1_FW_FILE), 0u);
}

TEST_F(PenFirmwareEndToEnd, NoOfferForTheVersionThePenRunsNorWithoutAList)
{
    connectPen(kMac);
    // First pass: the list offers 1.02, which the pen already runs. Second pass: the list itself
    // answers 500.
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed);
        if (listed)
            listVersion("1.02");
        else
            firmwareServer->publish(QStringLiteral("/firmware_all_3.json"), fakes::FakeHttpResponse(500, "down"));
        // The counter from SetUp's wrapper, so the wait is for this pass's answer and not an
        // earlier one.
        const int before = listAnswers;
        showPanel(kMac);
        ASSERT_TRUE(settle([&] { return listAnswers > before; }));
        EXPECT_FALSE(updateButton().isEnabled());
        EXPECT_EQ(updateButton().text(), shell::localized("PenInfo_firmwareUpdate"));
    }
}

TEST_F(PenFirmwareEndToEnd, ASheetEndedFromOutsideWhileThePenReceivesTellsThePenToStop)
{
    auto& scripted = connectPen(kMac);
    // Grants permission and goes silent after one piece, so the transfer is still open when the
    // sheet is removed.
    const auto consumer = fakes::FakeFirmwareConsumer::install(*scripted.pen, 0, 1);
    firmwareServer->publish(kLocation, fakes::FakeHttpResponse(200, image()));
    showOffer();
    const QPointer<PenFirmwareUpdateSheet> sheet = pressUpdate();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(settle([&] { return firmwareRequests(*scripted.pen, pen::CMD::RES2_FW_FILE) == 1; }));
    shell::removeAllAttachedSheets();  // as at sleep, or when another pen goes
    ASSERT_TRUE(settle([&] { return !sheet; }));
    // The pen asks for the next piece after the sheet has gone, and the reply must carry the
    // cancel flag at byte 4.
    consumer->askAgain();
    drain();
    EXPECT_TRUE(consumer->cancelled());
    EXPECT_EQ(scripted.pen->receivedRequests().back()[4], 1);
}

TEST_F(PenFirmwareEndToEnd, EachFailureEndsWithItsOwnTextAndNothingMoreGoesToThePen)
{
    const auto whole = [] { return fakes::FakeHttpResponse(200, image()); };
    // permission is nonzero for a refusal, SIZE_MAX pieces means the pen never goes silent, and
    // startErrorCode is the code returned for the start. startSent says whether a start request
    // should reach the pen.
    const struct {
        const char* name;
        fakes::FakeHttpResponse file;
        std::uint8_t permission;
        std::size_t piecesBeforeSilence;
        std::uint8_t startErrorCode;
        Result result;
        bool startSent;
    } cases[] = {
        {"short download", fakes::FakeHttpResponse(200, image(), 1000), 0, SIZE_MAX, 0, Result::downloadFailed, false},
        {"longer than listed", fakes::FakeHttpResponse(200, image(6000)), 0, SIZE_MAX, 0, Result::downloadFailed, false},
        {"404", fakes::FakeHttpResponse(404, "not here"), 0, SIZE_MAX, 0, Result::downloadFailed, false},
        {"silent server", fakes::FakeHttpResponse::silent(), 0, SIZE_MAX, 0, Result::downloadFailed, false},
        {"pen refuses", whole(), 1, SIZE_MAX, 0, Result::refused, true},
        {"error code on the start", whole(), 0, SIZE_MAX, 1, Result::startFailed, true},
        {"pen silent after the first piece", whole(), 0, 1, 0, Result::noAnswer, true},
        {"Cancel while the pen receives", whole(), 0, 1, 0, Result::cancelled, true},
        {"pen lost after one piece", whole(), 0, 1, 0, Result::disconnected, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *alerts = fakes::ScriptedAlerts();  // what the panel was given, with nothing shown yet
        auto& scripted = connectPen(kMac);
        const auto consumer =
            fakes::FakeFirmwareConsumer::install(*scripted.pen, c.permission, c.piecesBeforeSilence, c.startErrorCode);
        firmwareServer->publish(kLocation, c.file);
        showOffer();
        const QPointer<PenFirmwareUpdateSheet> sheet = pressUpdate();
        ASSERT_TRUE(sheet);
        // After 59s the silent download has not ended and Cancel still shows, and one more second
        // ends it. The download limit therefore lies after 59s and by 60s.
        if (c.file.ending == fakes::FakeHttpResponse::Ending::noReply) {
            ASSERT_TRUE(settle([&] { return firmwareServer->requestsFor(kLocation) > 0; }));
            scheduler.advance(59s);
            drain();
            EXPECT_FALSE(ended(sheet));
            EXPECT_TRUE(sheet->findChild<QPushButton*>("button")->isVisible());  // Cancel, while it downloads
            scheduler.advance(1s);
        }
        auto* button = sheet->findChild<QPushButton*>("button");
        // The three cases that go silent after one piece share this setup and differ only in how
        // they end.
        if (c.piecesBeforeSilence == 1) {
            ASSERT_TRUE(settle([&] { return firmwareRequests(*scripted.pen, pen::CMD::RES2_FW_FILE) == 1; }));
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->text(), shell::localized("Dialog_Cancel"));
            if (c.result == Result::noAnswer) {
                // The same pattern for the pen's silence: still open after 29s, ended by the
                // thirtieth second.
                scheduler.advance(29s);
                drain();
                EXPECT_FALSE(ended(sheet));
                scheduler.advance(1s);
            } else if (c.result == Result::cancelled) {
                button->click();
            } else {
                // Ends from outside rather than through the button, so the sheet has to notice the
                // loss by itself.
                hub->penDisconnected(kMac);  // what the program does when the pen's link goes down
            }
        }
        ASSERT_TRUE(settle([&] { return ended(sheet); }));
        drain();
        // A start request goes out only once the download is whole. A file of the wrong length or
        // an HTTP error stops before the pen.
        EXPECT_EQ(firmwareRequests(*scripted.pen, pen::CMD::REQ1_FW_FILE), c.startSent ? 1u : 0u);
        EXPECT_LE(firmwareRequests(*scripted.pen, pen::CMD::RES2_FW_FILE), 1u);
        // A pen that asks again after the end is told to stop, and takes nothing more.
        const std::size_t sentAtEnd = scripted.pen->receivedRequests().size();
        // A pen that was never started, or whose link is gone, cannot ask again, so no reply is
        // expected from it.
        const bool penStillThere = c.startSent && c.result != Result::disconnected;
        if (penStillThere)
            consumer->askAgain();
        drain();
        const auto sent = scripted.pen->receivedRequests();
        // Exactly one reply to the repeated ask, and the loop below checks that it carries the
        // cancel flag.
        EXPECT_EQ(sent.size(), sentAtEnd + (penStillThere ? 1 : 0));
        for (std::size_t i = sentAtEnd; i < sent.size(); ++i) {
            ASSERT_GE(sent[i].size(), 5u);
            EXPECT_EQ(sent[i][0], static_cast<std::uint8_t>(pen::CMD::RES2_FW_FILE));
            EXPECT_EQ(sent[i][4], 1) << "a piece reply after the end without the cancel flag";
        }
        EXPECT_EQ(consumer->cancelled(), penStillThere);
        if (c.result == Result::disconnected) {
            // The sheet ended itself and said why.
            EXPECT_TRUE(!sheet || !sheet->isVisible());
            // Once the pen is gone the sheet may already be deleted, so the reason is read from
            // the alert instead.
            EXPECT_EQ(alerts->messages().back(), shell::localized("PenFirmware_disconnected"));
        } else {
            EXPECT_EQ(sheet->flow().result(), c.result);
            // startFailed shows the pen's error code, here 1 from the table.
            const std::map<Result, QString> texts = {
                {Result::refused, shell::localized("PenFirmware_refused")},
                {Result::startFailed, shell::localized("PenFirmware_startFailed").arg(1)},
                {Result::noAnswer, shell::localized("PenFirmware_noAnswer")},
                {Result::cancelled, shell::localized("PenFirmware_cancelled")},
                {Result::downloadFailed, shell::localized("PenFirmware_downloadFailed")},
            };
            EXPECT_EQ(sheet->findChild<QLabel*>("messageTextField")->text(), texts.at(c.result));
            EXPECT_EQ(button->text(), shell::localized("PenFirmware_close"));
            QTest::keyClick(sheet, Qt::Key_Escape);  // closes the ended sheet, like Close
            EXPECT_TRUE(settle([&] { return !sheet || !sheet->isVisible(); }));
        }
        // Clears the pen and the leftover work so the next case connects a fresh scripted pen.
        drain();
        hub->penDisconnected(kMac);
        pens.clear();
    }
}

TEST_F(PenFirmwareEndToEnd, ThePensSuccessAfterCancelOrSilenceEndsTheSheetAsASuccess)
{
    const QByteArray bytes = image();  // three pieces
    // One pass ends by Cancel and the other by the flow's own silence limit. Both must give way to
    // a late success.
    for (const Result ending : {Result::cancelled, Result::noAnswer}) {
        SCOPED_TRACE(static_cast<int>(ending));
        auto& scripted = connectPen(kMac);
        // Goes silent after the third and last piece, so the image is complete but the pen has not
        // yet reported taking it.
        const auto consumer = fakes::FakeFirmwareConsumer::install(*scripted.pen, 0, 3);
        firmwareServer->publish(kLocation, fakes::FakeHttpResponse(200, bytes));
        showOffer();
        const QPointer<PenFirmwareUpdateSheet> sheet = pressUpdate();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(settle([&] { return firmwareRequests(*scripted.pen, pen::CMD::RES2_FW_FILE) == 3; }));
        drain();
        auto* button = sheet->findChild<QPushButton*>("button");
        if (ending == Result::cancelled)
            button->click();
        else
            scheduler.advance(PenFirmwareUpdateFlow::silenceLimit);
        ASSERT_TRUE(settle([&] { return ended(sheet); }));
        EXPECT_EQ(sheet->flow().result(), ending);
        EXPECT_EQ(button->text(), shell::localized("PenFirmware_close"));

        // The pen's report arrives after the sheet has ended, and it replaces the earlier result
        // with success.
        consumer->reportTaken();
        ASSERT_TRUE(settle([&] { return sheet->flow().result() == Result::success; }));
        EXPECT_EQ(sheet->findChild<QLabel*>("messageTextField")->text(), shell::localized("PenFirmware_success").arg("1.05"));
        const auto* bar = sheet->findChild<QProgressBar*>("progressBar");
        EXPECT_TRUE(bar->isVisible());
        // The bar shows again, at 100, even though it ended under Cancel or silence.
        EXPECT_EQ(bar->value(), 100);
        EXPECT_EQ(button->text(), shell::localized("PenFirmware_close"));
        EXPECT_EQ(consumer->image(), pen::Bytes(bytes.begin(), bytes.end()));
        button->click();
        EXPECT_TRUE(settle([&] { return !sheet || !sheet->isVisible(); }));
        drain();
        // Resets the pen for the next pass, as in the table test.
        hub->penDisconnected(kMac);
        pens.clear();
    }
}
