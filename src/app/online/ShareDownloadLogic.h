#pragma once

#include "app/shared/DialogPort.h"
#include "app/shared/TextPort.h"
#include "online/ShareClient.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

// The download of the share service's list of shared remotes, or of one shared
// remote, in a small dialog: a status line, the progress, and a button that
// aborts the download and, once the download failed, closes the dialog.
namespace app {

enum class ShareDownloadMode {
    List, // the list of shared remotes, saved as "Data\ShareIndex.dat"
    File, // one shared remote's key-map text
};

// Opens the download dialog. Once accepted, `result` holds the whole unpacked
// list reply (list mode) or the shared remote's key-map text (file mode).
struct ShareDownloadRequest : DialogRequest {
    ShareDownloadMode mode = ShareDownloadMode::List;
    QString shareId; // file mode: the shared remote's id
    QByteArray result;
};

class ShareDownloadView {
public:
    virtual ~ShareDownloadView() = default;
    virtual void showStatus(const QString& text) = 0;
    // The bytes received so far of all `total` (only called with a total known).
    virtual void showProgress(qint64 received, qint64 total) = 0;
    // After a failure: the abort button now closes the dialog, with this text.
    virtual void showCloseButton(const QString& text) = 0;
    // After a success: the dialog closes with the OK result, without its button.
    virtual void acceptDownload() = 0;
};

class ShareDownloadLogic : public QObject {
    Q_OBJECT

public:
    struct Ports {
        TextPort& texts;
        online::ShareClient& share;
    };
    // The download starts `startDelay` after the dialog shows.
    ShareDownloadLogic(Ports ports, ShareDownloadMode mode, QString shareId, ShareDownloadView& view,
                       std::chrono::milliseconds startDelay, QObject* parent = nullptr);
    // A download still running is stopped; nothing of it is kept.
    ~ShareDownloadLogic() override;

    void FormCreate();
    void FormShow();
    // The abort button: stops the download (the button's cancel result closes
    // the dialog).
    void BitBtn1Click();

    bool succeeded() const { return succeeded_; }
    const QByteArray& result() const { return result_; }

private:
    void Timer1Timer();
    void downloadEnded(const online::ShareDownload& download);

    Ports ports_;
    ShareDownloadMode mode_;
    QString shareId_;
    ShareDownloadView& view_;
    QTimer timer_;
    QPointer<online::NetworkCall> call_;
    bool succeeded_ = false;
    QByteArray result_;
};

} // namespace app
