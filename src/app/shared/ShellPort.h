#pragma once

#include <QString>
#include <QStringList>

// What the windows hand to the desktop: web and mail addresses, local files
// (help pages) and programs to start.
namespace app {

class ShellPort {
public:
    virtual ~ShellPort() = default;
    // Opens a URL ("http://...", "mailto:...", or "www..." as a web address)
    // with the desktop's handler.
    virtual bool openUrl(const QString& url) = 0;
    // Opens a local file with the application the desktop associates with it.
    virtual bool openFile(const QString& path) = 0;
    // Starts a program on its own, in its folder, and does not wait for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments = {}) = 0;
};

// The desktop services of the running session.
class DesktopShell final : public ShellPort {
public:
    bool openUrl(const QString& url) override;
    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments = {}) override;
};

} // namespace app
