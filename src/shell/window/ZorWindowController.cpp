/*
 * Implements the main window: content swapped as a whole, a show-and-raise helper, and a close
 * button whose outcome comes from an injected rule and quit handler.
 */
#include "shell/window/ZorWindowController.h"

#include <QCloseEvent>

namespace quorvel::shell {

ZorWindowController::ZorWindowController(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("zorMainWindow"));
    setWindowTitle(QStringLiteral("Quorvel"));
    resize(960, 640);
    // A placeholder keeps a central widget in place while content() is still null.
    setCentralWidget(new QWidget(this));
}

void ZorWindowController::setContent(QWidget* content)
{
    if (content_ == content)
        return;
    // takeCentralWidget() keeps Qt from deleting the old content at once: a view may still be on
    // the stack that asked for the swap.
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        old->deleteLater();
    }
    content_ = content;
    // Null content installs a fresh placeholder, and content() then reads null.
    setCentralWidget(content ? content : new QWidget(this));
}

QWidget* ZorWindowController::content() const
{
    return content_;
}

void ZorWindowController::showAndActivate()
{
    // A minimized window needs showNormal() to come back; show() alone would leave it minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void ZorWindowController::setCloseRule(std::function<CloseAction()> rule)
{
    closeRule_ = std::move(rule);
}

void ZorWindowController::setQuitHandler(std::function<void()> quit)
{
    quit_ = std::move(quit);
}

void ZorWindowController::closeEvent(QCloseEvent* event)
{
    // With no rule, the window closes as usual. Ignoring the event keeps the window for minimize
    // and quit, and quit with no handler does nothing.
    const CloseAction action = closeRule_ ? closeRule_() : CloseAction::close;
    switch (action) {
    case CloseAction::close:
        event->accept();
        return;
    case CloseAction::minimize:
        event->ignore();
        showMinimized();
        return;
    case CloseAction::quit:
        event->ignore();
        if (quit_)
            quit_();
        return;
    }
}

} // namespace quorvel::shell
