#include "shell/credentials/KeyringCredentialStore.h"

#include "platform/MainQueue.h"
#include "shell/credentials/FileCredentialStore.h"

#include <qt6keychain/keychain.h>

#include <utility>
#include <vector>

namespace quorvel::shell {
namespace {
const QString kEntry = QStringLiteral("credentials");
}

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
    if (!readable) {
        keyringCannotStore(why, done);
        return;
    }
    // The set goes straight back: only a keyring that keeps it is used.
    const Values written = values;
    writer_->save(written, [weak = weak_from_this(), values = std::move(values), done](bool kept) mutable {
        const auto self = std::static_pointer_cast<KeyringCredentialStore>(weak.lock());
        if (!self)
            return;
        if (!kept) {
            self->keyringCannotStore(QStringLiteral("it refused a write"), done);
            return;
        }
        qInfo("credentials: kept in the desktop keyring");
        self->loaded(std::move(values));
        if (done)
            done(true);
    });
}

void KeyringCredentialStore::keyringCannotStore(const QString& why, const Loaded& done)
{
    bool available = false;
    if (!fallbackFile_) {
        qWarning("credentials: the keyring is not available (%s); no credential is read or kept", qPrintable(why));
        unavailable();
    } else {
        writer_->file = std::make_unique<PrivateCredentialFile>(*fallbackFile_);
        qWarning("credentials: the keyring cannot store (%s); keeping them in %s, readable by this user only",
                 qPrintable(why), fallbackFile_->c_str());
        if (std::optional<CredentialValues> values = writer_->file->read()) {
            loaded(std::move(*values));
            available = true;
        } else {
            unavailable();
        }
    }
    if (done)
        done(available);
}

void KeyringCredentialStore::persist(const Values& values, Kept kept)
{
    platform::postToMain([writer = writer_, values, kept = std::move(kept)]() mutable {
        writer->save(values, std::move(kept));
    });
}

} // namespace quorvel::shell
