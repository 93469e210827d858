#include "app/online/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QLoggingCategory>
#include <QPointer>

namespace app {
namespace {

Q_LOGGING_CATEGORY(secretStoreLog, "quztool.secretstore")

// Starts a job that deletes itself once finished and notes a failure, other
// than a missing entry, in the log. The secret never appears in the note.
void Start(QKeychain::Job* job, const QString& key, std::function<void(QKeychain::Job&)> finished = {}) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a file in place of the store
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished,
                     [key, finished = std::move(finished)](QKeychain::Job* done) {
                         if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound)
                             qCInfo(secretStoreLog) << "the desktop's secret store did not answer for" << key
                                                    << ":" << done->errorString();
                         if (finished)
                             finished(*done);
                     });
    job->start();
}

} // namespace

void DesktopSecretStore::read(const QString& key, QObject* receiver, ReadDone done) {
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    QPointer<QObject> alive(receiver);
    const bool watched = receiver != nullptr;
    Start(job, key, [alive, watched, done = std::move(done)](QKeychain::Job& finished) {
        if (watched && !alive)
            return;
        if (finished.error() != QKeychain::NoError)
            return done(std::nullopt);
        done(static_cast<QKeychain::ReadPasswordJob&>(finished).textData());
    });
}

void DesktopSecretStore::write(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setTextData(secret);
    Start(job, key);
}

void DesktopSecretStore::remove(const QString& key) {
    Start(new QKeychain::DeletePasswordJob(ServiceName), key);
}

} // namespace app
