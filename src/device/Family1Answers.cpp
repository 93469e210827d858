/*
 * Rules for when answers settle a family-1 block read. StaleSources remembers the last four
 * settled blocks and those still owed a late answer. WrittenMemory counts how many start addresses
 * hold each fully written 8-byte window. AnswerAgreement counts equal answers in a row against a
 * threshold drawn from both, with blocks compared as 64-bit keys.
 */
#include "device/Family1Answers.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes past the end of a short span stay zero; recent and owed count any span that is not 8 bytes
// long as a match.
std::uint64_t Key(std::span<const std::uint8_t> bytes) {
    std::uint64_t key = 0;
    std::memcpy(&key, bytes.data(), std::min(bytes.size(), sizeof key));
    return key;
}

bool AllAlike(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes.front(); });
}

} // namespace

// The fifth block settled overwrites the first slot of the ring.
void StaleSources::settled(const Family1Block& bytes, bool answersOwed) {
    recent_[next_] = Key(bytes);
    next_ = (next_ + 1) % kRecent;
    recentCount_ = std::min(recentCount_ + 1, kRecent);
    if (answersOwed)
        owed_.insert(Key(bytes));
}

bool StaleSources::recent(std::span<const std::uint8_t> bytes) const {
    const auto end = recent_.begin() + static_cast<std::ptrdiff_t>(recentCount_);
    return bytes.size() != sizeof(std::uint64_t) || std::find(recent_.begin(), end, Key(bytes)) != end;
}

bool StaleSources::owed(std::span<const std::uint8_t> bytes) const {
    return bytes.size() != sizeof(std::uint64_t) || owed_.contains(Key(bytes));
}

void StaleSources::clear() {
    recentCount_ = 0;
    next_ = 0;
    owed_.clear();
}

WrittenMemory::WrittenMemory(std::span<const Region> regions) : bytes_(kSize), written_(kSize) {
    for (const Region& region : regions)
        for (std::size_t i = 0; i < region.bytes.size(); ++i) {
            const std::size_t at = (region.address + i) % kSize;
            bytes_[at] = region.bytes[i];
            written_[at] = true;
        }
    std::size_t run = 0; // written bytes up to here
    // run counts written bytes in a row, so each window is counted once, at its last byte: bytes
    // written at 0x10 to 0x17 reach run 8 at 0x17 and count the window from 0x10. Windows never
    // wrap past 0xFFFF.
    for (std::size_t at = 0; at < kSize; ++at) {
        run = written_[at] ? run + 1 : 0;
        if (run >= 8)
            ++addresses_[Key(std::span(bytes_).subspan(at - 7, 8))];
    }
}

bool WrittenMemory::whole(std::size_t address) const {
    return address + 8 <= kSize &&
           std::all_of(written_.begin() + static_cast<std::ptrdiff_t>(address),
                       written_.begin() + static_cast<std::ptrdiff_t>(address + 8), [](bool w) { return w; });
}

bool WrittenMemory::elsewhere(std::uint16_t address) const {
    // A whole window was counted by the constructor, so at finds its key; from 0xFFF9 on, whole is
    // false and the result is true.
    return !whole(address) || addresses_.at(Key(std::span(bytes_).subspan(address, 8))) > 1;
}

AnswerAgreement AnswerAgreement::verifying(std::span<const std::uint8_t> written, bool writtenElsewhere,
                                           const StaleSources& stale) {
    AnswerAgreement agreement(stale, true);
    agreement.written_ = written;
    agreement.distinctive_ =
        written.size() == 8 && !AllAlike(written) && !writtenElsewhere && !stale.mayCarry(written);
    return agreement;
}

AnswerAgreement AnswerAgreement::reading(const StaleSources& stale, bool sumChecked) {
    AnswerAgreement agreement(stale, false);
    agreement.sumChecked_ = sumChecked;
    return agreement;
}

bool AnswerAgreement::add(const Family1Block& answer) {
    alike_ = answers_ > 0 && answer == last_ ? alike_ + 1 : 1;
    last_ = answer;
    ++answers_;
    return alike_ >= alikeNeeded();
}

int AnswerAgreement::alikeNeeded() const {
    if (verifying_) {
        const bool asWritten = std::equal(written_.begin(), written_.end(), last_.begin());
        // A distinctive first answer equal to the written bytes gives alike 1 against a need of 1
        // and settles. After a differing first answer, even a matching second needs 2.
        return answers_ == 1 && asWritten && distinctive_ ? 1 : 2;
    }
    const bool twiceWrongly = (AllAlike(last_) || stale_.recent(last_)) && !sumChecked_;
    return twiceWrongly || stale_.owed(last_) ? 3 : 2;
}
