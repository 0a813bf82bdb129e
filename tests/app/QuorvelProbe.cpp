// The program as the process tests run it: the real start-up with a login manager that writes what
// it is handed to stdout, one line per event, and the launch's pen marking reported as it happens.
// With QUORVEL_PROBE_MODAL_ALERTS=1 alerts are the program's own modal ones, else they are printed.
#include "app/LaunchServices.h"
#include "app/QuorvelProgram.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void say(const std::string& line)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

class PrintingLoginManager final : public quorvel::shell::LoginManager {
public:
    void showLoginViewController() override { say("show login"); }
    void showMainSplitViewController() override { say("show main"); }
    void getAuthorizeToken(const std::string& code, const std::string& state, const std::string& host) override
    {
        say("authorize " + code + " " + state + " " + host);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    PrintingLoginManager login;
    const bool modalAlerts = std::getenv("QUORVEL_PROBE_MODAL_ALERTS") != nullptr;
    quorvel::app::ProgramHooks hooks;
    hooks.adjustServices = [&](quorvel::app::LaunchServices& services) {
        services.loginManager = &login;
        services.setAllPenDisconnected = [marked = services.setAllPenDisconnected] {
            marked();
            say("pens disconnected");
        };
        services.showAlert = [shown = services.showAlert, modalAlerts](const QString& message) {
            say("alert " + message.toStdString());
            if (modalAlerts)
                shown(message);
        };
    };
    return quorvel::app::runQuorvel(argc, argv, hooks);
}
