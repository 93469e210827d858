#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A family-1 answer carries the 8 memory bytes and nothing else: no address, no
// sum. A late or doubled answer to an earlier request, an answer with a byte
// changed on the way, or the answer to a request whose address changed on the
// way all look like the answer asked for. These are the rules by which a block
// read decides, answer by answer, that it holds the block's bytes: it asks again
// only where a wrong answer could pass for the right one.

using Family1Block = std::array<std::uint8_t, 8>;

// The bytes a stale answer may carry: those of the last few blocks read (an
// answer doubled on the way comes right after its original), and those of every
// block one of whose requests went unanswered (its answer may still come,
// however late).
class StaleSources {
public:
    static constexpr std::size_t kRecent = 4;

    // A block's bytes were settled; `answersOwed`: some request for it went unanswered.
    void settled(const Family1Block& bytes, bool answersOwed);
    // The bytes of one of the last few blocks.
    bool recent(std::span<const std::uint8_t> bytes) const;
    // The bytes of a block an answer is owed for.
    bool owed(std::span<const std::uint8_t> bytes) const;
    bool mayCarry(std::span<const std::uint8_t> bytes) const { return recent(bytes) || owed(bytes); }
    void clear();

private:
    std::array<std::uint64_t, kRecent> recent_{};
    std::size_t recentCount_ = 0;
    std::size_t next_ = 0;
    std::unordered_set<std::uint64_t> owed_;
};

// The memory a family-1 write sets, as the image says: where a request whose
// address changed on the way may land and bring bytes that were written there.
// Tells which 8 bytes are written at more than one address, counting the 8
// bytes from every address, not only those of the blocks a read-back asks
// for: a changed address need not be a multiple of 8.
class WrittenMemory {
public:
    struct Region {
        std::uint16_t address;
        std::span<const std::uint8_t> bytes;
    };
    explicit WrittenMemory(std::span<const Region> regions);

    // Whether the 8 bytes written from `address` on are written at another
    // address too; true also when not all 8 of them are written (then nothing
    // tells what another address holds).
    bool elsewhere(std::uint16_t address) const;

private:
    static constexpr std::size_t kSize = 0x10000;
    bool whole(std::size_t address) const;

    std::vector<std::uint8_t> bytes_;
    std::vector<bool> written_;
    // How many addresses the 8 bytes of each value are written at.
    std::unordered_map<std::uint64_t, int> addresses_;
};

// When the answers to one block read settle its bytes.
//
// Read-back of written bytes: one answer is enough when it is the first, it
// equals the written bytes, and nothing else could have brought them: they are
// not all alike (erased or cleared memory holds such runs in many places, where a
// request whose address changed may land), the write put them at no other
// address (where such a request may land as well, while the block asked for
// holds a byte changed on the way) and no stale answer may carry them. A wrong
// block then passes only with an answer changed on the way into exactly the
// written bytes, which no number of agreeing answers rules out either.
// Otherwise, for repeated content and as soon as an answer differed, two answers
// in a row must agree; what they agree on is the block, the written bytes or a
// difference.
//
// Read of unknown memory: two answers in a row must agree, and three when they
// agree on bytes that could come wrongly twice: bytes all alike (two requests
// whose address changed on the way may both land in a run) or those of a block
// just read (two doubled answers), unless the block lies under a sum the read
// checks, which such a mistake would fail; and bytes that a late answer still
// owed may carry.
class AnswerAgreement {
public:
    // `written` holds the bytes written there (8, or fewer at the end of a
    // region); `writtenElsewhere`: the write put the same bytes at another address.
    static AnswerAgreement verifying(std::span<const std::uint8_t> written, bool writtenElsewhere,
                                     const StaleSources& stale);
    static AnswerAgreement reading(const StaleSources& stale, bool sumChecked);

    // Takes the next answer; true when the block's bytes are settled (the answer).
    bool add(const Family1Block& answer);
    bool verifies() const { return verifying_; }
    // How many requests go out before the first answer is read: two for
    // read-back bytes that one answer cannot settle, so that the second request
    // travels while the first is answered (the remote answers requests in
    // turn); else one.
    int firstRequests() const { return verifying_ && !distinctive_ ? 2 : 1; }

private:
    AnswerAgreement(const StaleSources& stale, bool verifying) : stale_(stale), verifying_(verifying) {}
    int alikeNeeded() const;

    const StaleSources& stale_;
    const bool verifying_;
    std::span<const std::uint8_t> written_;
    bool distinctive_ = false;
    bool sumChecked_ = false;
    Family1Block last_{};
    int answers_ = 0;
    int alike_ = 0;
};
