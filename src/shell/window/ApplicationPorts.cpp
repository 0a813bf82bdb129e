/*
 * Holds one process-wide delegate pointer: null until set, replaced by each call, never deleted
 * here.
 */
#include "shell/window/ApplicationPorts.h"

namespace quorvel::shell {
namespace {
ApplicationDelegate* installedDelegate = nullptr;
}

ApplicationDelegate* applicationDelegate()
{
    return installedDelegate;
}

void setApplicationDelegate(ApplicationDelegate* delegate)
{
    installedDelegate = delegate;
}

} // namespace quorvel::shell
