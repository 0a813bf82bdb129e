#pragma once

#include "shell/CredentialStore.h"

#include <QString>

namespace quorvel::shell {

// Credentials in the desktop keyring (Secret Service, through qtkeychain), as one entry "credentials"
// of the service holding all of them, so that one read at start finds every key. Writes run one at a
// time on the main thread, each carrying the newest set; qtkeychain's plain-file fallback stays off.
class KeyringCredentialStore final : public CredentialStore {
public:
    explicit KeyringCredentialStore(QString service);
    ~KeyringCredentialStore() override;

    void load(Loaded done) override;

protected:
    void persist(const Values& values) override;

private:
    struct Writer;
    QString service_;
    std::shared_ptr<Writer> writer_;
};

} // namespace quorvel::shell
