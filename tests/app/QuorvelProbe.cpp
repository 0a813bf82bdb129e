// The program as the process tests run it: the real start-up with a login manager that writes what
// it is handed to stdout, one line per event; the launch's pen marking and a later start's hand-over
// are reported as they happen.
// Alerts are printed too; with QUORVEL_PROBE_MODAL_ALERTS=1 they are also shown, modal, as usual.
// Once the pens are marked it prints how many main-thread schedulers and network access managers stand.
#include "app/LaunchServices.h"
#include "app/QuorvelProgram.h"
#include "platform/QtScheduler.h"
#include "shell/window/Alerts.h"
#include "shell/desktop/DesktopNotifications.h"
#include "shell/window/QtAlerts.h"

#include <QNetworkAccessManager>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// Qt's table of hooks for object trackers: every QObject reports its construction and destruction.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

// Every QObject alive, through Qt's tracker hooks (entries 3 and 4: added and removed objects).
class LiveObjects {
public:
    static void install()
    {
        qtHookData[3] = reinterpret_cast<quintptr>(&added);
        qtHookData[4] = reinterpret_cast<quintptr>(&removed);
    }
    static void uninstall()
    {
        qtHookData[3] = 0;
        qtHookData[4] = 0;
    }
    template <class T>
    static int count()
    {
        std::lock_guard lock(mutex());
        int found = 0;
        for (QObject* object : objects())
            found += qobject_cast<T*>(object) ? 1 : 0;
        return found;
    }

private:
    // Never destroyed: objects still go after static destruction has begun.
    static std::mutex& mutex()
    {
        static auto* const m = new std::mutex;
        return *m;
    }
    static std::set<QObject*>& objects()
    {
        static auto* const all = new std::set<QObject*>;
        return *all;
    }
    static void added(QObject* object)
    {
        std::lock_guard lock(mutex());
        objects().insert(object);
    }
    static void removed(QObject* object)
    {
        std::lock_guard lock(mutex());
        objects().erase(object);
    }
};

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

// The program's alerts, each modal one printed first and shown only when asked for.
class PrintingAlerts final : public quorvel::shell::Alerts {
public:
    explicit PrintingAlerts(bool modal)
        : shown_(std::make_shared<quorvel::shell::DesktopNotifications>()), modal_(modal)
    {
    }

    bool showChoiceAlert(const QString& message, const QString& first, const QString& second) override
    {
        say("alert " + message.toStdString());
        return modal_ && shown_.showChoiceAlert(message, first, second);
    }
    bool showConfirmAlert(const QString& message) override
    {
        say("alert " + message.toStdString());
        return modal_ && shown_.showConfirmAlert(message);
    }
    bool showSingleButtonAlert(const QString& message, const QString& buttonTitle) override
    {
        say("alert " + message.toStdString());
        return modal_ && shown_.showSingleButtonAlert(message, buttonTitle);
    }
    void showAlert(const QString& message) override
    {
        say("alert " + message.toStdString());
        if (modal_)
            shown_.showAlert(message);
    }
    void showSheetAlert(QWidget* window, const QString& title, const QString& message) override
    {
        shown_.showSheetAlert(window, title, message);
    }
    void showSheetChoiceAlert(QWidget* window, const QString& message, const QString& first, const QString& second,
                              QObject* context, std::function<void(bool)> answered) override
    {
        say("alert " + message.toStdString());
        if (modal_)
            shown_.showSheetChoiceAlert(window, message, first, second, context, std::move(answered));
        else
            answered(false);
    }
    void showUserNotification(const QString& title, const QString& subtitle, const QString& body) override
    {
        shown_.showUserNotification(title, subtitle, body);
    }
    void closeDeliveredNotifications() override { shown_.closeDeliveredNotifications(); }

private:
    quorvel::shell::QtAlerts shown_;
    bool modal_;
};

} // namespace

// As in the widget tests: fontconfig's configuration lives as long as the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char* argv[])
{
    LiveObjects::install();
    PrintingLoginManager login;
    const bool modalAlerts = std::getenv("QUORVEL_PROBE_MODAL_ALERTS") != nullptr;
    quorvel::app::ProgramHooks hooks;
    hooks.handingOver = [] { say("handing over"); };
    hooks.adjustServices = [&](quorvel::app::LaunchServices& services) {
        services.loginManager = &login;
        services.setAllPenDisconnected = [marked = services.setAllPenDisconnected] {
            marked();
            say("pens disconnected");
            say("schedulers " + std::to_string(quorvel::platform::QtScheduler::liveCount()) + ", network access managers "
                + std::to_string(LiveObjects::count<QNetworkAccessManager>()));
        };
    };
    hooks.makeAlerts = [modalAlerts] { return std::make_shared<PrintingAlerts>(modalAlerts); };
    const int status = quorvel::app::runQuorvel(argc, argv, hooks);
    LiveObjects::uninstall();
    return status;
}
