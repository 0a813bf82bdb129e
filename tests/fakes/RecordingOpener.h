#pragma once

#include "shell/desktop/DesktopOpener.h"

#include <QList>
#include <QUrl>

namespace quorvel::fakes {

// A desktop opener that only records what it would have opened.
class RecordingOpener final : public shell::DesktopOpener {
public:
    QList<QUrl> opened;
    // False: nothing opens, as on a desktop without a browser.
    bool opens = true;

protected:
    bool open(const QUrl& url) override
    {
        if (!opens)
            return false;
        opened.append(url);
        return true;
    }
};

} // namespace quorvel::fakes
