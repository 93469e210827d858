#include "device/EmulatedRemotes.h"

#include "data/DeviceChecksums.h"
#include "device/TransferReports.h"
#include "platform/BinaryIO.h"

#include <algorithm>
#include <array>
#include <optional>

using platform::EmulatedHidDevice;
using platform::HidReport;

namespace {

constexpr std::uint8_t kErased = 0xFF;

bool IsWholeReport(const HidReport& report) {
    return report.size() >= platform::kHidReportSize && report[0] == 0;
}

HidReport AsReport(const TransferReport& report) {
    return HidReport(report.begin(), report.end());
}

} // namespace

// ---- Memory ------------------------------------------------------------------

EmulatedRemoteMemory::EmulatedRemoteMemory() : memory_(kMemorySize, kErased) {}

std::vector<std::uint8_t> EmulatedRemoteMemory::readLocked(std::size_t address, std::size_t length) const {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = memory_[(address + i) % memory_.size()];
    return bytes;
}

void EmulatedRemoteMemory::storeLocked(std::size_t address, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        memory_[(address + i) % memory_.size()] = bytes[i];
}

std::vector<std::uint8_t> EmulatedRemoteMemory::memory(std::size_t address, std::size_t length) const {
    std::lock_guard lock(mutex_);
    return readLocked(address, length);
}

void EmulatedRemoteMemory::setMemory(std::size_t address, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    storeLocked(address, bytes);
}

// ---- Family 0 ----------------------------------------------------------------

EmulatedFamily0Remote::EmulatedFamily0Remote(std::uint16_t modelId, std::uint16_t identity) {
    // The image of a remote without keys: head and end sum.
    std::vector<std::uint8_t> image(36, 0);
    std::fill_n(image.begin(), 8, 0xFF);            // no page codes
    platform::PutLE<std::uint16_t>(&image[12], 32); // the text right after the head, empty
    platform::PutLE<std::uint16_t>(&image[20], modelId);
    platform::PutLE<std::uint16_t>(&image[22], identity);
    image[25] = 0xAA;
    image[26] = 0xFF;
    platform::PutLE<std::uint16_t>(&image[30], 32);
    PatchImage(image, std::span<const std::uint8_t, 32>(image.data(), 32));
    storeLocked(kFamily0ImageAddress, image);
    const std::uint8_t word[4] = {
        static_cast<std::uint8_t>(identity), static_cast<std::uint8_t>(identity >> 8),
        static_cast<std::uint8_t>(~identity), static_cast<std::uint8_t>(~identity >> 8)};
    storeLocked(kFamily0IdentityAddress, word);
}

void EmulatedFamily0Remote::onReport(EmulatedHidDevice& device, const HidReport& report) {
    // Reports that are not whole, or whose command is unknown, are not answered.
    if (!IsWholeReport(report))
        return;
    switch (report[1]) {
    case 0xBB:
        onWordRead(device, report);
        break;
    case 0xBE: {
        std::lock_guard lock(mutex_);
        ++endOfReads_;
        break;
    }
    case 0xAA:
        onBlock(device, report);
        break;
    default:
        break;
    }
}

void EmulatedFamily0Remote::onWordRead(EmulatedHidDevice& device, const HidReport& report) {
    // A garbled request is not answered; the host asks again after its time limit.
    if (!SumMatches(std::span<const std::uint8_t, 9>(report.data(), 9)))
        return;
    const auto address = platform::GetLE<std::uint16_t>(&report[2]);
    std::vector<std::uint8_t> word;
    {
        std::lock_guard lock(mutex_);
        word = readLocked(address, 4);
    }
    device.answer(AsReport(WordAnswer(address, std::span<const std::uint8_t, 4>(word.data(), 4))));
}

// A write: the head block announces the words, then data blocks 1 to k come in
// order. The remote echoes every block it takes. A block it cannot take (bad
// sum, no write under way, out of order) makes it answer AA 00 00, asking the
// host to start again from the head block. A block sent again because its echo
// was lost is taken and echoed again, also after the last block.
void EmulatedFamily0Remote::onBlock(EmulatedHidDevice& device, const HidReport& report) {
    const std::span<const std::uint8_t> block(report.data() + 1, 8);
    const TransferReport restart{0, 0xAA, 0, 0, 0, 0, 0, 0, 0};
    std::unique_lock lock(mutex_);
    const auto number = platform::GetLE<std::uint16_t>(&block[1]);
    bool take = Checksum8(block.first(7)) == block[7];
    if (take && number == 0) {
        words_ = platform::GetLE<std::uint16_t>(&block[3]);
        lastWordBytes_ = block[5];
        take = words_ >= 2 && lastWordBytes_ >= 1 && lastWordBytes_ <= 4;
        nextBlock_ = take ? 1 : 0;
    } else if (take) {
        const bool repeated = number + 1 == nextBlock_;
        take = nextBlock_ > 0 && (number == nextBlock_ || repeated);
        if (take && !repeated && restartAtBlock_ > 0 && --restartAtBlock_ == 0)
            take = false;
        if (take) {
            const std::size_t count = number == words_ ? static_cast<std::size_t>(lastWordBytes_) : 4;
            storeLocked(kFamily0ImageAddress + 4 * (number - 1), block.subspan(3, count));
            if (!repeated && number == words_)
                ++completedWrites_;
            if (!repeated)
                nextBlock_ = number + 1;
        }
    }
    if (!take)
        nextBlock_ = 0;
    lock.unlock();
    device.answer(take ? report : AsReport(restart));
}

void EmulatedFamily0Remote::askRestartAtBlock(int n) {
    std::lock_guard lock(mutex_);
    restartAtBlock_ = n;
}

int EmulatedFamily0Remote::endOfReadCount() const {
    std::lock_guard lock(mutex_);
    return endOfReads_;
}

int EmulatedFamily0Remote::completedWrites() const {
    std::lock_guard lock(mutex_);
    return completedWrites_;
}

// ---- Family 1 ----------------------------------------------------------------

namespace {

// What the remote answers after taking the head and after the last data report;
// the host looks only at byte 1 of the first and only for the arrival of the second.
const TransferReport kHeadTaken{0, 0xAA, 0x09, 0x01, 0, 0, 0, 0, 0};
const TransferReport kDataTaken{0, 0xAA, 0x09, 0x02, 0, 0, 0, 0, 0};

} // namespace

EmulatedFamily1Remote::EmulatedFamily1Remote(int productNumber, std::uint16_t modelId, std::uint16_t serial)
    : headAddress_(Family1LayoutOf(productNumber).headAddress),
      dataAddress_(Family1LayoutOf(productNumber).dataAddress) {
    std::array<std::uint8_t, 16> head{};
    platform::PutLE<std::uint16_t>(&head[0], modelId);
    platform::PutLE<std::uint16_t>(&head[6], static_cast<std::uint16_t>(~modelId));
    platform::PutLE<std::uint16_t>(&head[8], serial);
    SetCheck16(head);
    storeLocked(headAddress_, head);
}

void EmulatedFamily1Remote::onReport(EmulatedHidDevice& device, const HidReport& report) {
    if (!IsWholeReport(report))
        return;
    const std::span<const std::uint8_t, 8> payload(report.data() + 1, 8);
    bool writing = false;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        if (state_ != State::Idle && now - lastReport_ > givenUpAfter_)
            state_ = State::Idle;
        lastReport_ = now;
        writing = state_ != State::Idle;
    }
    if (writing)
        onWriteReport(device, payload);
    else
        onIdleReport(device, payload);
}

void EmulatedFamily1Remote::onUnplugged(EmulatedHidDevice&) {
    std::lock_guard lock(mutex_);
    state_ = State::Idle;
}

// Between writes the remote answers reads and takes the start report of a write;
// it ignores everything else.
void EmulatedFamily1Remote::onIdleReport(EmulatedHidDevice& device,
                                         std::span<const std::uint8_t, 8> payload) {
    if (payload[0] == 0xAA && payload[1] == 0xF3 && payload[2] == 0xFF) {
        const auto address = platform::GetLE<std::uint16_t>(&payload[3]);
        HidReport answer{0};
        {
            std::lock_guard lock(mutex_);
            const std::vector<std::uint8_t> bytes = readLocked(address, 8);
            answer.insert(answer.end(), bytes.begin(), bytes.end());
        }
        device.answer(std::move(answer));
    } else if (payload[0] == 0xAA && payload[1] == 0x09) {
        std::lock_guard lock(mutex_);
        state_ = State::FirstHalfOfHead;
        newHead_.clear();
    }
}

// A write: the start report, the head in two halves (answered), then the image
// from its prefix on, 8 bytes a report. The prefix (AA AA, the head's data-block
// offset T, FF FF FF FF) tells how much follows: data-block bytes 0 to T - 1, and
// the first bytes of the head to fill the last report. Every report of a write
// is a part of it, whatever its bytes (data may well begin AA 09 or AA F3 FF),
// until the announced length has arrived; a write that goes quiet is given up.
// The remote stores the data as it comes and takes the new head, at its head
// address and at data-block offset T, only once the whole data arrived: a write
// that breaks off leaves the old head. A prefix of another form ends the write
// without an answer.
void EmulatedFamily1Remote::onWriteReport(EmulatedHidDevice& device,
                                          std::span<const std::uint8_t, 8> payload) {
    std::optional<TransferReport> answer;
    {
        std::lock_guard lock(mutex_);
        switch (state_) {
        case State::Idle:
            break;
        case State::FirstHalfOfHead:
        case State::SecondHalfOfHead:
            newHead_.insert(newHead_.end(), payload.begin(), payload.end());
            state_ = state_ == State::FirstHalfOfHead ? State::SecondHalfOfHead : State::Prefix;
            if (state_ == State::Prefix)
                answer = kHeadTaken;
            break;
        case State::Prefix:
            if (payload[0] == 0xAA && payload[1] == 0xAA &&
                std::all_of(payload.begin() + 4, payload.end(), [](std::uint8_t b) { return b == 0xFF; })) {
                headOffset_ = platform::GetLE<std::uint16_t>(&payload[2]);
                received_ = 8;
                state_ = State::Data;
            } else {
                state_ = State::Idle;
            }
            break;
        case State::Data: {
            const std::size_t offset = received_ - 8;
            const std::size_t count = std::min<std::size_t>(8, headOffset_ - offset);
            storeLocked(dataAddress_ + offset, payload.first(count));
            received_ += 8;
            break;
        }
        }
        if (state_ == State::Data && received_ >= 8 + headOffset_) {
            storeLocked(dataAddress_ + headOffset_, newHead_);
            storeLocked(headAddress_, newHead_);
            ++completedWrites_;
            state_ = State::Idle;
            answer = kDataTaken;
        }
    }
    if (answer)
        device.answer(AsReport(*answer));
}

std::vector<std::uint8_t> EmulatedFamily1Remote::head() const {
    return memory(headAddress_, 16);
}

std::uint16_t EmulatedFamily1Remote::headAddress() const {
    return headAddress_;
}

std::uint16_t EmulatedFamily1Remote::dataAddress() const {
    return dataAddress_;
}

int EmulatedFamily1Remote::completedWrites() const {
    std::lock_guard lock(mutex_);
    return completedWrites_;
}

void EmulatedFamily1Remote::setWriteGivenUpAfter(std::chrono::milliseconds quiet) {
    std::lock_guard lock(mutex_);
    givenUpAfter_ = quiet;
}
