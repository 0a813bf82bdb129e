#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

namespace quorvel::shell {

// The commands that may open a web page on this desktop, in the order to try them: xdg-open where it
// is installed (it honours $BROWSER itself); otherwise each program that $BROWSER lists, separated by
// ":", with the page in place of "%s" or after its arguments. None when neither is there.
std::vector<QStringList> webPageOpeners(const QUrl& page, const QString& xdgOpen, const QString& browserVariable);

// Runs the commands one after the other until one exits with status 0: `done(true)` then, and
// `done(false)` when each failed to start, crashed or exited with another status. Returns at once:
// the answer comes on a later turn of the calling thread's event loop. A command still running when
// the program quits is left running, since a browser the opener started may be that command.
void runUntilOneOpens(std::vector<QStringList> commands, std::function<void(bool opened)> done);

} // namespace quorvel::shell
