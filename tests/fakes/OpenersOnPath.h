#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::fakes {

// The desktop's openers for a test's length: PATH is one folder of stand-in programs, each a script
// that exits with the status the test gives it, and $BROWSER is what the test says (unset when empty).
// Puts PATH and $BROWSER back after.
class OpenersOnPath {
public:
    // With `xdgOpenStatus`, a stand-in xdg-open that exits with it; without, no xdg-open at all.
    explicit OpenersOnPath(std::optional<int> xdgOpenStatus, const QByteArray& browser = {})
        : path_(qgetenv("PATH")), browser_(qgetenv("BROWSER"))
    {
        qputenv("PATH", QFile::encodeName(folder_.path()));
        if (browser.isEmpty())
            qunsetenv("BROWSER");
        else
            qputenv("BROWSER", browser);
        if (xdgOpenStatus)
            addProgram(QStringLiteral("xdg-open"), *xdgOpenStatus);
    }
    ~OpenersOnPath()
    {
        // A test that ended early leaves no stand-in waiting for ever.
        for (const QString& name : waiting_)
            release(name);
        qputenv("PATH", path_);
        if (browser_.isNull())
            qunsetenv("BROWSER");
        else
            qputenv("BROWSER", browser_);
    }
    OpenersOnPath(const OpenersOnPath&) = delete;
    OpenersOnPath& operator=(const OpenersOnPath&) = delete;

    // A stand-in that writes its arguments, one a line, to pages() and exits with `status`; its path.
    QString addProgram(const QString& name, int status)
    {
        const QString program = folder_.filePath(name);
        QFile script(program);
        script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(pages()) + "'\nexit " +
                     QByteArray::number(status) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }
    // A stand-in that writes its arguments as addProgram()'s do, then runs on until release(name), and
    // then exits with `status`: a browser that its opener runs in the foreground.
    QString addWaitingProgram(const QString& name, int status)
    {
        const QByteArray release = QFile::encodeName(releasePath(name));
        ::mkfifo(release.constData(), 0600);
        waiting_.append(name);
        const QString program = addProgram(name, status);
        QFile script(program);
        script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(pages()) + "'\nread line < '" + release +
                     "'\nexit " + QByteArray::number(status) + "\n");
        return program;
    }
    // Lets the waiting stand-in end; false while it is not (or no longer) waiting.
    bool release(const QString& name)
    {
        const int fd = ::open(QFile::encodeName(releasePath(name)).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, "\n", 1) == 1;
        ::close(fd);
        return written;
    }
    // What the stand-ins were handed, one argument a line.
    QString pages() const { return folder_.filePath(QStringLiteral("pages")); }
    QString folder() const { return folder_.path(); }

private:
    QString releasePath(const QString& name) const { return folder_.filePath(name + QStringLiteral(".release")); }

    QTemporaryDir folder_;
    QStringList waiting_;
    const QByteArray path_;
    const QByteArray browser_;
};

} // namespace quorvel::fakes
