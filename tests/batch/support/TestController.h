#pragma once

#include "batch/BatchHandOver.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <memory>

class QLocalServer;

namespace batchtest {

// A controlling program for tests: takes the batch programmer's requests at its
// endpoint, records them, and answers with an image when it has one to give.
class TestController final : public QObject {
    Q_OBJECT
public:
    struct Request {
        qint64 atMs = 0; // since the controller started listening
        batch::HandOverRequest request;
    };

    // Listens at `address`; by default at a fresh endpoint of its own.
    explicit TestController(QString address = {});
    ~TestController() override;
    QString address() const { return address_; }

    // Answers every request from now on with this image.
    void answerWith(bool family1, QByteArray image);
    // Sends an answer to the endpoint of a request.
    static bool Send(const QString& endpoint, const QByteArray& bytes);

    QList<Request> requests;

private:
    void accept();

    QString address_;
    std::unique_ptr<QLocalServer> server_;
    QElapsedTimer clock_;
    bool answering_ = false;
    bool family1_ = false;
    QByteArray image_;
};

} // namespace batchtest
