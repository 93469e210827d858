#pragma once

#include "app/online/SecretStore.h"

#include <QHash>
#include <QString>

namespace apptest {

// A secret store in memory. When not `available` it answers nothing and keeps
// nothing, as on a machine without a desktop session.
class FakeSecretStore : public app::SecretStore {
public:
    void read(const QString& key, QObject* receiver, ReadDone done) override;
    void write(const QString& key, const QString& secret) override;
    void remove(const QString& key) override;
    void checkAvailable(QObject* receiver, AvailableDone done) override;

    bool available = true;
    QHash<QString, QString> secrets;
    int reads = 0;
};

} // namespace apptest
