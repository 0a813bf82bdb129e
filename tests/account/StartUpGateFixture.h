/*
 * Wires a VersionGate over a real VersionControlHelper, with the common storage service served by
 * a loopback HTTP server, a temporary Downloads folder, scripted alerts and a recording opener.
 * SetUp hands the storage the configured app key, registers the gate's views and builds the helper
 * with a 2000 ms setting. runGate then builds a fresh gate on each call and runs checkAtLaunch
 * until it answers, recording the status menus and the outcome. The server is declared before the
 * storage and the configuration, which both take its address, and the network, defaults and
 * downloads folder come before the helper that refers to them.
 */
#pragma once

#include "account/AccountViews.h"
#include "account/LoopbackServicesTest.h"
#include "account/VersionControlHelper.h"
#include "account/VersionGate.h"
#include "fakes/FakeCommonStorage.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/LoopbackConfiguration.h"
#include "fakes/RecordingOpener.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/Localization.h"
#include "shell/window/StoryboardFactory.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::account::test {

// The version gate over the real helper, the common storage service faked on loopback, a temporary
// Downloads folder, scripted alerts, a recording opener, and the status menus and answers recorded.
class StartUpGate : public LoopbackServicesTest {
protected:
    void SetUp() override
    {
        // The storage answers only requests that carry this key; a test that changes it afterwards
        // gets no answers.
        storage_.appKey = QByteArray::fromStdString(configuration_->appKey());
        registerStartUpGateViews(views_, {{network_, *configuration_, *defaults_, *alerts_}, {}, {}});
        helper_ = std::make_unique<VersionControlHelper>(VersionControlHelper::Services{
            network_, *configuration_, *defaults_, downloads_.path().toStdString(), std::chrono::milliseconds(2000)});
    }
    // Drops the gate while every member it was built from still exists.
    void TearDown() override { gate_.reset(); }

    // Runs the gate of a program at `currentVersion` to its one answer.
    std::optional<shell::VersionCheckOutcome> runGate(const std::string& currentVersion = "1.0.0")
    {
        gate_ = std::make_unique<VersionGate>(VersionGate::Ports{
            *helper_, opener_, *alerts_, views_, [this](const shell::StatusMenu& menu) { menus_.push_back(menu); },
            [] { return QRect(); }, currentVersion});
        // Cleared so a fixture reused across table cases counts only this run's answers.
        outcomes_.clear();
        gate_->checkAtLaunch([this](shell::VersionCheckOutcome outcome) {
            outcomes_.push_back(outcome);
            // Records whether the download popup was still open at the moment of answering, since
            // it may be gone by the time the test looks.
            popupWhenAnswered_ = gate_->popupWindow() != nullptr;
        });
        // No answer within waitFor's wait gives nullopt.
        if (!waitFor([&] { return !outcomes_.empty(); }))
            return std::nullopt;
        // The event loop keeps running after the first answer, so a later duplicate answer is
        // caught and also turns the result into nullopt.
        settle();
        return outcomes_.size() == 1 ? std::optional(outcomes_.front()) : std::nullopt;
    }

    int requestsTo(const QByteArray& path) const { return server_.received("GET", path).size(); }

    fakes::FakeHttpServer server_;
    fakes::FakeCommonStorage storage_{server_};
    // Points the common storage address at the loopback server; SetUp dereferences this optional
    // without a check.
    std::optional<platform::ServiceConfiguration> configuration_ = fakes::loopbackConfiguration(
        R"({"commonStorageAddress": ")" + server_.address().toStdString() + "\"}");
    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<fakes::ScriptedAlerts> alerts_ = std::make_shared<fakes::ScriptedAlerts>();
    QNetworkAccessManager network_;
    QTemporaryDir downloads_;
    fakes::RecordingOpener opener_;
    std::unique_ptr<VersionControlHelper> helper_;
    shell::StoryboardFactory views_;
    std::unique_ptr<VersionGate> gate_;
    std::vector<shell::StatusMenu> menus_;
    std::vector<shell::VersionCheckOutcome> outcomes_;
    bool popupWhenAnswered_ = false;
};

} // namespace quorvel::account::test
