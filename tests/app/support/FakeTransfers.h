#pragma once

#include "app/HistoryPort.h"
#include "app/ReadBackPort.h"
#include "app/TransferPort.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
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

} // namespace apptest
