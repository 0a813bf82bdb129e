#pragma once

#include "account/web/LoginWebView.h"
#include "account/web/WebViewProcess.h"
#include "platform/PluginLibrary.h"

#include <filesystem>
#include <string>

namespace quorvel::account {

// The web-view plugin as the program uses it: opened when the login sheet is first needed, and never
// in a process where its browser would not start. Main thread.
class WebViewPlugin {
public:
    explicit WebViewPlugin(std::filesystem::path file = platform::PluginLibrary::besideProgram(kWebViewPluginFileName),
                           WebViewProcess process = WebViewProcess::current());

    // A browser view in `parent`. None as root with the sandbox on, where the browser would end the
    // program, and none when the plugin cannot be opened (failure() tells why).
    MadeLoginWebView makeView(QWidget* parent, LoginWebView::Handlers handlers);
    std::string failure() const { return library_.failure(); }

private:
    platform::PluginLibrary library_;
    const WebViewProcess process_;
};

} // namespace quorvel::account
