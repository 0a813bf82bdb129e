#include "shell/credentials/KeyringCredentialStore.h"

#include "platform/MainQueue.h"
#include "shell/credentials/FileCredentialStore.h"

#include <utility>
#include <vector>

namespace quorvel::shell {

// Main thread only. The newest set waiting for the keyring and the answers waiting with it; once the
// keyring cannot keep them, the fallback file takes every set instead.
struct KeyringCredentialStore::Writer : std::enable_shared_from_this<Writer> {
    std::shared_ptr<CredentialKeyring> keyring;
    std::optional<std::filesystem::path> fallbackFile;
    std::unique_ptr<PrivateCredentialFile> file;
    std::optional<CredentialSet> pending;
    std::vector<Kept> waiting;
    bool writing = false;
    // The keyring kept the start's set for good: from then on a refused write goes to the file.
    bool storing = false;

    void useFile() { file = std::make_unique<PrivateCredentialFile>(*fallbackFile); }

    void save(CredentialSet set, Kept kept)
    {
        if (kept)
            waiting.push_back(std::move(kept));
        if (file) {
            file->save(set, answering(std::exchange(waiting, {})));
            return;
        }
        pending = std::move(set);
        writeNext();
    }

    void writeNext()
    {
        if (writing || !pending)
            return;
        if (file) {
            file->save(*std::exchange(pending, std::nullopt), answering(std::exchange(waiting, {})));
            return;
        }
        writing = true;
        CredentialSet set = *std::exchange(pending, std::nullopt);
        std::string text = serializedCredentials({set.values, {}});
        keyring->write(std::move(text), [self = shared_from_this(), set = std::move(set),
                                         answers = std::exchange(waiting, {})](bool kept, const QString& why) mutable {
            self->writing = false;
            if (!kept && self->storing && self->fallbackFile) {
                // The newest set, and the removals the keyring still holds, go to the file.
                qWarning("credentials: the keyring refused a write (%s); keeping them in %s for the rest of the "
                         "session, readable by this user only",
                         qPrintable(why), self->fallbackFile->c_str());
                self->useFile();
                for (Kept& answer : answers)
                    self->waiting.push_back(std::move(answer));
                self->save(self->pending ? *std::exchange(self->pending, std::nullopt) : std::move(set), {});
                return;
            }
            if (!kept)
                qWarning("credentials: the keyring refused a write: %s", qPrintable(why));
            answering(std::move(answers))(kept);
            self->writeNext();
        });
    }

    static Kept answering(std::vector<Kept> answers)
    {
        return [answers = std::move(answers)](bool kept) {
            for (const Kept& answer : answers)
                answer(kept);
        };
    }
};

KeyringCredentialStore::KeyringCredentialStore(std::shared_ptr<CredentialKeyring> keyring,
                                               std::optional<std::filesystem::path> fallbackFile)
    : keyring_(std::move(keyring)), fallbackFile_(std::move(fallbackFile)), writer_(std::make_shared<Writer>())
{
    writer_->keyring = keyring_;
    writer_->fallbackFile = fallbackFile_;
}

KeyringCredentialStore::~KeyringCredentialStore() = default;

void KeyringCredentialStore::load(Loaded done)
{
    keyring_->read([weak = weak_from_this(), done](CredentialKeyring::Entry entry) {
        const auto self = std::static_pointer_cast<KeyringCredentialStore>(weak.lock());
        if (!self)
            return;
        if (entry.found == CredentialKeyring::Entry::Found::Unreadable) {
            self->keyringCannotStore(entry.why, {}, self->fallbackContents(), done);
        } else if (entry.found == CredentialKeyring::Entry::Found::Missing) {
            self->readAnswered({}, done);
        } else if (auto set = parsedCredentials(entry.text)) {
            self->readAnswered(std::move(set->values), done);
        } else {
            qWarning("credentials: the keyring entry is not readable as credentials; starting empty");
            self->readAnswered({}, done);
        }
    });
}

void KeyringCredentialStore::readAnswered(Values values, Loaded done)
{
    // The set goes straight back, the file's values with it: only a keyring that keeps it is used, and
    // the file goes once the keyring holds all it had for good.
    PrivateCredentialFile::Contents file = fallbackContents();
    Values stored = mergedCredentials(values, file.set);
    writer_->save({stored, {}}, [weak = weak_from_this(), keyringValues = std::move(values), file = std::move(file),
                                 stored, done](bool kept) mutable {
        const auto self = std::static_pointer_cast<KeyringCredentialStore>(weak.lock());
        if (!self)
            return;
        if (!kept)
            self->keyringCannotStore(QStringLiteral("it refused a write"), std::move(keyringValues), file, done);
        else
            self->storedAtStart(std::move(keyringValues), std::move(file), std::move(stored), done);
    });
}

void KeyringCredentialStore::storedAtStart(Values keyringValues, PrivateCredentialFile::Contents file, Values stored,
                                           Loaded done)
{
    keyring_->storesBeyondSession([weak = weak_from_this(), keyringValues = std::move(keyringValues),
                                   file = std::move(file), stored = std::move(stored), done](bool lasting) mutable {
        const auto self = std::static_pointer_cast<KeyringCredentialStore>(weak.lock());
        if (!self)
            return;
        if (!lasting) {
            self->keyringCannotStore(QStringLiteral("its default collection is forgotten at logout"),
                                     std::move(keyringValues), file, done);
            return;
        }
        qInfo("credentials: kept in the desktop keyring");
        self->writer_->storing = true;
        self->loaded(std::move(stored));
        if (file.found == PrivateCredentialFile::Found::Read)
            self->removeMovedFile(file.set.values.size() + file.set.removed.size());
        if (done)
            done(true);
    });
}

void KeyringCredentialStore::keyringCannotStore(const QString& why, Values keyringValues,
                                                const PrivateCredentialFile::Contents& file, const Loaded& done)
{
    bool available = false;
    if (!fallbackFile_) {
        qWarning("credentials: the keyring is not available (%s); no credential is read or kept", qPrintable(why));
        unavailable();
    } else {
        writer_->useFile();
        qWarning("credentials: the keyring cannot store (%s); keeping them in %s, readable by this user only",
                 qPrintable(why), fallbackFile_->c_str());
        if (file.found == PrivateCredentialFile::Found::Refused) {
            unavailable();
        } else {
            // What the keyring could still read stays for this session, and goes into the file at once:
            // the collection it came from may be one that logout forgets, such as GNOME Keyring's
            // "session", and be the only copy. The file's values win over it, and its removals stay
            // marked for as long as the keyring may hold those keys.
            CredentialSet set{mergedCredentials(std::move(keyringValues), file.set), file.set.removed};
            loaded(set.values, set.removed);
            if (set.values != file.set.values) {
                // The start answers once the file holds them.
                writer_->save(std::move(set), [done](bool) {
                    if (done)
                        done(true);
                });
                return;
            }
            available = true;
        }
    }
    if (done)
        done(available);
}

PrivateCredentialFile::Contents KeyringCredentialStore::fallbackContents() const
{
    if (!fallbackFile_)
        return {};
    return PrivateCredentialFile(*fallbackFile_).contents();
}

void KeyringCredentialStore::removeMovedFile(std::size_t moved) const
{
    if (PrivateCredentialFile(*fallbackFile_).remove())
        qInfo("credentials: moved %zu from %s into the desktop keyring and removed the file", moved,
              fallbackFile_->c_str());
    else
        qWarning("credentials: moved %zu from %s into the desktop keyring; the file stays and is read again at "
                 "the next start",
                 moved, fallbackFile_->c_str());
}

void KeyringCredentialStore::persist(const CredentialSet& set, Kept kept)
{
    platform::postToMain([writer = writer_, set, kept = std::move(kept)]() mutable {
        writer->save(std::move(set), std::move(kept));
    });
}

} // namespace quorvel::shell
