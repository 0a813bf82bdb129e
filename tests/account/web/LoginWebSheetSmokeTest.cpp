// The web-view sheet in a real embedded browser from the web-view plugin, when QtWebEngine runs here:
// the fake login page redirects to the loopback address and the sheet ends with a stored login,
// keeping no web data.
#include "account/web/LoginWebSheet.h"

#include "account/web/WebViewPlugin.h"

#include "fakes/BuildPaths.h"
#include "fakes/FakeAccountService.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/LoopbackConfiguration.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/Gallery.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <cstdlib>

// The distribution's QtWebEngineCore frees some of Chromium's objects with a sized delete of their
// base type, which the sanitizer's size check reports whenever a page goes. Only this program turns
// that one check off: it runs little code of ours, all of it also tested elsewhere with the check on.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#include <optional>

using namespace quorvel;
using shell::SheetResponse;

namespace {

// The browser's folders point into a temporary home before anything starts, so whatever it would
// keep shows there. Chromium refuses to run as root inside its sandbox.
struct BrowserHome {
    QTemporaryDir home;
    BrowserHome()
    {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            setenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit().constData(), 1);
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    }
    QStringList webData() const
    {
        QStringList found;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }
};

BrowserHome& browserHome()
{
    static BrowserHome* const home = new BrowserHome;
    return *home;
}
[[maybe_unused]] const BrowserHome& preparedHome = browserHome();

account::LoginWebViewMaker pluginViews()
{
    static account::WebViewPlugin* const plugin = new account::WebViewPlugin(build_paths::webViewPlugin);
    return [](QWidget* parent, account::LoginWebView::Handlers handlers) {
        return plugin->makeView(parent, std::move(handlers));
    };
}

} // namespace

TEST(LoginWebSheet, FollowsTheLoginPageToTheLoopbackAnswerAndStoresTheLogin)
{
    const quorvel::test::LanguageScope english("en");
    auto alerts = std::make_shared<fakes::ScriptedAlerts>();

    fakes::FakeHttpServer server;
    fakes::FakeAccountService service(server);
    const auto configuration =
        fakes::loopbackConfiguration(R"({"accountServiceAddress": ")" + server.address().toStdString() + "\"}");
    service.addClient(QByteArray::fromStdString(configuration.googleClientID()),
                      QByteArray::fromStdString(configuration.googleClientSecret()));
    // Nothing listens there: the sheet must take the answer before the browser goes.
    service.serveWebLoginPage(QUrl(QStringLiteral("http://127.0.0.1:9/callback")));
    auto defaults = std::make_shared<platform::InMemoryUserDefaults>();
    auto credentials = shell::CredentialStore::makeInMemory();
    QNetworkAccessManager network;

    QWidget window;
    window.resize(800, 700);
    window.show();
    auto* sheet = new account::LoginWebSheet(&window, {network, configuration, {defaults, credentials}, *alerts,
                                                       std::chrono::milliseconds(5000)},
                                             pluginViews());
    ASSERT_NE(sheet->webView(), nullptr);
    EXPECT_TRUE(sheet->webView()->isOffTheRecord());
    std::optional<SheetResponse> ended;
    QObject::connect(sheet, &shell::Sheet::ended, [&ended](SheetResponse response) { ended = response; });
    sheet->present();

    // A browser that cannot start here never asks for the page.
    if (!quorvel::test::processEventsUntil([&] { return !server.received("GET", "/login_social").isEmpty(); })) {
        delete sheet;
        GTEST_SKIP() << "QtWebEngine loads no page in this environment (offscreen, sandbox off): the sheet is "
                        "covered by the flow's tests only";
    }
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(ended, SheetResponse::OK);
    EXPECT_EQ(server.received("POST", "/oauth/token").size(), 1);
    EXPECT_TRUE(account::GoogleLoginDataFunction(defaults, credentials).getUserGoogleAccountData());
    EXPECT_TRUE(alerts->shown().empty());
    quorvel::test::processEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(browserHome().webData(), QStringList());
}

namespace {

// The sheet over a small login page of the fake service, once the page has loaded.
QWidget* loginWebSheet()
{
    struct Page {
        fakes::FakeHttpServer server;
        platform::ServiceConfiguration configuration = platform::ServiceConfiguration::withOverrides(
            R"({"accountServiceAddress": ")" + server.address().toStdString() + "\"}");
        QNetworkAccessManager network;
        std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::InMemoryUserDefaults>();
        fakes::ScriptedAlerts alerts;
    };
    static Page* const page = [] {
        auto* made = new Page;
        made->server.route("GET", "/login_social", [](const fakes::FakeHttpRequest&) {
            return fakes::FakeHttpResponse(200, "<html><body style='font-family:sans-serif'><h2>Sign in</h2>"
                                                "<p><button>Google</button></p></body></html>");
        });
        return made;
    }();
    auto* sheet = new account::LoginWebSheet(nullptr, {page->network, page->configuration,
                                                       {page->defaults, shell::CredentialStore::makeInMemory()},
                                                       page->alerts},
                                             pluginViews());
    // The page's load starts on a later turn; the picture waits until it has ended.
    quorvel::test::processEventsUntil([&] { return sheet->isLoading(); });
    quorvel::test::processEventsUntil([&] {
        return !page->server.received("GET", "/login_social").isEmpty() && !sheet->isLoading();
    });
    return sheet;
}

} // namespace

QUORVEL_GALLERY_VIEW("tessamLoginWebVC", loginWebSheet);
