/*
 * Runs each transfer on a TransferThread and turns the thread's window messages into signals of
 * its TransferRun. ThreadRun owns a TransferMessages target and the thread, and stops the thread
 * before either member is destroyed. Status messages are told apart by their lParam. The done
 * message notes the end on the run, then copies any read-back bytes into a QByteArray before
 * `finished` goes out.
 */
#include "app/transfer/ThreadTransfers.h"

#include "device/TransferThread.h"
#include "platform/WindowMessages.h"

namespace app {

namespace {

namespace msg = platform::messages::transferdialog;

// A transfer on its own thread. The thread is stopped before the message
// target goes, so no message reaches a half-destroyed run.
class ThreadRun final : public TransferRun, private ProgressDisplay {
public:
    // messages_ is declared before thread_, so it exists when the thread receives its target
    // reference.
    ThreadRun(const TransferRequest& request, DeviceManager& device, const TextPort& texts,
              PromptPort& prompts, const TransferTimings& timings)
        : messages_(*this, texts, prompts),
          thread_(Job(request), device, this, messages_.targetRef(), timings) {
        thread_.start();
    }
    // The thread has ended before members are destroyed in reverse order: thread_, then messages_.
    ~ThreadRun() override { thread_.stopAndWait(); }

    void stop() override { thread_.stopAndWait(); }

private:
    static TransferJob Job(const TransferRequest& request) {
        return {request.readMode, request.family1, request.ignoreKey, request.image};
    }
    // Progress reported by the thread reaches listeners as the run's signals.
    void setMaximum(int maximum) override { emit progressMaximum(maximum); }
    void setPosition(int position) override { emit progressPosition(position); }

    TransferMessages messages_;
    TransferThread thread_;
};

} // namespace

platform::MessageResult TransferMessages::handleMessage(platform::MessageId id, platform::WParam wParam,
                                                        platform::LParam lParam) {
    if (id == msg::kTransferStatus)
        return status(wParam, lParam);
    if (id == msg::kTransferDone) {
        // The end is noted first, so handlers of `finished` already see the run as ended.
        run_.noteEnded();
        const ReadBack* readBack = transfermsg::TransferReadBack(lParam);
        QByteArray data;
        // Without read-back data, for example after a write, the data stay empty and the offset is
        // 0.
        if (readBack)
            data = QByteArray(reinterpret_cast<const char*>(readBack->bytes.data()),
                              static_cast<qsizetype>(readBack->bytes.size()));
        emit run_.finished(static_cast<int>(wParam), data, readBack ? readBack->secondAreaOffset : 0);
    }
    return 0;
}

platform::MessageResult TransferMessages::status(platform::WParam wParam, platform::LParam lParam) {
    // The question blocks here until the user answers. The 1 or 0 goes back to the thread as the
    // message's result.
    if (lParam == kQuestion)
        return AskYesNo(prompts_, transfermsg::TransferStatusText(wParam), texts_.text(44))
                   ? 1
                   : 0; // "Attention"
    if (lParam == transfermsg::kStatusText) {
        emit run_.statusText(transfermsg::TransferStatusText(wParam));
    } else if (lParam == transfermsg::kFailureText) {
        emit run_.failed(transfermsg::TransferStatusText(wParam));
    } else if (lParam == transfermsg::kWriteBegun) {
        run_.noteWriteBegun();
    } else if (wParam == 0) {
        emit run_.unitAccepted();
    } else if (lParam <= kMaxAnswerBytes) {
        const std::span<const std::uint8_t> answer = transfermsg::TransferAnswerBytes(wParam, lParam);
        emit run_.answerRejected(
            QByteArray(reinterpret_cast<const char*>(answer.data()), static_cast<qsizetype>(answer.size())));
    }
    return 0;
}

std::unique_ptr<TransferRun> ThreadTransfers::start(const TransferRequest& request) {
    // device_ is called now, so the run works on the device object current at its start.
    return std::make_unique<ThreadRun>(request, device_(), texts_, prompts_, timings_);
}

} // namespace app
