#pragma once

#include "app/MainSplitViewController.h"

#include <functional>

namespace quorvel::app {

using AccountPopUpMaker = std::function<QWidget*(const std::string& account)>;

// The main view's services in the program: the shared central, hub, database, settings, credential
// store, the system bus, a scheduler on the main thread and the stand-ins for what does not exist
// yet (no synchronisation engine, no notice, no quick-access panel). `makePanel` is the view
// factory; `makeStatusBarMenu` puts the main menu in the status item.
MainViewServices programMainViewServices(RightPanelHost::Maker makePanel, std::function<void()> makeStatusBarMenu,
                                         AccountPopUpMaker makeAccountPopUp = {});

// The program's synchronisation, for the main view and sign-out alike.
shell::Synchronizer& programSynchronizer();

// What the start-up adds once the shell's services stand: the store's registered-pen names behind the
// pen profiles, and the main view in the view factory, with the account pop-up.
void installMainViewServices(AccountPopUpMaker makeAccountPopUp);

// Before another content replaces the main view: its timers stop.
void leaveMainView(QWidget& content);

} // namespace quorvel::app
