#pragma once

#include "sync/FakeServiceThread.h"

#include "account/GoogleLoginDataFunction.h"
#include "platform/Clock.h"
#include "platform/QtScheduler.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "sync/SyncHttp.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <memory>
#include <string>
#include <utility>

namespace quorvel::bench {

// The program's side of a synchronisation benchmark: an account signed in with a Bearer token in the
// settings handed in, the network on the main thread, a clock of its own, and the service under
// `addressKey` pointed at a fake on loopback.
struct SyncBenchClient {
    SyncBenchClient(std::shared_ptr<platform::UserDefaults> defaults, const std::string& addressKey,
                    const std::string& address, const std::string& email, const std::string& accessToken)
        : loginData(std::move(defaults), shell::CredentialStore::makeInMemory()),
          configuration(platform::ServiceConfiguration::withOverrides(R"({")" + addressKey + R"(": ")" + address + "\"}"))
    {
        configuration.setLoopbackHttpAllowed(true);
        account::GoogleAccountData entry;
        entry.email = email;
        entry.accessToken = accessToken;
        entry.tokenType = "Bearer";
        loginData.saveSignIn(entry, shell::TessamLoginType::Google);
    }

    QCoreApplication& app = syncBenchApplication();  // before every Qt object below
    account::GoogleLoginDataFunction loginData;
    platform::ServiceConfiguration configuration;
    QNetworkAccessManager network;
    platform::QtScheduler scheduler;
    platform::SystemClock clock;
    sync::SyncHttp http{{network, configuration, loginData, scheduler, clock}};
};

} // namespace quorvel::bench
