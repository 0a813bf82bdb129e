#include "shell/credentials/KeyringCredentialStore.h"

#include "platform/MainQueue.h"
#include "shell/credentials/FileCredentialStore.h"

#include <qt6keychain/keychain.h>

#include <utility>
#include <vector>

namespace quorvel::shell {
namespace {

const QString kEntry = QStringLiteral("credentials");

// The file is written only while the keyring cannot store, and a start whose keyring stores empties
// it: where both hold a key, the file's value came later.
CredentialValues withNewerValues(CredentialValues keyring, const CredentialValues& file)
{
    for (const auto& [key, value] : file)
        keyring.insert_or_assign(key, value);
    return keyring;
}

} // namespace

// Main thread only. The newest set waiting for the keyring and the answers waiting with it; once the
// keyring could not store, the fallback file takes every set instead.
struct KeyringCredentialStore::Writer : std::enable_shared_from_this<Writer> {
    QString service;
    std::unique_ptr<PrivateCredentialFile> file;
    std::optional<QString> pending;
    std::vector<Kept> waiting;
    bool writing = false;

    void save(const CredentialValues& values, Kept kept)
    {
        if (file) {
            file->save(values, std::move(kept));
            return;
        }
        pending = QString::fromStdString(serializedCredentials(values));
        if (kept)
            waiting.push_back(std::move(kept));
        writeNext();
    }

    void writeNext()
    {
        if (writing || !pending)
            return;
        writing = true;
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setInsecureFallback(false);
        job->setKey(kEntry);
        job->setTextData(*std::exchange(pending, std::nullopt));
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [self = shared_from_this(), answers = std::exchange(waiting, {})](QKeychain::Job* done) {
                             const bool kept = done->error() == QKeychain::NoError;
                             if (!kept)
                                 qWarning("credentials: the keyring refused a write: %s",
                                          qPrintable(done->errorString()));
                             self->writing = false;
                             for (const Kept& answer : answers)
                                 answer(kept);
                             self->writeNext();
                         });
        job->start();
    }
};

KeyringCredentialStore::KeyringCredentialStore(QString service, std::optional<std::filesystem::path> fallbackFile)
    : service_(std::move(service)), fallbackFile_(std::move(fallbackFile)), writer_(std::make_shared<Writer>())
{
    writer_->service = service_;
}

KeyringCredentialStore::~KeyringCredentialStore() = default;

void KeyringCredentialStore::load(Loaded done)
{
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setInsecureFallback(false);
    job->setKey(kEntry);
    QObject::connect(job, &QKeychain::Job::finished, job, [weak = weak_from_this(), done](QKeychain::Job* finished) {
        const auto self = std::static_pointer_cast<KeyringCredentialStore>(weak.lock());
        if (!self)
            return;
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (read->error() == QKeychain::EntryNotFound) {
            self->readAnswered(true, {}, {}, done);
        } else if (read->error() != QKeychain::NoError) {
            self->readAnswered(false, read->errorString(), {}, done);
        } else if (auto values = parsedCredentials(read->textData().toStdString())) {
            self->readAnswered(true, {}, std::move(*values), done);
        } else {
            qWarning("credentials: the keyring entry is not readable as credentials; starting empty");
            self->readAnswered(true, {}, {}, done);
        }
    });
    job->start();
}

void KeyringCredentialStore::readAnswered(bool readable, const QString& why, Values values, Loaded done)
{
    PrivateCredentialFile::Contents file = fallbackContents();
    if (!readable) {
        keyringCannotStore(why, {}, file, done);
        return;
    }
    // The set goes straight back, the file's values with it: only a keyring that keeps it is used, and
    // the file goes once the keyring holds all it had.
    const bool moving = file.found == PrivateCredentialFile::Found::Read;
    Values stored = withNewerValues(values, file.values);
    writer_->save(stored, [weak = weak_from_this(), keyringValues = std::move(values), file = std::move(file),
                           stored, moving, done](bool kept) mutable {
        const auto self = std::static_pointer_cast<KeyringCredentialStore>(weak.lock());
        if (!self)
            return;
        if (!kept) {
            self->keyringCannotStore(QStringLiteral("it refused a write"), std::move(keyringValues), file, done);
            return;
        }
        qInfo("credentials: kept in the desktop keyring");
        self->loaded(std::move(stored));
        if (moving)
            self->removeMovedFile(file.values.size());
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
        writer_->file = std::make_unique<PrivateCredentialFile>(*fallbackFile_);
        qWarning("credentials: the keyring cannot store (%s); keeping them in %s, readable by this user only",
                 qPrintable(why), fallbackFile_->c_str());
        if (file.found == PrivateCredentialFile::Found::Refused) {
            unavailable();
        } else {
            // What the keyring could still read stays for this session; the file's values are the newer.
            loaded(withNewerValues(std::move(keyringValues), file.values));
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

void KeyringCredentialStore::persist(const Values& values, Kept kept)
{
    platform::postToMain([writer = writer_, values, kept = std::move(kept)]() mutable {
        writer->save(values, std::move(kept));
    });
}

} // namespace quorvel::shell
