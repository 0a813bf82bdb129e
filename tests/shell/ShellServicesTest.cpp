// The program's start-up set-up: a pen is told the program's version, and its low battery is
// shown translated through the shell's alerts.
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingSounds.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "pen/hub/ZorPenHelper.h"
#include "pen/parser/PenCommParser.h"
#include "platform/LocalizedFormat.h"
#include "platform/SerialQueue.h"
#include "shell/AppVersion.h"
#include "shell/Localization.h"
#include "shell/ShellPenHub.h"
#include "shell/ShellServices.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace quorvel;

namespace {

class ProgramSetUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The set-up writes the settings and credentials of this user: point them at a scratch home.
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus");
        test::widgetApplication();
        defaults_ = shell::installShellServices();
    }

    // The set-up follows the system's language; the one before it comes back afterwards.
    const test::LanguageScope language_;
    QTemporaryDir home_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    std::shared_ptr<fakes::ScriptedAlerts> alerts_ = std::make_shared<fakes::ScriptedAlerts>();
    std::shared_ptr<fakes::RecordingSounds> sounds_ = std::make_shared<fakes::RecordingSounds>();
    platform::SerialQueue parsingQueue_{"data_paser_test"};
};

} // namespace

TEST_F(ProgramSetUp, APenIsToldTheBuildsVersionAndItsLowBatteryIsShownTranslated)
{
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral(QUORVEL_EXPECTED_VERSION));
    EXPECT_EQ(shell::getAppVersion(), QUORVEL_EXPECTED_VERSION);
    EXPECT_EQ(shell::getAppBuildVersion(), QUORVEL_EXPECTED_BUILD_NUMBER);

    const auto pen = fakes::FakePen::create(parsingQueue_, {});
    fakes::FakePenLock::install(*pen, {});
    const auto parser = pen::PenCommParser::create(pen::PenConnectingType::BT, pen,
                                                   QCoreApplication::applicationVersion().toStdString());
    pen->attach(parser);
    // The hub as the program makes it, over the set-up's settings and the shell.
    const auto hubShell = std::make_shared<shell::ShellPenHub>(defaults_, *alerts_, sounds_);
    const auto hub = std::make_shared<pen::ZorPenHelper>(hubShell, nullptr, defaults_);
    hub->registerPen(pen->macAddress(), pen::PenLink{pen, parser, "Pen-A"});
    parser->requestVersionInfo(pen->macAddress());
    pen->settle();
    const auto requests = pen->receivedRequests();
    ASSERT_FALSE(requests.empty());
    const std::string versionRequest(requests.front().begin(), requests.front().end());
    EXPECT_EQ(requests.front()[0], 0x01);
    EXPECT_NE(versionRequest.find(QUORVEL_EXPECTED_VERSION), std::string::npos);

    const test::LanguageScope korean("ko");
    pen->sendUnsolicited({fakes::packets::event(pen::CMD::EVENT_BATT_ALARM, {15})});
    parsingQueue_.waitUntilIdle();
    ASSERT_TRUE(test::processEventsUntil([&] { return !alerts_->shown().empty(); }));
    const QString expected = QString::fromStdString(platform::formatWithInteger(shell::localizedText("Dialog_batteryLow"), 15));
    EXPECT_EQ(alerts_->messages(), QStringList{expected});
    EXPECT_TRUE(expected.contains(QStringLiteral("15%")));
    EXPECT_NE(expected, QStringLiteral("Dialog_batteryLow"));
    hub->penDisconnected(pen->macAddress());
}
