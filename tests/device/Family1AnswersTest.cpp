/*
 * Tests two pieces of the family-1 answer logic. AnswerAgreement takes successive 8-byte answers
 * for one block and says after which one the block counts as settled. It is built either for a
 * read-back of written bytes or for a plain read, optionally under a sum, and uses a StaleSources
 * history of earlier settled blocks. WrittenMemory takes a list of written regions and tells
 * whether the 8 bytes at an address also lie at another address. Both tests are case tables.
 */
#include "device/Family1Answers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// kWritten and kOther differ only in their last byte. kZeros is a run of one byte value, and
// kUnrelated shares no position with kWritten.
const Family1Block kWritten{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
const Family1Block kOther{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1};
const Family1Block kZeros{};
const Family1Block kUnrelated{1, 2, 3, 4, 5, 6, 7, 8};

// Back builds a verifying agreement from written bytes. Unknown and UnderASum build a reading
// agreement, the latter with its sum flag set.
enum class Read { Back, Unknown, UnderASum };

struct Case {
    const char* name;
    Read read;
    std::vector<std::uint8_t> written; // a read-back's written bytes
    // Blocks settled before, and whether an answer for one of them was owed.
    std::vector<std::pair<Family1Block, bool>> before;
    std::vector<Family1Block> answers;
    // For example, 3 means the third answer was the first for which add returned true.
    int settledAt;                 // answers taken when the block is settled; 0: not within the answers
    bool writtenElsewhere = false; // a read-back's write put its bytes at another address too
};

std::vector<std::uint8_t> Bytes(const Family1Block& block) {
    return {block.begin(), block.end()};
}

// Four blocks settled before, none of them owed an answer.
std::vector<std::pair<Family1Block, bool>> FourOthers() {
    // After kWritten is inserted in front, it lies five blocks back in the history.
    return {{kUnrelated, false}, {kOther, false}, {kZeros, false}, {kUnrelated, false}};
}

TEST(AnswerAgreement, SettlesABlockWhenNoWrongAnswerCouldPassForIt) {
    // The same history twice: once with no answer owed for kWritten, once with one owed.
    std::vector<std::pair<Family1Block, bool>> writtenThenFour = FourOthers();
    writtenThenFour.insert(writtenThenFour.begin(), {kWritten, false});
    std::vector<std::pair<Family1Block, bool>> owedThenFour = FourOthers();
    owedThenFour.insert(owedThenFour.begin(), {kWritten, true});
    // Expected results include the following. Matching written bytes settle on the first answer,
    // but need a second when the previous block held the same bytes. The same bytes five blocks
    // back no longer delay settling unless an answer was owed for them. Answers that keep changing
    // never settle (0).
    const std::vector<Case> cases = {
        {"written bytes, first answer", Read::Back, Bytes(kWritten), {}, {kWritten}, 1},
        {"written bytes, also written at another address",
         Read::Back,
         Bytes(kWritten),
         {},
         {kWritten, kWritten},
         2,
         true},
        {"also written elsewhere, then a difference",
         Read::Back,
         Bytes(kWritten),
         {},
         {kWritten, kOther, kOther},
         3,
         true},
        {"written bytes after another answer",
         Read::Back,
         Bytes(kWritten),
         {},
         {kOther, kWritten, kWritten},
         3},
        {"a difference", Read::Back, Bytes(kWritten), {}, {kOther, kOther}, 2},
        {"answers that keep changing", Read::Back, Bytes(kWritten), {}, {kOther, kUnrelated, kOther}, 0},
        {"a run of one byte value", Read::Back, Bytes(kZeros), {}, {kZeros, kZeros}, 2},
        {"the bytes of the block before",
         Read::Back,
         Bytes(kWritten),
         {{kWritten, false}},
         {kWritten, kWritten},
         2},
        {"bytes read five blocks before", Read::Back, Bytes(kWritten), writtenThenFour, {kWritten}, 1},
        {"bytes of a block with an answer owed, long before",
         Read::Back,
         Bytes(kWritten),
         owedThenFour,
         {kWritten, kWritten},
         2},
        {"the written end of a region", Read::Back, {0x12, 0x34, 0x56}, {}, {kWritten, kWritten}, 2},
        {"read: two alike", Read::Unknown, {}, {}, {kWritten, kWritten}, 2},
        {"read: two alike after another", Read::Unknown, {}, {}, {kOther, kWritten, kWritten}, 3},
        {"read: a run of one byte value", Read::Unknown, {}, {}, {kZeros, kZeros, kZeros}, 3},
        {"read: a run under a sum", Read::UnderASum, {}, {}, {kZeros, kZeros}, 2},
        {"read: the bytes of the block before",
         Read::Unknown,
         {},
         {{kWritten, false}},
         {kWritten, kWritten, kWritten},
         3},
        {"read: the bytes of the block before, under a sum",
         Read::UnderASum,
         {},
         {{kWritten, false}},
         {kWritten, kWritten},
         2},
        {"read: bytes an owed answer may carry, under a sum",
         Read::UnderASum,
         {},
         owedThenFour,
         {kWritten, kWritten, kWritten},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaleSources stale;
        for (const auto& [bytes, owed] : c.before)
            stale.settled(bytes, owed);
        AnswerAgreement agreement = c.read == Read::Back
                                        ? AnswerAgreement::verifying(c.written, c.writtenElsewhere, stale)
                                        : AnswerAgreement::reading(stale, c.read == Read::UnderASum);
        int settledAt = 0;
        // Stops at the first add that returns true; settledAt stays 0 if none does.
        for (std::size_t i = 0; i < c.answers.size() && settledAt == 0; ++i)
            if (agreement.add(c.answers[i]))
                settledAt = static_cast<int>(i + 1);
        EXPECT_EQ(settledAt, c.settledAt);
    }
}

// Bytes whose runs of 8 repeat nowhere within 256: first, first + 7, ...
std::vector<std::uint8_t> Distinct(std::size_t length, std::uint8_t first = 1) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + 7 * i);
    return bytes;
}

std::vector<std::uint8_t> Part(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t length) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + length)};
}

// `bytes` with its 8 bytes from `from` copied to `to`.
std::vector<std::uint8_t> Copied(std::vector<std::uint8_t> bytes, std::size_t from, std::size_t to) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), 8,
                bytes.begin() + static_cast<std::ptrdiff_t>(to));
    return bytes;
}

TEST(WrittenMemory, TellsWhichBytesAWriteLeavesAtMoreThanOneAddress) {
    struct Region {
        std::uint16_t address;
        std::vector<std::uint8_t> bytes;
    };
    struct Case {
        const char* name;
        std::vector<Region> regions;
        std::uint16_t address;
        bool elsewhere;
    };
    // Written at 0x328 and at 0 in one case, and twice at 0x28 in another. Only the first counts
    // as two places.
    const std::vector<std::uint8_t> head = Distinct(16, 0x80);
    const std::vector<Case> cases = {
        {"distinct bytes", {{0x300, Distinct(64)}}, 0x308, false},
        {"the same bytes in an earlier block", {{0x300, Copied(Distinct(64), 8, 48)}}, 0x330, true},
        {"the same bytes in a later block", {{0x300, Copied(Distinct(64), 8, 48)}}, 0x308, true},
        {"the same bytes at an address between blocks", {{0x300, Copied(Distinct(64), 8, 21)}}, 0x308, true},
        {"bytes that repeat within themselves", {{0, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}}}, 0, true},
        {"the head at both its places", {{0x300, Distinct(40)}, {0x328, head}, {0, head}}, 0x328, true},
        {"the head twice at one place", {{0, Distinct(0x28)}, {0x28, head}, {0x28, head}}, 0x28, false},
        {"the same bytes cut off by unwritten memory",
         {{0, Distinct(16)}, {0x100, Part(Distinct(16), 0, 7)}},
         0,
         false},
        {"regions that meet", {{0, Distinct(4)}, {4, Part(Distinct(8), 4, 4)}, {0x50, Distinct(8)}}, 0, true},
        {"fewer than 8 bytes written", {{0x300, Distinct(20)}}, 0x310, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WrittenMemory::Region> regions;
        for (const Region& region : c.regions)
            regions.push_back({region.address, region.bytes});
        EXPECT_EQ(WrittenMemory(regions).elsewhere(c.address), c.elsewhere);
    }
}

} // namespace
