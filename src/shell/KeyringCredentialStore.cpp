/*
 * Keeps every credential in one keyring entry through qtkeychain. load starts an asynchronous
 * read. Its finished handler holds the store only weakly and passes the parsed map to loaded(), an
 * empty map for a missing or unreadable entry, or unavailable() when the keyring fails, then calls
 * done. persist serializes the set and, on the main queue, makes it the Writer's pending text. The
 * Writer runs one write job at a time, and each job's handler starts the next with whatever text
 * is then pending.
 */
#include "shell/KeyringCredentialStore.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "shell/FileCredentialStore.h"

#include <qt6keychain/keychain.h>

#include <optional>
#include <utility>

namespace quorvel::shell {
namespace {
const QString kEntry = QStringLiteral("credentials");
}

// The newest set waiting to be written and whether a write is running; main thread only.
struct KeyringCredentialStore::Writer : std::enable_shared_from_this<Writer> {
    QString service;
    std::optional<QString> pending;
    bool writing = false;

    void writeNext()
    {
        // A running write or nothing pending stops here. The running job's handler takes the
        // pending text when it finishes, so sets posted in the meantime collapse into the newest
        // one.
        if (writing || !pending)
            return;
        writing = true;
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setInsecureFallback(false);
        job->setKey(kEntry);
        job->setTextData(*std::exchange(pending, std::nullopt));
        // The handler holds the Writer by shared pointer, so the Writer lives until its last job
        // finishes, even after the store is gone.
        QObject::connect(job, &QKeychain::Job::finished, job, [self = shared_from_this()](QKeychain::Job* done) {
            if (done->error() != QKeychain::NoError)
                qWarning("credentials: the keyring refused a write: %s", qPrintable(done->errorString()));
            self->writing = false;
            self->writeNext();
        });
        job->start();
    }
};

KeyringCredentialStore::KeyringCredentialStore(QString service)
    : service_(std::move(service)), writer_(std::make_shared<Writer>())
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
        // If the store is destroyed before the read finishes, the result is dropped and done is
        // never called.
        const auto self = std::static_pointer_cast<KeyringCredentialStore>(weak.lock());
        if (!self)
            return;
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        bool available = true;
        if (read->error() == QKeychain::EntryNotFound) {
            self->loaded({});
        } else if (read->error() != QKeychain::NoError) {
            qWarning("credentials: the keyring is not available (%s); no credential is read or kept",
                     qPrintable(read->errorString()));
            self->unavailable();
            available = false;
        } else if (auto values = parsedCredentials(read->textData().toStdString())) {
            self->loaded(std::move(*values));
        } else {
            qWarning("credentials: the keyring entry is not readable as credentials; starting empty");
            self->loaded({});
        }
        if (done)
            done(available);
    });
    job->start();
}

void KeyringCredentialStore::persist(const Values& values)
{
    platform::postToMain([writer = writer_, text = QString::fromStdString(serializedCredentials(values))] {
        writer->pending = text;
        writer->writeNext();
    });
}

} // namespace quorvel::shell
