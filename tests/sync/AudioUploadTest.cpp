// The upload of local recordings the file storage lacks: address, then bytes streamed from disk.
#include "sync/AudioFixture.h"

#include <random>

#include <unistd.h>

namespace quorvel::sync::test {
namespace {

using fakes::FakeHttpResponse;
namespace fs = std::filesystem;

constexpr const char* kRecording = "1618846245000_210419153045.m4a";

// The same seed always gives the same bytes; each byte is the low 8 bits of one generator draw.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

class AudioUploadTest : public AudioTest {
protected:
    // Nothing stored: the upload scan's 404 offers every recording of the folder.
    void SetUp() override
    {
        AudioTest::SetUp();
        storage_.listed = false;
        refresher_->newToken = storage_.accessToken.toStdString();
    }

    const fakes::FakeFileStorage::Upload* uploaded(const std::string& name) const
    {
        for (const auto& upload : storage_.uploads()) {
            if (upload.name == name)
                return &upload;
        }
        return nullptr;
    }
};

TEST_F(AudioUploadTest, TheFoldersOwnRecordingsGoUpByteExactAndAnEmptyOneStays)
{
    // Just over 3 MiB with an odd tail, so a body that is streamed must match byte for byte,
    // checked by size and SHA-256.
    const std::string first = randomBytes(3 * 1024 * 1024 + 17, 1);
    const std::string second = randomBytes(1000, 2);
    recording(kRecording, first);
    recording("x&y=1.m4a", second);
    recording("e.m4a", "");
    recording("sub/c.m4a");
    recording(".d.m4a");
    recording("E.M4A");
    // The empty, nested, hidden, upper-case and linked entries are expected to get no address
    // request; only two form bodies go out.
    fs::create_symlink(folder_.path() / kRecording, folder_.path() / "l.m4a");

    ASSERT_TRUE(runUploadStep());
    std::vector<QByteArray> bodies;
    for (const auto& request : server_.received("POST", storage_.listPath())) {
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        bodies.push_back(request.body);
    }
    // The address requests run concurrently, so their bodies are sorted before comparing.
    std::sort(bodies.begin(), bodies.end());
    // The name is percent-encoded in the form body: x&y=1 becomes x%26y%3D1.
    EXPECT_EQ(bodies, (std::vector<QByteArray>{"fileName=1618846245000_210419153045.m4a&mimeType=audio/m4a",
                                               "fileName=x%26y%3D1.m4a&mimeType=audio/m4a"}));
    ASSERT_EQ(storage_.uploads().size(), 2u);
    for (const auto& [name, bytes] : {std::pair{kRecording, first}, std::pair{"x&y=1.m4a", second}}) {
        const auto* upload = uploaded(name);
        ASSERT_TRUE(upload) << name;
        EXPECT_EQ(upload->size, qint64(bytes.size()));
        EXPECT_EQ(upload->sha256, sha256(bytes));
        EXPECT_EQ(upload->contentType, "audio/m4a");
        EXPECT_EQ(upload->authorization, "Bearer acc.T0ken+/=");
    }
    // An empty recording is neither sent nor deleted.
    EXPECT_TRUE(fs::exists(folder_.path() / "e.m4a"));
    // After the step, the dictionary holds only the names that were sent.
    EXPECT_EQ(keys(), (std::vector<std::string>{kRecording, "x&y=1.m4a"}));
    EXPECT_EQ(ends(StepEnd::Kind::fileUploadsEnded), 1);
    EXPECT_TRUE(reports().empty());
}

TEST_F(AudioUploadTest, LinkedPagesStayWithTheirRecordingAndAnUnlinkedOneHasNone)
{
    recording(kRecording);
    recording("2_000000000002.m4a");
    dict()[kRecording] = {"3_27_603_12", "3_27_603_13"};
    dict()["9_000000000009.m4a"] = {"3_27_603_14"};  // linked, not in the folder: kept for its metadata
    ASSERT_TRUE(runUploadStep());
    // An uploaded recording that no page links to gets an empty page list.
    EXPECT_EQ(dict(), (AudioFileInfoDict{{kRecording, {"3_27_603_12", "3_27_603_13"}},
                                        {"2_000000000002.m4a", {}},
                                        {"9_000000000009.m4a", {"3_27_603_14"}}}));
}

// One recording per case against a scripted storage: what is sent, reported and kept of its name.
TEST_F(AudioUploadTest, EachAnswerEndsTheFileAsItsStatusSays)
{
    // addresses and puts count the POSTs and PUTs for the case, kept says whether the name stays
    // in the dictionary, and refreshes counts token refreshes.
    struct Case {
        const char* name;
        std::vector<FakeHttpResponse> addressAnswers;
        std::vector<FakeHttpResponse> byteAnswers;
        int addresses;
        int puts;
        std::vector<SyncErrorType> reported;
        bool kept;
        int refreshes = 0;
    };
    const auto location = [](const char* uri) {
        // A 200 address answer whose requestUri is the given value; the rejected forms are a
        // missing field, a relative path, plain http to another host, and ftp.
        return FakeHttpResponse::json(200, QByteArray(R"({"createdAt":"c","expiredAt":"e","requestUri":")") + uri + "\"}");
    };
    const FakeHttpResponse unauthorized = FakeHttpResponse::json(401, "{}");
    // Traced: four address 401s make four POSTs and three refreshes, then a data error with the
    // reason Fail_AudioFile_Upload. A 409 on the address keeps the name and skips the bytes. A 409
    // on the bytes drops the name unreported, and a 401 on the bytes is reported without a
    // refresh.
    const std::vector<Case> cases{
        {"uploaded", {}, {}, 1, 1, {}, true},
        {"address 409: stored already", {FakeHttpResponse(409)}, {}, 1, 0, {}, true},
        {"address 401, refresh, 200", {unauthorized}, {}, 2, 1, {}, true, 1},
        {"address 401 four times", {unauthorized, unauthorized, unauthorized, unauthorized}, {}, 4, 0,
         {{SyncError::dataError, 0, "Fail_AudioFile_Upload"}}, true, 3},
        {"address 500", {FakeHttpResponse(500)}, {}, 1, 0, {{SyncError::httpResponseError, 500, ""}}, true},
        {"address not a location", {FakeHttpResponse::json(200, R"({"requestUri":"x"})")}, {}, 1, 0,
         {{SyncError::decodingError, 0, ""}}, true},
        {"address relative", {location("/upload/x")}, {}, 1, 0, {{SyncError::decodingError, 0, ""}}, true},
        {"address plain http elsewhere", {location("http://files.example/x")}, {}, 1, 0,
         {{SyncError::decodingError, 0, ""}}, true},
        {"address ftp", {location("ftp://127.0.0.1/x")}, {}, 1, 0, {{SyncError::decodingError, 0, ""}}, true},
        {"bytes 409", {}, {FakeHttpResponse(409)}, 1, 1, {}, false},
        {"bytes 401: no refresh", {}, {FakeHttpResponse(401)}, 1, 1, {{SyncError::httpResponseError, 401, ""}}, false},
        {"bytes 500", {}, {FakeHttpResponse(500)}, 1, 1, {{SyncError::httpResponseError, 500, ""}}, false},
        // Qt itself sends once more on a connection closed without an answer.
        {"bytes dropped", {}, {FakeHttpResponse::dropped(), FakeHttpResponse::dropped()}, 1, 2,
         {{SyncError::nsError, -1, ""}}, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in again each time restores the token a refresh may have replaced.
        signInWithToken(kAccount, "acc.T0ken+/=");
        const std::string name = std::to_string(++number) + "_000000000000.m4a";
        recording(name);
        for (const auto& answer : c.addressAnswers)
            server_.script("POST", storage_.listPath(), answer);
        for (const auto& answer : c.byteAnswers)
            server_.script("PUT", storage_.uploadPath(name), answer);
        // A new run resets the 401 counts; the refresher's count is zeroed by hand.
        makeSteps();  // a new run: fresh counts
        refresher_->calls = 0;
        // POSTs share one path across cases, so a baseline is taken; each case's PUT path is
        // unique to its name.
        const auto addressesBefore = server_.received("POST", storage_.listPath()).size();
        const auto reportsBefore = reports().size();

        ASSERT_TRUE(runUploadStep());
        EXPECT_EQ(server_.received("POST", storage_.listPath()).size() - addressesBefore, c.addresses);
        EXPECT_EQ(server_.received("PUT", storage_.uploadPath(name)).size(), c.puts);
        const auto reported = reports();
        EXPECT_EQ(std::vector<SyncErrorType>(reported.begin() + std::ptrdiff_t(reportsBefore), reported.end()),
                  c.reported);
        EXPECT_EQ(dict().contains(name), c.kept);
        EXPECT_EQ(refresher_->calls, c.refreshes);
        EXPECT_TRUE(fs::exists(folder_.path() / name));
        // The file stays on disk whatever the outcome, and it is removed so the next case's scan
        // offers only its own name.
        fs::remove(folder_.path() / name);
    }
    // One upload end per case, and no failed end.
    EXPECT_EQ(ends(StepEnd::Kind::fileUploadsEnded), int(cases.size()));
    EXPECT_EQ(ends(StepEnd::Kind::failed), 0);
}

// The checks before the bytes, each reached by handing the upload an address directly.
TEST_F(AudioUploadTest, WhatIsNoRecordingLosesItsNameAndAnUnopenableOneKeepsIt)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool kept;
        // fileStays is checked with symlink_status, so a link counts as present even when its
        // target is ignored.
        bool fileStays;
    };
    const std::vector<Case> cases{
        {"missing", [](const fs::path&) {}, false, false},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }, false, true},
        {"a link", [this](const fs::path& path) { fs::create_symlink(recording("target.m4a"), path); }, false, true},
        {"empty", [this](const fs::path& path) { recording(path.filename().string(), ""); }, false, true},
        {"unreadable",
         [this](const fs::path& path) {
             recording(path.filename().string());
             fs::permissions(path, fs::perms::none);
         },
         geteuid() != 0, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::to_string(++number) + "_000000000000.m4a";
        c.make(folder_.path() / name);
        dict()[name] = {"3_27_603_12"};
        bool ended = false;
        const auto group = TaskGroup::make();
        // The address is handed over directly, so no address request is made and only the checks
        // before the bytes run.
        steps_->upload().uploadAudioDataToInkStorage(name, server_.url(QString::fromUtf8(storage_.uploadPath(name))).toString().toStdString(),
                                                     group->enter());
        // The notification is set after the single enter, so it fires once the upload leaves the
        // group.
        group->notify([&] { ended = true; });
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return ended; }));
        if (geteuid() == 0 && std::string_view(c.name) == "unreadable")
            continue;  // root reads it: it is uploaded
        EXPECT_EQ(dict().contains(name), c.kept);
        EXPECT_EQ(fs::exists(fs::symlink_status(folder_.path() / name)), c.fileStays);
        // None of these cases may send bytes.
        EXPECT_TRUE(server_.received("PUT", storage_.uploadPath(name)).empty());
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(AudioUploadTest, BytesForAnotherHostGoWithoutTheToken)
{
    // A second server receives the bytes while server_ keeps the address requests. The token goes
    // only to server_ and never to the other host.
    fakes::FakeHttpServer files;
    fakes::FakeFileStorage elsewhere(server_, &files);
    recording(kRecording, "abc");
    ASSERT_TRUE(runUploadStep());
    const auto puts = files.received("PUT", elsewhere.uploadPath(kRecording));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_TRUE(puts[0].header("Authorization").isEmpty());
    EXPECT_EQ(puts[0].bodySha256, sha256("abc"));
    EXPECT_FALSE(server_.received("POST", storage_.listPath())[0].header("Authorization").isEmpty());
}

TEST_F(AudioUploadTest, OneDroppedUploadOfFiveIsReportedAndTheOthersLand)
{
    for (int i = 1; i <= 5; ++i)
        recording(std::to_string(i) + "_000000000000.m4a", randomBytes(4096, unsigned(i)));
    // The first drop plus Qt's single resend make one nsError; the other four uploads still land,
    // and name 3 drops out of the dictionary.
    server_.script("PUT", storage_.uploadPath("3_000000000000.m4a"), FakeHttpResponse::dropped());
    server_.script("PUT", storage_.uploadPath("3_000000000000.m4a"), FakeHttpResponse::dropped());
    ASSERT_TRUE(runUploadStep());
    EXPECT_EQ(storage_.uploads().size(), 4u);
    EXPECT_EQ(reports(), (std::vector<SyncErrorType>{{SyncError::nsError, -1, ""}}));
    EXPECT_EQ(keys(), (std::vector<std::string>{"1_000000000000.m4a", "2_000000000000.m4a", "4_000000000000.m4a",
                                                "5_000000000000.m4a"}));
    EXPECT_EQ(ends(StepEnd::Kind::fileUploadsEnded), 1);
}

// A cancel while the addresses, or the bytes, wait for their answers: the group empties once and the
// run's step end is not delivered.
TEST_F(AudioUploadTest, ACancelUnderWaySendsNothingFurtherAndEmptiesTheGroupOnce)
{
    // First the address POSTs are held, then the byte PUTs, each in a clean pass.
    for (const QByteArray method : {"POST", "PUT"}) {
        SCOPED_TRACE(method.constData());
        // A fresh context clears the last pass's cancel, and its reporter fails the test on any
        // report.
        context_ = StrokeUploadContext{};
        context_.account = kAccount;
        context_.reporter = [](const SyncErrorType& error) { ADD_FAILURE() << text(error.errorType); };
        makeSteps();
        std::vector<std::string> names;
        for (int i = 1; i <= 3; ++i) {
            names.push_back(std::to_string(i) + "_000000000000.m4a");
            recording(names.back());
            server_.hold(method, method == "POST" ? storage_.listPath() : storage_.uploadPath(names.back()));
        }
        const auto group = TaskGroup::make();
        int emptied = 0;
        for (const auto& name : names)
            steps_->upload().createInkStorageUploadURL(name, "audio/m4a", group->enter());
        group->notify([&] { ++emptied; });

        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return server_.heldCount() == 3; }));
        // The request count before the cancel; it must not grow once the held answers are
        // released.
        const auto sent = server_.received().size();
        context_.cancel();
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return emptied == 1; }));
        server_.release();
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return server_.openConnections() == 0; }));
        EXPECT_EQ(server_.received().size(), sent);
        EXPECT_EQ(emptied, 1);
        EXPECT_TRUE(ends_.empty());
        for (const auto& name : names) {
            // Unheld and deleted so that the next pass starts with no held paths and an empty
            // folder.
            server_.stopHolding(method, method == "POST" ? storage_.listPath() : storage_.uploadPath(name));
            fs::remove(folder_.path() / name);
        }
    }
}

} // namespace
} // namespace quorvel::sync::test
