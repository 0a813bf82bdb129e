// The password sheet offscreen, typed into with QTest, on the pen hub with fake pens and an
// in-memory credential store.
#include "gallery/WidgetTests.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/LocalizedFormat.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"
#include "shell/window/Sheet.h"
#include "views/password/PasswordInput.h"
#include "views/password/PasswordViewController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::views;
using shell::SheetResponse;

namespace {
// Tests the pen-password sheet, first through the pure input rules and then as a widget presented
// over a shown parent and typed into with QTest. The hub has a registered fake pen whose fake
// parser records calls. A successful confirmation shows up as one compare call, a password stored
// under account_mac_password and a Continue response, while refusals and missing pens show up as
// no call. passwordRequest feeds the hub a pen password request before a sheet opens, which is how
// a retry count reaches the sheet, and every response the sheet ends with is appended in order.
const std::string kSheetMac = "9c7bd2000001";

TEST(PasswordInput, OnlyTheFirstFourDigitsStayAndThreeKindsOfPasswordAreRefused)
{
    EXPECT_EQ(filterDigits("12a3"), "123");
    EXPECT_EQ(filterDigits("123456"), "1234");
    // Spaces, dashes, a letter and a non-ASCII digit are all dropped, leaving 12.
    EXPECT_EQ(filterDigits(" 1-2 ٣x"), "12");
    EXPECT_EQ(filterDigits(""), "");
    EXPECT_EQ(validatePassword(""), "Dialog_passwordEmpty");
    EXPECT_EQ(validatePassword("123"), "Dialog_passwordCountLimit");
    EXPECT_EQ(validatePassword("9471"), "Dialog_passwordNotAllow");
    // 9470 passes while 9471 is refused.
    EXPECT_EQ(validatePassword("9470"), std::nullopt);
}

class PasswordSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::widgetApplication();
        defaults.set("lastLoginAccount", std::string("u1"));
        // The hub calls this parser for the mac, so a test that swaps the parser must register
        // again.
        hub->registerPen(kSheetMac, {transport, parser, {}});
        presenter = std::make_unique<QWidget>();
        presenter->resize(500, 400);
        presenter->show();
    }
    void TearDown() override
    {
        presenter.reset();
        test::processEventsUntil([] { return true; });
    }

    // The pen asks for its password for the retry count's time.
    void passwordRequest(std::uint8_t retryCount)
    {
        pen::PenPasswordStruct request;
        request.isValid = true;
        request.retryCount = retryCount;
        hub->handlePenMessage(pen::ZorPenMessage::penPasswordRequest(request), pen::PenConnectingType::BT, transport);
    }
    PasswordViewController* open(std::optional<shell::PenConnectionSetup> setup)
    {
        // The ended connection is made before present, so an end during presentation is still
        // recorded.
        auto* made = new PasswordViewController({*hub, *credentials, defaults}, std::move(setup));
        QObject::connect(made, &shell::Sheet::ended, [this](SheetResponse response) { responses.push_back(response); });
        made->present(presenter.get());
        sheet = made;
        return made;
    }
    PasswordViewController* open() { return open(shell::PenConnectionSetup{transport, pen::PenConnectingType::BT, kSheetMac}); }

    QLineEdit* field() const { return sheet->findChild<QLineEdit*>(QStringLiteral("passwordSecureTextFiled")); }
    QString retryLine() const { return sheet->findChild<QLabel*>(QStringLiteral("retryInfoTextField"))->text(); }
    QPushButton* button(const char* name) const { return sheet->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // False once the sheet is hidden or deleted, since the QPointer goes null on deletion.
    bool isOpen() const { return sheet && sheet->isVisible(); }
    std::optional<std::string> stored(const std::string& account = "u1") const
    {
        // The key is the account, the mac and "password", joined by underscores.
        return credentials->read(account + "_" + kSheetMac + "_password");
    }

    platform::InMemoryUserDefaults defaults;
    std::shared_ptr<shell::CredentialStore> credentials = shell::CredentialStore::makeInMemory();
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    std::shared_ptr<pen::testing::FakeTransport> transport = std::make_shared<pen::testing::FakeTransport>(kSheetMac);
    std::shared_ptr<pen::testing::FakeParser> parser = std::make_shared<pen::testing::FakeParser>();
    std::unique_ptr<QWidget> presenter;
    QPointer<PasswordViewController> sheet;
    std::vector<SheetResponse> responses;
};
} // namespace

TEST_F(PasswordSheetTest, TheFieldKeepsOnlyFourDigitsWhetherTypedOrPasted)
{
    open();
    QTest::keyClicks(field(), QStringLiteral("12a3"));
    EXPECT_EQ(field()->text(), QStringLiteral("123"));
    EXPECT_EQ(field()->echoMode(), QLineEdit::Password);

    field()->clear();
    // A pasted six-digit text is cut to four just like typed input.
    QApplication::clipboard()->setText(QStringLiteral("123456"));
    QTest::keySequence(field(), QKeySequence::Paste);
    EXPECT_EQ(field()->text(), QStringLiteral("1234"));
}

TEST_F(PasswordSheetTest, RefusedPasswordsKeepTheSheetOpenAndSendAndStoreNothing)
{
    open();
    // Each refused entry shows its own localized message and leaves the sheet open.
    for (const char* typed : {"", "123", "9471"}) {
        field()->clear();
        QTest::keyClicks(field(), QString::fromLatin1(typed));
        QTest::mouseClick(button("passwordConfirmButton"), Qt::LeftButton);
        EXPECT_EQ(retryLine(), shell::localized(*validatePassword(typed))) << typed;
        EXPECT_TRUE(isOpen()) << typed;
    }
    EXPECT_TRUE(parser->calls().empty());
    EXPECT_FALSE(stored());
    EXPECT_TRUE(responses.empty());
}

TEST_F(PasswordSheetTest, ReturnConfirmsLikeTheButton)
{
    for (const bool byReturn : {true, false}) {
        // Each round gets a fresh parser, cleared responses and no stored key, so Return and the
        // button are checked alike.
        parser = std::make_shared<pen::testing::FakeParser>();
        hub->registerPen(kSheetMac, {transport, parser, {}});
        responses.clear();
        credentials->remove("u1_" + kSheetMac + "_password");
        open();
        QTest::keyClicks(field(), QStringLiteral("5826"));
        if (byReturn)
            QTest::keyClick(field(), Qt::Key_Return);
        else
            QTest::mouseClick(button("passwordConfirmButton"), Qt::LeftButton);
        EXPECT_EQ(parser->calls(), std::vector<std::string>{"comparePassword 5826"}) << byReturn;
        EXPECT_EQ(stored(), "5826") << byReturn;
        EXPECT_EQ(responses, std::vector{SheetResponse::Continue}) << byReturn;
        // After Continue the sheet is deleted once events run.
        EXPECT_TRUE(test::processEventsUntil([this] { return !sheet; }));
    }
}

TEST_F(PasswordSheetTest, TheRetryLineShowsTheCountUntilTheFirstKeystroke)
{
    open();
    // With no request received, the retry line is empty.
    EXPECT_EQ(retryLine(), QString());
    // Closed before the request, so the next sheet is made after the hub has the count.
    sheet->closeSheet();

    passwordRequest(3);
    open();
    EXPECT_EQ(sheet->retryCount(), 3);
    EXPECT_EQ(retryLine(), QString::fromStdString(platform::formatWithInteger(shell::localizedText("Dialog_passwordWrong"), 3)));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("retryInfoTextField"))->font().family(),
              QStringLiteral("Noto Sans CJK KR"));
    // Any keystroke clears the line.
    QTest::keyClick(field(), Qt::Key_1);
    EXPECT_EQ(retryLine(), QString());
}

TEST_F(PasswordSheetTest, FromTheTenthRefusalOnTheSheetSendsAndStoresButStaysOpen)
{
    // With a retry count of 10, the compare call and the stored value both happen, but no response
    // comes and the sheet stays.
    passwordRequest(10);
    open();
    QTest::keyClicks(field(), QStringLiteral("5826"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(parser->calls(), std::vector<std::string>{"comparePassword 5826"});
    EXPECT_EQ(stored(), "5826");
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(responses.empty());
}

TEST_F(PasswordSheetTest, AGuestsPasswordIsKeptUnderGuest)
{
    // With no last login account, the key is made with Guest.
    defaults.remove("lastLoginAccount");
    open();
    QTest::keyClicks(field(), QStringLiteral("5826"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(stored("Guest"), "5826");
    EXPECT_FALSE(stored());
}

TEST_F(PasswordSheetTest, ASheetWithoutItsPenEndsWithCancelAndKeepsNothing)
{
    const struct {
        const char* name;
        std::optional<shell::PenConnectionSetup> setup;
    } cases[] = {
        {"a pen gone from the hub",
         shell::PenConnectionSetup{std::make_shared<pen::testing::FakeTransport>("0a0b0c0d0e0f"), pen::PenConnectingType::BT,
                                   "0a0b0c0d0e0f"}},
        {"no pen at all", std::nullopt},
    };
    for (const auto& c : cases) {
        responses.clear();
        // Either setup ends at once with Cancel on Return.
        open(c.setup);
        QTest::keyClicks(field(), QStringLiteral("5826"));
        QTest::keyClick(field(), Qt::Key_Return);
        EXPECT_EQ(responses, std::vector{SheetResponse::Cancel}) << c.name;
    }
    EXPECT_TRUE(parser->calls().empty());
    EXPECT_FALSE(credentials->read("u1_0a0b0c0d0e0f_password"));
}

TEST_F(PasswordSheetTest, ADongleTheHubDoesNotKnowLeavesTheSheetOpenWithNothingKept)
{
    const auto dongle = std::make_shared<pen::testing::FakeTransport>("0a0b0c0d0e0f", pen::PenConnectingType::HID);
    // A HID transport the hub does not know keeps the sheet open on Return and stores nothing.
    open(shell::PenConnectionSetup{dongle, pen::PenConnectingType::HID, "0a0b0c0d0e0f"});
    QTest::keyClicks(field(), QStringLiteral("5826"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(credentials->read("u1_0a0b0c0d0e0f_password"));

    // Known to the hub, its parser takes the password.
    const auto dongleParser = std::make_shared<pen::testing::FakeParser>();
    // Once the dongle is added as connected HID, the text still in the field goes to its parser on
    // the next Return, and the sheet ends with Continue.
    hub->addConnectedHID(1, {dongle, dongleParser, {}});
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(dongleParser->calls(), std::vector<std::string>{"comparePassword 5826"});
    EXPECT_EQ(responses, std::vector{SheetResponse::Continue});
}

TEST_F(PasswordSheetTest, ClosingEndsWithCancelAndEndingEverySheetWithStop)
{
    // The close button and Escape each end a sheet with Cancel at once, and removing all attached
    // sheets ends the third with Stop after events run.
    open();
    QTest::mouseClick(button("closeButton"), Qt::LeftButton);
    open();
    QTest::keyClick(field(), Qt::Key_Escape);
    open();
    shell::removeAllAttachedSheets();
    EXPECT_TRUE(test::processEventsUntil([this] { return responses.size() == 3; }));
    EXPECT_EQ(responses, (std::vector{SheetResponse::Cancel, SheetResponse::Cancel, SheetResponse::Stop}));
    EXPECT_TRUE(parser->calls().empty());
}
