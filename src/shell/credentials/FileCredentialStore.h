#pragma once

#include "shell/credentials/CredentialStore.h"

#include "platform/SerialQueue.h"

#include <filesystem>

namespace quorvel::shell {

using CredentialValues = std::map<std::string, std::string, std::less<>>;

// The stored form, shared by the file and the keyring: a JSON object of texts.
std::string serializedCredentials(const CredentialValues& values);
std::optional<CredentialValues> parsedCredentials(std::string_view text);

// One JSON file of mode 0600 holding every credential: read at once, replaced whole on a queue of its
// own. A symbolic link or anything but a regular file in its place is refused.
class PrivateCredentialFile {
public:
    explicit PrivateCredentialFile(std::filesystem::path file);
    ~PrivateCredentialFile();

    enum class Found { Missing, Read, Damaged, Refused };
    struct Contents {
        Found found = Found::Missing;
        CredentialValues values;  // what a Read file holds, else empty
    };

    const std::filesystem::path& path() const { return file_; }
    Contents contents() const;
    // The stored set (empty when missing or damaged, a damaged file is kept for the user to look at);
    // none when the file is refused.
    std::optional<CredentialValues> read() const;
    // False, with a warning, when the file stays.
    bool remove();
    // `kept` (may be empty) runs on the main thread once the file is replaced, or could not be.
    void save(const CredentialValues& values, CredentialStore::Kept kept);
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
    void persist(const Values& values, Kept kept) override;

private:
    PrivateCredentialFile file_;
};

} // namespace quorvel::shell
