#include "shell/desktop/MountTableWatcher.h"

#include <QSocketNotifier>

#include <fcntl.h>

namespace quorvel::shell {

std::unique_ptr<MountTableWatcher> MountTableWatcher::watch(MountSource mounts, const char* table)
{
    const int opened = ::open(table, O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return nullptr;
    return std::unique_ptr<MountTableWatcher>(new MountTableWatcher(std::move(mounts), opened));
}

MountTableWatcher::MountTableWatcher(MountSource mounts, int table)
    : mounts_(std::move(mounts)), table_(table), notifier_(table, QSocketNotifier::Exception)
{
    // The kernel reports each change to one poll of this descriptor, so no read is needed to clear it.
    setBaseline(mounts_());
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { update(mounts_()); });
}

} // namespace quorvel::shell
