#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <string_view>

namespace quorvel::platform {
class Scheduler;
}

namespace quorvel::shell {

// Hands web pages and folders to the desktop. Tests record what would have opened.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // Web pages only: a link of any other scheme (a file, a program's own) is refused.
    bool openWebPage(const QUrl& url);
    // A web page, and `failed` when it did not open: no opener to hand it to, or the opener failed.
    // The desktop's opener hears of that only when its command ends early, so `failed` may run later.
    virtual void openWebPageOrElse(const QUrl& url, std::function<void()> failed);
    // The page whose address is the key's text in the interface language.
    bool openLocalizedWebPage(std::string_view key);
    // A local folder in the file manager; false when it is no folder.
    bool openFolder(const QString& path);
    // The folder that holds a file, in the file manager; the file itself is never opened or run.
    // False when it is no file.
    bool revealFile(const QString& path);

    static bool isWebPage(const QUrl& url);

protected:
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's own opener (xdg-open behind QDesktopServices).
class QtDesktopOpener final : public DesktopOpener {
public:
    // The openers' grace periods run on `scheduler`, which outlives this.
    explicit QtDesktopOpener(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

    // QDesktopServices answers only whether the opener started, not whether the page opened: here the
    // opener (xdg-open, or the programs of $BROWSER without it) runs as a process of its own, and its
    // exit status, or its running on after a few seconds, is the answer, without waiting on the main thread.
    void openWebPageOrElse(const QUrl& url, std::function<void()> failed) override;

protected:
    bool open(const QUrl& url) override;

private:
    platform::Scheduler& scheduler_;
};

} // namespace quorvel::shell
