/*
 * Provides the SignIn fixture. useConfiguration points a loopback configuration at the fake HTTP
 * server, registers the Google and Apple client IDs and secrets with the fake account service, and
 * builds a ZorLoginManager. The manager's browser callback records pages in opened_, and its view
 * callbacks count main and login views. press starts a browser sign-in and returns the page it
 * opened; follow passes a redirect link's code, state and host to getAuthorizeToken. Calling
 * useConfiguration again gives a new manager on the same defaults and credentials.
 */
#pragma once

#include "account/GoogleLoginDataFunction.h"
#include "account/LoopbackServicesTest.h"
#include "account/ZorLoginManager.h"
#include "fakes/FakeAccountService.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/LoopbackConfiguration.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::account::test {

// A login manager on fresh user defaults and credentials, the account service faked on loopback, the
// configuration pointing at it, a virtual clock, and the browser and the window's content recorded.
class SignIn : public LoopbackServicesTest {
protected:
    // Every test starts with the plain configuration; a test that needs overrides calls
    // useConfiguration again.
    void SetUp() override { useConfiguration(""); }

    // Extra JSON members of the configuration's overrides; makes a new manager.
    void useConfiguration(const std::string& members)
    {
        // The old manager goes first, since it was built from *configuration_, which is replaced
        // next.
        manager_.reset();
        // Members "\"x\": 1" give {"accountServiceAddress": "<server address>", "x": 1}; empty
        // members leave only the address.
        configuration_ = fakes::loopbackConfiguration(
            R"({"accountServiceAddress": ")" + server_.address().toStdString() + "\"" +
            (members.empty() ? "" : ", " + members) + "}");
        // Both client pairs are added, so either login type can exchange a code.
        service_.addClient(QByteArray::fromStdString(configuration_->googleClientID()),
                           QByteArray::fromStdString(configuration_->googleClientSecret()));
        service_.addClient(QByteArray::fromStdString(configuration_->appleClientID()),
                           QByteArray::fromStdString(configuration_->appleClientSecret()));
        manager_ = std::make_unique<ZorLoginManager>(ZorLoginManager::Services{
            network_, *configuration_, loginData(), clock_, *alerts_, [this](const QUrl& page, std::function<void()>) { opened_.push_back(page); },
            [this] { ++mainViews_; }, [this] { ++loginViews_; }, std::chrono::milliseconds(300)});
    }

    // Returns a new object each call, but all of them share the same defaults and credentials and
    // so see the same stored state.
    GoogleLoginDataFunction loginData() const { return {defaults_, credentials_}; }

    // The Google or Apple button; answers the page that the browser got.
    QUrl press(shell::TessamLoginType type = shell::TessamLoginType::Google)
    {
        manager_->startBrowserSignIn(type);
        // The page opened last is the one this press caused.
        return opened_.back();
    }

    // A link of the program's scheme, as the URL handler hands it over.
    void follow(const QUrl& link)
    {
        const QUrlQuery query(link);
        // FullyDecoded gives code and state as plain text; the link's host is passed as the third
        // argument.
        manager_->getAuthorizeToken(query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).toStdString(),
                                    query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toStdString(),
                                    link.host().toStdString());
    }

    // Unlike follow, the state is left in its default encoding.
    static QString stateOf(const QUrl& page) { return QUrlQuery(page).queryItemValue(QStringLiteral("state")); }

    static std::map<std::string, std::string> decodedForm(const fakes::FakeHttpRequest& request)
    {
        std::map<std::string, std::string> form;
        // emplace does not overwrite, so a repeated form name keeps its first value.
        for (const auto& [name, value] : fakes::decodeForm(request.body))
            form.emplace(name.toStdString(), value.toStdString());
        return form;
    }

    fakes::FakeHttpServer server_;
    fakes::FakeAccountService service_{server_};
    std::optional<platform::ServiceConfiguration> configuration_;
    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<shell::CredentialStore> credentials_ = shell::CredentialStore::makeInMemory();
    std::shared_ptr<fakes::ScriptedAlerts> alerts_ = std::make_shared<fakes::ScriptedAlerts>();
    platform::ManualScheduler clock_;
    QNetworkAccessManager network_;
    std::unique_ptr<ZorLoginManager> manager_;
    std::vector<QUrl> opened_;
    int mainViews_ = 0;
    int loginViews_ = 0;
};

} // namespace quorvel::account::test
