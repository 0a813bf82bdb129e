#pragma once

#include "platform/Clock.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <vector>

namespace quorvel::shell {

// The commands that may open a web page on this desktop, in the order to try them: xdg-open where it
// is installed (it honours $BROWSER itself); otherwise each program that $BROWSER lists, separated by
// ":", with the page in place of "%s" or after its arguments. None when neither is there.
std::vector<QStringList> webPageOpeners(const QUrl& page, const QString& xdgOpen, const QString& browserVariable);

// How long an opener runs without failing before the page counts as opened. Without a desktop it
// knows, xdg-open runs the browser itself and ends only with it, as a $BROWSER program may do.
inline constexpr std::chrono::seconds openerGracePeriod{3};

// Runs the commands one after the other until one exits with status 0 or is still running after
// `openerGracePeriod` on `scheduler`: `done(true)` then, and `done(false)` when each failed to start,
// crashed or exited with another status before that. Returns at once: the answer comes on a later
// turn of the calling thread's event loop, or from the scheduler's timer. A command counted as opened
// is left running, and how it ends later is not heard, since it may be the user's browser; so is a
// command still running when the program quits. `scheduler` outlives the run.
void runUntilOneOpens(std::vector<QStringList> commands, platform::Scheduler& scheduler,
                      std::function<void(bool opened)> done);

} // namespace quorvel::shell
