// The result filter of the code searches on small key blocks and user
// database entries: which keys are established, how a factory block and a user
// database entry are searched for the key, and how codes are compared.
#include "SearchFixtures.h"

#include "app/search/PictureKeys.h"
#include "app/search/SearchKeyTable.h"
#include "app/support/FakeSearchRecords.h"
#include "data/KeyNames.h"
#include "platform/TextCodec.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

namespace {

using namespace app;
using namespace searchtest;

constexpr int kPower = 0; // positions in the search key table
constexpr int kMute = 3;
constexpr std::int64_t k2Pow32 = std::int64_t{1} << 32;

std::vector<bool> Matches(const std::vector<SearchCandidate>& candidates) {
    std::vector<bool> matches;
    for (const SearchCandidate& candidate : candidates)
        matches.push_back(candidate.Match);
    return matches;
}

std::vector<SearchCandidate> FactoryCandidates(std::initializer_list<std::int32_t> codes) {
    std::vector<SearchCandidate> candidates;
    for (const std::int32_t code : codes)
        candidates.push_back({1, code, false});
    return candidates;
}

std::vector<SearchCandidate> EntryCandidates(std::initializer_list<std::int32_t> entries) {
    std::vector<SearchCandidate> candidates;
    for (const std::int32_t entry : entries)
        candidates.push_back({entry, entry + 100, false});
    return candidates;
}

// Puts the given layouts in place of the program's key-name layouts.
class ScopedKeyNameLayouts {
public:
    explicit ScopedKeyNameLayouts(std::vector<KeyNameLayout> layouts) : saved_(std::move(KeyNameLayouts)) {
        KeyNameLayouts = std::move(layouts);
    }
    ~ScopedKeyNameLayouts() { KeyNameLayouts = std::move(saved_); }

private:
    std::vector<KeyNameLayout> saved_;
};

// A layout that names key number `keyNumber`.
KeyNameLayout LayoutNaming(int keyNumber, const QString& name) {
    KeyNameLayout layout{"TV", std::vector<std::string>(kLayoutKeyNames)};
    layout.KeyNames[static_cast<std::size_t>(keyNumber)] = platform::ToCp936(name);
    return layout;
}

class ResultFilterTest : public ::testing::Test {
protected:
    testsupport::ScopedProtocolTable table_{TwoFormats()};
    KeyAreaModel keys_ = SearchKeys();

    std::vector<EstablishedKey> established(bool useCheckedList = false) const {
        return EstablishedKeys(keys_, useCheckedList, ProtocolTable);
    }
};

TEST_F(ResultFilterTest, WithNoKeyEstablishedEveryCandidateStaysAndNoRecordIsRead) {
    // A ticked key without a code, and one whose format is not in the table,
    // are not established: nothing reads a format for them.
    Mark(keys_, kPower, Code(-1, {5, 6}));
    Mark(keys_, kMute, Code(7, {1, 2}));
    ASSERT_TRUE(established().empty());

    apptest::FakeSearchRecords records;
    for (const CandidateSource source : {CandidateSource::Factory, CandidateSource::MyDatabase}) {
        std::vector<SearchCandidate> candidates = FactoryCandidates({10, 11, -5});
        FilterResults(candidates, source, established(), records);
        EXPECT_EQ(Matches(candidates), std::vector<bool>(3, true));
    }
    EXPECT_EQ(records.keyGroupReads + records.myDatabaseReads, 0);
}

TEST_F(ResultFilterTest, AMarkedKeyWithoutACodeIsSkippedWhileTheOthersFilter) {
    Mark(keys_, kPower, Code(0, {5, 6}));
    Mark(keys_, kMute, Code(-1, {1, 2}));
    apptest::FakeSearchRecords records(
        KeyDatabase({Block("10", {Item("PID0001", 0, {5, 6})}), Block("11", {Item("PID0001", 0, {5, 7})})}),
        {});
    std::vector<SearchCandidate> candidates = FactoryCandidates({10, 11});
    FilterResults(candidates, CandidateSource::Factory, established(), records);
    EXPECT_EQ(Matches(candidates), (std::vector<bool>{true, false}));
    EXPECT_EQ(records.keyGroupReads, 1);
}

TEST_F(ResultFilterTest, AFactoryCandidateIsComparedThroughTheKeyNumberOfTheKey) {
    Mark(keys_, kPower, Code(0, {5, 6})); // POWER is key number 0
    apptest::FakeSearchRecords records(
        KeyDatabase({
            Block("10", {Item("PID0001", 0, {5, 6, 99})}), // a third value is not compared
            Block("11", {Item("PID0001", 0, {5, 7})}),     // another value
            Block("12", {Item("PID0001", 24, {5, 6})}),    // the code on OK, not on POWER
            Block("13", {Item("pid0001", 0, {5, 6})}),     // the protocol id in other case
            Block("14", {Item("PID0002", 0, {5, 6})}),     // another protocol
            Block("15", {Item("PID9999", 0, {1}), Item("PID0001", 0, {5, 6})}), // the first key 0 decides
            Block("16", {Item("PID0001", 9, {1}), Item("PID0001", 0, {5, 6})}), // key 0 behind another key
        }),
        {});
    std::vector<SearchCandidate> candidates = FactoryCandidates({10, 11, 12, 13, 14, 15, 16, 17});
    FilterResults(candidates, CandidateSource::Factory, established(), records);
    EXPECT_EQ(Matches(candidates), (std::vector<bool>{true, false, false, false, false, false, true, false}));
}

TEST_F(ResultFilterTest, EveryEstablishedKeyMustMatch) {
    Mark(keys_, kPower, Code(0, {5, 6}));
    Mark(keys_, kMute, Code(1, {1, 2, 3}));
    apptest::FakeSearchRecords records(
        KeyDatabase({Block("10", {Item("PID0001", 0, {5, 6}), Item("PID0002", 9, {1, 2, 3})}),
                     Block("11", {Item("PID0001", 0, {5, 6}), Item("PID0002", 9, {1, 2, 4})}),
                     Block("12", {Item("PID0001", 0, {5, 6})})}),
        {});
    std::vector<SearchCandidate> candidates = FactoryCandidates({10, 11, 12});
    FilterResults(candidates, CandidateSource::Factory, established(), records);
    EXPECT_EQ(Matches(candidates), (std::vector<bool>{true, false, false}));
}

TEST_F(ResultFilterTest, AUserDatabaseKeyIsFoundByItsNameThenByTheKeyNameLayouts) {
    const std::string layoutName = platform::ToCp936(QStringLiteral("电源"));
    const ScopedKeyNameLayouts layouts({LayoutNaming(0, QStringLiteral("电源"))});
    Mark(keys_, kPower, Code(0, {5, 6}));
    apptest::FakeSearchRecords records(
        {}, {
                Entry({Record("Vol+", "PID0001", {5, 6}),
                       Record("Power", "PID0001", {5, 6})}), // the name, any case
                Entry({Record(layoutName.c_str(), "PID0001", {5, 7}), Record("power", "PID0001", {5, 6})}),
                Entry({Record("KEY0", "PID0001", {5, 6}), Record(layoutName.c_str(), "PID0001", {5, 6})}),
                Entry({Record("POWER", "PID0001", {5, 6 + k2Pow32})}), // 2^32 and more is no 32-bit value
                Entry({Record("POWER ", "PID0001", {5, 6})}),          // another name
                Entry({Record("POWER", "PID0001", {5, 7}),
                       Record("POWER", "PID0001", {5, 6})}), // the first decides
            });
    std::vector<SearchCandidate> candidates = EntryCandidates({0, 1, 2, 3, 4, 5, 6, -1});
    FilterResults(candidates, CandidateSource::MyDatabase, established(), records);
    EXPECT_EQ(Matches(candidates), (std::vector<bool>{true, true, true, false, false, false, false, false}));
    EXPECT_EQ(records.myDatabaseReads, 1);
}

TEST_F(ResultFilterTest, WithoutAnEntryNoUserDatabaseCandidateMatches) {
    Mark(keys_, kPower, Code(0, {5, 6}));
    apptest::FakeSearchRecords records; // a file that could not be read gives no entries
    std::vector<SearchCandidate> candidates = EntryCandidates({0, 1});
    FilterResults(candidates, CandidateSource::MyDatabase, established(), records);
    EXPECT_EQ(Matches(candidates), (std::vector<bool>{false, false}));
}

TEST_F(ResultFilterTest, StoredValuesAreComparedWithTheCodeAsUnsigned32BitNumbers) {
    const auto key = EstablishKey(QStringLiteral("POWER"), 0, 0, Code(0, {-1, 6, 7}).Values, ProtocolTable);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ValueCount, 2);
    const struct {
        const char* what;
        MyDatabaseKey record;
        bool same;
    } cases[] = {
        {"the same", Record("POWER", "PID0001", {0xFFFFFFFF, 6}), true},
        {"a third value differs", Record("POWER", "PID0001", {0xFFFFFFFF, 6, 8}), true},
        {"-1 stored in 64 bits", Record("POWER", "PID0001", {-1, 6}), false},
        {"2^32 above the value", Record("POWER", "PID0001", {0xFFFFFFFF, 6 + k2Pow32}), false},
        {"2^32 alone against 0", Record("POWER", "PID0001", {0xFFFFFFFF, k2Pow32}), false},
        {"protocol id in other case", Record("POWER", "pid0001", {0xFFFFFFFF, 6}), false},
        {"protocol id with a blank", Record("POWER", "PID0001 ", {0xFFFFFFFF, 6}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareMyDataCode(c.record, *key), c.same) << c.what;
}

TEST_F(ResultFilterTest, TheTransmittingSearchComparesItsListOfConfirmedKeys) {
    // Ticks alone establish nothing when the confirmed list is compared.
    Mark(keys_, kPower, Code(0, {5, 6}));
    EXPECT_TRUE(established(true).empty());
    keys_.SetActive(kMute);
    keys_.SetKeyCode(kMute, Code(1, {1, 2, 3}));
    keys_.AddActiveToChecked();
    keys_.SetKeyCode(kMute, Code(1, {9, 9, 9})); // the list keeps the code it was confirmed with
    const std::vector<EstablishedKey> confirmed = established(true);
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0].KeyValue, 9);
    EXPECT_EQ(confirmed[0].Pid, "PID0002");
    EXPECT_EQ(confirmed[0].Values[0], 1);
}

} // namespace
