#include "device/Family1Answers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

const Family1Block kWritten{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
const Family1Block kOther{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1};
const Family1Block kZeros{};
const Family1Block kUnrelated{1, 2, 3, 4, 5, 6, 7, 8};

enum class Read { Back, Unknown, UnderASum };

struct Case {
    const char* name;
    Read read;
    std::vector<std::uint8_t> written; // a read-back's written bytes
    // Blocks settled before, and whether an answer for one of them was owed.
    std::vector<std::pair<Family1Block, bool>> before;
    std::vector<Family1Block> answers;
    int settledAt; // answers taken when the block is settled; 0: not within the answers
};

std::vector<std::uint8_t> Bytes(const Family1Block& block) {
    return {block.begin(), block.end()};
}

// Four blocks settled before, none of them owed an answer.
std::vector<std::pair<Family1Block, bool>> FourOthers() {
    return {{kUnrelated, false}, {kOther, false}, {kZeros, false}, {kUnrelated, false}};
}

TEST(AnswerAgreement, SettlesABlockWhenNoWrongAnswerCouldPassForIt) {
    std::vector<std::pair<Family1Block, bool>> writtenThenFour = FourOthers();
    writtenThenFour.insert(writtenThenFour.begin(), {kWritten, false});
    std::vector<std::pair<Family1Block, bool>> owedThenFour = FourOthers();
    owedThenFour.insert(owedThenFour.begin(), {kWritten, true});
    const std::vector<Case> cases = {
        {"written bytes, first answer", Read::Back, Bytes(kWritten), {}, {kWritten}, 1},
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
                                        ? AnswerAgreement::verifying(c.written, stale)
                                        : AnswerAgreement::reading(stale, c.read == Read::UnderASum);
        int settledAt = 0;
        for (std::size_t i = 0; i < c.answers.size() && settledAt == 0; ++i)
            if (agreement.add(c.answers[i]))
                settledAt = static_cast<int>(i + 1);
        EXPECT_EQ(settledAt, c.settledAt);
    }
}

} // namespace
