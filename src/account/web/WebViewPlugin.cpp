#include "account/web/WebViewPlugin.h"

#include "platform/Trace.h"

namespace quorvel::account {

WebViewPlugin::WebViewPlugin(std::filesystem::path file) : library_(std::move(file), kLoginWebViewEntry) {}

LoginWebView* WebViewPlugin::makeView(QWidget* parent, LoginWebView::Handlers handlers)
{
    if (auto entry = library_.entryAs<LoginWebViewEntry>())
        return entry(parent, std::move(handlers));
    platform::trace("the sign-in cannot show inside the window:", library_.failure());
    return nullptr;
}

} // namespace quorvel::account
