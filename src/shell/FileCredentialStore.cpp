/*
 * Keeps credentials in a private JSON file. load reads the file at once on the caller's thread and
 * passes the result to loaded() or unavailable(). persist serializes the set at call time and
 * writes it on the store's own serial queue. waitUntilWritten blocks until the queued writes have
 * run, and the destructor shuts the queue down.
 */
#include "shell/FileCredentialStore.h"

#include "platform/MainQueue.h"
#include "platform/PrivateFile.h"
#include "platform/Trace.h"

#include <nlohmann/json.hpp>

#include <QtGlobal>

namespace quorvel::shell {

std::string serializedCredentials(const std::map<std::string, std::string, std::less<>>& values)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values)
        object[key] = value;
    // Invalid UTF-8 in a key or value is replaced instead of throwing, so serializing never fails
    // on encoding.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::map<std::string, std::string, std::less<>>> parsedCredentials(std::string_view text)
{
    // Without exceptions, bad text parses to a discarded value, which fails the object check below
    // and gives none.
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())
        return std::nullopt;
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [key, value] : object.items()) {
        // Members that are not strings are dropped: {"a":"x","b":2} keeps only a.
        if (value.is_string())
            values.emplace(key, value.get<std::string>());
    }
    return values;
}

FileCredentialStore::FileCredentialStore(std::filesystem::path file) : file_(std::move(file)) {}

FileCredentialStore::~FileCredentialStore()
{
    queue_.shutdown();
}

void FileCredentialStore::load(Loaded done)
{
    const platform::PrivateFileContents read = platform::readPrivateFile(file_);
    bool available = !read.refused;
    if (!available) {
        qWarning("credentials: %s is not a private regular file; no credential is read or kept", file_.c_str());
        unavailable();
    } else if (!read.contents) {
        loaded({});
    } else if (auto values = parsedCredentials(*read.contents)) {
        loaded(std::move(*values));
    } else {
        // A damaged file is kept for the user to look at; the store starts empty and replaces it.
        qWarning("credentials: %s is not readable as credentials; starting empty", file_.c_str());
        loaded({});
    }
    if (done)
        platform::postToMain([done, available] { done(available); });
}

void FileCredentialStore::waitUntilWritten()
{
    queue_.waitUntilIdle();
}

void FileCredentialStore::persist(const Values& values)
{
    // The text is built here, at call time, so the queued write carries the set as it was when
    // persist was called.
    queue_.post([file = file_, text = serializedCredentials(values)] {
        if (!platform::writePrivateFile(file, text))
            qWarning("credentials: cannot write %s", file.c_str());
    });
}

} // namespace quorvel::shell
