/*
 * Builds the service values by reading the shipped JSON from the resources and laying a user JSON
 * object over it key by key, taking each override only when acceptedOverride() allows it. load()
 * and withOverrides() differ only in where the user text comes from. The readers look keys up in
 * the merged object and give empty, false or zero for anything absent or of another type.
 * Addresses are normalised when accepted and again when read.
 */
#include "platform/ServiceConfiguration.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <optional>
#include <utility>

namespace quorvel::platform {
namespace {

Q_LOGGING_CATEGORY(services, "quorvel.services")

QString jsonKey(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// A missing resource is fatal; resource text that is not a JSON object yields an empty object, so
// every reader then returns its empty value.
QJsonObject shippedValues()
{
    QFile file(QStringLiteral(":/config/services.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the shipped service configuration is missing from the program's resources");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// "scheme://host[:port]" for an http or https address without anything after its authority.
std::optional<QString> normalisedAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    return url.toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
}

bool isAddress(const QJsonValue& value)
{
    return value.isString() && normalisedAddress(value.toString()).has_value();
}

// The user's value when it may stand in for the shipped one. Warnings name the key, never the value.
std::optional<QJsonValue> acceptedOverride(const QString& key, const QJsonValue& shipped, const QJsonValue& user)
{
    // The shipped object decides which keys exist, so a user key it lacks is dropped.
    if (shipped.isUndefined()) {
        qCWarning(services) << "service configuration: unknown key" << key << "ignored";
        return std::nullopt;
    }
    // Types must match exactly: a number 5 given for a text key is refused.
    if (shipped.type() != user.type()) {
        qCWarning(services) << "service configuration: wrong type for" << key << "- keeping the shipped value";
        return std::nullopt;
    }
    // Only shipped values that are addresses get the address check; a list such as "bearerHosts"
    // passes as given, and addressList() filters its entries when they are read.
    if (!isAddress(shipped))
        return user;
    if (const auto address = normalisedAddress(user.toString()))
        return QJsonValue(*address);
    qCWarning(services) << "service configuration:" << key
                        << "is not an http or https address without path or query - keeping the shipped value";
    return std::nullopt;
}

QJsonObject merged(QJsonObject values, const QByteArray& userJson, const QString& source)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(userJson, &error);
    // A parse error, an array or any other non-object leaves the shipped values untouched;
    // otherwise each user key is judged alone, so one bad key does not stop the others.
    if (!document.isObject()) {
        qCWarning(services) << "service configuration:" << source << "is not a JSON object - using the shipped values";
        return values;
    }
    const QJsonObject user = document.object();
    for (auto it = user.begin(); it != user.end(); ++it) {
        if (const auto accepted = acceptedOverride(it.key(), values.value(it.key()), it.value()))
            values.insert(it.key(), *accepted);
    }
    return values;
}

QString userFilePath()
{
    const QString named = qEnvironmentVariable("QUORVEL_SERVICES");
    // An empty variable counts as unset.
    if (!named.isEmpty())
        return named;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorvel/services.json");
}

bool isLoopbackHost(const QString& host)
{
    static const QRegularExpression loopbackV4(QStringLiteral("^127(\\.(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])){3}$"));
    return host == QLatin1String("localhost") || host == QLatin1String("::1") || loopbackV4.match(host).hasMatch();
}

} // namespace

ServiceConfiguration ServiceConfiguration::load()
{
    const QString path = userFilePath();
    QFile file(path);
    // No user file is the usual case and stays silent; a file that exists but cannot be opened
    // gives a warning instead.
    if (!file.exists())
        return ServiceConfiguration(shippedValues());
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(services) << "service configuration:" << path << "cannot be read - using the shipped values";
        return ServiceConfiguration(shippedValues());
    }
    return ServiceConfiguration(merged(shippedValues(), file.readAll(), path));
}

ServiceConfiguration ServiceConfiguration::withOverrides(std::string_view json)
{
    const QByteArray bytes(json.data(), static_cast<qsizetype>(json.size()));
    return ServiceConfiguration(merged(shippedValues(), bytes, QStringLiteral("the given overrides")));
}

std::string ServiceConfiguration::text(std::string_view key) const
{
    return values_.value(jsonKey(key)).toString().toStdString();
}

bool ServiceConfiguration::flag(std::string_view key) const
{
    return values_.value(jsonKey(key)).toBool();
}

double ServiceConfiguration::number(std::string_view key) const
{
    return values_.value(jsonKey(key)).toDouble();
}

std::string ServiceConfiguration::address(std::string_view key) const
{
    // Read values are normalised again, so a key whose value is not an address, such as a text
    // key, gives an empty string.
    const auto address = normalisedAddress(values_.value(jsonKey(key)).toString());
    return address ? address->toStdString() : std::string();
}

std::vector<std::string> ServiceConfiguration::addressList(std::string_view key) const
{
    std::vector<std::string> addresses;
    // A value that is not an array gives an empty list; non-text entries become empty strings,
    // fail normalisation and are dropped.
    for (const QJsonValue& entry : values_.value(jsonKey(key)).toArray()) {
        if (const auto address = normalisedAddress(entry.toString()))
            addresses.push_back(address->toStdString());
    }
    return addresses;
}

bool ServiceConfiguration::mayCarrySecrets(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && loopbackHttpAllowed_ && isLoopbackHost(url.host());
}

} // namespace quorvel::platform
