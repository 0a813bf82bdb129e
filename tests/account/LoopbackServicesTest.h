#pragma once

#include "gallery/WidgetTests.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace quorvel::account::test {

// Tests against the maker's services faked on loopback: the widget application and English texts. The
// fixtures on it make their configurations with fakes::loopbackConfiguration, for the loopback fakes.
class LoopbackServicesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        quorvel::test::widgetApplication();
        shell::setLanguage("en");
    }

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
};

} // namespace quorvel::account::test
