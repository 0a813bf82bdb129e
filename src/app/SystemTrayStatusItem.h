#pragma once

#include "shell/window/StatusMenu.h"

#include <QMenu>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace quorvel::app {

// A status menu built from its model; it retitles itself when the language changes, since a menu
// without a parent window is told of that on its own.
class StatusMenuWidget final : public QMenu {
public:
    StatusMenuWidget(const shell::StatusMenu& model, std::function<void(shell::StatusMenuAction)> onAction);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};

// The status item in the desktop's tray (StatusNotifierItem or XEmbed, as Qt finds it).
class SystemTrayStatusItem final : public shell::StatusItem {
public:
    SystemTrayStatusItem();
    ~SystemTrayStatusItem() override;

    bool isAvailable() const override;
    void show(const QIcon& icon) override;
    void setMenu(const shell::StatusMenu& menu) override;
    QRect geometry() const override;

private:
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<StatusMenuWidget> menu_;
};

} // namespace quorvel::app
