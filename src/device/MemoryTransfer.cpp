#include "device/MemoryTransfer.h"

#include "data/DeviceChecksums.h"
#include "device/TransferReports.h"
#include "platform/BinaryIO.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kReportLength = 9;
// Answers are read into a buffer larger than any report of the devices served.
constexpr std::size_t kAnswerBuffer = 32;
constexpr std::size_t kFamily0HeadWords = 8;
constexpr std::size_t kSlotBlockLength = 47;
// Family-1 heads that point beyond this are not read.
constexpr int kFamily1HighestOffset = 0x2000;

int CeilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

std::uint16_t Address(std::size_t value) {
    return static_cast<std::uint16_t>(value);
}

} // namespace

void StopFlag::requestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool StopFlag::stopRequested() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

void StopFlag::pause(int ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return stop_; });
}

// Error budget: while units pass, the position catches up with the next unit (by
// half the gap when the gap is more than 2); each failure costs one, and a
// failure that brings the position to 0 starts the step again from its first
// unit. The further a step has come without failures, the more failures in a
// row it survives.
void MemoryTransfer::Budget::success() {
    ++next;
    const int gap = static_cast<int>(next) - position;
    position = gap > 2 ? position + gap / 2 : static_cast<int>(next);
}

void MemoryTransfer::Budget::failure() {
    if (--position <= 0)
        restart();
}

void MemoryTransfer::Budget::restart() {
    position = 0;
    next = 0;
}

MemoryTransfer::MemoryTransfer(ReportPort& port, TransferReporter& reporter, TransferStop& stop,
                               TransferTimings timings)
    : port_(port), reporter_(reporter), stop_(stop), timings_(timings) {}

bool MemoryTransfer::WriteSpan(std::span<const std::uint8_t> report) {
    return port_.write(report) == kReportLength;
}

int MemoryTransfer::ReadAnswer(std::span<std::uint8_t> buffer, int timeMs) {
    std::fill(buffer.begin(), buffer.end(), 0);
    return port_.read(buffer, timeMs);
}

// A late answer stays queued and would be taken as the answer to the next
// report, and so on for every report after it: after a wrong answer, what
// arrived meanwhile is dropped so that the next answer belongs to its report.
void MemoryTransfer::DropLateAnswers() {
    constexpr int kMostQueued = 64;
    std::array<std::uint8_t, kAnswerBuffer> stale{};
    for (int i = 0; i < kMostQueued && port_.read(stale, 0) > 0; ++i) {
    }
}

void MemoryTransfer::StartStep(int maximum) {
    if (!Stopping())
        reporter_.stepStarted(maximum);
}

void MemoryTransfer::ShowPosition(int position) {
    if (!Stopping())
        reporter_.progress(position);
}

void MemoryTransfer::NotIdentified() {
    reporter_.status(TransferStatus::NotIdentified);
    stop_.pause(timings_.notIdentifiedMs);
    reporter_.status(TransferStatus::Waiting);
}

// ---- Family 0 ----------------------------------------------------------------

// Reads the words at `addresses` from budget.next on, 4 bytes each at offset 4i
// of `target`; true once every word was read.
bool MemoryTransfer::ReadWords(const std::vector<std::uint16_t>& addresses, std::vector<std::uint8_t>& target,
                               Budget& budget) {
    target.resize(4 * addresses.size());
    StartStep(static_cast<int>(addresses.size()));
    std::array<std::uint8_t, kAnswerBuffer> answer{};
    while (budget.next < addresses.size() && !Stopping()) {
        const TransferReport command = ReadWordReport(addresses[budget.next]);
        if (!port_.present()) {
            budget.restart();
            ShowPosition(budget.position);
            stop_.pause(timings_.goneReadPauseMs);
            continue;
        }
        if (!WriteSpan(command)) {
            // A handle whose device was removed fails at once; do not spin on it.
            stop_.pause(timings_.failedWritePauseMs);
            continue;
        }
        if (ReadAnswer(answer, timings_.answerMs) != kReportLength) {
            budget.failure();
        } else if (SumMatches(std::span<const std::uint8_t, 9>(answer.data(), 9)) &&
                   std::equal(command.begin() + 1, command.begin() + 4, answer.begin() + 1)) {
            reporter_.unitAccepted();
            std::copy_n(answer.begin() + 4, 4, target.begin() + static_cast<std::ptrdiff_t>(4 * budget.next));
            budget.success();
        } else {
            reporter_.badAnswer(std::span<const std::uint8_t, 3>(answer.data() + 1, 3));
            stop_.pause(timings_.badAnswerPauseMs);
            DropLateAnswers();
            budget.failure();
        }
        ShowPosition(budget.position);
    }
    return budget.next >= addresses.size() && !Stopping();
}

bool MemoryTransfer::ReadHeaderA(Family0Head& head) {
    readBack_.secondAreaOffset = 0;
    if (!port_.present() || Stopping())
        return false;
    port_.cancelPending();
    std::vector<std::uint16_t> addresses;
    for (std::size_t i = 0; i < kFamily0HeadWords; ++i)
        addresses.push_back(Address(kFamily0ImageAddress + 4 * i));
    std::vector<std::uint8_t> bytes;
    Budget budget;
    if (!ReadWords(addresses, bytes, budget))
        return false;
    std::copy(bytes.begin(), bytes.end(), head.begin());
    return true;
}

bool MemoryTransfer::ReadAllA(bool ignoreKey) {
    readBack_ = {};
    if (!port_.present())
        return false;
    port_.cancelPending();

    // Two words in front of the image, the head, and the identity word.
    std::vector<std::uint16_t> addresses;
    for (std::uint16_t a = 8; a <= 44; a += 4)
        addresses.push_back(a);
    addresses.push_back(kFamily0IdentityAddress);
    Budget budget;
    bool complete = ReadWords(addresses, readBack_.bytes, budget);

    if (complete && Check32(std::span<const std::uint8_t, 32>(readBack_.bytes.data() + 8, 32))) {
        const std::span<const std::uint8_t> head(readBack_.bytes.data() + 8, 32);
        const int textOffset = platform::GetLE<std::uint16_t>(&head[12]);
        const int textWords = CeilDiv(head[14] + 2 * head[29], 4);
        for (int i = 0; i < textWords; ++i)
            addresses.push_back(Address(textOffset + kFamily0ImageAddress + 4 * i));
        const int keyWords = CeilDiv(platform::GetLE<std::uint16_t>(&head[30]) - 32, 4);
        if (head[29] > 0 && !ignoreKey && keyWords > 0) {
            const int secondArea = static_cast<int>(4 * addresses.size());
            for (int i = 0; i < keyWords; ++i)
                addresses.push_back(Address(kFamily0ImageAddress + 32 + 4 * i));
            readBack_.secondAreaOffset = secondArea;
        }
        if (addresses.size() > budget.next)
            complete = ReadWords(addresses, readBack_.bytes, budget);
    }
    if (!Stopping()) {
        WriteSpan(EndOfReadReport());
        stop_.pause(timings_.endOfReadGapMs);
        WriteSpan(EndOfReadReport());
    }
    if (!complete)
        readBack_ = {};
    return complete;
}

int MemoryTransfer::WriteAllA(std::span<const std::uint8_t> image) {
    if (!port_.present())
        return 0;
    port_.cancelPending();
    const std::vector<TransferBlock> blocks = Family0BlockStream(image);
    if (blocks.empty() || Stopping())
        return 0;

    StartStep(static_cast<int>(blocks.size()));
    Budget budget;
    int badEchoes = 0;
    std::array<std::uint8_t, kAnswerBuffer> answer{};
    while (budget.next < blocks.size() && !Stopping()) {
        if (!port_.present()) {
            budget.restart();
            ShowPosition(budget.position);
            stop_.pause(timings_.goneWritePauseMs);
            continue;
        }
        const TransferBlock& block = blocks[budget.next];
        if (!WriteSpan(PayloadReport(block))) {
            stop_.pause(timings_.failedWritePauseMs);
            continue;
        }
        if (ReadAnswer(answer, timings_.answerMs) != kReportLength) {
            budget.failure();
        } else if (std::equal(block.begin(), block.end(), answer.begin() + 1)) {
            reporter_.unitAccepted();
            budget.success();
            badEchoes = 0;
        } else {
            reporter_.badAnswer(std::span<const std::uint8_t, 3>(answer.data() + 1, 3));
            // AA 00 00: the device asks to start again from the head block.
            if (answer[1] == 0xAA && answer[2] == 0 && answer[3] == 0)
                budget.position = 0;
            stop_.pause(timings_.badAnswerPauseMs);
            DropLateAnswers();
            budget.failure();
            if (++badEchoes > 3) {
                port_.cancelPending();
                stop_.pause(timings_.badAnswerPauseMs);
                badEchoes = 0;
            }
        }
        ShowPosition(budget.position);
    }
    ShowPosition(static_cast<int>(blocks.size()));
    return static_cast<int>(4 * budget.next);
}

// ---- Family 1 ----------------------------------------------------------------

// Reads the 8 bytes at `address`, asking again while no answer comes; false when
// the request cannot be written, the device is gone or a stop is requested.
bool MemoryTransfer::ReadFamily1Block(std::uint16_t address, std::span<std::uint8_t, 8> bytes) {
    std::array<std::uint8_t, kAnswerBuffer> answer{};
    for (;;) {
        if (!port_.present() || Stopping())
            return false;
        if (!WriteSpan(Family1ReadReport(address)))
            return false;
        if (ReadAnswer(answer, timings_.family1ReadMs) >= kReportLength) {
            std::copy_n(answer.begin() + 1, 8, bytes.begin());
            return true;
        }
    }
}

bool MemoryTransfer::ReadHeaderB(Family1Head& head) {
    const Family1Layout layout = Family1LayoutOf(port_.productNumber());
    for (std::size_t block = 0; block < 2; ++block)
        if (!ReadFamily1Block(Address(layout.headAddress + 8 * block),
                              std::span<std::uint8_t, 8>(head.data() + 8 * block, 8)))
            return false;
    return true;
}

// Reads data-block bytes from..to (inclusive) into `bytes`; a range shorter than
// a slot block fails at once.
bool MemoryTransfer::ReadRangeB(int from, int to, std::vector<std::uint8_t>& bytes) {
    const int length = to - from + 1;
    if (length < static_cast<int>(kSlotBlockLength))
        return false;
    const Family1Layout layout = Family1LayoutOf(port_.productNumber());
    const int blocks = CeilDiv(length, 8);
    StartStep(blocks);
    bytes.assign(static_cast<std::size_t>(8 * blocks), 0);
    for (int block = 0; block < blocks; ++block) {
        const auto at = static_cast<std::size_t>(8 * block);
        if (!ReadFamily1Block(Address(layout.dataAddress + from + at),
                              std::span<std::uint8_t, 8>(bytes.data() + at, 8)))
            return false;
        ShowPosition(block + 1);
    }
    bytes.resize(static_cast<std::size_t>(length));
    return true;
}

bool MemoryTransfer::ReadAllB(const Family1Head& head, bool ignoreKey) {
    readBack_ = {};
    const int from = platform::GetLE<std::uint16_t>(&head[2]);
    const int to = platform::GetLE<std::uint16_t>(&head[4]);
    if (from > kFamily1HighestOffset || to > kFamily1HighestOffset)
        return false;
    std::vector<std::uint8_t> range;
    if (!ReadRangeB(from, to, range))
        return false;
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), range.begin(), range.end());
    int secondArea = 0;
    if (!ignoreKey && Check47(std::span<const std::uint8_t, 47>(range.data(), 47)) && range[44] > 0) {
        std::vector<std::uint8_t> keyArea;
        if (!ReadRangeB(0, from - 1, keyArea))
            return false;
        secondArea = static_cast<int>(bytes.size());
        bytes.insert(bytes.end(), keyArea.begin(), keyArea.end());
    }
    readBack_ = {std::move(bytes), secondArea};
    return true;
}

int MemoryTransfer::WriteAllB(std::span<std::uint8_t> image, const Family1Head& deviceHead) {
    constexpr std::size_t kHead = 16;
    if (!port_.present() || image.size() < 8 + kHead)
        return 0;
    port_.cancelPending();
    const std::span<std::uint8_t, kHead> head = image.last<kHead>();
    PatchFamily1Head(head, deviceHead);

    if (!WriteSpan(Family1StartReport()) || !WriteSpan(PayloadReport(head.first<8>())) ||
        !WriteSpan(PayloadReport(head.last<8>())))
        return 0;
    std::array<std::uint8_t, kAnswerBuffer> answer{};
    if (ReadAnswer(answer, timings_.answerMs) < 2 || answer[1] != 0xAA)
        return 0;
    stop_.pause(timings_.headToDataMs);

    const int blocks = CeilDiv(static_cast<int>(image.size() - kHead), 8);
    StartStep(blocks);
    for (int block = 0; block < blocks; ++block) {
        if (Stopping())
            return 0;
        // The last report is filled up with the bytes that follow: the first bytes of the head.
        const std::span<const std::uint8_t, 8> payload(image.data() + 8 * block, 8);
        if (!WriteSpan(PayloadReport(payload)))
            return 0; // a write that stops part-way has not programmed the remote
        ShowPosition(block + 1);
    }
    if (ReadAnswer(answer, timings_.answerMs) == 0)
        return 0;
    return static_cast<int>(image.size() - kHead);
}

// ---- The whole transfer ------------------------------------------------------

void MemoryTransfer::Run(const TransferJob& job) {
    while (!port_.present()) {
        if (Stopping())
            return;
        stop_.pause(timings_.devicePollMs);
    }
    if (Stopping())
        return;
    reporter_.status(TransferStatus::Waiting);
    if (job.family1 && !job.readMode)
        RunFamily1Write(job.image);
    else if (job.family1)
        RunFamily1Read(job.ignoreKey);
    else if (!job.readMode)
        RunFamily0Write(job.image);
    else
        RunFamily0Read(job.ignoreKey);
}

void MemoryTransfer::RunFamily1Write(std::vector<std::uint8_t> image) {
    Family1Head head{};
    while (!Stopping()) {
        stop_.pause(timings_.headAttemptMs);
        if (Stopping())
            return;
        if (ReadHeaderB(head)) {
            const int count = WriteAllB(image, head);
            if (!Stopping())
                reporter_.done(count, {});
            return;
        }
    }
}

void MemoryTransfer::RunFamily1Read(bool ignoreKey) {
    Family1Head head{};
    RunRead([&] { return ReadHeaderB(head) && Check16(head) && ReadAllB(head, ignoreKey); });
}

void MemoryTransfer::RunFamily0Write(std::vector<std::uint8_t> image) {
    Family0Head head{};
    bool headRead = false;
    while (!Stopping()) {
        if (ReadHeaderA(head)) {
            PatchImage(image, head);
            headRead = true;
            break;
        }
        stop_.pause(timings_.retryMs);
    }
    const int count = headRead ? WriteAllA(image) : 0;
    if (!Stopping())
        reporter_.done(count, {});
}

void MemoryTransfer::RunFamily0Read(bool ignoreKey) {
    RunRead([&] { return ReadAllA(ignoreKey); });
}

// Reads are attempted until one succeeds; a remote that cannot be read is
// reported as not identified before the next attempt.
void MemoryTransfer::RunRead(const std::function<bool()>& attempt) {
    while (!Stopping()) {
        if (attempt()) {
            if (!Stopping())
                reporter_.done(static_cast<int>(readBack_.bytes.size()), readBack_);
            return;
        }
        if (Stopping())
            return;
        NotIdentified();
        stop_.pause(timings_.retryMs);
    }
}
