// The password change sheet against the scripted pen through the hub: a real parser on a parsing
// queue, an in-memory credential store, virtual time and a main queue pumped by hand.
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "pen/hub/ZorPenHelper.h"
#include "pen/parser/PenCommParser.h"
#include "pen/parser/PenRequests.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Settings.h"
#include "views/password/PasswordSettingViewController.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::views;
using namespace std::chrono_literals;

namespace {

// Drives the password-change sheet end to end. The fake pen answers on a serial parsing queue
// through a real parser, a fake lock holds the pen's own password, the hub routes parser events to
// the sheet, credentials live in memory and timeouts run on a manual scheduler. settle lets the
// pen and parser go quiet before pumping the main queue, so the sheet only shows a pen answer
// after it. Passwords are stored and read under the account u1, which SetUp makes the last login,
// and changeRequests picks out what the pen received for the change command.
constexpr const char* kSettingMac = "a1b2c3d4e5f6";

class PasswordSettingSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::widgetApplication();
        // The manual main queue exists before anything posts to it, and TearDown destroys it last.
        queue = std::make_unique<platform::ManualMainQueue>();
        defaults.set("lastLoginAccount", std::string("u1"));
        window = std::make_unique<QWidget>();
        window->show();
        // The pen is wired to the parser before the hub registers both under the sheet's mac.
        pen->attach(parser);
        hub->registerPen(kSettingMac, {pen, parser, "Pen"});
    }
    void TearDown() override
    {
        // The window goes first and deferred deletes are flushed so the sheet is gone. The parsing
        // queue then drains before the main queue is destroyed.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        parsingQueue.waitUntilIdle();
        queue.reset();
    }

    // The pen connects and, when `password` is given, is authorised with it.
    void connect(std::optional<std::string> password)
    {
        // Version info comes first, then an optional password compare, and each is settled so the
        // pen's replies reach the hub before a sheet opens.
        parser->requestVersionInfo(kSettingMac);
        settle();
        if (password) {
            parser->requestComparePasswordSDK2(*password);
            settle();
        }
    }
    // Until the pen and the parser stop talking, then the main queue.
    void settle()
    {
        pen->settle();
        queue->pump();
    }
    void open(const char* mac = kSettingMac)
    {
        // The sheet has no parent, and presentSheet places it over the window and records how it
        // ends.
        sheet = new PasswordSettingViewController({defaults, *hub, *credentials, scheduler, *alerts}, nullptr);
        // As the information panel gives it.
        sheet->setProperty("passwordSettingRequestMac", QLatin1String(mac));
        shell::presentSheet(sheet, *window, [this](shell::SheetResponse r) { response = r; });
    }
    QLineEdit& entry() { return *sheet->findChild<QLineEdit*>(QStringLiteral("passwordSettingSecureTextField")); }
    QString info() { return sheet->findChild<QLabel*>(QStringLiteral("passwordSettingInfoTextField"))->text(); }
    QString title() { return sheet->findChild<QLabel*>(QStringLiteral("passwordSettingTitleTextField"))->text(); }
    // One call is one confirmation by Return, with the pen's answer already processed when it
    // returns.
    void enter(const char* digits)
    {
        QTest::keyClicks(&entry(), QLatin1String(digits));
        QTest::keyClick(&entry(), Qt::Key_Return);
        settle();
    }
    // The key is built from u1 and the mac, and it is the key the sheet's own store and remove
    // show up under.
    std::optional<std::string> stored() const { return credentials->read(shell::penPasswordKey("u1", kSettingMac)); }
    void store(std::string password) { credentials->write(shell::penPasswordKey("u1", kSettingMac), std::move(password)); }
    // Kept in the order the pen received them, skipping empty requests.
    std::vector<pen::Bytes> changeRequests() const
    {
        std::vector<pen::Bytes> found;
        for (const auto& request : pen->receivedRequests())
            if (!request.empty() && request[0] == static_cast<std::uint8_t>(pen::CMD::CHANGE_PWD))
                found.push_back(request);
        return found;
    }

    std::unique_ptr<platform::ManualMainQueue> queue;
    platform::ManualScheduler scheduler;
    platform::InMemoryUserDefaults defaults;
    platform::SerialQueue parsingQueue{"password_sheet_test"};
    std::shared_ptr<fakes::FakePen> pen = fakes::FakePen::create(parsingQueue, {});
    // The fake lock starts locked, with 1234 as the pen's own password.
    std::shared_ptr<fakes::FakePenLock> lock = fakes::FakePenLock::install(*pen, {.locked = true, .password = "1234"});
    std::shared_ptr<pen::PenCommParser> parser = pen::PenCommParser::create(pen::PenConnectingType::BT, pen, "1.0.0");
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    std::shared_ptr<shell::CredentialStore> credentials = shell::CredentialStore::makeInMemory();
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    std::unique_ptr<QWidget> window;
    QPointer<PasswordSettingViewController> sheet;
    std::optional<shell::SheetResponse> response;
};

} // namespace

TEST_F(PasswordSettingSheetTest, TheChangeIsSentAndStoredOnceThePenAcceptsIt)
{
    store("1234");
    connect("1234");
    open();
    EXPECT_EQ(title(), QLatin1String("PenRegister_currentPassword"));
    enter("1234");
    EXPECT_EQ(title(), QLatin1String("PenRegister_newPassword"));
    enter("5678");
    EXPECT_EQ(title(), QLatin1String("PenRegister_confirmNewPassword"));
    // The last confirmation goes through the button rather than Return, and nothing is settled
    // yet.
    QTest::keyClicks(&entry(), QStringLiteral("5678"));
    sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    EXPECT_FALSE(entry().isEnabled()) << "waiting for the pen";
    EXPECT_EQ(stored(), "1234") << "nothing before the pen answers";
    // Settling delivers the request and the pen's acceptance, and only then do the lock, the
    // stored value and the response change.
    settle();
    EXPECT_EQ(changeRequests(), std::vector<pen::Bytes>{pen::requests::changePassword(1, "1234", "5678")});
    EXPECT_EQ(lock->state().password, "5678");
    EXPECT_EQ(stored(), "5678");
    EXPECT_EQ(response, shell::SheetResponse::OK);
    EXPECT_FALSE(hub->passwordChangeDelegate.isSet());
    EXPECT_TRUE(hub->penAuthorizedDelegate.isSet()) << "the sheet's tracing closure stays";
}

TEST_F(PasswordSettingSheetTest, ARefusalOrSilenceKeepsTheStoredPasswordAndTheSheetOpen)
{
    // The pen's own password is not the one stored: it refuses the change.
    store("1234");
    lock = fakes::FakePenLock::install(*pen, {.locked = true, .password = "2222"});
    // Authorised with the pen's real password, the sheet still sends, and the pen refuses the
    // request because it carries the stored 1234.
    connect("2222");
    open();
    enter("1234");
    enter("5678");
    enter("5678");
    // One request went out, and the flow is back at the current-password step with the entry
    // enabled and nothing stored.
    EXPECT_EQ(changeRequests().size(), 1u);
    EXPECT_EQ(info(), QLatin1String("Dialog_passwordChangeFail"));
    EXPECT_EQ(title(), QLatin1String("PenRegister_currentPassword"));
    EXPECT_TRUE(entry().isEnabled());
    EXPECT_EQ(stored(), "1234");
    EXPECT_FALSE(response);

    // A pen that never answers: ten seconds, then the same.
    pen->onRequest(pen::CMD::CHANGE_PWD, std::vector<pen::Bytes>{});
    enter("1234");
    enter("5678");
    enter("5678");
    EXPECT_FALSE(entry().isEnabled());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(response) << "the sheet stays while the pen is asked";
    // At nine seconds the wait still holds, and the tenth fires the timeout, which fails like a
    // refusal.
    scheduler.advance(9s);
    EXPECT_FALSE(entry().isEnabled());
    scheduler.advance(1s);
    EXPECT_TRUE(entry().isEnabled());
    EXPECT_EQ(info(), QLatin1String("Dialog_passwordChangeFail"));
    EXPECT_EQ(stored(), "1234");
    EXPECT_FALSE(response);
}

TEST_F(PasswordSettingSheetTest, StoppingThePasswordSendsTheEndAndRemovesTheKeyAfterAcceptance)
{
    store("1234");
    connect("1234");
    open();
    enter("1234");
    // The scripted alert will answer yes to the stop-using question that the empty entry raises
    // next.
    alerts->answerNext(true);
    enter("");
    EXPECT_EQ(alerts->shown().back().message, QLatin1String("Dialog_passwordNotUse"));
    // Stopping sends 0 with the old password and an empty new one, and after acceptance the key is
    // gone and the sheet ends with Abort.
    EXPECT_EQ(changeRequests(), std::vector<pen::Bytes>{pen::requests::changePassword(0, "1234", "")});
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(response, shell::SheetResponse::Abort);
}

TEST_F(PasswordSettingSheetTest, APenThatIsNotAuthorisedGetsNothing)
{
    store("1234");
    // Connected without a compare, so the pen is never authorised.
    connect(std::nullopt);
    open();
    enter("1234");
    enter("5678");
    enter("5678");
    EXPECT_EQ(info(), QLatin1String("Dialog_disconnected"));
    // The sheet is closed and reopened to try stopping as well, which also ends in the
    // disconnected message, so no request goes out and 1234 stays stored.
    sheet->closeButtonAction();
    open();
    enter("1234");
    alerts->answerNext(true);
    enter("");
    EXPECT_EQ(info(), QLatin1String("Dialog_disconnected"));
    EXPECT_TRUE(changeRequests().empty());
    EXPECT_EQ(stored(), "1234");
}

TEST_F(PasswordSettingSheetTest, TheEntryTakesDigitsOnlyAndAnyEditClearsTheMessage)
{
    store("1234");
    connect("1234");
    open();
    enter("9471");
    EXPECT_EQ(info(), QLatin1String("Dialog_passwordNotAllow"));
    // Typing clears the message, letters are dropped as they are typed, and the field stops at
    // four digits.
    QTest::keyClicks(&entry(), QStringLiteral("12a3"));
    EXPECT_EQ(entry().text(), QLatin1String("123"));
    EXPECT_EQ(info(), QString());
    QTest::keyClicks(&entry(), QStringLiteral("45"));
    EXPECT_EQ(entry().text(), QLatin1String("1234"));
}

TEST_F(PasswordSettingSheetTest, AnEmptyMacStaysLocked)
{
    store("1234");
    connect("1234");
    // With an empty mac the flow stays Locked, so entries move nothing, nothing is sent and the
    // sheet does not end.
    open("");
    enter("1234");
    enter("5678");
    EXPECT_EQ(sheet->flow().phase(), PasswordSettingPhase::Locked);
    EXPECT_TRUE(changeRequests().empty());
    EXPECT_FALSE(response);
}
