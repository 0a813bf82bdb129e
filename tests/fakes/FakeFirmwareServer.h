#pragma once

#include "fakes/FakeHttpServer.h"

#include <QByteArray>
#include <QString>

namespace quorvel::fakes {

// The maker's firmware server on a FakeHttpServer: pen firmware files under "/resource/fw20".
class FakeFirmwareServer {
public:
    explicit FakeFirmwareServer(FakeHttpServer& server) : server_(server) {}

    // The configuration's "firmwareServerAddress" that points at this server.
    QString address() const { return server_.address(); }
    // Answers the file at "/resource/fw20" + location (the location starts with "/") with `response`.
    void publish(const QString& location, FakeHttpResponse response)
    {
        server_.respond(QStringLiteral("/resource/fw20") + location, std::move(response));
    }
    // The requests for that file so far.
    qsizetype requestsFor(const QString& location) const
    {
        return server_.received("GET", (QStringLiteral("/resource/fw20") + location).toUtf8()).size();
    }

private:
    FakeHttpServer& server_;
};

} // namespace quorvel::fakes
