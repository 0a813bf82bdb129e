/*
 * The JSON stored form of a credential set, the merge of a file into keyring values, and a
 * credential file written on its own serial queue. serializedCredentials writes removals as nulls
 * and then values, and parsedCredentials reverses that, skipping other JSON types.
 * PrivateCredentialFile reads synchronously and saves on its queue, each save carrying the whole
 * set. FileCredentialStore loads it once and persists every change through it.
 */
#include "shell/credentials/FileCredentialStore.h"

#include "platform/MainQueue.h"
#include "platform/PrivateFile.h"
#include "platform/Trace.h"

#include <nlohmann/json.hpp>

#include <QtGlobal>

namespace quorvel::shell {

std::string serializedCredentials(const CredentialSet& set)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& key : set.removed)
        object[key] = nullptr;
    for (const auto& [key, value] : set.values)
        object[key] = value;
    // Compact output without ASCII escaping; invalid UTF-8 is replaced instead of throwing.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<CredentialSet> parsedCredentials(std::string_view text)
{
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // the result is none.
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())
        return std::nullopt;
    CredentialSet set;
    for (const auto& [key, value] : object.items()) {
        // Numbers, booleans, arrays and nested objects are dropped. Example:
        // {"a":"x","b":null,"c":1} gives values {a: x} and removed {b}.
        if (value.is_string())
            set.values.emplace(key, value.get<std::string>());
        else if (value.is_null())
            set.removed.insert(key);
    }
    return set;
}

CredentialValues mergedCredentials(CredentialValues keyring, const CredentialSet& file)
{
    // Removals first, then values, so a key in both keeps the file's value. Example: keyring {a:1,
    // b:2} with file values {b:3} and removed {a} gives {b:3}.
    for (const auto& key : file.removed)
        keyring.erase(key);
    for (const auto& [key, value] : file.values)
        keyring.insert_or_assign(key, value);
    return keyring;
}

PrivateCredentialFile::PrivateCredentialFile(std::filesystem::path file) : file_(std::move(file)) {}

PrivateCredentialFile::~PrivateCredentialFile()
{
    queue_.shutdown();
}

PrivateCredentialFile::Contents PrivateCredentialFile::contents() const
{
    const platform::PrivateFileContents read = platform::readPrivateFile(file_);
    // A refused file gives an empty set, and the store then loads as unavailable.
    if (read.refused) {
        qWarning("credentials: %s is not a private regular file; no credential is read or kept", file_.c_str());
        return {Found::Refused, {}};
    }
    // A missing file gives default Contents: Found::Missing with an empty set.
    if (!read.contents)
        return {};
    if (auto set = parsedCredentials(*read.contents))
        return {Found::Read, std::move(*set)};
    // The damaged file stays until the first write replaces it.
    qWarning("credentials: %s is not readable as credentials; starting empty", file_.c_str());
    return {Found::Damaged, {}};
}

bool PrivateCredentialFile::remove()
{
    // Saves already queued finish first, so none of them writes the file back after it is removed.
    queue_.waitUntilIdle();
    std::error_code error;
    // The error_code form does not throw, and a file that is already gone is not an error.
    std::filesystem::remove(file_, error);
    if (error)
        qWarning("credentials: cannot remove %s: %s", file_.c_str(), error.message().c_str());
    return !error;
}

void PrivateCredentialFile::save(const CredentialSet& set, CredentialStore::Kept kept)
{
    // The text is serialized now, on the caller's thread while the store still holds its lock, so
    // the queued task writes a snapshot; later changes queue their own saves.
    queue_.post([file = file_, text = serializedCredentials(set), kept = std::move(kept)] {
        const bool written = platform::writePrivateFile(file, text);
        if (!written)
            qWarning("credentials: cannot write %s", file.c_str());
        // kept learns the result on the main thread whether or not the write succeeded.
        if (kept)
            platform::postToMain([kept, written] { kept(written); });
    });
}

void PrivateCredentialFile::waitUntilWritten()
{
    queue_.waitUntilIdle();
}

FileCredentialStore::FileCredentialStore(std::filesystem::path file) : file_(std::move(file)) {}

void FileCredentialStore::load(Loaded done)
{
    PrivateCredentialFile::Contents read = file_.contents();
    // Missing and Damaged files both load as available with an empty set; only Refused makes the
    // store unavailable.
    const bool available = read.found != PrivateCredentialFile::Found::Refused;
    if (available)
        loaded(std::move(read.set.values), std::move(read.set.removed));
    else
        unavailable();
    // The read is synchronous, but done is still posted to run on the main thread.
    if (done)
        platform::postToMain([done, available] { done(available); });
}

void FileCredentialStore::persist(const CredentialSet& set, Kept kept)
{
    file_.save(set, std::move(kept));
}

} // namespace quorvel::shell
