// Memory reads of a remote whose answers come from the input: one byte choosing
// the family (bit 0), whether the key code area is skipped (bit 1), whether the
// answers are the input's bytes as they come (bit 2) rather than the memory the
// input fills from address 0, and the product number (bits 4 to 7). A read must
// end, and data it hands over from a remote that answers from its memory must
// be that memory.
#include "FuzzSupport.h"

#include "data/DeviceChecksums.h"
#include "device/MemoryTransfer.h"
#include "device/TransferReports.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::size_t kMemorySize = 0x10000;

// Answers each request once: from the memory, or with the next 9 input bytes.
class InputPort final : public ReportPort {
public:
    InputPort(std::span<const std::uint8_t> input, bool answersFromInput, int product)
        : input_(input), answersFromInput_(answersFromInput), product_(product), memory_(kMemorySize, 0xFF) {
        if (!answersFromInput)
            std::copy_n(input.begin(), std::min(input.size(), kMemorySize), memory_.begin());
    }

    bool exhausted() const { return exhausted_; }
    const std::vector<std::uint8_t>& memory() const { return memory_; }

    bool present() const override { return true; }
    int write(std::span<const std::uint8_t> report) override {
        std::copy_n(report.begin(), std::min(report.size(), request_.size()), request_.begin());
        pending_ = true;
        return static_cast<int>(request_.size());
    }
    int read(std::span<std::uint8_t> buffer, int) override {
        if (answersFromInput_)
            return nextFromInput(buffer);
        if (!pending_ || buffer.size() < 9)
            return 0;
        pending_ = false;
        const auto address = platform::GetLE<std::uint16_t>(&request_[request_[1] == 0xBB ? 2 : 4]);
        std::array<std::uint8_t, 8> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = memory_[(address + i) % kMemorySize];
        TransferReport answer{};
        if (request_[1] == 0xBB)
            answer = WordAnswer(address, std::span<const std::uint8_t, 4>(bytes.data(), 4));
        else if (request_[1] == 0xAA && request_[2] == 0xF3)
            std::copy(bytes.begin(), bytes.end(), answer.begin() + 1);
        else
            return 0;
        std::copy(answer.begin(), answer.end(), buffer.begin());
        return 9;
    }
    void cancelPending() override {}
    int productNumber() const override { return product_; }

private:
    int nextFromInput(std::span<std::uint8_t> buffer) {
        if (at_ + 9 > input_.size() || buffer.size() < 9) {
            exhausted_ = true;
            return 0;
        }
        std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(at_), 9, buffer.begin());
        at_ += 9;
        return 9;
    }

    std::span<const std::uint8_t> input_;
    const bool answersFromInput_;
    const int product_;
    std::vector<std::uint8_t> memory_;
    TransferReport request_{};
    bool pending_ = false;
    std::size_t at_ = 0;
    bool exhausted_ = false;
};

// Keeps what the read hands over.
class Result final : public TransferReporter {
public:
    void status(TransferStatus) override {}
    void unitAccepted() override {}
    void badAnswer(std::span<const std::uint8_t, 3>) override {}
    void stepStarted(int) override {}
    void progress(int) override {}
    void writeBegun() override {}
    void failed(const TransferFailure&) override {}
    void done(int count, const ReadBack& readBack) override {
        this->count = count;
        this->readBack = readBack;
    }
    int count = -1;
    ReadBack readBack;
};

// Family 0 never gives up on a remote that answers nonsense: the read stops
// once the input has no answers left.
class StopWhenExhausted final : public TransferStop {
public:
    explicit StopWhenExhausted(const InputPort& port) : port_(port) {}
    bool stopRequested() const override { return port_.exhausted(); }
    void pause(int) override {}

private:
    const InputPort& port_;
};

TransferTimings NoWaits() {
    TransferTimings t;
    t.answerMs = t.family1ReadMs = t.badAnswerPauseMs = t.goneReadPauseMs = t.goneWritePauseMs = 0;
    t.failedWritePauseMs = t.endOfReadGapMs = t.headToDataMs = t.headAttemptMs = t.retryMs = 0;
    t.notIdentifiedMs = t.devicePollMs = 0;
    return t;
}

// A family-1 read taken from memory: the head at the product's head address,
// then the data-block bytes it points to.
void CheckFamily1(const ReadBack& readBack, const InputPort& port, int product) {
    const Family1Layout layout = Family1LayoutOf(product);
    const std::vector<std::uint8_t>& memory = port.memory();
    fuzz::Require(readBack.bytes.size() >= 16 + 47, "a family-1 read holds its head and slot block");
    fuzz::Require(
        std::equal(readBack.bytes.begin(), readBack.bytes.begin() + 16, memory.begin() + layout.headAddress),
        "the head read is the remote's head");
    const std::size_t from = platform::GetLE<std::uint16_t>(&readBack.bytes[2]);
    const std::size_t end = readBack.secondAreaOffset > 0
                                ? static_cast<std::size_t>(readBack.secondAreaOffset)
                                : readBack.bytes.size();
    for (std::size_t i = 16; i < end; ++i)
        fuzz::Require(readBack.bytes[i] == memory[(layout.dataAddress + from + i - 16) % kMemorySize],
                      "the range read is the remote's memory");
    for (std::size_t i = end; i < readBack.bytes.size(); ++i)
        fuzz::Require(readBack.bytes[i] == memory[(layout.dataAddress + i - end) % kMemorySize],
                      "the key code area read is the remote's memory");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FieldReader fields(fuzz::Input(data, size));
    const std::uint8_t mode = fields.u8();
    const bool family1 = (mode & 1) != 0;
    const bool ignoreKey = (mode & 2) != 0;
    const bool answersFromInput = (mode & 4) != 0;
    const int product = mode >> 4;
    InputPort port(fields.rest(), answersFromInput, product);
    Result result;
    StopWhenExhausted stop(port);
    MemoryTransfer(port, result, stop, NoWaits()).Run(TransferJob::Read(family1, ignoreKey));
    fuzz::Require(result.count >= 0 || stop.stopRequested(), "a read ends with a result unless stopped");
    if (result.count > 0) {
        fuzz::Require(result.count == static_cast<int>(result.readBack.bytes.size()),
                      "the count is the data");
        if (family1 && !answersFromInput)
            CheckFamily1(result.readBack, port, product);
    }
    return 0;
}
