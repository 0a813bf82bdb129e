// Whether the web view may start: as root only with its sandbox off, asked before the plugin opens.
#include "account/web/WebViewPlugin.h"

#include <gtest/gtest.h>

using quorvel::account::LoginWebViewMissing;
using quorvel::account::WebViewPlugin;
using quorvel::account::WebViewProcess;

TEST(WebViewProcess, TheSandboxIsOffByEitherOfQtWebEnginesSwitches)
{
    struct Case {
        bool disableSandboxSet;
        QByteArray chromiumFlags;
        bool off;
    };
    const Case cases[] = {
        {false, {}, false},
        {true, {}, true},
        {false, "--no-sandbox", true},
        {false, "--disable-gpu   --no-sandbox --lang=ko", true},
        {false, "--no-sandbox-and-more --disable-gpu", false},
        {false, "--disable-gpu", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebViewProcess::isSandboxOff(c.disableSandboxSet, c.chromiumFlags), c.off)
            << c.disableSandboxSet << " / " << c.chromiumFlags.constData();
}

// The plugin file is missing: only a plugin that was asked to open says so.
TEST(WebViewPlugin, AsRootInsideTheSandboxNoViewIsMadeAndThePluginStaysClosed)
{
    struct Case {
        WebViewProcess process;
        LoginWebViewMissing missing;
    };
    const Case cases[] = {
        {{0, false}, LoginWebViewMissing::runsAsRoot},
        {{0, true}, LoginWebViewMissing::plugin},
        {{1000, false}, LoginWebViewMissing::plugin},
    };
    for (const Case& c : cases) {
        WebViewPlugin plugin("/nonexistent/quorvel-webview.so", c.process);
        const auto made = plugin.makeView(nullptr, {});
        EXPECT_EQ(made.view, nullptr);
        EXPECT_EQ(made.missing, c.missing) << c.process.effectiveUser;
        EXPECT_EQ(plugin.failure().empty(), c.missing == LoginWebViewMissing::runsAsRoot);
    }
}
