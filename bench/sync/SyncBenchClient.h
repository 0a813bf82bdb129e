#pragma once

#include "sync/FakeServiceThread.h"

#include "account/GoogleLoginDataFunction.h"
#include "platform/Clock.h"
#include "platform/QtScheduler.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "store/BenchDatabase.h"
#include "shell/credentials/CredentialStore.h"
#include "sync/SyncHttp.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <string>

namespace quorvel::bench {

// The program's side of a synchronisation benchmark: an account signed in with a Bearer token, the
// network on the main thread, and the service under `addressKey` pointed at a fake on loopback.
struct SyncBenchClient {
    SyncBenchClient(const std::string& addressKey, const std::string& address, const std::string& email,
                    const std::string& accessToken)
        : configuration(platform::ServiceConfiguration::withOverrides(R"({")" + addressKey + R"(": ")" + address + "\"}"))
    {
        platform::setLoopbackHttpAllowedForTests(true);
        account::GoogleAccountData entry;
        entry.email = email;
        entry.accessToken = accessToken;
        entry.tokenType = "Bearer";
        loginData.saveSignIn(entry, shell::TessamLoginType::Google);
    }

    QCoreApplication& app = syncBenchApplication();  // before every Qt object below
    account::GoogleLoginDataFunction loginData{benchDefaults(), shell::CredentialStore::makeInMemory()};
    platform::ServiceConfiguration configuration;
    QNetworkAccessManager network;
    platform::QtScheduler scheduler;
    sync::SyncHttp http{{network, configuration, loginData, scheduler, platform::SystemClock::shared()}};
};

} // namespace quorvel::bench
