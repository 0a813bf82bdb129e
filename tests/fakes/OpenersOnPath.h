#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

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
    // What the stand-ins were handed, one argument a line.
    QString pages() const { return folder_.filePath(QStringLiteral("pages")); }
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    const QByteArray path_;
    const QByteArray browser_;
};

} // namespace quorvel::fakes
