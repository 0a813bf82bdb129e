#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorvel::shell {

using CredentialValues = std::map<std::string, std::string, std::less<>>;
using CredentialKeys = std::set<std::string, std::less<>>;

// Every credential as it stands, and the keys removed while a keyring may still hold them: the private
// file names those so that its merge into the keyring does not bring them back.
struct CredentialSet {
    CredentialValues values;
    CredentialKeys removed;
};

// The program's secrets by key: pen passwords (penPasswordKey), the login entry ("loginAccountsInfo").
// load() reads them once at start; after that read() answers at once from memory, and write() and
// remove() change memory at once and reach the backend in call order. An empty value is a value:
// read() gives none only for a key that is absent. Thread-safe.
//
// Backends: the desktop keyring (Secret Service through qtkeychain); a 0600 "credentials.json" in the
// data folder while the session's keyring cannot keep them past logout, or after it refused a write,
// moved into the keyring at the next start whose keyring keeps them; memory (tests). A store that can
// neither read nor keep anything is unavailable: reads give none and writes fail.
class CredentialStore : public std::enable_shared_from_this<CredentialStore> {
public:
    using Loaded = std::function<void(bool available)>;
    // Whether the backend kept a write; on the main thread.
    using Kept = std::function<void(bool kept)>;

    virtual ~CredentialStore() = default;

    // Reads the backend; `done` runs on the main thread. Call once, before the first read.
    virtual void load(Loaded done) = 0;

    std::optional<std::string> read(std::string_view key) const;
    // False at once when the store is unavailable. `kept`, when given, learns later whether the
    // backend holds the value: a keyring can still refuse it.
    bool write(std::string_view key, std::string value, Kept kept = {});
    // Marks the key removed even when it is absent here: a keyring unread at start may hold it.
    bool remove(std::string_view key);
    bool isAvailable() const;

    static std::shared_ptr<CredentialStore> makeInMemory();
    static std::shared_ptr<CredentialStore> makeFile(std::filesystem::path file);
    static std::shared_ptr<CredentialStore> makeKeyring(std::string service);
    // The keyring when the session bus has a Secret Service that can store (its load writes once to
    // find out), else the file in the data folder. The log says which.
    static std::shared_ptr<CredentialStore> makeForSession();

protected:
    using Values = CredentialValues;

    // Backends call these from load(): the values read and the removals still to carry, or unavailable.
    void loaded(Values values, CredentialKeys removed = {});
    void unavailable();
    // Hands every change to the backend, with the whole set as it stands after the change: a removed
    // key stays in `removed` until it is written again. `kept` (may be empty) runs on the main thread
    // once the backend has answered.
    virtual void persist(const CredentialSet& set, Kept kept) = 0;

private:
    mutable std::mutex mutex_;
    CredentialSet set_;
    bool available_ = true;
};

} // namespace quorvel::shell
