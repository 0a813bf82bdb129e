// The product alerts on a real QMessageBox, pressed by a timer, and the sheet alert.
#include "gallery/WidgetTests.h"
#include "shell/window/AlertBox.h"
#include "shell/Localization.h"
#include "shell/window/QtAlerts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

using namespace quorvel;
using namespace quorvel::shell;

namespace {

// Each test gets the widget application before any alert is built.
class ProductAlert : public ::testing::Test {
protected:
    void SetUp() override { test::widgetApplication(); }

    // Presses the named button of the alert once it is up; fails the test if it never comes.
    static void pressWhenShown(const QString& buttonName)
    {
        // The timer has no parent and deletes itself. Polling is needed because the alert blocks
        // in its own modal loop, and the timer keeps firing inside that loop.
        auto* poll = new QTimer;
        poll->setInterval(10);
        auto pressed = std::make_shared<bool>(false);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, buttonName, pressed] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (auto* button = box->findChild<QAbstractButton*>(buttonName)) {
                *pressed = true;
                // Deleting the poll timer also cancels the 10-second failure timer below, since
                // poll is that timer's context object.
                poll->deleteLater();
                button->click();
            }
        });
        poll->start();
        // After 10 seconds a missing alert fails the test, and any modal window is closed so the
        // blocking call returns.
        QTimer::singleShot(10'000, poll, [poll] {
            ADD_FAILURE() << "no alert came up";
            if (auto* box = QApplication::activeModalWidget())
                box->close();
            poll->deleteLater();
        });
    }

    // Alerts with no parent window.
    QtAlerts alerts_{nullptr};
};

} // namespace

TEST_F(ProductAlert, ChoiceIsTrueOnlyForTheFirstButton)
{
    pressWhenShown(QStringLiteral("alertButton2"));
    // The second button answers false.
    EXPECT_FALSE(alerts_.showChoiceAlert(QStringLiteral("Replace?"), QStringLiteral("Replace"), QStringLiteral("Keep")));
    pressWhenShown(QStringLiteral("alertButton1"));
    // The first button answers true, both for a choice and for a confirmation.
    EXPECT_TRUE(alerts_.showChoiceAlert(QStringLiteral("Replace?"), QStringLiteral("Replace"), QStringLiteral("Keep")));
    pressWhenShown(QStringLiteral("alertButton1"));
    EXPECT_TRUE(alerts_.showConfirmAlert(QStringLiteral("Done")));
}

TEST_F(ProductAlert, ShowsTheProductNameAboveAPlainTextMessageCutAtItsLimit)
{
    const QString markup = QStringLiteral("<a href='x'>y</a>");
    // The arguments are parent, title, message and button labels.
    std::unique_ptr<QMessageBox> box(makeAlertBox(nullptr, QStringLiteral("Quorvel"), markup, {QStringLiteral("OK")}));
    // The title becomes the main text. The message goes into the informative text.
    EXPECT_EQ(box->text(), QStringLiteral("Quorvel"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    box->show();
    // qt_msgbox_informativelabel is the object name QMessageBox gives its informative label.
    const auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(informative);
    EXPECT_EQ(informative->text(), markup);
    // As plain text, the markup is shown literally, and no link in it can be followed.
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
    EXPECT_FALSE(informative->openExternalLinks());

    const QString longText(5000, QLatin1Char('x'));
    std::unique_ptr<QMessageBox> longBox(makeAlertBox(nullptr, QStringLiteral("Quorvel"), longText, {}));
    // A 5000-character message is cut to kMaximumAlertTextLength.
    EXPECT_EQ(longBox->informativeText().size(), kMaximumAlertTextLength);
}

TEST_F(ProductAlert, SheetAlertIsWindowModalOnItsWindowAndReturnsAtOnce)
{
    QWidget window;
    window.show();
    // The call returns at once. The sheet is then found as a child of the window.
    alerts_.showSheetAlert(&window, QStringLiteral("Title"), QStringLiteral("Message"));
    auto* sheet = window.findChild<QMessageBox*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // A sheet alert is shown without taking activation.
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(sheet->text(), QStringLiteral("Title"));
    // A sheet alert has a single button.
    EXPECT_EQ(sheet->buttons().size(), 1);
    sheet->close();
}
