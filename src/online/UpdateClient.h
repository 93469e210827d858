#pragma once

#include "online/NetworkClient.h"
#include "online/ShareClient.h"
#include "online/UpdateIndex.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// The update service's requests and the background check that runs once a
// while after start-up.
namespace online {

// Every file of the update service is this path followed by its name.
inline const QString kUpdateServicePath = QStringLiteral("/upld/Wendlefirn/V5/");

// The end of one file's download: its bytes, or why it failed.
struct UpdateDownload {
    bool ok = false;
    QString message;
    QByteArray data;
};

// A GET of one file of the update service. A reply without a single byte is a
// failed download. `done` is called once at the end unless the call is aborted
// or `receiver` is gone.
NetworkCall* FetchUpdateFile(NetworkClient& network, const QString& name, const CallOptions& options,
                             QObject* receiver, std::function<void(const UpdateDownload&)> done);

// What the background check tells the main window.
struct BackgroundCheckReport {
    bool needUpdate = false;
    QString message;
    int shareCount = -1;
};

struct BackgroundCheckTimes {
    std::chrono::milliseconds startDelay{10000}; // after start()
    std::chrono::milliseconds busyRetry{2000};   // between two asks of the busy predicate
    std::chrono::milliseconds indexTimeout{8000};
    qint64 maxIndexBytes = kMaxUpdateIndexBytes;
};

// Fetches "up.txt" a while after start(), decides whether an update is
// offered, asks the share service for its remote count, and, when an update is
// offered, waits until the main window is not busy. It then reports once.
// Every failure reports no update; nothing is shown. Destroying the check stops
// it without a report.
class BackgroundUpdateCheck : public QObject {
    Q_OBJECT
public:
    using BusyPredicate = std::function<bool()>;

    BackgroundUpdateCheck(NetworkClient& network, ShareClient& share, RecordedUpdateDate recorded,
                          BusyPredicate busy, BackgroundCheckTimes times = {}, QObject* parent = nullptr);
    ~BackgroundUpdateCheck() override;

    void start();

signals:
    void checkDone(const online::BackgroundCheckReport& report);

private:
    void fetchIndex();
    void fetchShareCount();
    void reportWhenNotBusy();

    NetworkClient& network_;
    ShareClient& share_;
    RecordedUpdateDate recorded_;
    BusyPredicate busy_;
    BackgroundCheckTimes times_;
    QTimer timer_;
    QPointer<NetworkCall> call_;
    BackgroundCheckReport report_;
    bool started_ = false;
};

} // namespace online
