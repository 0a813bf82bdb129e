#pragma once

#include "store/StoreFixture.h"

#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "sync/core/SyncErrorSink.h"

namespace quorvel::sync::test {

// A temp database and fresh user defaults for each test; for the suite, the application object. The
// fixtures on it make their configurations with fakes::loopbackConfiguration, for the loopback fakes.
class SyncServiceTest : public store::test::StoreTest {
protected:
    // The program's error sink over this test's defaults and notification center.
    SyncErrorReport errorSink()
    {
        return [defaults = defaults_, clock = &systemClock_, notifications = &notifications_](const SyncErrorType& error) {
            inkServerSyncErrorHandler(error, *defaults, *clock, *notifications);
        };
    }

    static void SetUpTestSuite() { quorvel::test::widgetApplication(); }

    const platform::SystemClock systemClock_;
    platform::NotificationCenter notifications_;
};

} // namespace quorvel::sync::test
