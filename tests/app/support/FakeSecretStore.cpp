/*
 * Keeps secrets in a hash and answers reads and availability checks through a queued call on the
 * receiver, so the caller hears back only after its own call has returned. Writes and removals
 * take effect only while the store is available.
 */
#include "app/support/FakeSecretStore.h"

#include <QPointer>

namespace apptest {

void FakeSecretStore::read(const QString& key, QObject* receiver, ReadDone done) {
    ++reads;
    std::optional<QString> secret;
    // An unavailable store and an unknown key give the same answer: an empty optional.
    if (available && secrets.contains(key))
        secret = secrets.value(key);
    // A store answers later, as the desktop's does.
    QPointer<QObject> alive(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [alive, secret, done = std::move(done)] {
            // The QPointer reads null once the receiver is destroyed, so done is skipped for a
            // receiver that is already gone.
            if (alive)
                done(secret);
        },
        Qt::QueuedConnection);
}

void FakeSecretStore::checkAvailable(QObject* receiver, AvailableDone done) {
    QPointer<QObject> alive(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [alive, available = available, done = std::move(done)] {
            if (alive)
                done(available);
        },
        Qt::QueuedConnection);
}

void FakeSecretStore::write(const QString& key, const QString& secret) {
    if (available)
        secrets.insert(key, secret);
}

void FakeSecretStore::remove(const QString& key) {
    if (available)
        secrets.remove(key);
}

} // namespace apptest
