/*
 * Builds and owns the program's running session. The services that every window shares live in
 * Parts, which is created in one piece and torn down in a fixed order by the destructor. Start
 * waits for the startup data prepared on a worker thread, shows an error box and gives up when
 * that data reports a fatal message, and otherwise makes the session and its windows.
 * createWindows registers how each dialog request is served and makes the main window, the code
 * browser, the wait box and the close watch. ShowFirst then selects the model, shows the window,
 * and either loads a command-line exchange file or reads the remote. A hand-over raises the window
 * and loads its file after the running handler returns.
 */
#include "app/session/ProgramSession.h"

#include "app/browser/CodeBrowserWindow.h"
#include "app/codes/CodeEditorWindow.h"
#include "app/codes/LearnedCodeDecoder.h"
#include "app/codes/ProtocolSelector.h"
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/BrandInput.h"
#include "app/dialogs/ExitWaitWindow.h"
#include "app/dialogs/MacroKeyEditor.h"
#include "app/dialogs/ModelSelector.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ProgramCodeBrowser.h"
#include "app/online/LoginDialog.h"
#include "app/online/SecretStore.h"
#include "app/online/ShareDownloadDialog.h"
#include "app/online/UpdateDialog.h"
#include "app/printing/ModulePrintBridge.h"
#include "app/search/TransmittingSearch.h"
#include "app/session/StartupData.h"
#include "app/session/WindowShownReport.h"
#include "app/shared/DialogRunner.h"
#include "app/shared/FileDialogs.h"
#include "app/shared/KeyPictures.h"
#include "app/shared/Prompts.h"
#include "app/shared/Settings.h"
#include "app/shared/SharedDevice.h"
#include "app/shared/SharedWaitBox.h"
#include "app/shared/ShellPort.h"
#include "app/shared/TextPort.h"
#include "app/shared/WidgetUiState.h"
#include "app/transfer/HistoryPort.h"
#include "app/transfer/ProgramImageBuilders.h"
#include "app/transfer/ProgramReadBackDecoder.h"
#include "app/transfer/ThreadTransfers.h"
#include "app/transfer/TransferDialog.h"
#include "data/AppGlobals.h"
#include "data/CodeLibrary.h"
#include "data/LanguageTexts.h"
#include "data/RemoteModels.h"
#include "device/DeviceManager.h"
#include "online/NetworkClient.h"
#include "online/ShareClient.h"
#include "online/ShareLogin.h"
#include "userdata/ExchangeFile.h"
#include "userdata/HistoryRecorder.h"
#include "userdata/KeyLineText.h"
#include "widgets/WaitBox.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <future>

namespace app {
namespace {

Q_LOGGING_CATEGORY(lcSession, "quztool.session")

// Closing the main window stops a transfer that is still running and closes
// the transfer dialog.
class CloseWatch final : public QObject {
public:
    explicit CloseWatch(TransferDialog& dialog) : dialog_(dialog) {}

    // Only a Close event while the transfer dialog is visible cancels the transfer. The event is
    // then passed on unchanged (the base filter returns false), so the window still closes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && dialog_.isVisible())
            dialog_.logic().Cancel();
        return QObject::eventFilter(watched, event);
    }

private:
    TransferDialog& dialog_;
};

// The models are loaded afresh on each call; the main window is given this function, not a list.
std::vector<RemoteModel> ProgramModels() {
    std::vector<RemoteModel> models;
    LoadModels(models);
    return models;
}

online::ConnectionSettings ConfiguredConnection() {
    return ConfigSettings().connection();
}

// Requires an existing regular file whose suffix, the part after the last dot, is "quz" in any
// letter case.
bool IsExchangeFile(const QFileInfo& file) {
    return file.isFile() && file.suffix().compare(QStringLiteral("quz"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Members in the order they are made; they go in reverse.
struct ProgramSession::Parts {
    // Members are built in declaration order, so texts, prompts and timings are already
    // constructed when transfers takes them. The device manager is fetched through the lambda, not
    // at this point.
    Parts(CommandLine line, SessionTimings t)
        : commandLine(std::move(line)), timings(t),
          transfers([]() -> DeviceManager& { return SharedDeviceManager(); }, texts, prompts,
                    timings.transfers) {}

    CommandLine commandLine;
    SessionTimings timings;
    LanguageFileTexts texts;
    InstalledPrompts prompts;
    SharedDevice device;
    SharedWaitBox waitBox;
    DialogRunner dialogs;
    DesktopShell shell;
    DesktopSecretStore secrets;
    // The connection is read from config.ini for every request.
    online::NetworkClient network{ConfiguredConnection};
    online::ShareClient share{network, online::CurrentShareLogin, online::SystemTicks};
    HistoryRecorder recorder;
    RecorderHistory history{recorder, texts, prompts};
    ThreadTransfers transfers;
    ProgramImageBuilders builders;
    ProgramReadBackDecoder decoder;
    ModulePrintBridge printBridge{AppPath + QStringLiteral("data/QUZPrint")};
    ProgramLearnedDecoder learnedDecoder;
    VisibleTransferDialog transferDialogs;
    std::unique_ptr<MainWindow> mainWindow;
    QPointer<CodeBrowserWindow> browser; // a child of the main window
    std::unique_ptr<ProgramCodeBrowser> codeBrowser;
    std::unique_ptr<WaitBox> waitBoxWindow;
    std::unique_ptr<WidgetUiState> uiState;
    std::unique_ptr<CloseWatch> closeWatch;
};

std::future<QString> ProgramSession::PrepareData(const QString& programFolder) {
    // Every path the worker reads goes through the folders: they are set first.
    if (!SetProgramFolders(programFolder))
        qCWarning(lcSession, "the user's folder %s cannot be made", qUtf8Printable(UserDataPath));
    // std::launch::async runs PrepareStartupData on its own thread; its result is empty on success
    // or holds a fatal message.
    return std::async(std::launch::async, PrepareStartupData);
}

std::unique_ptr<ProgramSession> ProgramSession::Start(const QString& programFolder, CommandLine commandLine,
                                                      SessionTimings timings) {
    return Start(PrepareData(programFolder), std::move(commandLine), timings);
}

std::unique_ptr<ProgramSession> ProgramSession::Start(std::future<QString> data, CommandLine commandLine,
                                                      SessionTimings timings) {
    // get() blocks until the worker has finished. A non-empty message is shown, no session is
    // made, and the caller receives nullptr.
    if (const QString fatal = data.get(); !fatal.isEmpty()) {
        platform::Messages().show(fatal, QString::fromLatin1(kFileErrorCaption), platform::MessageButtons::Ok,
                                  platform::MessageIcon::Error);
        return nullptr;
    }
    QApplication::setApplicationDisplayName(QString::fromLatin1(kTitle));
    std::unique_ptr<ProgramSession> session(new ProgramSession(std::move(commandLine), timings));
    // The windows are created only after Parts exists and the startup data is known to be good.
    session->createWindows();
    return session;
}

ProgramSession::ProgramSession(CommandLine commandLine, SessionTimings timings)
    : parts_(std::make_unique<Parts>(std::move(commandLine), timings)) {}

// Tears down in a fixed order. A running transfer is cancelled first. Next, the objects tied to
// the main window go (the close watch, the UI state, the wait box, the code browser and the
// browser window), then the main window itself. The shared device manager is released last, after
// the recorder's writes have finished.
ProgramSession::~ProgramSession() {
    Parts& p = *parts_;
    if (p.mainWindow && p.mainWindow->transferDialog().isVisible())
        p.mainWindow->transferDialog().logic().Cancel();
    p.closeWatch.reset();
    p.uiState.reset();
    // The program-wide wait box pointer is cleared before the window it points to is destroyed.
    SetProgramWaitBox(nullptr);
    p.waitBoxWindow.reset();
    p.codeBrowser.reset();
    delete p.browser;     // with its docked panel, before the main window
    p.mainWindow.reset(); // gives the device's change handler back
    // A history being written is finished, so it is not found cut short next time.
    p.recorder.waitForRecordings();
    ReleaseSharedDeviceManager();
}

// The runner gets one handler per request type. The lambdas capture `p` by reference; the runner
// is itself a member of Parts, so Parts outlives them.
void ProgramSession::createWindows() {
    Parts& p = *parts_;
    p.dialogs.serve<ModelSelectRequest>(RunModelSelector);
    p.dialogs.serve<EditMacroKeyRequest>([](EditMacroKeyRequest& request, QWidget* parent) {
        return RunMacroKeyEditor(request, parent, CurrentCodeSet);
    });
    p.dialogs.serve<ExitWaitRequest>([&device = p.device](ExitWaitRequest& request, QWidget* parent) {
        return ShowExitWait(request, parent, device);
    });
    p.dialogs.serve<SettingsRequest>([&p](SettingsRequest& request, QWidget* parent) {
        return RunSettingsDialog(request, parent, {p.texts, p.prompts});
    });
    p.dialogs.serve<FileDialogRequest>(RunFileDialog);
    p.dialogs.serve<RemoteInfoRequest>([&p](RemoteInfoRequest& request, QWidget* parent) {
        return InputRemoteInfo(request, parent, {p.texts, p.prompts});
    });
    p.dialogs.serve<ShareLoginRequest>([&p](ShareLoginRequest& request, QWidget* parent) {
        return RunShareLogin(request, parent, {p.texts, p.prompts, p.waitBox, p.shell, p.secrets, p.share},
                             ConfiguredConnection);
    });
    p.dialogs.serve<ShareDownloadRequest>([&p](ShareDownloadRequest& request, QWidget* parent) {
        return RunShareDownload(request, parent, {p.texts, p.share});
    });
    p.dialogs.serve<AboutRequest>([&p](AboutRequest& request, QWidget* parent) {
        return ShowAboutBox(request, parent, {p.texts, p.prompts, p.shell});
    });
    p.dialogs.serve<UpdateDataRequest>([&p](UpdateDataRequest& request, QWidget* parent) {
        return RunUpdateDialog(request, parent, {p.texts, p.prompts, p.network, p.shell});
    });
    // The code editor runs the protocol selector and its file dialog through
    // the same runner, over the editor.
    p.dialogs.serve<CodeEditRequest>([&p](CodeEditRequest& request, QWidget* parent) {
        return RunCodeEditor(request, parent, {p.prompts, p.texts, p.dialogs, p.device, p.learnedDecoder});
    });
    p.dialogs.serve<ProtocolSelectRequest>(RunProtocolSelector);
    // The main window makes the transfer dialog, whose read-back data it takes.
    p.mainWindow = std::make_unique<MainWindow>(
        AppContext{}, MainWindowLogic::Ports{p.texts, p.prompts, p.device, p.waitBox, p.dialogs},
        ProgramModels,
        MainWindow::Transfers{p.builders, p.decoder, p.transfers, p.history, p.timings.dialog});
    p.mainWindow->setShareClient(&p.share, &online::CurrentShareLogin);
    // The history list follows every recording.
    QObject::connect(&p.recorder, &HistoryRecorder::historyChanged, p.mainWindow.get(),
                     [&window = *p.mainWindow] { window.historyList().HistoryChanged(); });
    p.mainWindow->logic().setPrintBridge(&p.printBridge);
    // The code browser becomes a child of the main window, so it is made after the window exists.
    createCodeBrowser();

    // The wait box window has the main window as its parent and is then registered as the
    // program's wait box.
    p.waitBoxWindow = std::make_unique<WaitBox>(p.mainWindow.get());
    SetProgramWaitBox(p.waitBoxWindow.get());

    p.uiState = std::make_unique<WidgetUiState>(p.mainWindow.get());
    // The close watch needs the transfer dialog, which the main window has made.
    p.closeWatch = std::make_unique<CloseWatch>(p.mainWindow->transferDialog());
    p.mainWindow->installEventFilter(p.closeWatch.get());
}

void ProgramSession::createCodeBrowser() {
    Parts& p = *parts_;
    // Made over the ignored characters and search names of config.ini; its
    // creation reads the search options without writing them.
    p.browser = new CodeBrowserWindow(AppContext{}, {p.texts, p.prompts, p.dialogs, p.waitBox},
                                      {p.share, online::CurrentShareLogin}, p.mainWindow.get());
    // The configuration is read here only for the three browser flags below.
    const ConfigSettings config;
    // The transmitting search sends its test packets through the program's
    // device, never while a transfer dialog is open.
    SearchServices& searches = p.browser->searchServices();
    // These fields complete SearchServices; a tab whose pointers are left unset gets no search.
    searches.device = &p.device;
    searches.builders = &p.builders;
    searches.transfers = &p.transferDialogs;
    CodeBrowserLogic& logic = p.browser->logic();
    logic.setAutoSearch(config.flag(ConfigFlag::AutoSearch));
    logic.setBrandLeft(config.flag(ConfigFlag::BrandLeft));
    logic.setTypeByPage(config.flag(ConfigFlag::TypeByPage));
    p.codeBrowser = std::make_unique<ProgramCodeBrowser>(*p.browser, *p.mainWindow);
    // The background update check's count of shared remotes shows on the browser's badge.
    p.mainWindow->updates().setShareCountHandler([browser = p.browser](int count) {
        if (browser)
            browser->sharedPage().ShowShareNewBadge(count);
    });
}

void ProgramSession::ShowFirst() {
    Parts& p = *parts_;
    MainWindowLogic& logic = p.mainWindow->logic();
    // The mode is stored before the model is chosen, and the last model is looked up for that same
    // mode.
    CurrentRunOptions.UsbMode = p.commandLine.usbMode;
    logic.SelectRemoteModel(ConfigSettings().lastModel(CurrentRunOptions.UsbMode), true, true);
    logic.ResetDevicePages();
    // The network is first used once the window is on the screen.
    WhenFirstShown(*p.mainWindow, [this] { startUpdateCheck(); });
    p.mainWindow->show();
    // A command-line exchange file takes the place of the automatic read. Only without one is an
    // open device read at once, or the read armed for the next arrival.
    if (!p.commandLine.exchangeFile.isEmpty())
        OpenExchangeFile(p.commandLine.exchangeFile);
    else if (p.device.isOpen()) // the remote is read at once
        logic.transfers().PostAutoRead();
    else // the next arrival of a remote reads it
        logic.transfers().setAutoReadArmed(true);
}

void ProgramSession::startUpdateCheck() {
    Parts& p = *parts_;
    UpdateNotices& updates = p.mainWindow->updates();
    // Lets the background check see whether the update notices are currently in a query.
    auto busy = [&updates] { return updates.QueryBusy() != 0; };
    updates.StartUpdateCheck(std::make_unique<online::BackgroundUpdateCheck>(
        p.network, p.share, UpdateDateLookup(), busy, p.timings.updateCheck));
}

// The window is restored from minimised, shown, raised and activated even when nothing is loaded;
// an open modal dialog or an empty path stops only the load.
void ProgramSession::ReceiveHandOver(const QString& path) {
    MainWindow& window = *parts_->mainWindow;
    qCInfo(lcSession, "hand-over received: \"%s\"", qUtf8Printable(path));
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    if (parts_->uiState->modalDialogOpen() || path.isEmpty())
        return;
    // The hand-over may arrive while a handler of the window lets events
    // through; the file replaces the code set only after it returned.
    window.logic().deferredCalls().post([this, path] { OpenExchangeFile(path); });
}

void ProgramSession::OpenExchangeFile(const QString& path) {
    // Paths that are not existing ".quz" files are ignored without a message.
    if (!IsExchangeFile(QFileInfo(path)))
        return;
    MainWindowLogic& logic = parts_->mainWindow->logic();
    QuzReport report;
    // A failed open shows an error naming the path and refreshes nothing.
    if (OpenQuzFile(path, CurrentCodeSet, &report) != QuzResult::Ok) {
        ShowErrorBox(parts_->prompts, QString::fromLatin1(kInvalidFile) + path);
        return;
    }
    qCInfo(lcSession, "exchange file loaded: \"%s\"", qUtf8Printable(path));
    // On success, the history index is reset to -1 and the device tabs and key grid are rebuilt
    // from CurrentCodeSet.
    CurrentCodeSet.HistoryIndex = -1;
    logic.RefreshDeviceTabs();
    logic.RefreshKeyGrid();
    // Any lines the reader skipped are reported together in one message after the load.
    if (!report.SkippedLines.empty())
        Inform(parts_->prompts, SkippedLinesText(path, report.SkippedLines));
}

MainWindow& ProgramSession::mainWindow() {
    return *parts_->mainWindow;
}

TransferDialog& ProgramSession::transferDialog() {
    return parts_->mainWindow->transferDialog();
}

DialogPort& ProgramSession::dialogs() {
    return parts_->dialogs;
}

// Dereferences the QPointer, so this is valid only while the browser window exists.
CodeBrowserWindow& ProgramSession::codeBrowser() {
    return *parts_->browser;
}

online::ShareClient& ProgramSession::shareClient() {
    return parts_->share;
}

} // namespace app
