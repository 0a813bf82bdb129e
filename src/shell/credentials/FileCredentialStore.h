#pragma once

#include "shell/credentials/CredentialStore.h"

#include "platform/SerialQueue.h"

#include <filesystem>

namespace quorvel::shell {

// The stored form, shared by the file and the keyring: a JSON object of texts, where the file adds a
// null for each removed key (a reader that knows only texts passes over it).
std::string serializedCredentials(const CredentialSet& set);
std::optional<CredentialSet> parsedCredentials(std::string_view text);

// What a start whose keyring can store holds: the keyring's values, the file's over them (the file is
// written only while the keyring cannot keep them, so its values came later) and the file's removals
// taken out.
CredentialValues mergedCredentials(CredentialValues keyring, const CredentialSet& file);

// One JSON file of mode 0600 holding every credential: read at once, replaced whole on a queue of its
// own. A symbolic link or anything but a regular file in its place is refused.
class PrivateCredentialFile {
public:
    explicit PrivateCredentialFile(std::filesystem::path file);
    ~PrivateCredentialFile();

    enum class Found { Missing, Read, Damaged, Refused };
    struct Contents {
        Found found = Found::Missing;
        CredentialSet set;  // what a Read file holds, else empty
    };

    const std::filesystem::path& path() const { return file_; }
    // A damaged file reads as empty and is kept for the user to look at, until a write replaces it.
    Contents contents() const;
    // False, with a warning, when the file stays.
    bool remove();
    // `kept` (may be empty) runs on the main thread once the file is replaced, or could not be.
    void save(const CredentialSet& set, CredentialStore::Kept kept);
    void waitUntilWritten();

private:
    std::filesystem::path file_;
    platform::SerialQueue queue_{"credentials_queue"};
};

// Credentials in the file alone, for sessions whose keyring cannot store.
class FileCredentialStore final : public CredentialStore {
public:
    explicit FileCredentialStore(std::filesystem::path file);

    void load(Loaded done) override;
    void waitUntilWritten() { file_.waitUntilWritten(); }

protected:
    void persist(const CredentialSet& set, Kept kept) override;

private:
    PrivateCredentialFile file_;
};

} // namespace quorvel::shell
