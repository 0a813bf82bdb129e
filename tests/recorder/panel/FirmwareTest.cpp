// The firmware list check and the firmware download onto the device, against a fake server.
#include "recorder/panel/DevicePanelFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>

#include <algorithm>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;
using fakes::FakeHttpResponse;
using store::test::contentsOf;
using store::test::namesIn;

namespace {

// Wraps a 200 answer with a Content-Disposition header, for the naming cases.
FakeHttpResponse withDisposition(QByteArray body, const char* disposition)
{
    FakeHttpResponse response(200, std::move(body));
    response.headers = {{"Content-Disposition", disposition}};
    return response;
}

} // namespace

class FirmwareFixture : public DevicePanelFixture {
protected:
    const QString firmwarePath = QStringLiteral("/resource/fw20/KTR/fw.bin");
    // "KTR-M700 firmware " is 18 characters. Repeated 100 times it gives 1800 bytes, cut to
    // exactly 1000, so the listed-size checks below are exact.
    const QByteArray image = QByteArray("KTR-M700 firmware ").repeated(100).left(1000);

    void offer(FakeHttpResponse response)
    {
        // The lambda holds its own copy of the response, so the route keeps working after the
        // argument is gone. Each call replaces the previous route.
        server.route("GET", firmwarePath.toUtf8(), [response](const fakes::FakeHttpRequest&) { return response; });
    }
    // Counts requests for the firmware file. Used to show that some sizes are never requested.
    int firmwareRequests() const { return server.received("GET", firmwarePath.toUtf8()).size(); }

    // Starts a download of `size` bytes onto the device and waits for its end and its alert.
    void download(std::int64_t size)
    {
        // lastAlert takes only an alert shown during this download and stays empty otherwise. This
        // lets the dropped-answer test assert that nothing was said.
        const auto alertsBefore = alerts->shown().size();
        downloads.downloadTavoFirmware(server.url(firmwarePath), volume(), size);
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return downloads.running() == 0; }));
        drainMain();
        lastAlert = alerts->shown().size() > alertsBefore ? alerts->shown().back().message : QString();
    }

    // A hide/show pair re-runs the list check. settle waits for its answer.
    void refresh()
    {
        panel->hide();
        panel->show();
        settle();
    }

    QString lastAlert;
};

TEST_F(FirmwareFixture, AnyOtherVersionInTheListIsOffered)
{
    plugIn();
    // Anything but the device's own "1.0.5" is offered, whether older, newer or differing only by
    // a trailing space, so the comparison is on exact text.
    const std::pair<const char*, bool> cases[] = {{"1.0.5", false}, {"1.0.4", true}, {"1.0.6", true}, {"1.0.5 ", true}};
    makePanel();
    for (const auto& [version, offered] : cases) {
        listAnswer = firmwareList(version);
        refresh();
        EXPECT_EQ(state().firmwareOffered, offered) << version;
        EXPECT_EQ(panel->outlets().firmwareUpdateButton->isEnabled(), offered) << version;
        EXPECT_EQ(panel->outlets().newFirmwareVersionExistImageView->isVisible(), offered) << version;
        EXPECT_EQ(panel->outlets().firmwareUpdateButton->property("imageName").toString(),
                  offered ? "btn-firmware-down" : "btn-firmware-complete");
    }
}

TEST_F(FirmwareFixture, AFailedAnswerMeansUpToDateAndKeepsTheStoredList)
{
    plugIn();
    makePanel();
    const auto offeredAgain = [this] {
        listAnswer = firmwareList("1.0.6");
        refresh();
        ASSERT_TRUE(state().firmwareOffered);
    };
    const std::pair<const char*, FakeHttpResponse> failures[] = {
        {"404", FakeHttpResponse(404, "not here")},
        {"an entry without COMMON",
         FakeHttpResponse::json(200, R"({"KTR-M700":{"COMMON":{"version":"2","location":"a","size":1,"build":""}},"OTHER":{}})")},
        {"size as text", FakeHttpResponse::json(200, R"({"KTR-M700":{"COMMON":{"version":"2","location":"a","size":"12","build":""}}})")},
        {"not JSON", FakeHttpResponse(200, "<html>")},
    };
    for (const auto& [name, failure] : failures) {
        // Each failure starts from a stored 1.0.6 list that is offered. The failing answer turns
        // the offer off but leaves the stored list as it was.
        offeredAgain();
        listAnswer = failure;
        refresh();
        EXPECT_FALSE(state().firmwareOffered) << name;
        ASSERT_TRUE(panel->logic().firmwareInfoData()) << name;
        EXPECT_EQ(panel->logic().firmwareInfoData()->at("KTR-M700").common.version, "1.0.6") << name;
    }

    // A list without the device's entry: up to date, and stored all the same.
    offeredAgain();
    // A valid list without the device's model replaces the stored list but offers nothing.
    listAnswer = FakeHttpResponse::json(200, R"({"KTR-M900":{"COMMON":{"version":"9","location":"b","size":2,"build":""}}})");
    refresh();
    EXPECT_FALSE(state().firmwareOffered);
    EXPECT_EQ(panel->logic().firmwareInfoData()->count("KTR-M700"), 0u);
    EXPECT_EQ(panel->logic().firmwareInfoData()->count("KTR-M900"), 1u);
}

TEST_F(FirmwareFixture, NoAnswerChangesNothing)
{
    plugIn();
    makePanel();
    listAnswer = firmwareList("1.0.6");
    refresh();
    // A dropped connection changes neither the offer nor the stored list.
    listAnswer = FakeHttpResponse::dropped();
    refresh();
    EXPECT_TRUE(state().firmwareOffered);
    EXPECT_EQ(panel->logic().firmwareInfoData()->at("KTR-M700").common.version, "1.0.6");

    // Nobody listens where the list should be.
    QTcpServer closed;
    // Listening and then closing yields a local port with nothing behind it. A new panel pointed
    // there gets no list and offers nothing, but still shows the device's own version.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const auto port = closed.serverPort();
    closed.close();
    DevicePanelServices nowhere = services();
    nowhere.firmwareListUrl = "http://127.0.0.1:" + std::to_string(port) + "/resource/fw20/firmware_all_3.json";
    panel = std::make_unique<TavoInfoViewController>(nowhere, importServices(), views);
    panel->show();
    settle();
    EXPECT_FALSE(state().firmwareOffered);
    EXPECT_FALSE(panel->logic().firmwareInfoData());
    EXPECT_EQ(panel->outlets().tavoFiremwareVersionTextField->text(), "1.0.5");
}

TEST_F(FirmwareFixture, ANewerCheckDropsTheOlderAnswer)
{
    TavoFirmwareClient client(network, server.url(QStringLiteral("/resource/fw20/firmware_all_3.json")));
    std::vector<std::string> answered;
    // Two requests are made back to back. Only the second callback runs, and it receives a decoded
    // answer.
    client.requestFirmwareList([&](const FirmwareListAnswer&) { answered.push_back("older"); });
    client.requestFirmwareList([&](const FirmwareListAnswer& answer) {
        answered.push_back(answer.kind == FirmwareListAnswer::Kind::decoded ? "newer" : "newer, failed");
    });
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return !client.isRunning(); }));
    drainMain();
    EXPECT_EQ(answered, std::vector<std::string>{"newer"});
}

TEST_F(FirmwareFixture, TheExactBytesLandUnderTheAnswersNameInTheDevicesFolder)
{
    const auto before = namesIn(volume());
    const struct {
        const char* name;
        FakeHttpResponse response;
        const char* landed;
    } cases[] = {
        {"the address's name", FakeHttpResponse(200, image), "fw.bin"},
        {"the answer's name", withDisposition(image, "attachment; filename=\"KTR_1.0.6.bin\""), "KTR_1.0.6.bin"},
        {"a path as name", withDisposition(image, "attachment; filename=\"../../evil.bin\""), "evil.bin"},
    };
    for (const auto& c : cases) {
        offer(c.response);
        download(image.size());
        EXPECT_EQ(lastAlert, "Dialog_Taveo_FWUpdate_Success") << c.name;
        EXPECT_EQ(contentsOf(volume() / c.landed), image.toStdString()) << c.name;
        auto expected = before;
        // Inserting at upper_bound keeps the expected names in sorted order, matching the sorted
        // list that namesIn is compared as. Each landed file is removed so the next case starts
        // from the same folder.
        expected.insert(std::upper_bound(expected.begin(), expected.end(), c.landed), c.landed);
        EXPECT_EQ(namesIn(volume()), expected) << c.name << ": nothing else, no temporary file";
        fs::remove(volume() / c.landed);
    }
    // The reduced name lands on the volume, not in dir's root or its media folder.
    EXPECT_FALSE(fs::exists(dir.path() / "evil.bin"));
    EXPECT_FALSE(fs::exists(dir.path() / "media" / "evil.bin"));
}

TEST_F(FirmwareFixture, AnythingButAWholeAnswerOfTheListedSizeUnderASafeNewNameFails)
{
    store::test::writeFile(volume() / "taken.bin", "mine");
    const auto before = namesIn(volume());
    FakeHttpResponse cut(200, image, 500);
    FakeHttpResponse unannounced = FakeHttpResponse::streaming({image.left(100), 10, false});
    const struct {
        const char* name;
        FakeHttpResponse response;
        std::int64_t size;
    } cases[] = {
        {"404", FakeHttpResponse(404, "not here"), 8},
        {"cut short", cut, image.size()},
        {"shorter than listed", FakeHttpResponse(200, image.left(999)), image.size()},
        {"longer than listed", FakeHttpResponse(200, image + "x"), image.size()},
        {"no length announced", unannounced, image.size()},
        {"named ..", withDisposition(image, "attachment; filename=\"..\""), image.size()},
        {"named a:b", withDisposition(image, "attachment; filename=\"a:b\""), image.size()},
        {"a name that is taken", withDisposition(image, "attachment; filename=\"taken.bin\""), image.size()},
    };
    for (const auto& c : cases) {
        offer(c.response);
        download(c.size);
        EXPECT_EQ(lastAlert, "Dialog_Taveo_FWUpdate_Failed") << c.name;
        EXPECT_EQ(namesIn(volume()), before) << c.name << ": nothing written, no temporary file";
    }
    EXPECT_EQ(contentsOf(volume() / "taken.bin"), "mine");

    // Sizes no firmware has are not even asked for.
    const int requests = firmwareRequests();
    // A size of 0 or one byte over maxFirmwareBytes fails before any request is made, so the
    // request count stays the same.
    for (const std::int64_t size : {std::int64_t{0}, FirmwareDownloads::maxFirmwareBytes + 1}) {
        download(size);
        EXPECT_EQ(lastAlert, "Dialog_Taveo_FWUpdate_Failed") << size;
    }
    EXPECT_EQ(firmwareRequests(), requests);
}

TEST_F(FirmwareFixture, NoAnswerAtAllEndsWithoutAWord)
{
    const auto before = namesIn(volume());
    // A dropped answer ends the download with no alert and no file.
    offer(FakeHttpResponse::dropped());
    download(image.size());
    EXPECT_TRUE(lastAlert.isEmpty());
    EXPECT_EQ(namesIn(volume()), before);
}

TEST_F(FirmwareFixture, TheButtonAsksFirstAndTheDownloadOutlivesThePanel)
{
    plugIn();
    listAnswer = firmwareList("1.0.6", "KTR/fw.bin", image.size());
    offer(FakeHttpResponse(200, image));
    showPanel();
    ASSERT_TRUE(panel->outlets().firmwareUpdateButton->isEnabled());

    // A refused confirmation starts no download.
    alerts->answerNext(false);
    panel->outlets().firmwareUpdateButton->click();
    drainMain();
    EXPECT_EQ(alerts->messages().last(), "Dialog_Tavo_confirmFWUpdate");
    EXPECT_EQ(downloads.running(), 0) << "refused";

    alerts->answerNext(true);
    panel->outlets().firmwareUpdateButton->click();
    // The panel is destroyed right after an accepted click. The download still finishes and writes
    // the exact bytes.
    panel.reset();
    ASSERT_TRUE(quorvel::test::processEventsUntil(
        [this] { return alerts->messages().last() == "Dialog_Taveo_FWUpdate_Success"; }));
    EXPECT_EQ(contentsOf(volume() / "fw.bin"), image.toStdString());
}

TEST_F(FirmwareFixture, ALocationOutsideTheBaseIsNeverAskedFor)
{
    plugIn();
    // The listed location escapes the base. The download fails without any request for the file,
    // so the server sees only the list request.
    listAnswer = firmwareList("1.0.6", "../../secret.bin");
    showPanel();
    alerts->answerNext(true);
    panel->outlets().firmwareUpdateButton->click();
    drainMain();
    EXPECT_EQ(alerts->messages().last(), "Dialog_Taveo_FWUpdate_Failed");
    EXPECT_EQ(server.received().size(), 1) << "only the list";
}
