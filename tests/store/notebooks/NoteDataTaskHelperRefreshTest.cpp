/*
 * Tests refreshing the list of notebook attributes from the note server into the database, with
 * the last-updated date kept in user defaults, and the once-a-day check built on that date. The
 * fixture wires a fake server, a manual clock that starts at kNow, and a service configuration
 * pointing at the server's port. The refresh helper serves one reply, calls
 * getNoteDataFromNoteServer and runs the event loop until the callback reports whether the list
 * was stored. Stored records are read back sorted by noteNumber.
 */
#include "store/notebooks/NoteDataTaskHelper.h"

#include "fakes/TraceCapture.h"
#include "store/NoteServerJson.h"
#include "store/QtTestSupport.h"
#include "store/StoreFixture.h"
#include "fakes/FakeHttpServer.h"
#include "platform/Clock.h"
#include "platform/ServiceConfiguration.h"

#include <QTcpServer>

#include <chrono>

using namespace quorvel::store;
using namespace quorvel::store::test;
using quorvel::fakes::TraceCapture;
using quorvel::fakes::FakeHttpResponse;
using quorvel::fakes::FakeHttpServer;
using quorvel::platform::ManualScheduler;
using quorvel::platform::ServiceConfiguration;
using quorvel::platform::Timestamp;
using namespace std::chrono_literals;

namespace {

// This is the path and query the helper requests, and the suffix the service configuration adds to
// the note server address.
const QString kEndpoint = "/v1/notebooks/attributes?device=ios";
// 2023-11-14 22:13:20 UTC
const Timestamp kNow{std::chrono::seconds(1'700'000'000)};

// The test's user defaults, a virtual clock and the note server's address.
NoteDataTaskHelper::Config configWith(std::shared_ptr<quorvel::platform::UserDefaults> defaults,
                                      const ManualScheduler& clock, const ServiceConfiguration* services = nullptr)
{
    NoteDataTaskHelper::Config config;
    config.defaults = std::move(defaults);
    config.clock = &clock;
    config.services = services;
    return config;
}

// Points the note server at loopback on the given port over plain http.
ServiceConfiguration noteServerOnPort(quint16 port)
{
    return ServiceConfiguration::withOverrides(R"({"noteServerAddress": "http://127.0.0.1:)" + std::to_string(port) + "\"}");
}

class NoteListRefresh : public StoreTest {
protected:
    static void SetUpTestSuite() { testApplication(); }

    quorvel::platform::UserDefaults& defaults() { return *defaults_; }

    // Serves the body and runs one refresh to its end; answers whether the list was stored.
    std::optional<bool> refresh(FakeHttpResponse response)
    {
        server_.respond(kEndpoint, std::move(response));
        std::optional<bool> stored;
        helper_.getNoteDataFromNoteServer([&](bool succeeded) { stored = succeeded; });
        runUntil([&] { return stored.has_value(); });
        return stored;
    }

    // Builds count notebook entries with note numbers 600, 601 and so on, titled prefix followed
    // by the index.
    static QByteArray list(int count, const std::string& prefix)
    {
        std::vector<std::string> notebooks;
        for (int i = 0; i < count; ++i)
            notebooks.push_back(noteAttributeJson(3, 27, 600 + i, prefix + std::to_string(i)));
        return QByteArray::fromStdString(noteServerJson(notebooks));
    }

    std::vector<NoteServerNoteData> stored() { return objects<NoteServerNoteData>(database()).sorted("noteNumber").list(); }
    std::optional<Timestamp> savedDate() { return defaults().dateForKey(kNoteDataLastUpdatedDateKey); }

    FakeHttpServer server_;
    ManualScheduler clock_{kNow};
    // Declared after server_, so the port is known. helper_ comes after clock_ and services_
    // because its config stores their addresses.
    const ServiceConfiguration services_ = noteServerOnPort(server_.port());
    NoteDataTaskHelper helper_{configWith(defaults_, clock_, &services_)};
};

} // namespace

TEST_F(NoteListRefresh, AShorterListReplacesTheLongerOneWhole)
{
    // Only the one endpoint request is sent, as a plain GET.
    EXPECT_EQ(refresh({200, list(5, "old")}), true);
    EXPECT_EQ(stored().size(), 5u);
    EXPECT_EQ(server_.requests(), QList<QByteArray>{"GET " + kEndpoint.toUtf8() + " HTTP/1.1"});

    clock_.advance(1h);
    EXPECT_EQ(refresh({200, list(3, "new")}), true);

    const auto notes = stored();
    ASSERT_EQ(notes.size(), 3u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].noteNumber, static_cast<std::int64_t>(i));
        EXPECT_EQ(notes[i].title, "new" + std::to_string(i));
    }
    // Notebook 604 existed only in the five-item list, so after the shorter list replaces it the
    // lookup finds no title.
    EXPECT_EQ(getNoteTitle(3, 27, 604), "UNKNOWN") << "no notebook of the old list answers a lookup";
    EXPECT_EQ(savedDate(), kNow + 1h);
}

TEST_F(NoteListRefresh, AnEmptyListStoresNothingAndSetsTheDate)
{
    ASSERT_EQ(refresh({200, list(2, "kept")}), true);
    clock_.advance(1h);

    // An empty list counts as success and moves the date forward, but the records already stored
    // are kept.
    EXPECT_EQ(refresh({200, list(0, "")}), true);

    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(savedDate(), kNow + 1h);
}

TEST_F(NoteListRefresh, AnUndecodableReplyChangesNothingAndSetsNoDate)
{
    ASSERT_EQ(refresh({200, list(2, "kept")}), true);
    clock_.advance(1h);
    // The second entry lacks the other required keys, so the whole reply fails to decode.
    const std::string lacking = noteServerJson({noteAttributeJson(3, 27, 600, "a"), R"({"title":"no other keys"})"});

    for (const FakeHttpResponse& reply : {FakeHttpResponse{200, QByteArray::fromStdString(lacking)},
                                          FakeHttpResponse{404, "<html>not found</html>"},
                                          FakeHttpResponse{200, ""}}) {
        SCOPED_TRACE(reply.body.toStdString());
        EXPECT_EQ(refresh(reply), false);
        EXPECT_EQ(stored().size(), 2u);
        EXPECT_EQ(stored()[0].title, "kept0");
        // The date stays at kNow from the first refresh, so a failed reply never counts as today's
        // update.
        EXPECT_EQ(savedDate(), kNow);
    }
}

TEST_F(NoteListRefresh, TheStatusIsNotLookedAtWhenTheBodyIsAList)
{
    // A 500 whose body decodes as a list is still stored.
    EXPECT_EQ(refresh({500, list(1, "despite")}), true);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].title, "despite0");
}

TEST_F(NoteListRefresh, AReplyPastTheLimitIsStoppedAndStoresNothing)
{
    NoteDataTaskHelper::Config config = configWith(defaults_, clock_, &services_);
    config.maxNoteListBytes = 64 * 1024;
    NoteDataTaskHelper small(config);
    // Sends an endless body in 4096-byte pieces against a 64 KiB limit, so the reply must be
    // stopped partway.
    server_.respond(kEndpoint, FakeHttpResponse::streaming({QByteArray(4096, ' '), -1, false}));
    TraceCapture trace;

    std::optional<bool> stored;
    small.getNoteDataFromNoteServer([&](bool succeeded) { stored = succeeded; });
    ASSERT_TRUE(runUntil([&] { return stored.has_value(); }));

    EXPECT_EQ(stored, false);
    EXPECT_TRUE(trace.contains("getNoteDataFromNoteServer error : the reply is larger than 65536 bytes"));
    EXPECT_FALSE(savedDate());
    // The refused reply must also close the connection rather than keep reading.
    EXPECT_TRUE(runUntil([&] { return server_.openConnections() == 0; }));
}

TEST_F(NoteListRefresh, NoAnswerStoresNothing)
{
    // Listening and then closing yields a loopback port with nothing behind it, so the connection
    // is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const auto port = closed.serverPort();
    closed.close();
    const ServiceConfiguration nobody = noteServerOnPort(port);
    std::optional<bool> answered;
    NoteDataTaskHelper unanswered(configWith(defaults_, clock_, &nobody));
    unanswered.getNoteDataFromNoteServer([&](bool succeeded) { answered = succeeded; });
    ASSERT_TRUE(runUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(answered, false);

    const QByteArray body = list(2, "cut");
    // A body cut off halfway cannot be decoded, so it fails like no answer at all.
    EXPECT_EQ(refresh({200, body, body.size() / 2}), false);

    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(savedDate());
}

TEST_F(NoteListRefresh, SavedTodayFollowsTheUtcCalendarAroundMidnight)
{
    // midnight is the start of the UTC day after kNow; every case sits within a millisecond of a
    // day boundary.
    const Timestamp midnight{std::chrono::floor<std::chrono::days>(kNow) + 24h};
    const auto savedAt = [&](Timestamp saved, Timestamp now) {
        defaults().set(kNoteDataLastUpdatedDateKey, saved);
        ManualScheduler clock{now};
        // Each check builds a helper with its own clock set to now but shares the fixture's
        // defaults, where the date was just written.
        return NoteDataTaskHelper(configWith(defaults_, clock)).isNoteDataSavedToday();
    };
    // A save and a check in the same UTC day count as today, even when the save was at 00:00. A
    // save one millisecond before the previous midnight does not, and neither does a check that
    // lands exactly on midnight.
    EXPECT_TRUE(savedAt(midnight - 1ms, midnight - 1ms));
    EXPECT_TRUE(savedAt(midnight - 24h, midnight - 1ms));
    EXPECT_FALSE(savedAt(midnight - 1ms, midnight));
    EXPECT_FALSE(savedAt(midnight - 24h - 1ms, midnight - 1ms));
    EXPECT_TRUE(savedAt(midnight, midnight + 24h - 1ms));
    // With no saved date at all, nothing counts as saved today.
    defaults().remove(kNoteDataLastUpdatedDateKey);
    EXPECT_FALSE(helper_.isNoteDataSavedToday());
}

TEST_F(NoteListRefresh, StartUpRefreshSkipsOnlyWhenTodaysListIsStored)
{
    server_.respond(kEndpoint, {200, list(1, "daily")});
    std::optional<bool> stored;
    helper_.refreshNoteDataIfNeeded([&](bool succeeded) { stored = succeeded; });
    ASSERT_TRUE(runUntil([&] { return stored.has_value(); }));
    EXPECT_EQ(server_.requests().size(), 1);

    // Given today's date and records already stored, this call sends no request; no callback is
    // passed here.
    helper_.refreshNoteDataIfNeeded();  // saved today, records stored: nothing to ask
    // A full day later the date is no longer today, so the next call fetches again, making two
    // requests in all.
    clock_.advance(24h);
    stored.reset();
    helper_.refreshNoteDataIfNeeded([&](bool succeeded) { stored = succeeded; });
    ASSERT_TRUE(runUntil([&] { return stored.has_value(); }));
    EXPECT_EQ(server_.requests().size(), 2);
}

TEST(NoteServerAddress, ComesFromTheServiceConfiguration)
{
    // With no override, the default https address gets the endpoint path appended.
    EXPECT_EQ(ServiceConfiguration::withOverrides("{}").noteServer(),
              "https://note.quorvel.app/v1/notebooks/attributes?device=ios");
    // An override address's trailing slash is not doubled when the path is appended.
    EXPECT_EQ(ServiceConfiguration::withOverrides(R"({"noteServerAddress": "http://10.0.0.2:8080/"})").noteServer(),
              "http://10.0.0.2:8080/v1/notebooks/attributes?device=ios");
}
