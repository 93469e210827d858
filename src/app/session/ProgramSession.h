#pragma once

#include "app/session/CommandLine.h"
#include "app/transfer/TransferDialogLogic.h"
#include "device/MemoryTransfer.h"
#include "online/UpdateClient.h"

#include <QString>

#include <future>
#include <memory>

class QWidget;

namespace online {
class ShareClient;
}

// One run of the program once it knows it is the only instance: the settings
// and data files, the windows in their order (main window, wait box, transfer
// dialog, key pictures), the first showing and the end of the run. The device
// comes from the transport in use (platform::SetHidTransport) and every message
// goes through the installed message service (platform::SetMessageService), so
// a test runs a whole session in its own process on an emulated bus.
namespace app {

class CodeBrowserWindow;
class DialogPort;
class MainWindow;
class TransferDialog;

// Waits of the transfers, shortened by tests.
struct SessionTimings {
    TransferDialogTimings dialog;
    TransferTimings transfers;
    online::BackgroundCheckTimes updateCheck;
};

class ProgramSession {
public:
    // The name the program's windows go under.
    static constexpr const char* kTitle = "Telvora";
    // The text before the path of an exchange file that does not load.
    static constexpr const char* kInvalidFile = "Invalid file:";

    // Sets the folders of the run (`programFolder`, and the user's folder of the
    // environment, where the user's files are read and written:
    // SetProgramFolders), then loads its settings and data files on a worker
    // thread (PrepareStartupData), so that they load while the splash is on the
    // screen. The result is the text of the fatal message, or empty.
    static std::future<QString> PrepareData(const QString& programFolder);

    // Makes the windows over the data once it is there (none is shown yet). When
    // a data file the program cannot run without is damaged, shows its message
    // with the caption "File Error" and returns nothing.
    static std::unique_ptr<ProgramSession> Start(std::future<QString> data, CommandLine commandLine,
                                                 SessionTimings timings = {});
    // PrepareData and Start at once.
    static std::unique_ptr<ProgramSession> Start(const QString& programFolder, CommandLine commandLine,
                                                 SessionTimings timings = {});

    // Stops a running transfer, closes the windows and waits for the history
    // recordings still being written; the device object is released.
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Shows the main window with the last model of the mode, then loads the
    // exchange file of the command line; without one, reads the remote at once
    // when the device is present, or waits for its arrival. The background
    // update check starts once the window is on the screen.
    void ShowFirst();

    // A path handed over by a second start (empty: only bring the window up).
    // The window comes to the front; unless a modal dialog is open, an existing
    // regular ".quz" file is loaded, or "Invalid file:" and the path shown.
    void ReceiveHandOver(const QString& path);

    // Loads an exchange file into the code set and shows it; "Invalid file:"
    // and the path when it does not load. A path that names no regular ".quz"
    // file is ignored.
    void OpenExchangeFile(const QString& path);

    MainWindow& mainWindow();
    TransferDialog& transferDialog();
    CodeBrowserWindow& codeBrowser();
    // The one share client of the run, over the run's login (CurrentShareLogin)
    // and the system's ticks; every window that reaches the share service goes
    // through it, so they all see one login.
    online::ShareClient& shareClient();
    // The program's dialogs, which the windows run their requests through.
    DialogPort& dialogs();

private:
    struct Parts;
    ProgramSession(CommandLine commandLine, SessionTimings timings);
    void createWindows();
    // Makes the code browser, hidden until asked for, and docks its lists into
    // the main window.
    void createCodeBrowser();
    void startUpdateCheck();

    std::unique_ptr<Parts> parts_;
};

} // namespace app
