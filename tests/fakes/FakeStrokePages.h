#pragma once

#include "fakes/FakeHttpServer.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace quorvel::fakes {

// The ink store's stroke pages of one handle on a FakeHttpServer, read by a server-side pointer:
// GET "/inkstore/v1/handle/<id>/data" answers the reply kept for the current pointer (404 when there is
// none), and PUT "/inkstore/v1/handle/<id>" with the form body "dataPointer=<pointer>" moves the pointer
// there. Both take only "Bearer " and the current token (401 otherwise).
class FakeStrokePages {
public:
    FakeStrokePages(FakeHttpServer& server, std::int64_t handleId);

    QByteArray dataPath() const;
    QByteArray handlePath() const;

    // Forgets the replies, the pointer and its moves.
    void clear();

    // The reply body answered while the pointer stands at `pointer` ("" is the start).
    void addReply(const QByteArray& pointer, QByteArray body) { replies_[pointer] = std::move(body); }

    // When set, makes the reply for a pointer instead (none: 404), so that many large pages need not be
    // held at once.
    std::function<std::optional<QByteArray>(const QByteArray& pointer)> generate;

    QByteArray accessToken = "acc.T0ken+/=";
    std::function<QByteArray()> currentToken;  // set: takes the place of accessToken
    QByteArray pointer;                        // the read pointer, as last moved
    // The status that the n-th pointer move (from 1) gets instead of moving the pointer.
    std::map<int, int> moveRefusals;
    // Every pointer a PUT moved to, decoded, in order.
    const QList<QByteArray>& moves() const { return moves_; }

private:
    bool authorized(const FakeHttpRequest& request) const;

    const std::int64_t handleId_;
    std::map<QByteArray, QByteArray> replies_;
    QList<QByteArray> moves_;
    int moveRequests_ = 0;
};

} // namespace quorvel::fakes
