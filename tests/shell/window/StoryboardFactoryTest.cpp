/*
 * Checks StoryboardFactory, which hands out widgets from makers registered per storyboard
 * identifier. The first test registers a QLabel maker for every identifier but passwordVC. It then
 * calls each typed make method and checks that the widget came from the right maker, carries that
 * identifier and has no parent. The second test covers a missing maker, refused identifiers,
 * replacement and removal. The third shows that the password sheet's maker, registered separately,
 * is handed an optional pen setup built from the controller's transport.
 */
#include "shell/window/StoryboardFactory.h"

#include "pen/hub/HubTestSupport.h"
#include "gallery/WidgetTests.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace quorvel;
using shell::StoryboardFactory;

namespace {

class StoryboardFactoryTest : public ::testing::Test {
protected:
    // Widgets cannot be built without an application object, so one is ensured before every test.
    void SetUp() override { test::widgetApplication(); }

    // A fresh factory per test, so makers registered in one test never reach another.
    StoryboardFactory views;
};

} // namespace

TEST_F(StoryboardFactoryTest, EveryIdentifierMakesWhatItsMakerMakesAndIsNamedByIt)
{
    for (const std::string_view identifier : shell::storyboard::identifiers) {
        // registerMaker refuses passwordVC, as the second test shows, so registering it here would
        // fail the assertion.
        if (identifier == shell::storyboard::passwordVC)
            continue;
        ASSERT_TRUE(views.registerMaker(identifier, [identifier] {
            // The label's text is its identifier, which lets the loop below tell which maker built
            // a widget; the size is passed because a string_view need not end in a terminator.
            return new QLabel(QString::fromLatin1(identifier.data(), qsizetype(identifier.size())));
        }));
    }
    // makePasswordVC is absent because it takes a transport and a connecting type, unlike these
    // argument-free makers.
    const std::pair<QWidget* (StoryboardFactory::*)() const, std::string_view> makers[] = {
        {&StoryboardFactory::makeNoticePopupVC, "noticePopupVC"},
        {&StoryboardFactory::makePlayerVC, "playerVC"},
        {&StoryboardFactory::makePenInfoSVC, "penInfoSVC"},
        {&StoryboardFactory::makeManagementSVC, "managementSVC"},
        {&StoryboardFactory::makeTavoInfoVC, "tavoInfoVC"},
        {&StoryboardFactory::makeSettingSVC, "settingSVC"},
        {&StoryboardFactory::makePenNameSettingVC, "penNameSettingVC"},
        {&StoryboardFactory::makePasswordSettingVC, "passwordSettingVC"},
        {&StoryboardFactory::makeDataTransferVC, "dataTransferVC"},
        {&StoryboardFactory::makeUserAgreementVC, "userAgreementVC"},
        {&StoryboardFactory::makeLoginVC, "loginVC"},
        {&StoryboardFactory::makeMainSVC, "mainSVC"},
        {&StoryboardFactory::makePenOfflineDataTransferVC, "penOfflineDataTransferVC"},
    };
    for (const auto& [make, identifier] : makers) {
        // Made widgets have no parent, so the test owns and deletes them.
        std::unique_ptr<QWidget> made((views.*make)());
        ASSERT_TRUE(made) << identifier;
        EXPECT_EQ(StoryboardFactory::identifierOf(made.get()), identifier);
        // The cast holds because every maker registered above returns a QLabel.
        EXPECT_EQ(static_cast<QLabel*>(made.get())->text().toStdString(), identifier);
        EXPECT_EQ(made->parent(), nullptr);
    }
    QLabel plain;
    // A widget the factory did not make, and a null pointer, both give an empty identifier.
    EXPECT_EQ(StoryboardFactory::identifierOf(&plain), "");
    EXPECT_EQ(StoryboardFactory::identifierOf(nullptr), "");
}

TEST_F(StoryboardFactoryTest, WithoutAMakerNothingIsMadeAndStrangeIdentifiersAreRefused)
{
    EXPECT_EQ(views.makeLoginVC(), nullptr);
    EXPECT_FALSE(views.hasMaker("loginVC"));
    EXPECT_EQ(views.makePasswordVC(nullptr, pen::PenConnectingType::BT), nullptr);
    // Identifiers match case-sensitively, so LoginVC is unknown; passwordVC takes a maker only
    // through registerPasswordMaker.
    EXPECT_FALSE(views.registerMaker("LoginVC", [] { return new QWidget; }));
    EXPECT_FALSE(views.registerMaker("passwordVC", [] { return new QWidget; }));
    EXPECT_EQ(views.instantiate("LoginVC"), nullptr);

    EXPECT_TRUE(views.registerMaker("loginVC", [] { return new QWidget; }));
    EXPECT_TRUE(views.hasMaker("loginVC"));
    // A later registration replaces the earlier one.
    EXPECT_TRUE(views.registerMaker("loginVC", [] { return new QLabel; }));
    std::unique_ptr<QWidget> made(views.makeLoginVC());
    EXPECT_TRUE(qobject_cast<QLabel*>(made.get()));
    // An empty one takes the maker away.
    EXPECT_TRUE(views.registerMaker("loginVC", {}));
    EXPECT_FALSE(views.hasMaker("loginVC"));
    EXPECT_EQ(views.makeLoginVC(), nullptr);
}

TEST_F(StoryboardFactoryTest, ThePasswordSheetsMakerGetsThePenSetupOfItsController)
{
    std::vector<std::optional<shell::PenConnectionSetup>> received;
    views.registerPasswordMaker([&](std::optional<shell::PenConnectionSetup> setup) {
        received.push_back(std::move(setup));
        return new QWidget;
    });
    const auto fake = std::make_shared<pen::testing::FakeTransport>("9c7bd2000003");
    std::unique_ptr<QWidget> sheet(views.makePasswordVC(fake, pen::PenConnectingType::BT));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(StoryboardFactory::identifierOf(sheet.get()), "passwordVC");
    // A fake transport is neither a Bluetooth helper nor a dongle: the sheet is made without a pen.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front(), std::nullopt);
}
