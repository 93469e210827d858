/*
 * Writes three shell scripts into a temporary folder, one each for Opens, Fails and Crashes;
 * Missing has a path but no script. Each script appends its first argument as a line to
 * targets.txt beside itself, then exits 0, exits 3 or kills itself. targets reads that file back,
 * and clearTargets removes it.
 */
#include "app/support/FakeOpeners.h"

#include "support/EventLoop.h"

#include <QFile>

namespace apptest {
namespace {

constexpr char kTargetsFile[] = "targets.txt";

} // namespace

const char* FakeOpeners::Name(Outcome outcome) {
    switch (outcome) {
    case Outcome::Opens:
        return "opens";
    case Outcome::Fails:
        return "fails";
    case Outcome::Crashes:
        return "crashes";
    case Outcome::Missing:
        return "missing";
    }
    return "?";
}

FakeOpeners::FakeOpeners() {
    const struct {
        Outcome outcome;
        const char* end;
    } scripts[] = {
        {Outcome::Opens, "exit 0"},
        {Outcome::Fails, "exit 3"},
        {Outcome::Crashes, "kill -KILL $$"},
    };
    // The printf line writes "$1" and a newline, quoted so spaces survive, to targets.txt in the
    // script's own folder.
    for (const auto& script : scripts)
        WriteScript(program(script.outcome), QByteArray("printf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/") +
                                                 kTargetsFile + "\"\n" + script.end + "\n");
}

QString FakeOpeners::program(Outcome outcome) const {
    return dir_.filePath(QStringLiteral("opener-") + QString::fromLatin1(Name(outcome)));
}

QStringList FakeOpeners::targets() const {
    QFile file(dir_.filePath(QString::fromLatin1(kTargetsFile)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // No file means no opener has run yet; empty lines are dropped.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void FakeOpeners::clearTargets() {
    QFile::remove(dir_.filePath(QString::fromLatin1(kTargetsFile)));
}

bool WriteScript(const QString& path, const QByteArray& body) {
    const QByteArray script = "#!/bin/sh\n" + body;
    QFile file(path);
    // The owner execute bit is added so the script can be run directly; a failed open, a short
    // write or a failed permission change gives false.
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size() &&
           file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

bool WaitForOpeners(const app::DesktopShell& shell, std::chrono::milliseconds limit) {
    return testsupport::ServeEventsUntil([&] { return shell.openersRunning() == 0; }, limit);
}

} // namespace apptest
