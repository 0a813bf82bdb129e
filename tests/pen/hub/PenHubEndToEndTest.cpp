// The hub with real parsers and a scripted pen on a parsing queue, as a connected pen runs.
#include "pen/hub/HubTestSupport.h"

#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/FakePenProfiles.h"
#include "fakes/PenPackets.h"
#include "pen/parser/PenCommParser.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quorvel;
using namespace quorvel::pen;
using namespace quorvel::pen::testing;
namespace packets = quorvel::fakes::packets;

namespace {

// The exact bytes the pen must receive once authorised; tests search the pen's received requests
// for them.
const Bytes kUseAllNotes{0x11, 0x02, 0x00, 0xFF, 0xFF};

// Wires a scripted FakePen to a real PenCommParser on a serial parsing queue, registers both with
// the hub under the name "Pen-A", and records authorisation results and dots under one mutex.
// Members are initialised in declaration order, so the defaults, queues, store and notification
// centre exist before the profile helper and hub take them, and the pen exists before the parser
// is created with it.
struct ConnectedPen {
    explicit ConnectedPen(fakes::FakePenLock::State lockState)
    {
        // The lock state goes in before attach, so the pen answers as locked or unlocked from its
        // first request.
        fakes::FakePenLock::install(*pen, std::move(lockState));
        pen->attach(parser);
        hub->registerPen(pen->macAddress(), PenLink{pen, parser, "Pen-A"});
        // The delegates may run on the parsing queue, so each write to the recorded vectors takes
        // the mutex.
        hub->penAuthorizedDelegate.set([this](bool ok, PenConnectingType, const ZorPenHelper::Controller&) {
            std::lock_guard lock(mutex);
            authorizations.push_back(ok);
        });
        hub->dotDelegate.set([this](const Dot& dot, PenConnectingType type, const ZorPenHelper::Controller& controller) {
            std::lock_guard lock(mutex);
            dots.push_back({dot, type, controller});
        });
    }

    // The version request starts what a connection does: settings, then authorisation or a password request.
    void connect()
    {
        // Asking for the version sets off the whole connection; settle then waits until the pen
        // has finished answering.
        parser->requestVersionInfo(pen->macAddress());
        settle();
    }
    void settle() { pen->settle(); }
    void writeStroke()
    {
        pen->sendUnsolicited({packets::penDown(1000), packets::pageAddress(3, 27, 600, 1), packets::dot(5, 100, 10, 10),
                              packets::dot(7, 100, 11, 11), packets::dot(7, 100, 12, 12), packets::penUp()});
        settle();
    }
    bool received(const Bytes& request) const
    {
        const auto requests = pen->receivedRequests();
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    }
    // The operation byte of each profile request the pen received, in order.
    std::vector<int> profileOperations() const
    {
        std::vector<int> operations;
        // Requests starting with 0x41 are taken as profile requests, and their operation byte is
        // read at index 11, as FakeParser does.
        for (const Bytes& request : pen->receivedRequests())
            if (request.size() > 11 && request[0] == 0x41)
                operations.push_back(request[11]);
        return operations;
    }
    // The pen was registered in the constructor, so the lookup is dereferenced without a check.
    PenLink link() const { return *hub->penForMacAddress(pen->macAddress()); }

    struct Received {
        Dot dot;
        PenConnectingType type;
        ZorPenHelper::Controller controller;
    };

    FreshUserDefaults defaults;
    platform::ManualMainQueue mainQueue;
    platform::SerialQueue parsingQueue{"data_paser_test"};
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::create(parsingQueue, {});
    std::shared_ptr<FakeRegisteredPens> registeredPens = std::make_shared<FakeRegisteredPens>();
    platform::NotificationCenter notifications;
    std::shared_ptr<PenProfileHelper> profiles =
        std::make_shared<PenProfileHelper>(registeredPens, defaults.shared(), &notifications);
    std::shared_ptr<ZorPenHelper> hub =
        std::make_shared<ZorPenHelper>(nullptr, profiles, defaults.shared(), &notifications);
    std::shared_ptr<PenCommParser> parser = PenCommParser::create(PenConnectingType::BT, pen, "1.0.0");
    std::mutex mutex;
    std::vector<bool> authorizations;
    std::vector<Received> dots;
};

} // namespace

TEST(PenHubEndToEnd, AnAuthorisedPensStrokeReachesTheDotClosure)
{
    ConnectedPen connected({.locked = false});
    connected.connect();
    EXPECT_EQ(connected.authorizations, std::vector<bool>{true});
    EXPECT_TRUE(connected.received(kUseAllNotes));

    connected.writeStroke();
    // The dot delegate writes under this mutex, so it is held while the recorded dots are read.
    std::lock_guard lock(connected.mutex);
    ASSERT_FALSE(connected.dots.empty());
    for (const auto& received : connected.dots) {
        EXPECT_EQ(received.type, PenConnectingType::BT);
        // The controller reported with each dot is the scripted pen itself.
        EXPECT_EQ(received.controller, connected.pen);
        EXPECT_EQ(received.dot.pageInfo.note, 600);
    }
    EXPECT_EQ(connected.dots.front().dot.dotType, DotType::Down);
    EXPECT_EQ(connected.dots.back().dot.dotType, DotType::Up);
}

TEST(PenHubEndToEnd, APenNotYetAuthorisedDeliversNoDot)
{
    ConnectedPen connected({.locked = true, .password = "1234"});
    connected.connect();
    // A locked pen is refused authorisation, is never sent the all-notes request, and its strokes
    // produce no dots.
    EXPECT_EQ(connected.authorizations, std::vector<bool>{false});
    EXPECT_FALSE(connected.received(kUseAllNotes));
    connected.writeStroke();
    EXPECT_TRUE(connected.dots.empty());

    // Comparing the right password authorises the pen; only then is the all-notes request sent and
    // dots flow.
    connected.parser->requestComparePasswordSDK2("1234");
    connected.settle();
    EXPECT_EQ(connected.authorizations, (std::vector<bool>{false, true}));
    EXPECT_TRUE(connected.received(kUseAllNotes));
    connected.writeStroke();
    EXPECT_FALSE(connected.dots.empty());
}

TEST(PenHubEndToEnd, APenWithoutTheProfileTakesItsAdvertisedNameIntoTheRegisteredRecord)
{
    ConnectedPen connected({.locked = false});
    const auto store = fakes::FakePenProfiles::install(*connected.pen);
    int reloads = 0;
    platform::ScopedObserver observer(connected.notifications, "managementTableShouldReload",
                                      [&](const platform::Notification&) { ++reloads; });
    // As the shell does once a Bluetooth pen is authorised.
    connected.hub->penAuthorizedDelegate.set([&](bool ok, PenConnectingType, const ZorPenHelper::Controller&) {
        if (ok)
            connected.profiles->requestPenProfileInformation(connected.link());
    });
    connected.connect();

    // Information, create, write of the advertised name, read.
    EXPECT_EQ(connected.profileOperations(), (std::vector<int>{0x03, 0x01, 0x11, 0x12}));
    const auto profile = store->state().profiles.at("mivasko2");
    EXPECT_EQ(profile.values.at("N_name"), (Bytes{'P', 'e', 'n', '-', 'A'}));
    EXPECT_EQ(profile.password, connected.profiles->profilePassword());

    // The registered-record change is posted to the main queue. It is absent before the pump, then
    // appears once, made on the test thread, and triggers exactly one table-reload notification.
    EXPECT_TRUE(connected.registeredPens->changes().empty());
    connected.mainQueue.pump();
    const auto changes = connected.registeredPens->changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].mac, connected.pen->macAddress());
    EXPECT_EQ(changes[0].subName, "Pen-A");
    EXPECT_EQ(changes[0].account, "Guest");
    EXPECT_EQ(changes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(reloads, 1);
}

TEST(PenHubEndToEnd, APenWhoseProfileRefusesOurPasswordIsWrittenOncePerAsk)
{
    ConnectedPen connected({.locked = false});
    fakes::FakePenProfiles::State foreign;
    // The profile already exists under another password, so the sequence starts without a create,
    // and each of our writes meets that foreign password.
    foreign.profiles["mivasko2"].password = Bytes{'o', 't', 'h', 'e', 'r', 'p', 'w', '1'};
    const auto store = fakes::FakePenProfiles::install(*connected.pen, foreign);
    connected.connect();

    connected.profiles->requestPenProfileInformation(connected.link());
    connected.settle();
    // The profile has no key yet: write (refused), read back (no key), and no second write.
    EXPECT_EQ(connected.profileOperations(), (std::vector<int>{0x03, 0x11, 0x12}));
    EXPECT_EQ(store->state().writes, 1u);

    connected.profiles->setPenProfileName("Renamed", connected.link());
    connected.settle();
    EXPECT_EQ(store->state().writes, 3u); // the rename and one write of our own
    // The rename adds two more write-and-read pairs, matching the store's write count rising from
    // 1 to 3.
    EXPECT_EQ(connected.profileOperations(), (std::vector<int>{0x03, 0x11, 0x12, 0x11, 0x12, 0x11, 0x12}));
    connected.mainQueue.pump();
    // Pumping the main queue posts no sub-name change for this pen.
    EXPECT_TRUE(connected.registeredPens->changes().empty());
}

TEST(PenHubEndToEnd, TheStoredNoteAcknowledgementFollowsWhatTheReceiverDid)
{
    fakes::StoredNote note;
    note.strokes.push_back({1, 1718000000000, 1718000001000, 0, 0xFF000000, {{5, 100, 100}, {5, 100, 101}}});
    struct Case {
        const char* what;
        bool locked;
        bool closure;
        bool stored; // what the closure's store write answers
        ErrorCode ack;
        std::size_t chunksSeen;
    };
    // The acknowledgement is Success only when the pen is authorised, a closure is installed and
    // that closure returns true; every other case acknowledges Fail. chunksSeen shows whether the
    // closure ran at all.
    const Case cases[] = {
        {"stored", false, true, true, ErrorCode::Success, 1},
        {"the store write fails", false, true, false, ErrorCode::Fail, 1},
        {"no closure installed", false, false, true, ErrorCode::Fail, 0},
        {"a pen that is not authorised", true, true, true, ErrorCode::Fail, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh ConnectedPen for each case keeps the pen, hub and queues from carrying state
        // between cases.
        ConnectedPen connected({.locked = c.locked, .password = "1234"});
        std::vector<std::string> seen;
        if (c.closure)
            connected.hub->offlinedataDelegate.set([&](const OffLineData& chunk, const std::string& mac) {
                seen.push_back(mac + " " + std::to_string(chunk.strokeArray.size()));
                return c.stored;
            });
        connected.connect();
        // The chunk is sent under the number 7, which the expected acknowledgement repeats.
        connected.pen->sendUnsolicited({fakes::storedNoteChunk(note, note.strokes, 7, 1, true)});
        connected.settle();

        // The acknowledgement must be the last request the pen received, and it asks the pen to
        // continue.
        EXPECT_EQ(connected.pen->receivedRequests().back(),
                  requests::offlineDataAck(7, c.ack, requests::OfflineAckTransOP::Continue));
        EXPECT_EQ(seen.size(), c.chunksSeen);
        if (!seen.empty()) {
            // The closure receives the pen's MAC and a chunk holding the note's single stroke.
            EXPECT_EQ(seen.front(), connected.pen->macAddress() + " 1");
        }
    }
}
