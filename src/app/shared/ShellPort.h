#pragma once

#include "app/shared/Prompts.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// What the windows hand to the desktop: web and mail addresses, local files
// (help pages) and programs to start.
namespace app {

class ShellPort {
public:
    // Told when the desktop did not open what it was given: its opener is
    // missing, or ended with an error or a crash. Never told for what opened;
    // may be told before the open call returns.
    using OpenFailed = std::function<void()>;

    virtual ~ShellPort() = default;
    // Opens a URL ("http://...", "mailto:...", or "www..." as a web address)
    // with the desktop's handler. Returns at once; the opener runs on its own.
    virtual void openUrl(const QString& url, OpenFailed failed) = 0;
    // Opens a local file or folder with the application the desktop associates
    // with it. Returns at once; the opener runs on its own.
    virtual void openFile(const QString& path, OpenFailed failed) = 0;
    // Starts a program on its own, in its folder, and does not wait for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments = {}) = 0;
};

// The failure report of the windows: an error box with `text`, which names
// what was not opened.
ShellPort::OpenFailed ErrorBoxOnFailure(PromptPort& prompts, QString text);

// The desktop services of the running session: files and URLs go to the
// desktop's opener program, whose exit tells whether it opened them.
class DesktopShell final : public ShellPort {
public:
    // `opener` is the program that opens a file or URL given as its argument,
    // found on PATH unless it is a path.
    explicit DesktopShell(QString opener = QStringLiteral("xdg-open"));
    // An opener still running is stopped, and its end told to nobody.
    ~DesktopShell() override;
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    void openUrl(const QString& url, OpenFailed failed) override;
    void openFile(const QString& path, OpenFailed failed) override;
    bool startProgram(const QString& program, const QStringList& arguments = {}) override;

    // The openers that have not ended yet.
    int openersRunning() const;

private:
    // An empty target is one that cannot be opened.
    void open(const QString& target, OpenFailed failed);

    QString opener_;
    QObject openers_; // the running openers' parent
};

} // namespace app
