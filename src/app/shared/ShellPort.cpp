#include "app/shared/ShellPort.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace app {

ShellPort::OpenFailed ErrorBoxOnFailure(PromptPort& prompts, QString text) {
    return [&prompts, text = std::move(text)] { ShowErrorBox(prompts, text); };
}

DesktopShell::DesktopShell(QString opener) : opener_(std::move(opener)) {}

DesktopShell::~DesktopShell() {
    for (QProcess* process : openers_.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect();
        delete process;
    }
}

void DesktopShell::openUrl(const QString& url, OpenFailed failed) {
    // An address without a scheme ("www.example.com") is taken as a web address.
    const QUrl target = QUrl::fromUserInput(url);
    open(target.isValid() ? target.toString(QUrl::FullyEncoded) : QString(), std::move(failed));
}

void DesktopShell::openFile(const QString& path, OpenFailed failed) {
    const QFileInfo file(path);
    open(file.exists() ? file.absoluteFilePath() : QString(), std::move(failed));
}

// The opener runs as a child whose end is awaited by the event loop, never by
// the window: an opener may take long, or wait for the browser it started.
void DesktopShell::open(const QString& target, OpenFailed failed) {
    if (!failed)
        failed = [] {};
    if (target.isEmpty()) {
        failed();
        return;
    }
    auto* process = new QProcess(&openers_);
    // What the opener starts may outlive it and inherits its channels: none is
    // a pipe of ours that would fill up unread.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A process that did not start never finishes, and one that crashed
    // finishes too: each failure is told once.
    QObject::connect(process, &QProcess::finished, &openers_,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             failed();
                     });
    QObject::connect(process, &QProcess::errorOccurred, &openers_,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         failed();
                     });
    process->start(opener_, {target});
}

int DesktopShell::openersRunning() const {
    int running = 0;
    for (const QProcess* process : openers_.findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        running += process->state() != QProcess::NotRunning ? 1 : 0;
    return running;
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable() &&
           QProcess::startDetached(file.absoluteFilePath(), arguments, file.absolutePath());
}

} // namespace app
