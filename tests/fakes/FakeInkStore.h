#pragma once

#include "fakes/FakeHttpServer.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace quorvel::fakes {

// The maker's ink store on a FakeHttpServer: the handle's creation, POST "/inkstore/v1/handle" without
// a body, answered with the handle; and the stroke upload of that handle, POST
// "/inkstore/v1/handle/<id>/data" with a JSON array of upload items. It checks the bearer token (401
// when it is not the one it hands out) and the body (400 when it is not an array of items), answers a
// status given for a tag to every upload carrying an item with that tag, and 200 otherwise. Scripted
// and held answers of the server apply as usual; with bodies only hashed it answers 200 unread.
class FakeInkStore {
public:
    struct Item {
        QByteArray mimeType;
        QByteArray data;
        QByteArray tag;
        QByteArray createDate;
    };

    FakeInkStore(FakeHttpServer& server, std::int64_t handleId);

    QByteArray dataPath() const;
    void answerTag(const QByteArray& tag, int status) { statusByTag_[tag] = status; }

    // The token the store takes: "Bearer " and this, or what `currentToken` says (the account
    // service's, whose tokens rotate).
    QByteArray accessToken = "acc.T0ken+/=";
    std::function<QByteArray()> currentToken;
    // The 200 body of the handle creation.
    QByteArray handleReply() const;
    int handlesCreated() const { return handlesCreated_; }
    // The items of every upload it accepted, in order.
    const std::vector<Item>& acceptedItems() const { return accepted_; }
    int acceptedUploads() const { return acceptedUploads_; }

private:
    FakeHttpResponse upload(const FakeHttpRequest& request);
    FakeHttpResponse createHandle(const FakeHttpRequest& request);
    bool authorized(const FakeHttpRequest& request) const;

    const std::int64_t handleId_;
    std::map<QByteArray, int> statusByTag_;
    std::vector<Item> accepted_;
    int acceptedUploads_ = 0;
    int handlesCreated_ = 0;
};

} // namespace quorvel::fakes
