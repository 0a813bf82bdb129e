#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace quorvel::shell {

// The keyring as the credential store uses it: the one entry holding every credential, and whether
// what the keyring stores now outlives the session. Every answer comes later, on the main thread.
class CredentialKeyring {
public:
    struct Entry {
        enum class Found { Text, Missing, Unreadable };
        Found found = Found::Missing;
        std::string text;  // the entry, when found
        QString why;       // the keyring's reason, when unreadable
    };
    using Read = std::function<void(Entry entry)>;
    using Written = std::function<void(bool kept, const QString& why)>;
    using Persistence = std::function<void(bool outlivesSession)>;

    virtual ~CredentialKeyring() = default;

    virtual void read(Read done) = 0;
    virtual void write(std::string text, Written done) = 0;
    // False when new items land in a collection that logout forgets, or when the keyring cannot say.
    virtual void storesBeyondSession(Persistence done) = 0;

    // The session's Secret Service, the entry "credentials" of `service`.
    static std::shared_ptr<CredentialKeyring> makeSecretService(QString service);
};

} // namespace quorvel::shell
