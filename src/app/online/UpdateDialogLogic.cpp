/*
 * Drives one update run in order. FormShow starts the single-shot delay when autoStart is set, and
 * its timeout resets the state and fetches the index. The planned files are then fetched one after
 * another, and finish either checks and keeps the installer or installs the kept data files.
 * phase_ tells the download callback whether a reply is the index or a file and picks its size
 * limit, and next_ walks plan_.files. Problems gathered in problems_ are shown under the final
 * status by ended, which also sets the button's closing text.
 */
#include "app/online/UpdateDialogLogic.h"

#include "app/shared/Settings.h"
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"
#include "userdata/SafeFileSave.h"

#include <QDir>
#include <QFile>

namespace app {

UpdateDialogLogic::UpdateDialogLogic(Ports ports, UpdateDialogView& view, UpdateDialogTimes times,
                                     QObject* parent)
    : QObject(parent), ports_(ports), view_(view), times_(times) {
    timer_.setSingleShot(true);
    timer_.setInterval(times_.startDelay);
    connect(&timer_, &QTimer::timeout, this, &UpdateDialogLogic::Timer1Timer);
}

UpdateDialogLogic::~UpdateDialogLogic() {
    if (call_)
        call_->abort();
}

// The problem line names config.ini by its full native path and is shown with the others when the
// run ends.
void UpdateDialogLogic::configNotWritten() {
    problems_.push_back(
        FillTextArgs(ports_.texts.text(1040), {QDir::toNativeSeparators(UserFilePath(u"config.ini"))}));
}

void UpdateDialogLogic::FormShow() {
    if (autoStart_)
        timer_.start();
}

void UpdateDialogLogic::BitBtn1Click() {
    // Set before aborting, so a callback that arrives afterwards returns at once; nothing resets
    // it, so this logic does not advance again.
    aborted_ = true;
    timer_.stop();
    if (call_)
        call_->abort();
}

void UpdateDialogLogic::Timer1Timer() {
    StartUpdate();
}

void UpdateDialogLogic::StartUpdate() {
    view_.showUpdateStarted();
    // phase_ is set before the first fetch so that the reply goes to indexArrived and gets the
    // index's size limit.
    phase_ = Phase::Index;
    plan_ = {};
    next_ = 0;
    fetched_.clear();
    installer_.clear();
    problems_.clear();
    DownloadFile(QStringLiteral("up.txt"));
}

void UpdateDialogLogic::DownloadFile(const QString& name) {
    view_.showStatus(ports_.texts.text(28));
    // Only one call runs at a time: one still running is aborted before the next starts.
    if (call_)
        call_->abort();
    const online::CallOptions options{.readTimeout = times_.readTimeout,
                                      .maxReplyBytes = phase_ == Phase::Index ? online::kMaxUpdateIndexBytes
                                                                              : online::kMaxUpdateFileBytes};
    auto done = [this](const online::UpdateDownload& download) {
        call_.clear();
        if (aborted_)
            return;
        if (phase_ == Phase::Index)
            indexArrived(download);
        else
            fileArrived(download);
    };
    call_ = online::FetchUpdateFile(ports_.network, name, options, this, done);
    connect(call_, &online::NetworkCall::progress, this, [this](qint64 received, qint64 total) {
        if (total > 0)
            view_.showProgress(received, total);
    });
}

void UpdateDialogLogic::indexArrived(const online::UpdateDownload& index) {
    if (!index.ok) {
        ended(ports_.texts.text(48), ports_.texts.text(42));
        return;
    }
    plan_ = online::PlanUpdate(online::UpdateIndex::Read(index.data), UpdateDateLookup());
    // Every name the plan refuses goes into a single problem line, joined with ", ".
    if (!plan_.refused.isEmpty())
        problems_.push_back(
            FillTextArgs(ports_.texts.text(1083), {plan_.refused.join(QStringLiteral(", "))}));
    switch (plan_.kind) {
    // A missing remote count ends the run with the same text as a failed index download.
    case online::UpdateKind::NoRemoteCount:
        ended(ports_.texts.text(48), ports_.texts.text(42));
        return;
    case online::UpdateKind::BadFileCount:
        ended(ports_.texts.text(31), ports_.texts.text(42));
        return;
    case online::UpdateKind::NewProgram:
    case online::UpdateKind::DataFiles:
        break;
    }
    if (plan_.files.empty()) {
        ended(ports_.texts.text(29), ports_.texts.text(42));
        return;
    }
    // Switched before the first file's fetch so its reply reaches fileArrived and gets the file
    // size limit.
    phase_ = Phase::Files;
    DownloadFile(plan_.files.front().name);
}

void UpdateDialogLogic::fileArrived(const online::UpdateDownload& file) {
    const online::UpdateFile& current = plan_.files[next_];
    // A file that fails to download becomes a problem line, and the run goes on with the next
    // file.
    if (!file.ok) {
        // "The file %s could not be downloaded: %s"
        problems_.push_back(FillTextArgs(ports_.texts.text(1086), {current.name, file.message}));
    } else if (plan_.kind == online::UpdateKind::NewProgram) {
        // Each downloaded file of a new program replaces installer_, so the last one fetched is
        // the one checked.
        installer_ = file.data;
    } else {
        if (const platform::FileWriteResult kept = online::KeepDownloadedFile(current.name, file.data))
            fetched_.push_back(current);
        else
            problems_.push_back(FileNotWrittenText(online::DownloadedFilePath(current.name), kept.error()));
    }
    // With three planned files, the reply for file 0 makes next_ 1 and fetches file 1; the reply
    // for file 2 makes next_ 3 and the run finishes.
    if (++next_ < plan_.files.size()) {
        DownloadFile(plan_.files[next_].name);
        return;
    }
    finish();
}

void UpdateDialogLogic::finish() {
    if (plan_.kind == online::UpdateKind::NewProgram)
        keepInstaller();
    else
        installDataFiles();
}

// A downloaded program is never started: it is kept only when its SHA-256 is
// the one the index gave, and the user is shown where it is.
void UpdateDialogLogic::keepInstaller() {
    const QString name = QString::fromLatin1(online::kInstallerName);
    const QString path = online::DownloadedFilePath(name);
    // Empty bytes, whether every download failed or the file was empty, end the run before any
    // check.
    if (installer_.isEmpty()) {
        ended(ports_.texts.text(31), ports_.texts.text(42));
        return;
    }
    if (!online::InstallerMatches(installer_, plan_.installerSha256.value_or(QByteArray()))) {
        // Any file already at the installer's path is removed, so none stays there beside a failed
        // check.
        QFile::remove(path);
        ended(ports_.texts.text(1081), ports_.texts.text(42));
        return;
    }
    if (const platform::FileWriteResult kept = online::KeepDownloadedFile(name, installer_); !kept) {
        problems_.push_back(FileNotWrittenText(path, kept.error()));
        ended(ports_.texts.text(31), ports_.texts.text(42));
        return;
    }
    // The background check offers this build no more.
    if (!ConfigSettings().setUpdateDate(online::kKeptBuildRecord, plan_.offeredBuild))
        configNotWritten();
    const QString folder = online::UpdateDownloadFolder();
    // The download folder is opened for the user; if that fails, an error box names the folder.
    ports_.shell.openFile(
        folder, ErrorBoxOnFailure(ports_.prompts,
                                  FillTextArgs(ports_.texts.text(1092), {QDir::toNativeSeparators(folder)})));
    ended(FillTextArgs(ports_.texts.text(1080), {QDir::toNativeSeparators(path)}), ports_.texts.text(42));
}

// A file that did not load is not installed, but its date is recorded as an
// installed one's is, so that the same broken file is not offered again.
void UpdateDialogLogic::installDataFiles() {
    view_.showStatus(ports_.texts.text(15));
    const online::InstallOutcome outcome = online::InstallDownloadedFiles(fetched_, installStep_);
    problems_.append(outcome.notWritten);
    std::vector<std::pair<QString, QString>> dates;
    for (const online::InvalidFile& invalid : outcome.invalid) {
        problems_.push_back(
            FillTextArgs(ports_.texts.text(1082), {invalid.file.name, checkText(invalid.check)}));
        dates.emplace_back(invalid.file.name, invalid.file.date);
    }
    for (const online::UpdateFile& file : outcome.installed)
        dates.emplace_back(file.name, file.date);
    // Settings are written only when some date is to be recorded; a failed write adds its problem
    // line before ended shows the list.
    if (!dates.empty() && !ConfigSettings().setUpdateDates(dates))
        configNotWritten();
    // With nothing installed the run ends with the failure text, even when some files were only
    // found not to load.
    if (outcome.installed.empty()) {
        ended(ports_.texts.text(31), ports_.texts.text(42));
        return;
    }
    ended(ports_.texts.text(32), ports_.texts.text(43));
}

QString UpdateDialogLogic::checkText(online::DataFileCheck check) const {
    switch (check) {
    case online::DataFileCheck::Unreadable:
        return ports_.texts.text(1087);
    case online::DataFileCheck::WrongKind:
        return ports_.texts.text(1088);
    case online::DataFileCheck::Loads:
    case online::DataFileCheck::Damaged:
        break;
    }
    // Damaged, Loads and any value outside the listed cases share this text.
    return ports_.texts.text(1089);
}

void UpdateDialogLogic::ended(const QString& status, const QString& buttonText) {
    phase_ = Phase::Done;
    // The status comes first and each problem follows on its own line: a status with two problems
    // shows three lines.
    QStringList lines{status};
    lines.append(problems_);
    view_.showStatus(lines.join(u'\n'));
    view_.showCloseButton(buttonText);
}

} // namespace app
