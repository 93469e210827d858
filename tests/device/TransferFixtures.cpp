/*
 * Builds the helpers the transfer tests share: timing sets that shorten the transfer's waits, a
 * seeded fault mix for the emulated HID bus, a runner that bounds how long a transfer may take, a
 * reporter that records each callback under one mutex, a device program that corrupts one chosen
 * report of a write, and hand-built family-0 and family-1 images. A test puts a remote on its own
 * bus with RemoteOnBus, runs a MemoryTransfer against its port with a RecordingReporter, then
 * checks the recorded calls or the emulated remote's memory.
 */
#include "TransferFixtures.h"

#include "data/DeviceChecksums.h"
#include "device/TransferReports.h"
#include "platform/BinaryIO.h"

#include <algorithm>
#include <condition_variable>
#include <string>
#include <thread>

namespace transfertest {

TransferTimings FastTimings() {
    TransferTimings t;
    t.answerMs = 80;
    t.family1ReadMs = 60;
    t.badAnswerPauseMs = 2;
    t.goneReadPauseMs = 5;
    t.goneWritePauseMs = 5;
    t.failedWritePauseMs = 5;
    t.endOfReadGapMs = 1;
    t.headToDataMs = 5;
    t.headAttemptMs = 5;
    t.retryMs = 5;
    t.notIdentifiedMs = 5;
    t.devicePollMs = 5;
    return t;
}

// Starts from FastTimings, so any field not overridden here keeps its fast value.
TransferTimings FaultTimings() {
    TransferTimings t = FastTimings();
    t.answerMs = 25;
    t.family1ReadMs = 15;
    t.headAttemptMs = 40; // longer than the tests' remotes wait for an unfinished write (25 ms)
    t.headToDataMs = 2;
    t.retryMs = 2;
    t.notIdentifiedMs = 1;
    t.badAnswerPauseMs = 1;
    return t;
}

// Together 55 of every 1000 reports are hit. A late report comes 40 ms after it was due, past
// FaultTimings' 25 ms answer wait, so the read that wanted it has already given up.
platform::HidFaults SeededFaults(std::uint32_t seed) {
    platform::HidFaults faults;
    faults.random = {.seed = seed,
                     .lostPerMille = 15,
                     .latePerMille = 10,
                     .repeatedPerMille = 15,
                     .changedPerMille = 15,
                     .lateBy = std::chrono::milliseconds(40)};
    return faults;
}

// The predicate form of wait_for covers spurious wakeups and a worker that finishes before the
// wait starts, since finished is set under the same mutex.
bool RunEndsWithin(MemoryTransfer& engine, StopFlag& stop, const TransferJob& job,
                   std::chrono::milliseconds limit) {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread worker([&] {
        engine.Run(job);
        std::lock_guard lock(mutex);
        finished = true;
        ended.notify_all();
    });
    bool inTime = false;
    {
        std::unique_lock lock(mutex);
        inTime = ended.wait_for(lock, limit, [&] { return finished; });
    }
    // The join below still waits for Run to return, so a stuck run ends only if the engine honours
    // the stop flag.
    if (!inTime)
        stop.requestStop();
    worker.join();
    return inTime;
}

// product must be a valid index into kProductTable, which is read unchecked. bus is declared
// before link, so it exists when link is built from it.
RemoteOnBus::RemoteOnBus(int product, std::shared_ptr<platform::DeviceProgram> program) : link(bus) {
    const ProductEntry& entry = kProductTable[static_cast<std::size_t>(product)];
    device = &bus.addDevice(QString::fromLatin1(entry.name), 0x04D9, 0xE002, std::move(program));
    link.setProductFilter(entry.kind);
}

// The hook runs outside the lock, so it may call this reporter's getters without blocking on the
// non-recursive mutex.
void RecordingReporter::status(TransferStatus status) {
    {
        std::lock_guard lock(mutex_);
        statuses_.push_back(status);
    }
    if (onStatus)
        onStatus(status);
}

void RecordingReporter::unitAccepted() {
    std::lock_guard lock(mutex_);
    ++accepted_;
}

void RecordingReporter::badAnswer(std::span<const std::uint8_t, 3> answer) {
    {
        std::lock_guard lock(mutex_);
        badAnswers_.emplace_back(answer.begin(), answer.end());
    }
    if (onBadAnswer)
        onBadAnswer();
}

void RecordingReporter::stepStarted(int maximum) {
    std::lock_guard lock(mutex_);
    steps_.push_back(maximum);
}

void RecordingReporter::progress(int position) {
    std::lock_guard lock(mutex_);
    positions_.push_back(position);
}

void RecordingReporter::writeBegun() {
    {
        std::lock_guard lock(mutex_);
        ++writesBegun_;
    }
    if (onWriteBegun)
        onWriteBegun();
}

void RecordingReporter::failed(const TransferFailure& failure) {
    std::lock_guard lock(mutex_);
    failures_.push_back(failure);
}

void RecordingReporter::done(int count, const ReadBack& readBack) {
    std::lock_guard lock(mutex_);
    done_.push_back({count, readBack});
}

std::vector<TransferStatus> RecordingReporter::statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
}

int RecordingReporter::accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

std::vector<Bytes> RecordingReporter::badAnswers() const {
    std::lock_guard lock(mutex_);
    return badAnswers_;
}

std::vector<int> RecordingReporter::steps() const {
    std::lock_guard lock(mutex_);
    return steps_;
}

std::vector<int> RecordingReporter::positions() const {
    std::lock_guard lock(mutex_);
    return positions_;
}

int RecordingReporter::writesBegun() const {
    std::lock_guard lock(mutex_);
    return writesBegun_;
}

std::vector<TransferFailure> RecordingReporter::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

// Returns a copy, so a test can read it while the transfer thread is still recording.
std::vector<Done> RecordingReporter::finished() const {
    std::lock_guard lock(mutex_);
    return done_;
}

// sinceStart_ starts at -1, so reports before the first start report are never counted or faulted.
// Each start report resets it to 0 and each later report adds 1; with at_ = 2 the second report
// after the start is the faulted one, and only one report per write can match. After the first
// write, faults apply only when everyWrite_ is set.
void FaultOnTheWay::onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) {
    if (IsFamily1StartReport(report)) {
        ++writes_;
        sinceStart_ = 0;
    } else if (sinceStart_ >= 0) {
        ++sinceStart_;
    }
    if (sinceStart_ != at_ || (writes_ > 1 && !everyWrite_)) {
        remote_->onReport(device, report);
        return;
    }
    switch (fault_) {
    case Fault::Changed: {
        platform::HidReport changed = report;
        changed.back() ^= 0x5A;
        remote_->onReport(device, changed);
        break;
    }
    case Fault::Lost:
        break;
    case Fault::Doubled:
        remote_->onReport(device, report);
        remote_->onReport(device, report);
        break;
    }
}

namespace {

// Grows the vector first: a range insert into a vector of a size it knows makes
// gcc 12 warn at -O3 about copies out of bounds that cannot happen.
template <typename Range> void Append(Bytes& bytes, const Range& more) {
    const std::size_t at = bytes.size();
    bytes.resize(at + more.size());
    std::copy(more.begin(), more.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Byte i is seed + 7·i modulo 256, e.g. seed 0x31 gives 0x31, 0x38, 0x3F.
Bytes Pattern(std::size_t length, std::uint8_t seed) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return bytes;
}

} // namespace

// The layout is a 32-byte head, the code area, the text, 4 protocol bytes when userPages, then 4
// zero bytes. The text follows the code, so with codeArea 40 the offset stored at head bytes 12
// and 30 is 72. Head byte 27 collects the code bytes' sum modulo 256, and SetCheck32 runs only
// after every head byte is set, so its check covers them.
Bytes Family0Image(bool userPages, std::size_t codeArea) {
    const std::string text = "Kal Test";
    const std::uint16_t textOffset = static_cast<std::uint16_t>(32 + codeArea);
    Bytes head(32, 0);
    std::fill_n(head.begin(), 8, 0xFF);
    platform::PutLE<std::uint16_t>(&head[0], 0x0102);
    head[9] = userPages ? 1 : 0;
    platform::PutLE<std::uint16_t>(&head[12], textOffset);
    head[14] = static_cast<std::uint8_t>(text.size());
    head[15] = 5;
    head[16] = 3;
    head[19] = 2;
    platform::PutLE<std::uint16_t>(&head[20], 0x0A0A);
    head[25] = 0xAA;
    head[26] = 0xFF;
    head[29] = userPages ? 2 : 0;
    platform::PutLE<std::uint16_t>(&head[30], textOffset);
    const Bytes code = Pattern(codeArea, 0x31);
    for (std::uint8_t b : code)
        head[27] = static_cast<std::uint8_t>(head[27] + b);
    SetCheck32(std::span<std::uint8_t, 32>(head.data(), 32));

    Bytes image = head;
    Append(image, code);
    Append(image, text);
    if (userPages)
        image.insert(image.end(), {0x2D, 0x00, 0x77, 0x00});
    image.insert(image.end(), 4, 0); // end sum
    return image;
}

// With keyArea 64, text "Kal 16" and userPages, the data block is 64 + 47 + 6 + 2 = 119 bytes. So
// headAt is 119, head bytes 6–7 hold 0xFF88, and the whole image is 8 + 119 + 16 = 143 bytes.
Bytes Family1Image(bool userPages, std::size_t keyArea, const std::string& text) {
    Bytes data = Pattern(keyArea, 0x52);
    const std::size_t slotAt = data.size();
    Bytes slot(47, 0);
    std::fill_n(slot.begin(), 16, 0xFF);
    platform::PutLE<std::uint16_t>(&slot[0], 0x0033);
    slot[17] = userPages ? 1 : 0;
    platform::PutLE<std::uint16_t>(&slot[24], static_cast<std::uint16_t>(slotAt + 47));
    slot[26] = static_cast<std::uint8_t>(text.size());
    slot[27] = 4;
    slot[43] = 1;
    slot[44] = userPages ? 1 : 0;
    if (userPages)
        slot[46] = Checksum8(data); // the key code area's sum
    SetCheck47(std::span<std::uint8_t, 47>(slot.data(), 47));
    Append(data, slot);
    Append(data, text);
    if (userPages)
        data.insert(data.end(), {0x2D, 0x00});

    const auto headAt = static_cast<std::uint16_t>(data.size());
    Bytes head(16, 0);
    platform::PutLE<std::uint16_t>(&head[0], 0x0A0B);
    platform::PutLE<std::uint16_t>(&head[2], static_cast<std::uint16_t>(slotAt));
    platform::PutLE<std::uint16_t>(&head[4], headAt);
    platform::PutLE<std::uint16_t>(&head[6], static_cast<std::uint16_t>(~headAt));
    SetCheck16(std::span<std::uint8_t, 16>(head.data(), 16));
    Append(data, head);

    Bytes image = {0xAA, 0xAA, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    platform::PutLE<std::uint16_t>(&image[2], headAt);
    Append(image, data);
    return image;
}

// Drops the 8-byte prefix and patches the trailing 16-byte head. image must be at least 24 bytes
// long and deviceHead at least 16.
Bytes StoredFamily1(const Bytes& image, const Bytes& deviceHead) {
    Bytes stored(image.begin() + 8, image.end());
    PatchFamily1Head(std::span<std::uint8_t, 16>(stored.data() + stored.size() - 16, 16),
                     std::span<const std::uint8_t, 16>(deviceHead.data(), 16));
    return stored;
}

// Byte 0 is skipped; the golden reports in TransferReportsTest all lead with 0x00 there.
bool IsFamily1StartReport(std::span<const std::uint8_t> report) {
    return report.size() > 2 && report[1] == 0xAA && report[2] == 0x09;
}

// The address is little-endian in bytes 4–5, e.g. AA F3 FF F0 1F gives 0x1FF0.
std::optional<int> Family1ReadAddress(std::span<const std::uint8_t> report) {
    if (report.size() < 6 || report[1] != 0xAA || report[2] != 0xF3 || report[3] != 0xFF)
        return std::nullopt;
    return report[4] | report[5] << 8;
}

} // namespace transfertest
