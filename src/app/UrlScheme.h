#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string>

namespace quorvel::app {

// What the program's URL scheme carries back from the web login; the login checks it.
struct AuthorizeRequest {
    std::string code;
    std::string state;  // empty when the link has none
    std::string host;

    friend bool operator==(const AuthorizeRequest&, const AuthorizeRequest&) = default;
};

// A link of the program's own scheme ("quorvel:", any case), or nothing for other text.
std::optional<QUrl> quorvelURL(const QString& text);
// The first such link among the program's arguments (the first is the program itself).
std::optional<QUrl> quorvelURLArgument(const QStringList& arguments);

// The GetURL steps: the first query item named exactly "code", when it carries a value, goes with the
// first "state" item and the host; a link without one only activates the program.
std::optional<AuthorizeRequest> authorizeRequest(const QUrl& url);

} // namespace quorvel::app
