// The boxes on the offscreen panel: their looks, the right item, the device's permission with the
// alert and the folder chooser, the pages they open and the link box's hover.
#include "QuickAccessBoxesFixture.h"

#include "shell/controls/BorderLines.h"
#include "shell/controls/HoverButtons.h"
#include "shell/controls/Theme.h"
#include "shell/controls/TrackingViews.h"

#include <QEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::views;
using Box = FocusedQuickAccessBox;
using Installed = std::vector<std::string>;

namespace {

// The "imageName" dynamic property of an image label, empty when it was never set.
std::string imageOf(const QLabel* view)
{
    return view->property("imageName").toString().toStdString();
}

// Only direct children named "borderLine" count, so a line further down the tree does not light a
// strip.
bool hasLine(const QWidget* view)
{
    return !view->findChildren<QWidget*>(QStringLiteral("borderLine"), Qt::FindDirectChildrenOnly).isEmpty();
}

// QTest clicks at the widget's centre when no position is given.
void click(QWidget* view)
{
    QTest::mouseClick(view, Qt::LeftButton);
}

// Finds the chooser by its object name among the window's descendants, or null when none exists.
QFileDialog* openChooser(const test::BoxesWorld& w)
{
    return w.window->findChild<QFileDialog*>(QStringLiteral("tavoPermissionPanel"));
}

} // namespace

TEST(QuickAccessBoxes, EachFocusLightsItsBoxAndTheStripsAroundIt)
{
    test::BoxesWorld w;
    auto& panel = w.show();
    const auto& o = panel.outlets();
    // show() waited for the deferred first click, which installed the management panel once.
    EXPECT_EQ(w.installed, Installed{"managementSVC"});
    EXPECT_EQ(imageOf(o.smartPenImageView), "lnb-smartpen-on");
    EXPECT_TRUE(hasLine(o.aboveQuorvelBoxView));
    EXPECT_TRUE(hasLine(o.aboveTavoBoxView));
    // The strip's line spans the panel's fixed 260-pixel width.
    EXPECT_EQ(o.aboveQuorvelBoxView->findChild<QWidget*>(QStringLiteral("borderLine"))->width(), 260);
    // These are the focused colours; they change to the other theme entries once the settings box
    // takes focus.
    EXPECT_EQ(o.smartPenBox->palette().color(QPalette::Window), *shell::Theme::color("#LNB_Bg2"));
    EXPECT_EQ(o.smartPenTextField->palette().color(QPalette::WindowText), *shell::Theme::color("#Bg2"));

    click(o.settingBox);
    // The settings box takes focus: its image turns on, the pens image turns off, and the strips
    // move around it.
    EXPECT_EQ(panel.focusedBox(), Box::SettingBox);
    EXPECT_EQ(imageOf(o.settingImageView), "ic-setting-on");
    EXPECT_EQ(imageOf(o.smartPenImageView), "lnb-smartpen-off");
    EXPECT_FALSE(hasLine(o.aboveQuorvelBoxView));
    EXPECT_TRUE(hasLine(o.aboveSettingBoxView));
    EXPECT_TRUE(hasLine(o.aboveCSCenterBoxView));
    EXPECT_EQ(o.smartPenBox->palette().color(QPalette::Window), *shell::Theme::color("#LNB_Bg1"));
    EXPECT_EQ(o.smartPenTextField->palette().color(QPalette::WindowText), *shell::Theme::color("#LNB_F2"));
    // A second click keeps the pane the user is working in.
    click(o.settingBox);
    // The second click installed nothing and cleared no marks, so both counts stay at one.
    EXPECT_EQ(w.installed, (Installed{"managementSVC", "settingSVC"}));
    EXPECT_EQ(w.world.log.count("remover"), 1);

    // The pens box again: its panel, and a click while focused clears the list's marks.
    click(o.smartPenBox);
    click(o.smartPenBox);
    // From settings, the first click reinstalls the management panel without clearing marks; the
    // second click, made while the box is focused, reinstalls it and clears the marks once.
    EXPECT_EQ(w.installed, (Installed{"managementSVC", "settingSVC", "managementSVC", "managementSVC"}));
    EXPECT_EQ(w.world.log.count("remover"), 2);
    // The list's choice of a pen: the pens box's look, the right item left to the list.
    click(o.settingBox);
    // This is what happens when the list picks a pen. The pens look is restored but no right item
    // is installed, so settingSVC stays last.
    panel.boxActions().setQuorvelClickUI();
    EXPECT_EQ(panel.focusedBox(), Box::QuorvelBox);
    EXPECT_EQ(w.installed.back(), "settingSVC");
}

TEST(QuickAccessBoxes, WithoutADeviceTheTavoBoxShowsTheDevicePanelEveryTime)
{
    test::BoxesWorld w;
    auto& panel = w.show();
    // Two clicks with no device mounted both install the device panel and ask nothing.
    click(panel.outlets().tavoBox);
    click(panel.outlets().tavoBox);
    EXPECT_EQ(panel.focusedBox(), Box::TavoBox);
    EXPECT_EQ(imageOf(panel.outlets().tavoImageView), "lnb-tavo-on");
    EXPECT_TRUE(hasLine(panel.outlets().aboveDividerBoxView));
    EXPECT_EQ(w.installed, (Installed{"managementSVC", "tavoInfoVC", "tavoInfoVC"}));
    EXPECT_TRUE(w.alerts->shown().empty());
}

TEST(QuickAccessBoxes, AMountWithTheConsentEndsOnTheTavoBoxWithoutItOnThePensBoxWithTheQuestion)
{
    {
        test::BoxesWorld w;
        auto& panel = w.show();
        // The consent is saved before the mount, so the mount goes straight to the device box.
        w.device.makeDevice();
        w.device.grant();
        w.device.mountNow(w.world.volumes);
        EXPECT_EQ(panel.focusedBox(), Box::TavoBox);
        EXPECT_EQ(w.installed.back(), "tavoInfoVC");
        EXPECT_TRUE(w.alerts->shown().empty());
    }
    test::BoxesWorld w;
    auto& panel = w.show();
    // Without consent the mount asks a question, and the answer is no.
    w.alerts->answerNext(false);
    w.device.mountNow(w.world.volumes);
    EXPECT_EQ(panel.focusedBox(), Box::QuorvelBox);
    // Only the management panel is ever installed, never the device panel.
    EXPECT_EQ(w.installed, (Installed{"managementSVC", "managementSVC", "managementSVC"}));
    ASSERT_EQ(w.alerts->shown().size(), 1u);
    EXPECT_EQ(w.alerts->shown().front().kind, fakes::ScriptedAlerts::Kind::choice);
    // The question names the device by its folder name in curly quotes.
    EXPECT_TRUE(w.alerts->shown().front().message.contains(QStringLiteral("“KTR-M700 Office”")));
    EXPECT_EQ(w.alerts->shown().front().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    // Refusing writes no bookmark file.
    EXPECT_FALSE(w.device.hasBookmarkFile());
}

TEST(QuickAccessBoxes, RefusingKeepsTheSettingsPaneAndTheFocusLook)
{
    test::BoxesWorld w;
    auto& panel = w.show();
    // Every question from here on is refused.
    w.alerts->defaultAnswer = false;
    w.device.mountNow(w.world.volumes);
    // The settings pane is open when the device box is clicked and the question is refused again.
    click(panel.outlets().settingBox);
    const auto installed = w.installed;
    click(panel.outlets().tavoBox);
    // A refusal from settings installs no new right item, and both focus and look stay on
    // settings.
    EXPECT_EQ(w.installed, installed);
    EXPECT_EQ(panel.focusedBox(), Box::SettingBox);
    EXPECT_EQ(imageOf(panel.outlets().settingImageView), "ic-setting-on");
}

TEST(QuickAccessBoxes, GrantingOpensTheChooserOnTheDeviceAndItsRootIsKept)
{
    test::BoxesWorld w;
    auto& panel = w.show();
    w.device.mountNow(w.world.volumes);  // the question answered with OK
    QFileDialog* chooser = openChooser(w);
    ASSERT_TRUE(chooser);
    // The chooser is window-modal, has Allow as its accept label and opens at the device's folder;
    // focus stays on the pens box while it is open.
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_EQ(chooser->labelText(QFileDialog::Accept), QStringLiteral("Allow"));
    EXPECT_EQ(chooser->directory().absolutePath(), w.device.devicePath);
    EXPECT_EQ(panel.focusedBox(), Box::QuorvelBox);

    chooser->selectFile(w.device.devicePath);
    static_cast<QDialog*>(chooser)->accept();
    // Choosing the root saves the bookmark file with the device's URL text in it, then focuses the
    // device box.
    EXPECT_TRUE(w.device.hasBookmarkFile());
    EXPECT_TRUE(w.device.bookmarks.isBookmarkExist(w.device.deviceUrl()));
    EXPECT_EQ(panel.focusedBox(), Box::TavoBox);
    EXPECT_EQ(w.installed.back(), "tavoInfoVC");
    // The consent holds: the next mount needs no question.
    const auto asked = w.alerts->shown().size();
    // Leaving the device box and coming back goes through the same check as a fresh click.
    click(panel.outlets().smartPenBox);
    click(panel.outlets().tavoBox);
    EXPECT_EQ(w.alerts->shown().size(), asked);
    EXPECT_EQ(panel.focusedBox(), Box::TavoBox);
}

TEST(QuickAccessBoxes, ASubfolderGetsTheWrongPermissionAlertAndNothingIsKept)
{
    test::BoxesWorld w;
    auto& panel = w.show();
    w.device.mountNow(w.world.volumes);  // the question answered with OK: the chooser is open
    // Calls the response handler directly with the subfolder's URL against the device's URL text.
    auto& boxes = dynamic_cast<QuickAccessBoxes&>(panel.boxActions());
    boxes.handleTavoPermissionPanelResponse(true, store::folderUrl((w.device.devicePath + QStringLiteral("/System")).toStdString()),
                                            w.device.deviceUrl());
    // There are at least two alerts: the question, then the plain wrong-permission alert naming
    // the device.
    ASSERT_GE(w.alerts->shown().size(), 2u);
    EXPECT_EQ(w.alerts->shown().back().kind, fakes::ScriptedAlerts::Kind::plain);
    EXPECT_TRUE(w.alerts->shown().back().message.contains(QStringLiteral("“KTR-M700 Office”")));
    EXPECT_FALSE(w.device.hasBookmarkFile());
    EXPECT_EQ(panel.focusedBox(), Box::QuorvelBox);
    // The chooser refuses the subfolder itself and stays open.
    QFileDialog* chooser = openChooser(w);
    ASSERT_TRUE(chooser);
    chooser->selectFile(w.device.devicePath + QStringLiteral("/System"));
    // The chooser itself rejects the subfolder: accept leaves it visible, and only reject closes
    // it.
    static_cast<QDialog*>(chooser)->accept();
    EXPECT_TRUE(chooser->isVisible());
    chooser->reject();
    EXPECT_FALSE(w.device.hasBookmarkFile());
}

TEST(QuickAccessBoxes, TheHelpAndLinkBoxesOpenTheirPagesAndTheLinkBoxFollowsThePointer)
{
    test::BoxesWorld w;
    auto& panel = w.show();
    const auto& o = panel.outlets();
    click(o.csCenterBox);
    click(o.ombrithTextField);
    o.ombrithHelpButton->click();
    // Each click opens its page once, in click order, in the English locale set by BoxesWorld.
    EXPECT_EQ(w.opener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://quorvel.app/en/faq")),
                                            QUrl(QStringLiteral("https://quorvel.app/en/ombrith")),
                                            QUrl(QStringLiteral("https://quorvel.app/en/help/ombrith"))}));
    EXPECT_EQ(panel.focusedBox(), Box::QuorvelBox);
    // None of the three clicks changes the focus or installs a right item.
    EXPECT_EQ(w.installed.size(), 1u);

    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    // Entering the link box underlines its text and sets a pointing-hand cursor.
    QApplication::sendEvent(o.ombrithBox, &enter);
    EXPECT_TRUE(hasLine(o.ombrithTextField));
    EXPECT_EQ(o.ombrithBox->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(o.ombrithBox, &leave);
    // The line is removed through a deferred delete, so deferred deletes are flushed before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hasLine(o.ombrithTextField));
    EXPECT_EQ(o.ombrithBox->cursor().shape(), Qt::ArrowCursor);
}

TEST(QuickAccessBoxes, TheChooserClosesWhenTheDeviceGoesAndKeepsNothing)
{
    test::BoxesWorld w;
    auto& panel = w.show();
    w.device.mountNow(w.world.volumes);  // the question answered with OK: the chooser is open
    const QPointer<QFileDialog> chooser = openChooser(w);
    ASSERT_TRUE(chooser);
    // Unmounts the device while the chooser is still open.
    w.world.volumes.unmount(w.device.devicePath.toUtf8().constData());
    // The chooser may end up hidden or deleted, so both count as closed.
    ASSERT_TRUE(test::processEventsUntil([&] { return chooser.isNull() || !chooser->isVisible(); }));
    EXPECT_FALSE(w.device.hasBookmarkFile());
    EXPECT_EQ(panel.focusedBox(), Box::QuorvelBox);
    // Only the first question was shown; closing the chooser raises no alert.
    EXPECT_EQ(w.alerts->shown().size(), 1u);
}
