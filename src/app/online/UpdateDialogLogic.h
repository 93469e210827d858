#pragma once

#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/ShellPort.h"
#include "app/shared/TextPort.h"
#include "online/UpdateClient.h"
#include "online/UpdateInstall.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <vector>

// The "Update data" dialog: fetches the update service's index, then either the
// installer of a new program build or each data file whose date changed, and
// installs the data files that load into the user's folder, recording their
// dates in config.ini [updateinfo] (and those of files that did not load, which
// are not offered again); a kept installer records its build there. A status line, the progress of each file
// and a button that aborts and, once the update ended, closes the dialog.
namespace app {

// Opens the update dialog; it starts by itself when `autoStart` is set. The
// dialog never ends with OK: a new program is kept for the user to install.
struct UpdateDataRequest : DialogRequest {
    bool autoStart = true;
};

class UpdateDialogView {
public:
    virtual ~UpdateDialogView() = default;
    virtual void showStatus(const QString& text) = 0;
    // The update began: the progress (at 0) and the abort button appear.
    virtual void showUpdateStarted() = 0;
    // The bytes received so far of the file being fetched, of `total`.
    virtual void showProgress(qint64 received, qint64 total) = 0;
    // The update ended: the button now closes the dialog, with this text.
    virtual void showCloseButton(const QString& text) = 0;
};

struct UpdateDialogTimes {
    std::chrono::milliseconds startDelay{1000};   // after showing, with autoStart
    std::chrono::milliseconds readTimeout{30000}; // no progress for this long fails a file
};

class UpdateDialogLogic : public QObject {
    Q_OBJECT
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        online::NetworkClient& network;
        ShellPort& shell;
    };
    enum class Phase { Idle, Index, Files, Done };

    UpdateDialogLogic(Ports ports, UpdateDialogView& view, UpdateDialogTimes times = {},
                      QObject* parent = nullptr);
    // A download still running is stopped.
    ~UpdateDialogLogic() override;

    void setAutoStart(bool on) { autoStart_ = on; }
    // Called before each data file is installed; false stops there. Tests use it.
    void setInstallStep(online::InstallStep step) { installStep_ = std::move(step); }

    void FormShow();
    // The abort button: nothing further is saved or installed (the button's
    // cancel result closes the dialog).
    void BitBtn1Click();

    Phase phase() const { return phase_; }

private:
    void Timer1Timer();
    void StartUpdate();
    void DownloadFile(const QString& name);
    void indexArrived(const online::UpdateDownload& index);
    void fileArrived(const online::UpdateDownload& file);
    void finish();
    void keepInstaller();
    // Tells that config.ini could not keep what the update recorded.
    void configNotWritten();
    void installDataFiles();
    // The reason text of a data file that did not load.
    QString checkText(online::DataFileCheck check) const;
    void ended(const QString& status, const QString& buttonText);

    Ports ports_;
    UpdateDialogView& view_;
    UpdateDialogTimes times_;
    QTimer timer_;
    QPointer<online::NetworkCall> call_;
    online::InstallStep installStep_;
    bool autoStart_ = false;
    bool aborted_ = false;
    Phase phase_ = Phase::Idle;
    online::UpdatePlan plan_;
    std::size_t next_ = 0;                    // the file being fetched
    std::vector<online::UpdateFile> fetched_; // kept in the download folder
    QByteArray installer_;                    // the installer's bytes, until checked
    QStringList problems_;                    // files not saved, as the user is told
};

} // namespace app
