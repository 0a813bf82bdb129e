#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

namespace quorvel::shell {

// The program's one main window; its content (the terms, the login view or the main view) is swapped
// whole. What its close button does is one rule, set by whoever owns the program's life.
class ZorWindowController final : public QMainWindow {
public:
    enum class CloseAction { close, minimize, quit };

    explicit ZorWindowController(QWidget* parent = nullptr);

    // The window takes the content; the one before goes (deleted later). Null leaves it empty.
    void setContent(QWidget* content);
    QWidget* content() const;

    // Shows, restores and raises the window and asks for the focus.
    void showAndActivate();

    void setCloseRule(std::function<CloseAction()> rule);
    // Called when the close rule says quit; the window itself stays until the program ends.
    void setQuitHandler(std::function<void()> quit);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> content_;
    std::function<CloseAction()> closeRule_;
    std::function<void()> quit_;
};

} // namespace quorvel::shell
