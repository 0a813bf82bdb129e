#pragma once

#include "shell/credentials/CredentialKeyring.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/credentials/FileCredentialStore.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace quorvel::shell {

// Credentials in the desktop keyring, as one entry holding all of them, so that one read at start
// finds every key. Loading reads the entry and writes it straight back, so a keyring that cannot store
// (no default collection, a locked one the user does not open, a refused write) shows at start and not
// at the first sign-in; a keyring whose default collection logout forgets counts as one that cannot.
// Such a keyring gives way to the fallback file when there is one, what it could still read written
// into the file at once under the file's values; otherwise the store is unavailable. A keyring that
// keeps them takes in what the fallback file holds with that first write (mergedCredentials), and the
// file is removed once the keyring has kept it: all in one entry, the keyring keeps every value or
// none. A write the keyring refuses later goes to the file, which then takes every write to the end of
// the session.
// Writes run one at a time on the main thread, each carrying the newest set.
class KeyringCredentialStore final : public CredentialStore {
public:
    explicit KeyringCredentialStore(std::shared_ptr<CredentialKeyring> keyring,
                                    std::optional<std::filesystem::path> fallbackFile = std::nullopt);
    ~KeyringCredentialStore() override;

    void load(Loaded done) override;

protected:
    void persist(const CredentialSet& set, Kept kept) override;

private:
    void readAnswered(Values values, Loaded done);
    void storedAtStart(Values keyringValues, PrivateCredentialFile::Contents file, Values stored, Loaded done);
    void keyringCannotStore(const QString& why, Values keyringValues, const PrivateCredentialFile::Contents& file,
                            const Loaded& done);
    PrivateCredentialFile::Contents fallbackContents() const;
    void removeMovedFile(std::size_t moved) const;

    struct Writer;
    std::shared_ptr<CredentialKeyring> keyring_;
    std::optional<std::filesystem::path> fallbackFile_;
    std::shared_ptr<Writer> writer_;
};

} // namespace quorvel::shell
