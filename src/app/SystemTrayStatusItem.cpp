/*
 * Puts the program's icon in the desktop tray and gives it a context menu built from a menu model,
 * passing each clicked item's action to the status item's onAction callback. StatusMenuWidget
 * makes one action per model item, or a separator, and keeps the item's key as the action's object
 * name so its text can be looked up again whenever the language changes. The tray icon is created
 * on the first show(), and each setMenu() builds a fresh menu that replaces the last one.
 */
#include "app/SystemTrayStatusItem.h"

#include "shell/Localization.h"

#include <QEvent>
#include <QSystemTrayIcon>

namespace quorvel::app {

StatusMenuWidget::StatusMenuWidget(const shell::StatusMenu& model, std::function<void(shell::StatusMenuAction)> onAction)
{
    setObjectName(QStringLiteral("statusMenu"));
    for (const shell::StatusMenuItem& item : model) {
        if (item.action == shell::StatusMenuAction::separator) {
            addSeparator();
            continue;
        }
        // The text is left empty here and filled in by retranslate() at the end of the
        // constructor, from the key stored as the object name.
        QAction* action = addAction(QString());
        action->setObjectName(QString::fromStdString(item.key));
        // Items whose action is none still appear, greyed out.
        action->setEnabled(item.action != shell::StatusMenuAction::none);
        // The action is copied into the closure because the model is only borrowed for the length
        // of the constructor.
        const shell::StatusMenuAction what = item.action;
        connect(action, &QAction::triggered, this, [onAction, what] {
            if (onAction)
                onAction(what);
        });
    }
    retranslate();
}

void StatusMenuWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base handler still runs for every event, language changes included.
    QMenu::changeEvent(event);
}

void StatusMenuWidget::retranslate()
{
    for (QAction* action : actions()) {
        if (!action->isSeparator())
            action->setText(shell::localized(action->objectName().toStdString()));
    }
}

SystemTrayStatusItem::SystemTrayStatusItem() = default;

SystemTrayStatusItem::~SystemTrayStatusItem() = default;

bool SystemTrayStatusItem::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayStatusItem::show(const QIcon& icon)
{
    // Later calls reuse the same icon and only refresh its image and tooltip.
    if (!tray_)
        tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setIcon(icon);
    tray_->setToolTip(QStringLiteral("Quorvel"));
    tray_->show();
}

QRect SystemTrayStatusItem::geometry() const
{
    // Before the first show() there is no icon, and the result is an empty rectangle.
    return tray_ ? tray_->geometry() : QRect();
}

void SystemTrayStatusItem::setMenu(const shell::StatusMenu& menu)
{
    // The closure reads onAction when an item is clicked, not when the menu is built, so a
    // callback set after setMenu() still receives clicks.
    auto made = std::make_unique<StatusMenuWidget>(menu, [this](shell::StatusMenuAction action) {
        if (onAction)
            onAction(action);
    });
    if (tray_)
        tray_->setContextMenu(made.get());
    // The old menu may be the one whose item asked for this: it goes once its signal has returned.
    if (menu_)
        menu_.release()->deleteLater();
    menu_ = std::move(made);
}

} // namespace quorvel::app
