#pragma once

#include "app/transfer/HistoryPort.h"
#include "app/transfer/ReadBackPort.h"
#include "app/transfer/TransferDialogLogic.h"
#include "app/transfer/TransferPort.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Recording fakes of the transfer dialog's ports: transfers the test drives by
// emitting their signals, the history hook and the receiver of read-back data.
namespace apptest {

class FakeTransfers;

// A transfer that does nothing by itself; the test emits its signals.
class FakeTransferRun : public app::TransferRun {
public:
    explicit FakeTransferRun(FakeTransfers& owner) : owner_(owner) {}
    void stop() override;

private:
    FakeTransfers& owner_;
};

class FakeTransfers : public app::TransferPort {
public:
    std::unique_ptr<app::TransferRun> start(const app::TransferRequest& request) override;

    // The run started last, while its owner keeps it.
    FakeTransferRun* current() const { return current_.data(); }

    std::vector<app::TransferRequest> requests;
    int stops = 0;

private:
    QPointer<FakeTransferRun> current_;
};

// Keeps a copy of every code set it is asked to record.
class FakeHistory : public app::HistoryPort {
public:
    void record(const CodeSet& codeSet) override { recorded.push_back(codeSet); }
    std::vector<CodeSet> recorded;
};

class FakeReadBackReceiver : public app::ReadBackReceiver {
public:
    struct Call {
        std::vector<std::uint8_t> data;
        int secondAreaOffset;
    };
    void applyReadBack(const std::vector<std::uint8_t>& data, int secondAreaOffset) override {
        calls.push_back({data, secondAreaOffset});
    }
    std::vector<Call> calls;
};

// Keeps what the transfer dialog's logic showed.
class RecordingTransferView : public app::TransferDialogView {
public:
    void setStatusText(const QString& text) override { statusTexts.push_back(text); }
    void setStatusWidth(int width) override { statusWidth = width; }
    void setUnitResult(const QString& text) override { unitResult = text; }
    void setPicture(app::TransferPicture picture) override { pictures.push_back(picture); }
    void setAdapterPictureVisible(bool visible) override { adapterVisible = visible; }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setProgressPosition(int position) override { progressPosition = position; }
    void setButtonText(const QString& text) override { buttonText = text; }
    void closeDialog(bool accepted) override { closed = accepted; }

    std::vector<QString> statusTexts;
    std::vector<app::TransferPicture> pictures;
    int statusWidth = 0;
    QString unitResult;
    bool adapterVisible = false;
    int progressMaximum = -1;
    int progressPosition = -1;
    QString buttonText;
    std::optional<bool> closed;
};

} // namespace apptest
