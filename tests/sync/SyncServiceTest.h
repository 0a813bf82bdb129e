#pragma once

#include "store/StoreFixture.h"

#include "gallery/WidgetTests.h"
#include "platform/ServiceConfiguration.h"

namespace quorvel::sync::test {

// A temp database and fresh user defaults for each test; for the suite, the application object and
// plain http to the loopback fakes.
class SyncServiceTest : public store::test::StoreTest {
protected:
    static void SetUpTestSuite()
    {
        quorvel::test::widgetApplication();
        platform::setLoopbackHttpAllowedForTests(true);
    }
    static void TearDownTestSuite() { platform::setLoopbackHttpAllowedForTests(false); }
};

} // namespace quorvel::sync::test
