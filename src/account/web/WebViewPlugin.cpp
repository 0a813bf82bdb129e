/*
 * Makes the login browser view from the plugin library. The process check comes first, so a root
 * process with the sandbox on never asks the library for its entry. Otherwise the entry makes the
 * view; when the entry cannot be resolved, the failure is traced and the plugin reported missing.
 */
#include "account/web/WebViewPlugin.h"

#include "platform/Trace.h"

namespace quorvel::account {

WebViewPlugin::WebViewPlugin(std::filesystem::path file, WebViewProcess process)
    : library_(std::move(file), kLoginWebViewEntry), process_(process)
{
}

MadeLoginWebView WebViewPlugin::makeView(QWidget* parent, LoginWebView::Handlers handlers)
{
    if (process_.refusesToStart()) {
        platform::trace("the sign-in cannot show inside the window: its browser does not start as root in its sandbox");
        return LoginWebViewMissing::runsAsRoot;
    }
    if (auto entry = library_.entryAs<LoginWebViewEntry>())
        return entry(parent, std::move(handlers));
    platform::trace("the sign-in cannot show inside the window:", library_.failure());
    return LoginWebViewMissing::plugin;
}

} // namespace quorvel::account
