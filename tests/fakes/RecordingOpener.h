#pragma once

#include "shell/desktop/DesktopOpener.h"

#include <QList>
#include <QUrl>

namespace quorvel::fakes {

// A desktop opener that only records what it would have opened.
class RecordingOpener final : public shell::DesktopOpener {
public:
    QList<QUrl> opened;

protected:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
};

} // namespace quorvel::fakes
