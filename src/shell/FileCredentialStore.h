#pragma once

#include "shell/CredentialStore.h"

#include "platform/SerialQueue.h"

#include <filesystem>

namespace quorvel::shell {

// Credentials in one JSON file of mode 0600, for sessions without a Secret Service. The file is
// replaced whole on a queue of its own; a symbolic link in its place makes the store unavailable.
class FileCredentialStore final : public CredentialStore {
public:
    explicit FileCredentialStore(std::filesystem::path file);
    ~FileCredentialStore() override;

    void load(Loaded done) override;
    void waitUntilWritten();

protected:
    void persist(const Values& values) override;

private:
    std::filesystem::path file_;
    platform::SerialQueue queue_{"credentials_queue"};
};

// The stored form, shared by the file and the keyring: a JSON object of texts.
std::string serializedCredentials(const std::map<std::string, std::string, std::less<>>& values);
std::optional<std::map<std::string, std::string, std::less<>>> parsedCredentials(std::string_view text);

} // namespace quorvel::shell
