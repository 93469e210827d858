// quztoolLite: the program that sets up universal remotes. One instance runs
// per user: a later start hands the ".quz" file of its command line (or
// nothing, to bring the window up) to the running one and ends.

#include "app/mainwindow/MainWindow.h"
#include "app/session/CommandLine.h"
#include "app/session/ProgramSession.h"
#include "app/session/SplashWindow.h"
#include "app/session/WindowShownReport.h"
#include "app/shared/MessageBoxService.h"
#include "platform/AppPaths.h"
#include "platform/InstanceGuard.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <future>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "quztool.startup")

// How long a second start tries to reach the first one.
constexpr int kHandOverPatienceMs = 2500;

// The path as the hand-over carries it; one that does not fit is not cut into
// another name, the running program is only brought up.
std::string HandOverText(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return bytes.size() < static_cast<qsizetype>(platform::kHandOverSize) ? bytes.toStdString()
                                                                          : std::string();
}

// What became of the hand-over: a delivered text is handled by the running
// program once its window is up, even when it is still loading.
void ReportHandOver(platform::HandOverOutcome outcome) {
    switch (outcome) {
    case platform::HandOverOutcome::Delivered:
        qCInfo(lcStartup) << "handed over to the running program";
        break;
    case platform::HandOverOutcome::NotReached:
        qCWarning(lcStartup) << "not handed over: the running program could not be reached";
        break;
    case platform::HandOverOutcome::Unconfirmed:
        qCWarning(lcStartup) << "not handed over: the running program did not confirm receiving it";
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    // Before Qt reads them: it would take a relative XDG path as it stands and
    // make its folders in the working folder.
    platform::DropUnusableXdgPaths();
    QApplication application(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    platform::InstanceGuard guard(QStringLiteral("main"));
    const platform::InstanceGuard::Role role = guard.claim();
    if (role == platform::InstanceGuard::Role::Unguarded)
        qCWarning(lcStartup) << "no private runtime folder: a second start is not noticed";
    // The first instance's data loads on a thread of its own while the splash
    // is made and goes on the screen.
    std::future<QString> data;
    if (role != platform::InstanceGuard::Role::Second)
        data = app::ProgramSession::PrepareData(programFolder);
    // Freed as soon as it closes: its picture and the window's buffer are no
    // longer needed.
    auto splash = std::make_unique<app::SplashWindow>(programFolder);
    splash->showNow();
    const app::CommandLine commandLine = app::ReadCommandLine(QApplication::arguments().mid(1));
    if (role == platform::InstanceGuard::Role::Second) {
        splash.reset();
        ReportHandOver(guard.handOver(HandOverText(commandLine.exchangeFile), kHandOverPatienceMs));
        return 0;
    }

    // QUZ_MESSAGES_TO_STDERR set: messages are written to standard error as
    // "[caption] text" instead of shown, for checks of the whole program.
    app::MessageBoxService boxes;
    if (qEnvironmentVariableIsEmpty("QUZ_MESSAGES_TO_STDERR"))
        platform::SetMessageService(&boxes);

    auto session = app::ProgramSession::Start(std::move(data), commandLine);
    if (!session) { // its message was shown over the splash
        platform::SetMessageService(nullptr);
        return 1;
    }
    splash.reset();
    app::ReportWhenFirstShown(session->mainWindow());
    session->ShowFirst();
    // Hand-overs that came while the data loaded are handled now, after the
    // command line's file: the later start's file is the one left open.
    guard.setHandler([&session](const std::string& text) {
        session->ReceiveHandOver(QFile::decodeName(QByteArray::fromStdString(text)));
    });
    qCInfo(lcStartup) << "first window after" << clock.elapsed() << "ms";

    const int result = QApplication::exec();
    guard.setHandler(nullptr);
    session.reset();
    platform::SetMessageService(nullptr);
    return result;
}
