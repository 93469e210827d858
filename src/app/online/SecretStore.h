#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Secrets the program keeps for the user (the remembered password of the share
// service) in the desktop's secret store, never in a file of its own. The
// store answers later: a read ends with a callback, writes and removals run on
// their own. A machine without a secret store (no desktop session) keeps
// nothing, and callers go on without the secret; they can ask beforehand
// whether there is a store, to tell the user.
namespace app {

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret, or nothing when there is none or the store does not answer;
    // `done` is called once unless `receiver` is gone by then.
    using ReadDone = std::function<void(const std::optional<QString>& secret)>;
    virtual void read(const QString& key, QObject* receiver, ReadDone done) = 0;
    // Keeps `secret` under `key`, in place of what was there.
    virtual void write(const QString& key, const QString& secret) = 0;
    // Forgets the secret under `key`.
    virtual void remove(const QString& key) = 0;
    // Whether the store can keep secrets on this computer; `done` is called
    // once unless `receiver` is gone by then.
    using AvailableDone = std::function<void(bool available)>;
    virtual void checkAvailable(QObject* receiver, AvailableDone done) = 0;
};

// The desktop's secret store through QtKeychain, for the program's service
// name. What the store cannot do is noted in the log, quietly.
class DesktopSecretStore final : public SecretStore {
public:
    static inline const QString ServiceName = QStringLiteral("quztool");

    void read(const QString& key, QObject* receiver, ReadDone done) override;
    void write(const QString& key, const QString& secret) override;
    void remove(const QString& key) override;
    // Asks the store for an entry the program never writes: an answer, found or
    // not, means that there is a store.
    void checkAvailable(QObject* receiver, AvailableDone done) override;
};

} // namespace app
