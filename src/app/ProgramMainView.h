#pragma once

#include "app/MainSplitViewController.h"

#include <functional>

namespace quorvel::app {

// The main view's services in the program: the shared central, hub, database, settings, credential
// store, the system bus, a scheduler on the main thread and the stand-ins for what does not exist
// yet (no synchronisation engine, no notice, no quick-access panel). `makePanel` is the view
// factory; `makeStatusBarMenu` puts the main menu in the status item.
MainViewServices programMainViewServices(RightPanelHost::Maker makePanel, std::function<void()> makeStatusBarMenu);

// What the start-up adds once the shell's services stand: the store's registered-pen names behind the
// pen profiles, and the main view in the view factory.
void installMainViewServices();

} // namespace quorvel::app
