#pragma once

#include "fakes/FakeHttpServer.h"
#include "platform/QtMainDispatcher.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <memory>
#include <string>

// What the synchronisation benchmarks share: the application they run in, and a fake service on a
// thread of its own, as a remote service would be, so that the program's main thread only sends.
namespace quorvel::bench {

inline QCoreApplication& syncBenchApplication()
{
    static int argc = 1;
    static char name[] = "sync_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication made(argc, argv);
    platform::installQtMainDispatcher();
    return made;
}

// A fake web server on its own thread; `run` does work on that thread and waits for it. Whatever a
// benchmark builds on the server goes in `stop`, which runs there before the server goes; a benchmark
// declares what it builds before the service, so that it is still there then.
class FakeServiceThread {
public:
    FakeServiceThread()
    {
        thread_.start();
        anchor_.moveToThread(&thread_);
        run([this] {
            server = std::make_unique<fakes::FakeHttpServer>();
            address = server->address().toStdString();
        });
    }
    ~FakeServiceThread()
    {
        run([this] {
            if (stop)
                stop();
            server.reset();
        });
        thread_.quit();
        thread_.wait();
    }

    void run(const std::function<void()>& work) { QMetaObject::invokeMethod(&anchor_, work, Qt::BlockingQueuedConnection); }

    std::unique_ptr<fakes::FakeHttpServer> server;
    std::string address;
    std::function<void()> stop;

private:
    QCoreApplication& app_ = syncBenchApplication();  // before the thread
    QThread thread_;
    QObject anchor_;
};

} // namespace quorvel::bench
