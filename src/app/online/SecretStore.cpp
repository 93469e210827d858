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

// Reads `key`; `finished` is called unless `receiver` was given and is gone.
void StartRead(const QString& key, QObject* receiver,
               std::function<void(QKeychain::ReadPasswordJob&)> finished) {
    QPointer<QObject> alive(receiver);
    const bool watched = receiver != nullptr;
    Start(new QKeychain::ReadPasswordJob(DesktopSecretStore::ServiceName), key,
          [alive, watched, finished = std::move(finished)](QKeychain::Job& job) {
              if (!watched || alive)
                  finished(static_cast<QKeychain::ReadPasswordJob&>(job));
          });
}

} // namespace

void DesktopSecretStore::read(const QString& key, QObject* receiver, ReadDone done) {
    StartRead(key, receiver, [done = std::move(done)](QKeychain::ReadPasswordJob& job) {
        if (job.error() != QKeychain::NoError)
            return done(std::nullopt);
        done(job.textData());
    });
}

void DesktopSecretStore::checkAvailable(QObject* receiver, AvailableDone done) {
    StartRead(QStringLiteral("store-check"), receiver,
              [done = std::move(done)](QKeychain::ReadPasswordJob& job) {
                  done(job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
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
