#include "device/MemoryTransfer.h"

#include "data/DeviceChecksums.h"
#include "device/Family1Answers.h"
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
        return Fail(TransferFailure::Kind::NotWritten);
    port_.cancelPending();
    const std::vector<TransferBlock> blocks = Family0BlockStream(image);
    if (blocks.empty())
        return Fail(TransferFailure::Kind::NotWritten);
    if (Stopping())
        return 0;
    reporter_.writeBegun();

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

namespace {

// The form of a family-1 answer: a whole report whose report number is 0.
bool IsFamily1Answer(int count, std::span<const std::uint8_t> answer) {
    return count >= kReportLength && answer[0] == 0;
}

} // namespace

// Asks for the 8 bytes at `address` until `agreement` settles them (see
// device/Family1Answers.h), a bounded number of times, and remembers them as
// bytes a stale answer may carry. Requests go out one at a time, but the first
// may go out with a second one (AnswerAgreement::firstRequests): both are for
// this address, so it does not matter which answer is which. Whatever is
// queued is dropped before a request while no answer is awaited, and answers
// still owed to requests that timed out are waited for before the caller goes
// on to another address. A request that cannot be written ends a read at
// once; a read-back asks again.
bool MemoryTransfer::ReadFamily1Block(std::uint16_t address, AnswerAgreement agreement,
                                      std::span<std::uint8_t, 8> bytes) {
    std::array<std::uint8_t, kAnswerBuffer> answer{};
    int owed = 0;
    int awaited = 0; // requests written whose answers were not read yet
    for (int attempt = 0; attempt < timings_.family1BlockAttempts; ++attempt) {
        if (!port_.present() || Stopping())
            return false;
        if (awaited == 0) {
            DropLateAnswers();
            const int requests = attempt == 0 ? agreement.firstRequests() : 1;
            for (int i = 0; i < requests; ++i) {
                if (WriteSpan(Family1ReadReport(address)))
                    ++awaited;
                else if (!agreement.verifies())
                    return false;
            }
            if (awaited == 0)
                continue;
        }
        --awaited;
        if (!IsFamily1Answer(ReadAnswer(answer, timings_.family1ReadMs), answer)) {
            ++owed;
            continue;
        }
        Family1Block got{};
        std::copy_n(answer.begin() + 1, got.size(), got.begin());
        if (agreement.add(got)) {
            std::copy(got.begin(), got.end(), bytes.begin());
            stale_.settled(got, owed + awaited > 0);
            TakeOwedAnswers(owed + awaited);
            return true;
        }
    }
    return false;
}

// Gives answers that came too late the time to arrive, so that none of them is
// taken for the next address.
void MemoryTransfer::TakeOwedAnswers(int owed) {
    std::array<std::uint8_t, kAnswerBuffer> late{};
    for (int i = 0; i < owed && !Stopping(); ++i)
        if (port_.read(late, timings_.family1ReadMs) <= 0)
            break;
}

bool MemoryTransfer::ReadHeaderB(Family1Head& head) {
    const Family1Layout layout = Family1LayoutOf(port_.productNumber());
    stale_.clear();
    for (std::size_t block = 0; block < 2; ++block)
        if (!ReadFamily1Block(Address(layout.headAddress + 8 * block),
                              AnswerAgreement::reading(stale_, false),
                              std::span<std::uint8_t, 8>(head.data() + 8 * block, 8)))
            return false;
    return true;
}

// Reads data-block bytes from..to (inclusive) into `bytes`; nothing to read when
// `to` is below `from`. `sumChecked`: the caller checks the bytes against a sum.
bool MemoryTransfer::ReadRangeB(int from, int to, bool sumChecked, std::vector<std::uint8_t>& bytes) {
    const int length = std::max(to - from + 1, 0);
    const Family1Layout layout = Family1LayoutOf(port_.productNumber());
    const int blocks = CeilDiv(length, 8);
    StartStep(blocks);
    bytes.assign(static_cast<std::size_t>(8 * blocks), 0);
    for (int block = 0; block < blocks; ++block) {
        const auto at = static_cast<std::size_t>(8 * block);
        if (!ReadFamily1Block(Address(layout.dataAddress + from + at),
                              AnswerAgreement::reading(stale_, sumChecked),
                              std::span<std::uint8_t, 8>(bytes.data() + at, 8)))
            return false;
        ShowPosition(block + 1);
    }
    bytes.resize(static_cast<std::size_t>(length));
    return true;
}

// The range From..To begins with the slot block, which must pass its check;
// the key code area 0..From-1 is read when the slot block says that it holds
// user codes and the key area is wanted, and must give the slot block's sum.
bool MemoryTransfer::ReadAllB(const Family1Head& head, bool ignoreKey) {
    readBack_ = {};
    const int from = platform::GetLE<std::uint16_t>(&head[2]);
    const int to = platform::GetLE<std::uint16_t>(&head[4]);
    if (from > kFamily1HighestOffset || to > kFamily1HighestOffset ||
        to - from + 1 < static_cast<int>(kSlotBlockLength))
        return false;
    std::vector<std::uint8_t> range;
    if (!ReadRangeB(from, to, false, range))
        return false;
    const std::span<const std::uint8_t, kSlotBlockLength> slotBlock(range.data(), kSlotBlockLength);
    if (!Check47(slotBlock))
        return false;
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), range.begin(), range.end());
    int secondArea = 0;
    if (!ignoreKey && slotBlock[44] > 0) {
        std::vector<std::uint8_t> keyArea;
        if (!ReadRangeB(0, from - 1, true, keyArea) || Checksum8(keyArea) != slotBlock[46])
            return false;
        secondArea = static_cast<int>(bytes.size());
        bytes.insert(bytes.end(), keyArea.begin(), keyArea.end());
    }
    readBack_ = {std::move(bytes), secondArea};
    return true;
}

int MemoryTransfer::WriteAllB(std::span<std::uint8_t> image, const Family1Head& deviceHead) {
    constexpr std::size_t kHead = 16;
    headTaken_ = false;
    if (!port_.present() || image.size() < 8 + kHead)
        return Fail(TransferFailure::Kind::NotWritten);
    port_.cancelPending();
    const std::span<std::uint8_t, kHead> head = image.last<kHead>();
    PatchFamily1Head(head, deviceHead);

    DropLateAnswers();
    if (!Stopping())
        reporter_.writeBegun();
    if (!WriteSpan(Family1StartReport()) || !WriteSpan(PayloadReport(head.first<8>())) ||
        !WriteSpan(PayloadReport(head.last<8>())))
        return Fail(TransferFailure::Kind::NotWritten);
    std::array<std::uint8_t, kAnswerBuffer> answer{};
    if (!IsFamily1Answer(ReadAnswer(answer, timings_.answerMs), answer) || answer[1] != 0xAA)
        return Fail(TransferFailure::Kind::NotWritten);
    headTaken_ = true;
    stop_.pause(timings_.headToDataMs);

    const int blocks = CeilDiv(static_cast<int>(image.size() - kHead), 8);
    StartStep(blocks);
    for (int block = 0; block < blocks; ++block) {
        if (Stopping())
            return 0;
        // The last report is filled up with the bytes that follow: the first bytes of the head.
        const std::span<const std::uint8_t, 8> payload(image.data() + 8 * block, 8);
        // A write that stops part-way has not programmed the remote.
        if (!WriteSpan(PayloadReport(payload)))
            return Fail(TransferFailure::Kind::NotWritten);
        ShowPosition(block + 1);
    }
    if (!IsFamily1Answer(ReadAnswer(answer, timings_.answerMs), answer))
        return Fail(TransferFailure::Kind::NotWritten);
    if (!VerifyB(image))
        return 0;
    return static_cast<int>(image.size() - kHead);
}

// The protocol gives no other proof that a family-1 remote holds what was sent:
// the written range is read back and compared, the data block up to the head
// and the head at both its places. What the image puts where tells which blocks
// an answer from another address could pass for (see AnswerAgreement).
bool MemoryTransfer::VerifyB(std::span<const std::uint8_t> image) {
    constexpr std::size_t kPrefix = 8;
    constexpr std::size_t kHead = 16;
    const Family1Layout layout = Family1LayoutOf(port_.productNumber());
    const std::span<const std::uint8_t> dataBlock = image.subspan(kPrefix);
    const std::span<const std::uint8_t> head = image.last(kHead);
    const std::array<WrittenMemory::Region, 2> regions{
        {{layout.dataAddress, dataBlock}, {layout.headAddress, head}}};
    const WrittenMemory written(regions);
    stale_.clear();
    StartStep(CeilDiv(static_cast<int>(dataBlock.size()), 8) + 2);
    int position = 0;
    return VerifyRegion(layout.dataAddress, dataBlock, written, position) &&
           VerifyRegion(layout.headAddress, head, written, position);
}

bool MemoryTransfer::VerifyRegion(std::uint16_t address, std::span<const std::uint8_t> expected,
                                  const WrittenMemory& written, int& position) {
    for (std::size_t at = 0; at < expected.size(); at += 8) {
        if (Stopping())
            return false;
        const std::span<const std::uint8_t> wanted =
            expected.subspan(at, std::min<std::size_t>(8, expected.size() - at));
        std::array<std::uint8_t, 8> held{};
        const std::uint16_t blockAddress = Address(address + at);
        const AnswerAgreement agreement =
            AnswerAgreement::verifying(wanted, written.elsewhere(blockAddress), stale_);
        if (!ReadFamily1Block(blockAddress, agreement, held)) {
            Fail(TransferFailure::Kind::NotVerified);
            return false;
        }
        const auto differs = std::mismatch(wanted.begin(), wanted.end(), held.begin());
        if (differs.first != wanted.end()) {
            Fail(TransferFailure::Kind::Differs,
                 static_cast<int>(address + at + static_cast<std::size_t>(differs.first - wanted.begin())));
            return false;
        }
        ShowPosition(++position);
    }
    return true;
}

// A remote that took the head of a write but does not hold the image afterwards
// most likely lost or got twice one of the many data reports, which shifts the
// rest: the whole write goes in once more before the transfer fails. The second
// pass reads the head again first (its first request also completes a write the
// remote still waits to finish), once, and keeps the identity read before the
// first pass, which a broken write may have damaged. A remote that went away or
// does not answer is not written again.
int MemoryTransfer::WriteRemoteB(std::span<const std::uint8_t> image) {
    Family1Head head{};
    if (!ReadRemoteHeadB(head, timings_.family1HeadAttempts, true))
        return 0;
    // Both passes patch the same head into the copy: it holds the same bytes.
    std::vector<std::uint8_t> copy(image.begin(), image.end());
    const int count = WriteAllB(copy, head);
    if (count > 0 || !headTaken_ || !port_.present() || Stopping())
        return count;
    const TransferFailure first = failure_;
    Family1Head again{};
    if (!ReadRemoteHeadB(again, 1, false)) {
        failure_ = first;
        return 0;
    }
    return WriteAllB(copy, head);
}

// The head before a write: read after a pause, again while the remote does not
// answer, `attempts` times at most. A remote that is away is waited for, or,
// unless `waitForDevice`, ends the attempts.
bool MemoryTransfer::ReadRemoteHeadB(Family1Head& head, int attempts, bool waitForDevice) {
    int made = 0;
    while (made < attempts) {
        stop_.pause(timings_.headAttemptMs);
        if (!waitForDevice && !port_.present())
            break;
        if (!WaitForDevice())
            return false;
        if (ReadHeaderB(head))
            return true;
        // Attempts count only while the remote is there to answer.
        if (port_.present())
            ++made;
    }
    Fail(TransferFailure::Kind::NotWritten);
    return false;
}

// ---- The whole transfer ------------------------------------------------------

int MemoryTransfer::Fail(TransferFailure::Kind kind, int address) {
    failure_ = {kind, address};
    return 0;
}

// Waits while the device is away; false when asked to stop meanwhile.
bool MemoryTransfer::WaitForDevice() {
    while (!port_.present()) {
        if (Stopping())
            return false;
        stop_.pause(timings_.devicePollMs);
    }
    return !Stopping();
}

void MemoryTransfer::Finish(int count, const ReadBack& readBack) {
    if (Stopping())
        return;
    if (count <= 0)
        reporter_.failed(failure_);
    reporter_.done(count, readBack);
}

void MemoryTransfer::Run(const TransferJob& job) {
    failure_ = {};
    if (!WaitForDevice())
        return;
    reporter_.status(TransferStatus::Waiting);
    if (job.family1 && !job.readMode)
        Finish(WriteRemoteB(job.image), {});
    else if (job.family1)
        RunFamily1Read(job.ignoreKey);
    else if (!job.readMode)
        RunFamily0Write(job.image);
    else
        RunFamily0Read(job.ignoreKey);
}

void MemoryTransfer::RunFamily1Read(bool ignoreKey) {
    Family1Head head{};
    RunRead([&] { return ReadHeaderB(head) && Check16(head) && ReadAllB(head, ignoreKey); },
            timings_.family1ReadAttempts);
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
    Finish(headRead ? WriteAllA(image) : 0, {});
}

void MemoryTransfer::RunFamily0Read(bool ignoreKey) {
    RunRead([&] { return ReadAllA(ignoreKey); }, 0);
}

// A read is attempted until one succeeds, `attempts` times at most (0: until
// asked to stop); a remote that cannot be read is reported as not identified
// before the next attempt. Attempts count only while the device is there, so a
// remote that is away is waited for.
void MemoryTransfer::RunRead(const std::function<bool()>& attempt, int attempts) {
    int made = 0;
    while (!Stopping()) {
        if (attempt()) {
            Finish(static_cast<int>(readBack_.bytes.size()), readBack_);
            return;
        }
        if (Stopping())
            return;
        if (port_.present() && attempts > 0 && ++made >= attempts) {
            Fail(TransferFailure::Kind::NotRead);
            Finish(0, {});
            return;
        }
        NotIdentified();
        stop_.pause(timings_.retryMs);
    }
}
