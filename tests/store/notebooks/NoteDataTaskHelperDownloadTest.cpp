/*
 * Tests downloading a notebook package zip over HTTP and unpacking it into a folder under
 * NoteData, against a fake HTTP server. The download helper starts downloadNoteZipFile and runs
 * the event loop until the completion callback reports whether the package is in place. The
 * fixture's config caps packages at 1 MiB and points at a loopback service configuration that
 * allows plain http. The tests cover status codes, cut-off and oversized bodies, checksum
 * failures, link schemes and the rule that an https note server's packages must come over https.
 */
#include "store/notebooks/NoteDataTaskHelper.h"

#include "fakes/TraceCapture.h"
#include "platform/ServiceConfiguration.h"

#include "store/QtTestSupport.h"
#include "store/StoreTestSupport.h"
#include "store/ZipTestSupport.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/LoopbackConfiguration.h"

#include <gtest/gtest.h>

#include <optional>

namespace fs = std::filesystem;
using namespace quorvel::store;
using namespace quorvel::store::test;
using quorvel::fakes::TraceCapture;
using quorvel::fakes::FakeHttpResponse;
using quorvel::fakes::FakeHttpServer;
using quorvel::fakes::StreamedBody;

namespace {

// A minimal definition file for the package; tests only compare its bytes after unzipping.
const std::string kPgdef = "<pgdef version='1'><book><section>3</section></book></pgdef>";

class NotePackageDownload : public ::testing::Test {
protected:
    // The server and the network objects need the application's event loop from their start.
    static void SetUpTestSuite() { testApplication(); }

    // The zip is written to disk, read back as bytes, then deleted, so the temporary folder holds
    // only what the download itself writes.
    QByteArray package(const std::vector<ZipEntry>& entries)
    {
        const fs::path path = temp_.path() / "made.zip";
        EXPECT_TRUE(makeZip(path, entries));
        const std::string bytes = readBytes(path);
        fs::remove(path);
        return QByteArray::fromStdString(bytes);
    }

    // Downloads and waits for the end of the archive work; answers whether the package is in place.
    std::optional<bool> download(const QUrl& url)
    {
        // If runUntil gives up before the callback fires, this stays nullopt, which equals neither
        // true nor false and fails the test.
        std::optional<bool> result;
        helper_.downloadNoteZipFile(url, folder(), [&](bool succeeded) { result = succeeded; });
        runUntil([&] { return result.has_value(); });
        return result;
    }

    fs::path notebooks() const { return temp_.path() / "NoteData"; }
    // The target folder is named like the package, and the tests expect it to be the only entry
    // under NoteData.
    fs::path folder() const { return notebooks() / "3_27_611"; }
    std::vector<fs::path> itemsInNotebooks() const
    {
        std::vector<fs::path> items;
        std::error_code ignored;
        // The error_code overload turns a missing NoteData folder into an empty list instead of
        // throwing; this is how the failure tests show that nothing was written.
        for (const auto& item : fs::directory_iterator(notebooks(), ignored))
            items.push_back(item.path().filename());
        return items;
    }

    TempDir temp_;
    FakeHttpServer server_;
    // The shipped note server is https: the fake's plain http on loopback is a test's exception.
    quorvel::platform::ServiceConfiguration configuration_ = quorvel::fakes::loopbackConfiguration("{}");
    // Declared after configuration_, so config() stores the address of a configuration that has
    // already been built.
    NoteDataTaskHelper helper_{config()};

    // 1 << 20 is 1048576 bytes, the figure the size-limit trace quotes.
    static constexpr qint64 kMaxPackageBytes = 1 << 20;
    NoteDataTaskHelper::Config config(qint64 maxPackageBytes = kMaxPackageBytes) const
    {
        NoteDataTaskHelper::Config config;
        config.maxPackageBytes = maxPackageBytes;
        config.services = &configuration_;
        return config;
    }
};

} // namespace

TEST_F(NotePackageDownload, GoodPackageBecomesItsFolderWithTheDefinitionReadable)
{
    server_.respond("/packages/3_27_611.zip",
                    {200, package({{"note_570.pgdef", kPgdef}, {"note_570.pdf", "%PDF"}, {"cover.png", "png"}})});
    TraceCapture trace;

    // A 200 reply with a well-formed package unpacks every entry and reports success.
    EXPECT_EQ(download(server_.url("/packages/3_27_611.zip")), true);

    EXPECT_EQ(readBytes(folder() / "note_570.pgdef"), kPgdef);
    EXPECT_EQ(readBytes(folder() / "cover.png"), "png");
    EXPECT_EQ(itemsInNotebooks(), std::vector<fs::path>{"3_27_611"});
    EXPECT_TRUE(trace.contains("downloadNoteZipFile(atURL:toURL:) httpResponse statusCode: 200"));
    EXPECT_TRUE(trace.contains("Unzipping Finished"));
    EXPECT_FALSE(trace.contains("Failed to read PgdefString"));
}

// Without a definition under the expected note name, the entries are still unpacked but the result
// is false.
TEST_F(NotePackageDownload, PackageWithoutADefinitionUnpacksButIsNotReadable)
{
    server_.respond("/p.zip", {200, package({{"other.pgdef", kPgdef}})});
    TraceCapture trace;

    EXPECT_EQ(download(server_.url("/p.zip")), false);

    EXPECT_TRUE(fs::exists(folder() / "other.pgdef"));
    EXPECT_EQ(itemsInNotebooks(), std::vector<fs::path>{"3_27_611"});
    EXPECT_TRUE(trace.contains("Failed to read PgdefString:"));
}

TEST_F(NotePackageDownload, AnswersOtherThan200WriteNothing)
{
    const QByteArray good = package({{"note_570.pgdef", kPgdef}});
    // Any status other than 200 fails and writes nothing, even 206 with a complete body. The 304
    // case sends an empty body.
    for (const int status : {404, 304, 206, 500}) {
        SCOPED_TRACE(status);
        server_.respond("/p.zip", {status, status == 304 ? QByteArray() : good});
        EXPECT_EQ(download(server_.url("/p.zip")), false);
        EXPECT_TRUE(itemsInNotebooks().empty());
    }
}

TEST_F(NotePackageDownload, CutOffBodyWritesNothing)
{
    const QByteArray good = package({{"note_570.pgdef", kPgdef}});
    // The third field makes the server stop after half the body, so the archive arrives cut off.
    server_.respond("/p.zip", {200, good, good.size() / 2});

    EXPECT_EQ(download(server_.url("/p.zip")), false);
    EXPECT_TRUE(itemsInNotebooks().empty());
}

TEST_F(NotePackageDownload, BadChecksumLeavesNoFolderAndDoesNotBlockARetry)
{
    const fs::path spoiled = temp_.path() / "spoiled.zip";
    // spoilEntry alters the stored bytes of the entry holding this text, so the archive's checksum
    // no longer matches.
    ASSERT_TRUE(makeZip(spoiled, {{"note_570.pgdef", kPgdef}, {"note_570.pdf", "%PDF page backgrounds"}}));
    ASSERT_TRUE(spoilEntry(spoiled, "page backgrounds"));
    server_.respond("/p.zip", {200, QByteArray::fromStdString(readBytes(spoiled))});

    EXPECT_EQ(download(server_.url("/p.zip")), false);
    EXPECT_FALSE(fs::exists(folder()));

    // A failed unpack leaves nothing behind that would block a second download into the same
    // folder.
    server_.respond("/p.zip", {200, package({{"note_570.pgdef", kPgdef}, {"note_570.pdf", "%PDF"}})});
    EXPECT_EQ(download(server_.url("/p.zip")), true);
    EXPECT_EQ(readBytes(folder() / "note_570.pdf"), "%PDF");
    EXPECT_EQ(itemsInNotebooks(), std::vector<fs::path>{"3_27_611"});
}

TEST_F(NotePackageDownload, OnlyWebLinksAreFetched)
{
    writeFile(temp_.path() / "local.zip", package({{"note_570.pgdef", kPgdef}}).toStdString());
    // file, ftp and data links are each refused before any request is made, so the server sees
    // none.
    for (const QString& link : {QString::fromStdString("file://" + (temp_.path() / "local.zip").string()),
                                QString("ftp://127.0.0.1/p.zip"), QString("data:application/zip;base64,UEsFBg==")}) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_EQ(download(QUrl(link)), false);
    }
    EXPECT_TRUE(itemsInNotebooks().empty());
    EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(NotePackageDownload, AnHttpsNoteServersPackageComesOverHttpsOnly)
{
    server_.respond("/p.zip", FakeHttpResponse(200, package({{"note_570.pgdef", kPgdef}})));
    // Once loopback http is no longer allowed, the http link is refused before a request is sent.
    configuration_.setLoopbackHttpAllowed(false);
    EXPECT_EQ(download(server_.url("/p.zip")), false);
    EXPECT_TRUE(server_.requests().isEmpty());

    // A note server configured over plain http may hand out plain http links.
    NoteDataTaskHelper::Config plain = config();
    const auto configuration =
        quorvel::platform::ServiceConfiguration::withOverrides(R"({"noteServerAddress": "http://notes.example"})");
    plain.services = &configuration;
    NoteDataTaskHelper helper(plain);
    std::optional<bool> result;
    helper.downloadNoteZipFile(server_.url("/p.zip"), folder(), [&](bool succeeded) { result = succeeded; });
    runUntil([&] { return result.has_value(); });
    EXPECT_EQ(result, true);
}

// Endless, announced-too-large and silently-too-large bodies must all be cut off at the limit. For
// a 64 KiB piece the second case sends 2 * 1048576 / 65536 = 32 pieces, and the third sends 16 + 1
// = 17 pieces, one piece past the limit.
TEST_F(NotePackageDownload, APackagePastTheLimitIsStoppedAsItArrivesAndLeavesNothing)
{
    const QByteArray piece(64 * 1024, 'z');
    struct Case {
        const char* what;
        StreamedBody body;
    };
    const Case cases[] = {
        {"an endless body", {piece, -1, false}},
        {"a body announced too large", {piece, 2 * kMaxPackageBytes / piece.size(), true}},
        {"a body one piece too large that did not say so", {piece, kMaxPackageBytes / piece.size() + 1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.respond("/p.zip", FakeHttpResponse::streaming(c.body));
        // Bytes are counted from this point on, so earlier cases' traffic does not count toward
        // this case's bound.
        const qint64 before = server_.streamedBytes();
        TraceCapture trace;

        EXPECT_EQ(download(server_.url("/p.zip")), false);

        EXPECT_TRUE(itemsInNotebooks().empty());
        EXPECT_TRUE(trace.contains("download task error: the package is larger than 1048576 bytes"));
        // The transfer ended instead of running on into the disk.
        EXPECT_TRUE(runUntil([&] { return server_.openConnections() == 0; }));
        EXPECT_LT(server_.streamedBytes() - before, 64 * kMaxPackageBytes);
    }
}

TEST_F(NotePackageDownload, APackageOfExactlyTheLimitIsTakenAndOneByteMoreIsNot)
{
    const QByteArray good = package({{"note_570.pgdef", kPgdef}});
    server_.respond("/p.zip", {200, good});
    // For a body of N bytes, a limit of N - 1 refuses the package and a limit of N takes it,
    // leaving exactly one folder.
    for (const qint64 limit : {qint64{good.size()} - 1, qint64{good.size()}}) {
        SCOPED_TRACE(limit);
        NoteDataTaskHelper helper(config(limit));
        std::optional<bool> result;
        helper.downloadNoteZipFile(server_.url("/p.zip"), folder(), [&](bool succeeded) { result = succeeded; });
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
        // Waits for the helper's remaining work before the folder count is checked.
        helper.waitUntilIdle();
        EXPECT_EQ(result, limit == good.size());
        EXPECT_EQ(itemsInNotebooks().size(), limit == good.size() ? 1u : 0u);
    }
}
