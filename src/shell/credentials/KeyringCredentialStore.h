#pragma once

#include "shell/credentials/CredentialStore.h"
#include "shell/credentials/FileCredentialStore.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace quorvel::shell {

// Credentials in the desktop keyring (Secret Service, through qtkeychain), as one entry "credentials"
// of the service holding all of them, so that one read at start finds every key. Loading reads the
// entry and writes it straight back, so a keyring that cannot store (no default collection, a locked
// one the user does not open, a refused write) shows at start and not at the first sign-in. Such a
// keyring gives way to the fallback file when there is one, what it could still read kept under the
// file's values; otherwise the store is unavailable. A keyring that stores takes in what the fallback
// file holds with that first write, the file's values winning, and the file is removed once the
// keyring has kept it: all in one entry, the keyring keeps every value or none.
// Writes run one at a time on the main thread, each carrying the newest set; qtkeychain's own
// plain-file fallback stays off.
class KeyringCredentialStore final : public CredentialStore {
public:
    explicit KeyringCredentialStore(QString service, std::optional<std::filesystem::path> fallbackFile = std::nullopt);
    ~KeyringCredentialStore() override;

    void load(Loaded done) override;

protected:
    void persist(const Values& values, Kept kept) override;

private:
    void readAnswered(bool readable, const QString& why, Values values, Loaded done);
    void keyringCannotStore(const QString& why, Values keyringValues, const PrivateCredentialFile::Contents& file,
                            const Loaded& done);
    PrivateCredentialFile::Contents fallbackContents() const;
    void removeMovedFile(std::size_t moved) const;

    struct Writer;
    QString service_;
    std::optional<std::filesystem::path> fallbackFile_;
    std::shared_ptr<Writer> writer_;
};

} // namespace quorvel::shell
