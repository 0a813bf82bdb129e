/*
 * Implements the program's alerts with QMessageBox boxes from makeAlertBox, and forwards
 * notifications to an optional desktop service. The blocking alerts raise a program window, run
 * the box modally and report whether the button named alertButton1 was clicked. The sheet variants
 * are window-modal on the given widget's window, return at once and delete themselves on close.
 * Their outcome goes to a trace or to a callback.
 */
#include "shell/window/QtAlerts.h"

#include "platform/Trace.h"
#include "shell/window/AlertBox.h"
#include "shell/desktop/DesktopNotifications.h"
#include "shell/Localization.h"
#include "shell/window/Sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace quorvel::shell {
namespace {

// The program comes to the front before it asks: the main window first, else any visible window.
void raiseProgram()
{
    // The active window wins; only when none is active does the loop take the first visible
    // parentless top-level widget, and if nothing qualifies nothing is raised.
    QWidget* front = QApplication::activeWindow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (front)
            break;
        if (window->isVisible() && !window->parentWidget())
            front = window;
    }
    if (front) {
        front->raise();
        front->activateWindow();
    }
}

bool firstButtonChosen(const QMessageBox& box)
{
    // A box closed without a button has no clicked button, so this is false instead of comparing
    // null with the lookup.
    return box.clickedButton() && box.clickedButton() == box.findChild<QAbstractButton*>(QStringLiteral("alertButton1"));
}

// The modal product alert; true when its first button ended it.
bool runProductAlert(const QString& message, const QStringList& buttonTitles)
{
    raiseProgram();
    // The QPointer notices if the box is destroyed while exec() runs its event loop, and the
    // answer is then false; otherwise the parentless box is deleted by hand.
    QPointer<QMessageBox> box = makeAlertBox(nullptr, QStringLiteral("Quorvel"), message, buttonTitles);
    box->exec();
    if (!box)
        return false;
    const bool first = firstButtonChosen(*box);
    delete box.data();
    return first;
}

} // namespace

QtAlerts::QtAlerts(std::shared_ptr<DesktopNotifications> notifications) : notifications_(std::move(notifications)) {}

bool QtAlerts::showChoiceAlert(const QString& message, const QString& firstButtonTitle, const QString& secondButtonTitle)
{
    return runProductAlert(message, {firstButtonTitle, secondButtonTitle});
}

bool QtAlerts::showConfirmAlert(const QString& message)
{
    return runProductAlert(message, {localized("Dialog_OK")});
}

bool QtAlerts::showSingleButtonAlert(const QString& message, const QString& buttonTitle)
{
    return runProductAlert(message, {buttonTitle});
}

void QtAlerts::showAlert(const QString& message)
{
    runProductAlert(message, {localized("Dialog_OK")});
}

void QtAlerts::showSheetAlert(QWidget* window, const QString& title, const QString& message)
{
    QMessageBox* box = makeAlertBox(window ? window->window() : nullptr, title, message, {localized("Dialog_OK")});
    // The mark lets removeAllAttachedSheets close it; WA_ShowWithoutActivating keeps the focus
    // where it was.
    markAsAlertSheet(*box);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    QObject::connect(box, &QDialog::finished, box, [](int response) {
        platform::trace("showSheetAlert response :", response);
    });
    box->open();
}

void QtAlerts::showSheetChoiceAlert(QWidget* window, const QString& message, const QString& firstButtonTitle,
                                    const QString& secondButtonTitle, QObject* context,
                                    std::function<void(bool)> answered)
{
    QMessageBox* box = makeAlertBox(window ? window->window() : nullptr, QStringLiteral("Quorvel"), message,
                                    {firstButtonTitle, secondButtonTitle});
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The context is the receiver, so the answer is dropped once the context is gone. This box
    // carries no alert-sheet mark, so removeAllAttachedSheets leaves it open.
    QObject::connect(box, &QDialog::finished, context,
                     [box, answered = std::move(answered)](int) { answered(firstButtonChosen(*box)); });
    box->open();
}

void QtAlerts::showUserNotification(const QString& title, const QString& subtitle, const QString& body)
{
    // With no notification service, both notification calls do nothing.
    if (notifications_)
        notifications_->show(title, subtitle, body);
}

void QtAlerts::closeDeliveredNotifications()
{
    if (notifications_)
        notifications_->closeDelivered();
}

} // namespace quorvel::shell
