/*
 * Tests the Pronto hex layer: text and raw bytes are parsed into signed burst durations (marks
 * positive, spaces negative) plus a carrier, repeat parts are expanded, and whole codes become a
 * protocol index and key values. Short forms (word 0 of 5000, 5001, 6000 or 900A) map straight to
 * a protocol found by its id, while raw codes (word 0 of 0000 or 0100) are decoded against the
 * formats loaded in the global ProtocolTable. Each test installs its own table through
 * ScopedProtocolTable before any call that reads ProtocolTable, and results are compared by
 * protocol id through PidOf.
 */
#include "userdata/ProntoCode.h"

#include "data/Identify.h"
#include "data/ProtocolLibrary.h"
#include "support/DecodingFixtures.h"
#include "support/FakeMessageService.h"
#include "support/FixtureFormats.h"
#include "support/ProntoText.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

using ::testing::ElementsAre;
using testsupport::ProntoOf;
using testsupport::ScopedProtocolTable;

namespace {

// Forwards to the fixture that builds a pulse-distance format; the leader is text of signed
// durations such as "9000,-4500".
FormatTree WithLeader(const char* pid, const char* leader) {
    return testsupport::PulseDistanceFormat(pid, leader);
}

// A negative index means no format was chosen and yields "none"; any other index must lie inside
// the current ProtocolTable, since it is used unchecked.
std::string PidOf(int formatIndex) {
    if (formatIndex < 0)
        return "none";
    return ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree->RootRecord()->ProtocolId();
}

// Each duration is multiplied and truncated toward zero, so spaces stay negative and, for example,
// 4210 at 0.8 becomes 3368.
DurationList Scaled(const DurationList& wave, double factor) {
    DurationList out;
    for (const std::int32_t d : wave)
        out.push_back(static_cast<std::int32_t>(d * factor));
    return out;
}

// With one pair only, the trailing space is dropped, so "0010 0020" gives just the 421 us mark, as
// 4210.
TEST(ProntoTextToDurations, RawCodesGiveTheirBurstsInTenthsOfAMicrosecond) {
    // F = 006D: a unit of 26.295814 us, a carrier of 38029 Hz; bursts 0010 and
    // 0020 last 421 and 841 us, 0030 and 0040 1262 and 1683 us.
    const struct {
        const char* what;
        const char* text;
        // 0 when word 0 is 0100, the unmodulated form, even though word 1 still sets the unit
        // length.
        std::int32_t carrier;
        DurationList durations;
    } cases[] = {
        {"once part only, its final space dropped", "0000 006D 0001 0000 0010 0020", 38029, {4210}},
        {"two once pairs", "0000 006D 0002 0000 0010 0020 0030 0040", 38029, {4210, -8410, 12620}},
        {"repeat part only, once", "0000 006D 0000 0002 0010 0020 0030 0040", 38029, {4210, -8410, 12620}},
        {"once part then repeat part",
         "0000 006D 0001 0001 0010 0020 0030 0040",
         38029,
         {4210, -8410, 12620}},
        {"short words count as padded", "0000 6D 1 0 10 20", 38029, {4210}},
        {"blanks around the code", "  0000 006d 0001 0000 0010 0020\r\n", 38029, {4210}},
        {"unmodulated", "0100 006D 0001 0000 0010 0020", 0, {4210}},
        {"words beyond the counts are ignored", "0000 006D 0001 0000 0010 0020 0030", 38029, {4210}},
        // F = 0073: a unit of 27.743 us, 36045 Hz; 0022 lasts 943.3 us.
        {"36 kHz", "0000 0073 0001 0000 0022 0022", 36045, {9430}},
    };
    // The outputs start with junk values, so each case shows that a success replaces them rather
    // than appending to them.
    for (const auto& c : cases) {
        DurationList durations{1, 2};
        std::int32_t carrier = -5;
        ASSERT_TRUE(ProntoTextToDurations(c.text, durations, carrier)) << c.what;
        EXPECT_EQ(durations, c.durations) << c.what;
        EXPECT_EQ(carrier, c.carrier) << c.what;
    }
}

// Every case must return false, whether the fault is in the word syntax, the counts, the burst
// lengths or word 0's form.
TEST(ProntoTextToDurations, MalformedCodesAreRefused) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"five-digit word", "0000 006D 0001 0000 00010 0020"},
        {"two blanks between words", "0000 006D  0001 0000 0010 0020"},
        {"not hexadecimal", "0000 006D 0001 0000 00G0 0020"},
        {"frequency word 0", "0000 0000 0001 0000 0010 0020"},
        {"no burst pair", "0000 006D 0000 0000 0010 0020"},
        {"fewer words than the counts ask for", "0000 006D 0002 0000 0010 0020"},
        {"counts at their largest", "0000 006D FFFF FFFF 0010 0020"},
        {"fewer than six words", "0000 006D 0001 0000 0010"},
        {"a burst too long for a duration", "0000 FFFF 0001 0000 FFFF FFFF"},
        {"a short form", "5000 0073 0000 0001 0005 000C"},
        {"another form", "0101 006D 0001 0000 0010 0020"},
        {"empty", ""},
        {"word 0 too short", "000"},
        {"word 0 of one digit", "0 006D 0001 0000 0010 0020"},
        {"word 0 too long", "00000 006D 0001 0000 0010 0020"},
    };
    // The one-element list before each call shows that a refusal leaves the durations empty.
    for (const auto& c : cases) {
        DurationList durations{1};
        std::int32_t carrier = 7;
        EXPECT_FALSE(ProntoTextToDurations(c.text, durations, carrier)) << c.what;
        EXPECT_TRUE(durations.empty()) << c.what;
    }
}

// Raw bytes hold big-endian 16-bit words, so 0 and 0x6D are word 006D.
TEST(ProntoRawToDurations, BoundsOfTheOnceAndRepeatParts) {
    // 0000 006D, N1 = 2, N2 = 1, bursts 1 to 6.
    const std::vector<std::uint8_t> bytes{0, 0, 0, 0x6D, 0, 2, 0, 1, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    ProntoBursts bursts;
    ASSERT_TRUE(ProntoRawToDurations(bytes, bursts));
    // Stored bursts are whole microseconds: burst 2 is 2 x 26.296 = 52.6 us, rounded to 53.
    EXPECT_THAT(bursts.Durations, ElementsAre(26, -53, 79, -105, 131, -158));
    EXPECT_EQ(bursts.OnceEnd, 5u);
    EXPECT_EQ(bursts.RepeatEnd, 6u);
    EXPECT_EQ(bursts.CarrierHz, 38029);

    DurationList expanded;
    // The expanded list is in tenths, ten times the stored bursts: the four once durations, the
    // repeat pair three times, then the final space of the last copy is dropped, giving 4 + 6 - 1
    // = 9 entries.
    ExpandProntoRepeat(bursts, expanded, 3);
    EXPECT_THAT(expanded, ElementsAre(260, -530, 790, -1050, 1310, -1580, 1310, -1580, 1310))
        << "once part, three repeat parts, the final space dropped";
    // With no repeats, only the once part remains and its final space, -1050, is dropped too.
    ExpandProntoRepeat(bursts, expanded, 0);
    EXPECT_THAT(expanded, ElementsAre(260, -530, 790));

    // Bounds beyond the list read nothing outside it.
    ProntoBursts odd{{100, -200}, 9, 20, 0};
    // With both bounds past the two stored durations, only the mark survives, scaled to 1000.
    ExpandProntoRepeat(odd, expanded, 2);
    EXPECT_THAT(expanded, ElementsAre(1000));

    // 19 bytes leave the last word incomplete; 11 bytes stop inside the header's burst data, so
    // both are refused.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(ProntoRawToDurations(cut, bursts)) << "one byte short of the last burst";
    EXPECT_FALSE(ProntoRawToDurations(std::span(bytes).first(11), bursts));
}

// Only the low byte of each data word counts for 5000 (0xAB0C gives 12), while 900A splits each
// word into its high and low bytes, 04FB giving 4 and 0xFB.
TEST(ProntoToKeyCode, ShortFormsGiveTheirProtocolAndValues) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const struct {
        const char* text;
        bool ok;
        const char* pid;
        KeyValues values;
    } cases[] = {
        {"5000 0073 0000 0001 0005 000C", true, "PID0045", {2, 5, 12}},
        {"5000 0073 0000 0001 5 C", true, "PID0045", {2, 5, 12}},
        {"5000 0073 0000 0001 0105 AB0C", true, "PID0045", {2, 5, 12}},
        {"5001 0073 0000 0002 0005 0001 000C 0000", true, "PID0047", {2, 5, 1, 12}},
        {"6000 0073 0000 0002 0007 000C", true, "PID0176", {1, 0, 7, 12}},
        {"900A 006D 0000 0001 04FB 08F7", true, "PID0295", {4, 0xFB, 8, 0xF7}},
        {"900a 006d 0000 0001 4fb 8f7", true, "PID0295", {4, 0xFB, 8, 0xF7}},
        {"5000 0073 0000 0001 0005", false, "none", {}},
        {"5000 0073 0000 0001 0005 000C 0000", false, "none", {}},
        {"5001 0073 0000 0002 0005 0001 000C", false, "none", {}},
        {"6000 0073 0000 0002 0007 000C 0000 0000", false, "none", {}},
        {"5000 0073 0000 0001 0005 00XC", false, "none", {}},
        {"5000 0073 0000 0001 0005 1000C", false, "none", {}},
        {"5000 0073 0000 0001  0005 000C", false, "none", {}},
        {"7000 0073 0000 0001 0005 000C", false, "none", {}},
        {"50X0 0073 0000 0001 0005 000C", false, "none", {}},
        {"", false, "none", {}},
    };
    // A stale index of 3 and a value in slot 7 are planted, so each case shows that both are
    // reset, to -1 and empty values on failure and to exactly the expected values on success.
    for (const auto& c : cases) {
        ProntoKeyCode code;
        code.FormatIndex = 3;
        code.Values[7] = 9;
        EXPECT_EQ(ProntoToKeyCode(c.text, code), c.ok) << c.text;
        EXPECT_EQ(PidOf(code.FormatIndex), c.pid) << c.text;
        EXPECT_EQ(code.Values, c.values) << c.text;
    }
}

// The short form picks its protocol by id alone: a pulse-distance format named PID0045 is accepted
// for 5000, while 900A fails because PID0295 is absent.
TEST(ProntoToKeyCode, ShortFormWithoutItsProtocolInTheTable) {
    ScopedProtocolTable table({WithLeader("PID0045", "9000,-4500")});
    ProntoKeyCode code;
    EXPECT_FALSE(ProntoToKeyCode("900A 006D 0000 0001 04FB 08F7", code));
    EXPECT_EQ(code.FormatIndex, -1);
    EXPECT_TRUE(ProntoToKeyCode("5000 0073 0000 0001 0005 000C", code));
    EXPECT_EQ(code.FormatIndex, 0);
}

// A raw code decodes up the passes: a signal a fifth longer than its format
// only at the wider tolerances of the second pass.
TEST(ProntoToKeyCode, RawCodeIsFoundOnTheFirstPassThatDecodesIt) {
    ScopedProtocolTable table({WithLeader("PID0001", "9000,-4500")});
    // Signals are encoded from the table's only format, so a successful decode must give index 0.
    const DurationList learned = decodingtest::EncodeLearned(*ProtocolTable[0].Tree, {0x5C});
    const struct {
        const char* what;
        double factor;
        int firstPass; // -1: none
    } cases[] = {
        {"as sent", 1.0, 0},      {"10 % longer", 1.1, 0},  {"20 % longer", 1.2, 1},
        {"20 % shorter", 0.8, 1}, {"30 % longer", 1.3, -1},
    };
    for (const auto& c : cases) {
        const std::string text = ProntoOf(Scaled(learned, c.factor), 38000);
        DurationList durations;
        std::int32_t carrier = 0;
        ASSERT_TRUE(ProntoTextToDurations(text, durations, carrier)) << c.what;
        int found = -1;
        // Passes are tried in ProntoLadder order and the first one with any identification is
        // kept.
        for (int pass = 0; pass < static_cast<int>(std::size(ProntoLadder)) && found < 0; ++pass) {
            std::vector<Identification> results;
            DecodeAtStep(durations, carrier, ProntoLadder[pass], results);
            if (!results.empty())
                found = pass;
        }
        EXPECT_EQ(found, c.firstPass) << c.what;

        ProntoKeyCode code;
        // A raw code is accepted even when no pass decodes it; then the index is -1 and the first
        // value stays 0, as the 30 % case checks.
        ASSERT_TRUE(ProntoToKeyCode(text, code)) << c.what << ": a well-formed raw code";
        EXPECT_EQ(code.FormatIndex, c.firstPass < 0 ? -1 : 0) << c.what;
        EXPECT_EQ(code.Values[0], c.firstPass < 0 ? 0 : 0x5C) << c.what;
    }
}

TEST(ProntoToKeyCode, FormatThatFailsDoesNotHideTheOthers) {
    // The second format's check field computes a value beyond 32 bits.
    FormatTree failing = testsupport::FailingFormulaFormat("PID0002");
    ScopedProtocolTable table({WithLeader("PID0001", "9000,-4500"), std::move(failing)});
    // The fake service records shown messages, so an empty record proves the failing format raised
    // none.
    testsupport::FakeMessageService messages;
    const DurationList learned = decodingtest::EncodeLearned(*ProtocolTable[0].Tree, {0x21});
    ProntoKeyCode code;
    ASSERT_TRUE(ProntoToKeyCode(ProntoOf(learned, 38000), code));
    EXPECT_EQ(PidOf(code.FormatIndex), "PID0001");
    EXPECT_EQ(code.Values[0], 0x21);
    EXPECT_TRUE(messages.shown.empty());
}

// The three RC5 formats decode one another's signalCount; the carrier and the
// half-bit length tell them apart.
TEST(ProntoToKeyCode, Rc5FamilyMemberByCarrierAndHalfBit) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const struct {
        const char* sender;
        std::int32_t carrier;
        const char* expected;
    } cases[] = {
        {"PID0045", 38000, "PID0045"}, {"PID0043", 36000, "PID0043"}, {"PID0045", 36000, "PID0043"},
        {"PID0043", 38000, "PID0045"}, {"PID0044", 36000, "PID0044"}, {"PID0044", 38000, "PID0044"},
    };
    for (const auto& c : cases) {
        // The sender's format is looked up by id, and its index is used unchecked, so each sender
        // must exist in the library.
        FormatTree& view = *ProtocolTable[static_cast<std::size_t>(FindFormatByPid(c.sender))].Tree;
        // All three senders encode the same values, and the decoded values must match whichever
        // member is chosen.
        const DurationList learned = decodingtest::EncodeLearned(view, {3, 5, 12});
        ProntoKeyCode code;
        ASSERT_TRUE(ProntoToKeyCode(ProntoOf(learned, c.carrier), code)) << c.sender;
        EXPECT_EQ(PidOf(code.FormatIndex), c.expected) << c.sender << " at " << c.carrier;
        EXPECT_EQ(code.Values, (KeyValues{3, 5, 12})) << c.sender;
    }
}

using Identified = std::tuple<std::string, KeyValues>;

// A Pronto code made from a learned signal, its durations rounded to carrier
// cycles, names the protocol and values that identify the learned signal; of
// look-alike formats that all decode it (NEC and its kin), one of them.
TEST(ProntoToKeyCode, LearnedSignalOfEveryLibraryFormatKeepsItsIdentity) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    // Every library format and each of its examples is encoded in three learned variants and sent
    // through Pronto text.
    const auto& library = decodingtest::DefaultLibrarySource();
    std::set<std::string> checkedFormats;
    int signalCount = 0;
    int uniqueCount = 0;
    for (std::size_t i = 0; i < library.Formats.size(); ++i) {
        FormatTree view = library.Formats[i].Tree;
        const std::string pid = view.RootRecord()->ProtocolId();
        const auto carrier = static_cast<std::int32_t>(view.RootRecord()->CarrierHz());
        for (const auto& example : library.Examples[i]) {
            for (const DurationList& learned :
                 {decodingtest::EncodeLearned(view, example.Values, 1),
                  decodingtest::EncodeLearned(view, example.Values, 2),
                  decodingtest::EncodeFirstFramesLearned(view, example.Values)}) {
                // Variants that encode to nothing, or that DecodeDurations cannot identify
                // straight from the durations, are skipped, since the Pronto path cannot be held
                // to more.
                if (learned.empty())
                    continue;
                std::vector<Identification> results;
                DecodeDurations(learned, carrier, results);
                if (results.empty())
                    continue;
                // All protocol-and-values pairs found from the unrounded durations; the Pronto
                // result must equal one of them.
                std::set<Identified> identities;
                for (const Identification& r : results)
                    identities.insert({r.ProtocolId, KeyValuesOfResult(r)});

                const std::string text = ProntoOf(learned, carrier);
                ProntoKeyCode code;
                ASSERT_TRUE(ProntoToKeyCode(text, code)) << pid << ": " << text;
                const Identified pronto{PidOf(code.FormatIndex), code.Values};
                EXPECT_TRUE(identities.contains(pronto))
                    << pid << " (" << decodingtest::ValuesText(example.Values) << ") came back as "
                    << std::get<0>(pronto) << ": " << text;
                ++signalCount;
                // Counts signals with exactly one identity that the Pronto path also produced.
                uniqueCount += identities.size() == 1 && identities.contains(pronto);
                checkedFormats.insert(pid);
            }
        }
    }
    // Every library format must have contributed at least one checked signal, and the minimum
    // counts guard against most signals being skipped.
    EXPECT_EQ(checkedFormats.size(), library.Formats.size());
    EXPECT_GE(signalCount, 70);
    EXPECT_GE(uniqueCount, 60);
}

} // namespace
