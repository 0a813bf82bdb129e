/*
 * Keeps UserDefaults values in a QSettings file as text of the form "<tag>:<body>": encode()
 * writes the tag for each kind of value and decode() reads it back. stored(), store(), erase() and
 * synchronize() each take the mutex, since they share the one QSettings object. Both constructors
 * prepare the settings file's directory and mode before any value is written.
 */
#include "platform/SettingsUserDefaults.h"

#include "platform/Overloaded.h"
#include "platform/PrivateFile.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>

namespace quorvel::platform {
namespace {
QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// A dictionary whose values are not all texts is some other kind of value: nothing.
Value decodeDictionary(const QString& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    if (!document.isObject())
        return std::monostate{};
    TextDictionary dictionary;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::monostate{};
        dictionary.emplace(it.key().toStdString(), it.value().toString().toStdString());
    }
    return dictionary;
}
} // namespace

SettingsUserDefaults::SettingsUserDefaults()
{
    makeFilePrivate();
}

SettingsUserDefaults::SettingsUserDefaults(const QString& fileName)
    : settings_(fileName, QSettings::IniFormat)
{
    makeFilePrivate();
}

void SettingsUserDefaults::makeFilePrivate()
{
    // Created 0600 before QSettings first writes it; its atomic saves keep the file's mode.
    const std::filesystem::path file = settings_.fileName().toStdString();
    // A failure to create the directories goes into this error code instead of throwing.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    makePrivateFile(file);
}

void SettingsUserDefaults::synchronize()
{
    std::lock_guard lock(mutex_);
    settings_.sync();
}

QString SettingsUserDefaults::encode(const Value& value)
{
    // For example true gives "b:1", 42 gives "i:42" and an empty value gives "n:". Doubles use 17
    // significant digits so the text reads back as the same double, and timestamps keep whole
    // milliseconds since the epoch, dropping anything finer.
    return std::visit(Overloaded{
        [](std::monostate) { return QStringLiteral("n:"); },
        [](bool b) { return QStringLiteral("b:") + (b ? "1" : "0"); },
        [](std::int64_t i) { return QStringLiteral("i:") + QString::number(i); },
        [](double d) { return QStringLiteral("d:") + QString::number(d, 'g', 17); },
        [](const std::string& s) { return QStringLiteral("s:") + QString::fromStdString(s); },
        [](Timestamp t) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
            return QStringLiteral("t:") + QString::number(ms);
        },
        [](const std::vector<std::uint8_t>& bytes) {
            const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
            // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing.
            return QStringLiteral("x:") + QString::fromLatin1(raw.toBase64());
        },
        [](const TextDictionary& dictionary) {
            QJsonObject object;
            for (const auto& [key, text] : dictionary)
                object.insert(QString::fromStdString(key), QString::fromStdString(text));
            return QStringLiteral("m:") + QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        },
    }, value);
}

Value SettingsUserDefaults::decode(const QString& text)
{
    // Text without a one-letter tag and a colon, such as "hello" or "ab:c", is returned whole as a
    // string. An unknown tag, and "n:", give an empty value.
    if (text.size() < 2 || text[1] != QLatin1Char(':'))
        return std::string(text.toStdString());  // written by something else: keep it as text
    const QString body = text.mid(2);
    switch (text[0].toLatin1()) {
    case 'b': return body == QLatin1String("1");
    // toLongLong() gives 0 for text it cannot parse, so a damaged body reads as 0 instead of
    // failing.
    case 'i': return static_cast<std::int64_t>(body.toLongLong());
    case 'd': return body.toDouble();
    case 's': return body.toStdString();
    case 't': return Timestamp(std::chrono::milliseconds(body.toLongLong()));
    case 'x': {
        const QByteArray raw = QByteArray::fromBase64(body.toLatin1());
        return std::vector<std::uint8_t>(raw.begin(), raw.end());
    }
    case 'm': return decodeDictionary(body);
    default: return std::monostate{};
    }
}

std::optional<Value> SettingsUserDefaults::stored(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    const QVariant raw = settings_.value(keyText(key));
    // An absent key gives nullopt, unlike a stored empty value, which decodes to std::monostate.
    if (!raw.isValid())
        return std::nullopt;
    return decode(raw.toString());
}

void SettingsUserDefaults::store(std::string_view key, Value value)
{
    std::lock_guard lock(mutex_);
    const QString name = keyText(key);
    const QString text = encode(value);
    // A value set again as it is stays out of the next save: every start sets the same flags, and a
    // file with nothing new is not rewritten (nor flushed to disk) on synchronize.
    if (const QVariant current = settings_.value(name); current.isValid() && current.toString() == text)
        return;
    settings_.setValue(name, text);
}

void SettingsUserDefaults::erase(std::string_view key)
{
    std::lock_guard lock(mutex_);
    settings_.remove(keyText(key));
}

} // namespace quorvel::platform
