#pragma once

#include "app/shared/ShellPort.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

// Stand-ins for the desktop's opener program: scripts in a folder of their own
// that record the target they were given and end as the test says.
namespace apptest {

class FakeOpeners {
public:
    enum class Outcome {
        Opens,   // exits 0
        Fails,   // exits 3, as the opener does when no program opens the target
        Crashes, // killed by a signal
        Missing, // no such program
    };
    static constexpr Outcome AllOutcomes[] = {Outcome::Opens, Outcome::Fails, Outcome::Crashes,
                                              Outcome::Missing};
    static const char* Name(Outcome outcome);

    FakeOpeners();
    // The path of the opener that ends with `outcome`.
    QString program(Outcome outcome) const;
    // The targets the openers were given, in order.
    QStringList targets() const;
    void clearTargets();
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Writes a shell script the owner may run; false when it could not.
bool WriteScript(const QString& path, const QByteArray& body);

// Handles events until every opener of `shell` ended and its end was told;
// false when `limit` passed first.
bool WaitForOpeners(const app::DesktopShell& shell,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace apptest
