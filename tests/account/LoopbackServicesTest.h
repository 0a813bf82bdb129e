#pragma once

#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace quorvel::account::test {

// Tests against the maker's services faked on loopback: the widget application and English texts. The
// fixtures on it make their configurations with fakes::loopbackConfiguration, for the loopback fakes.
class LoopbackServicesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { quorvel::test::widgetApplication(); }

    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        return quorvel::test::processEventsUntil(condition);
    }

    // Lets queued work run out, so that a second answer would show.
    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

private:
    const quorvel::test::LanguageScope english_{"en"};
};

} // namespace quorvel::account::test
