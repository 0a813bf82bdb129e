#pragma once

#include "account/web/LoginWebView.h"
#include "platform/PluginLibrary.h"

#include <filesystem>
#include <string>

namespace quorvel::account {

// The web-view plugin as the program uses it: opened when the login sheet is first needed.
// Main thread.
class WebViewPlugin {
public:
    explicit WebViewPlugin(std::filesystem::path file = platform::PluginLibrary::besideProgram(kWebViewPluginFileName));

    // A browser view in `parent`; null when the plugin cannot be opened, with failure() telling why.
    LoginWebView* makeView(QWidget* parent, LoginWebView::Handlers handlers);
    std::string failure() const { return library_.failure(); }

private:
    platform::PluginLibrary library_;
};

} // namespace quorvel::account
