/*
 * Picks out links of the program's own URL scheme from text or from command-line arguments, and
 * reads the login's authorisation code, state and host from such a link's query.
 */
#include "app/UrlScheme.h"

#include <QUrlQuery>

namespace quorvel::app {

std::optional<QUrl> quorvelURL(const QString& text)
{
    // Browsers hand links over as typed: tolerant parsing encodes what needs it.
    const QUrl url(text, QUrl::TolerantMode);
    // Text that does not parse, or that has another scheme, gives nothing.
    if (!url.isValid() || url.scheme() != QLatin1String("quorvel"))
        return std::nullopt;
    return url;
}

std::optional<QUrl> quorvelURLArgument(const QStringList& arguments)
{
    // Only the first matching argument counts; any later links are ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (std::optional<QUrl> url = quorvelURL(arguments[i]))
            return url;
    }
    return std::nullopt;
}

std::optional<AuthorizeRequest> authorizeRequest(const QUrl& url)
{
    if (!url.hasQuery())
        return std::nullopt;
    // Values are fully percent-decoded, so "state=a%20b" yields "a b".
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    std::optional<QString> code;
    std::optional<QString> state;
    for (const auto& [name, value] : items) {
        // Repeated items keep their first value: "?code=x&code=y" gives the code "x".
        if (!code && name == QLatin1String("code"))
            code = value;
        else if (!state && name == QLatin1String("state"))
            state = value;
    }
    // "code=" carries no value: an empty code cannot be exchanged.
    if (!code || code->isEmpty())
        return std::nullopt;
    // Without a state item the state is empty.
    return AuthorizeRequest{code->toStdString(), state.value_or(QString()).toStdString(), url.host().toStdString()};
}

} // namespace quorvel::app
