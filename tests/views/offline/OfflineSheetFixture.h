/*
 * Provides the shared setup for offline-sheet tests: a temporary database, a shown window,
 * scripted alerts, a pen hub, and a fake pen wired to a real parser on its own serial queue.
 * Construction configures the database with the in-memory defaults, then shows the window. Tests
 * call connectPen to get the pen authorised by the hub, then services and openSheet to present the
 * sheet. They then use settle and rows to wait for quiet and read the flow's rows. Teardown
 * deletes the sheet before the parsing queue is shut down.
 */
#pragma once

#include "fakes/DefaultDatabaseScope.h"
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "pen/hub/ZorPenHelper.h"
#include "pen/parser/PenCommParser.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "store/QuorvelDatabase.h"
#include "store/StoreTestSupport.h"
#include "views/offline/OfflineChunkStore.h"
#include "views/offline/PenOfflineDataTransferViewController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::views::test {

// A window, a temporary database, scripted alerts, a fresh pen hub and, once connected, a scripted
// pen behind a real parser on its own parsing queue, authorised by the hub.
class OfflineSheetFixture : public ::testing::Test {
protected:
    // The one pen address used everywhere: the fake pen's MAC, its hub registration, and the
    // sheet's pen and connected list.
    static constexpr const char* kPen = "a1b2c3d4e5f6";

    // Runs once per suite, before any fixture is built, so the widget application exists before
    // the window member is created.
    static void SetUpTestSuite() { quorvel::test::widgetApplication(); }

    OfflineSheetFixture()
    {
        // Uses temp and defaults, which are declared earlier and so already constructed; gtest
        // evaluates the streamed `*error` only when the expectation fails, so it is dereferenced
        // only when there is an error.
        const auto error = store::configureDatabase(temp.path() / "default.realm", defaults);
        EXPECT_FALSE(error) << *error;
        window.resize(640, 520);
        window.show();
    }
    ~OfflineSheetFixture() override
    {
        delete sheet.data();
        parsingQueue.shutdown();
    }

    std::shared_ptr<fakes::FakePenStoredNotes> connectPen(std::vector<fakes::StoredNote> notes,
                                                          fakes::FakePenStoredNotes::Options options = {})
    {
        // The unlocked lock behaviour and the stored notes are installed before the pen is
        // attached to the parser, so the parser's first exchange already meets them.
        fakes::FakePenLock::install(*pen, {.locked = false});
        auto stored = fakes::FakePenStoredNotes::install(*pen, std::move(notes), options);
        pen->attach(parser);
        hub->registerPen(kPen, pen::PenLink{pen, parser, "Pen-A"});
        // The version request starts the exchange that ends in the hub authorising the pen; EXPECT
        // rather than ASSERT lets the test go on, and report, if authorisation never comes.
        parser->requestVersionInfo(kPen);
        EXPECT_TRUE(quorvel::test::processEventsUntil([&] { return hub->isAuthorized(pen); }));
        return stored;
    }

    PenOfflineDataTransferServices services()
    {
        PenOfflineDataTransferServices made = storeOfflineDataTransferServices(hub, nullptr, *alerts);  // no covers
        // A fixed pen name so the sheet's title does not depend on stored pen names.
        made.penName = [](const std::string&) { return std::string("My Pen"); };
        return made;
    }

    PenOfflineDataTransferViewController* openSheet(PenOfflineDataTransferServices made)
    {
        // The sheet is a child of the window; the QPointer turns null if the sheet is destroyed
        // elsewhere, for example when it closes itself.
        sheet = new PenOfflineDataTransferViewController(std::move(made), &window);
        sheet->setPenMacAddress(kPen);
        sheet->setConnectedPenMacList({kPen});
        sheet->present();
        return sheet;
    }

    // Waits until neither the pen nor the program has anything left to say to the other.
    void settle()
    {
        // Each round drains the parsing queue and then the main event loop; a round in which the
        // pen received no new request counts as quiet, and any new request resets the count.
        // Request counts of 4, 5, 5, 5, 5 end the loop after three quiet rounds.
        std::size_t before = 0;
        int quietRounds = 0;
        while (quietRounds < 3) {
            before = pen->receivedRequests().size();
            parsingQueue.waitUntilIdle();
            QCoreApplication::processEvents();
            quietRounds = pen->receivedRequests().size() == before ? quietRounds + 1 : 0;
        }
    }

    // Reads through the sheet's session and flow, so it needs openSheet to have run and the sheet
    // to still exist.
    std::vector<OfflineNoteRow> rows() const { return sheet->session().flow().rows(); }

    store::test::TempDir temp;
    fakes::DefaultDatabaseScope databaseScope;
    // Fresh for the database: where its writers find the signed-in account.
    const std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    QWidget window;
    platform::SerialQueue parsingQueue{"data_paser_sheet"};
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    // Built on parsingQueue, so the queue member must be declared, and constructed, before it.
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::create(parsingQueue, {.macAddress = kPen});
    std::shared_ptr<pen::PenCommParser> parser = pen::PenCommParser::create(pen::PenConnectingType::BT, pen, "1.0.0");
    QPointer<PenOfflineDataTransferViewController> sheet;
};

} // namespace quorvel::views::test
