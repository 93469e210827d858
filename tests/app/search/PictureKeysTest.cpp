// A candidate's codes on the search picture, the result list and its texts,
// and what the search base does with them.
#include "SearchFixtures.h"

#include "app/search/PictureKeys.h"
#include "app/search/SearchBaseLogic.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSearchRecords.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

namespace {

using namespace app;
using namespace searchtest;

// Positions on the search picture, as laid out by the search key table; position 3 takes the items
// with key number 9, as the first test's MUTE expectation shows.
constexpr int kPower = 0;
constexpr int kAv = 2;
constexpr int kMute = 3;

class PictureKeysTest : public ::testing::Test {
protected:
    // Installs the two-format protocol table for each test's lifetime: format 0 is PID0001 with
    // two parameters, format 1 is PID0002 with three.
    testsupport::ScopedProtocolTable table_{TwoFormats()};
    // A fresh picture per test, with every key lacking both code and tick.
    KeyAreaModel keys_ = SearchKeys();
};

TEST_F(PictureKeysTest, AFactoryCodeGivesEachKeyItsFirstItemWithAKnownProtocol) {
    // Block "30" is the only block, so loading code 30 finds it and loading code 31 finds nothing.
    const KeyGroupIndex groups(BuildKeysDbImage(KeyDatabase(
        {Block("30", {Item("PID9999", 0, {1}),             // no such format: passed over
                      Item(" PID0001", 0, {5, 6, 7}),      // blanks trimmed; every value kept
                      Item("PID0001", 0, {8, 8}),          // a later item of the same key
                      Item("pid0002", 9, {1, 2, 3})})}))); // the format found without regard to case
    // A code on AV and a tick on MUTE beforehand show that loading clears codes it does not set
    // but leaves ticks alone.
    keys_.SetKeyCode(kAv, Code(0, {4, 4}));
    keys_.SetKeyChecked(kMute, true);
    LoadLibraryCodeKeys(keys_, groups, 30);
    KeyCode power = Code(0, {5, 6, 7});
    // Code() sets ValueCount to the three listed values, while the loaded key takes the format's
    // count of 2, so the expectation is lowered to match.
    power.ValueCount = 2; // the format's parameter count
    EXPECT_EQ(keys_.GetKeyCode(kPower), power);
    EXPECT_EQ(keys_.GetKeyCode(kMute), Code(1, {1, 2, 3}));
    EXPECT_FALSE(keys_.GetKeyCode(kAv).HasCode()); // every other key is cleared
    EXPECT_TRUE(keys_.KeyChecked(kMute));          // and ticks stay

    // No block has the code text "31", so the load leaves every key without a code.
    LoadLibraryCodeKeys(keys_, groups, 31);
    for (int i = 0; i < keys_.KeyCount(); ++i)
        EXPECT_FALSE(keys_.GetKeyCode(i).HasCode()) << i;
}

TEST_F(PictureKeysTest, AUserDatabaseEntryGivesTheLowerHalvesOfItsValues) {
    // The POWER record's second value is 6 + 2^32, whose lower 32 bits are 6; MUTE names PID7777,
    // which the table lacks, so MUTE gets no code.
    const MyDatabaseItems items = {Entry(
        {Record("Power", "PID0001", {5, 6 + (std::int64_t{1} << 32)}), Record("MUTE", "PID7777", {1})})};
    // Returns the entry it laid on the keys, or nullptr when the index does not name one.
    const MyDatabaseEntry* laid = LoadMyDatabaseCodeKeys(keys_, items, 0);
    ASSERT_EQ(laid, &items[0]);
    EXPECT_EQ(keys_.GetKeyCode(kPower), Code(0, {5, 6}));
    EXPECT_FALSE(keys_.GetKeyCode(kMute).HasCode());

    // Index 1 is past the single entry and -1 is before it; both give nullptr, and the last call
    // also clears POWER.
    EXPECT_EQ(LoadMyDatabaseCodeKeys(keys_, items, 1), nullptr);
    EXPECT_EQ(LoadMyDatabaseCodeKeys(keys_, items, -1), nullptr);
    EXPECT_FALSE(keys_.GetKeyCode(kPower).HasCode());
}

TEST(CandidateList, ListsTheMatchesWithTheTextsOfTheirSource) {
    CandidateList list;
    // Stored 5500 is displayed as 0012: at least four digits.
    list.SetCandidates(CandidateSource::Factory, {{12, 5500, true}, {3, 0, false}, {3, 8, true}});
    // Setting candidates alone builds no rows; ListMatches does.
    EXPECT_EQ(list.RowCount(), 0);
    list.ListMatches();
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.RowText(0), QStringLiteral("90012"));
    EXPECT_EQ(list.RowText(1), QStringLiteral("38080"));
    // Row 1 holds the third candidate (index 2), because the unmatched second one was skipped; a
    // row past the end maps to -1.
    EXPECT_EQ(list.CandidateOfRow(1), 2);
    EXPECT_EQ(list.CandidateOfRow(2), -1);
    EXPECT_EQ(list.RowText(-1), QString());
    // Listing selects the first row.
    EXPECT_EQ(list.SelectedRow(), 0);
    // The stored codes of the listed rows, in row order.
    EXPECT_EQ(list.ListedCodes(), (std::vector<std::int32_t>{5500, 8}));

    list.SetCandidates(CandidateSource::MyDatabase, {{4, 77, true}});
    list.ListMatches();
    EXPECT_EQ(list.RowText(0), QStringLiteral("M77"));
    // Row 1 does not exist in a one-row list, so the selection becomes -1 rather than staying on
    // row 0.
    list.SelectRow(1);
    EXPECT_EQ(list.SelectedRow(), -1);

    // With no matching candidate the list is empty and nothing can be selected.
    list.SetCandidates(CandidateSource::MyDatabase, {{4, 77, false}});
    list.ListMatches();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.SelectedRow(), -1);
}

// Counts how often the logic asks for the candidates to be shown.
class FakeView : public SearchBaseView {
public:
    void showCandidates() override { ++shown; }
    int shown = 0;
};

// Records every source and code list handed back, so the test can check both the count and the
// contents.
class FakeScope : public SearchScopePort {
public:
    void applySearchScope(CandidateSource source, const std::vector<std::int32_t>& codes) override {
        calls.push_back({source, codes});
    }
    std::vector<std::pair<CandidateSource, std::vector<std::int32_t>>> calls;
};

class SearchBaseLogicTest : public PictureKeysTest {
protected:
    apptest::FakeTexts texts_;
    apptest::FakeWaitBox waitBox_;
    // Factory codes 10 and 11 differ only in POWER's second value (6 against 7); the one user
    // database entry carries POWER (5, 7).
    apptest::FakeSearchRecords records_{
        KeyDatabase({Block("10", {Item("PID0001", 0, {5, 6})}), Block("11", {Item("PID0001", 0, {5, 7})})}),
        {Entry({Record("POWER", "PID0001", {5, 7})})}};
    FakeView view_;
    FakeScope scope_;
    SearchBaseLogic logic_{{texts_, waitBox_, records_}, view_};

    // Established keys come from the ticks, not from the confirmed list, and are filtered against
    // the fixture's two-format table.
    void refresh() { logic_.refreshList(EstablishedKeys(keys_, false, ProtocolTable)); }
};

TEST_F(SearchBaseLogicTest, TheListShowsTheCandidatesThatPassTheFilterBehindTheWaitBox) {
    logic_.setScopePort(&scope_);
    logic_.setCandidates(CandidateSource::Factory, {{1, 10, false}, {1, 11, false}, {1, 12, false}});
    EXPECT_FALSE(logic_.canApplyScope());
    // No key is established, so all three candidates pass; the wait box is shown with text 15 and
    // hidden again, giving two events.
    refresh();
    EXPECT_EQ(logic_.list().RowCount(), 3);
    EXPECT_EQ(view_.shown, 1);
    ASSERT_EQ(waitBox_.events.size(), 2u);
    EXPECT_EQ(waitBox_.events[0].text, apptest::FakeTexts::DefaultText(15));
    EXPECT_FALSE(waitBox_.visible);

    // POWER takes code 10's (5, 6) and is ticked; 11 has (5, 7) and 12 has no block, so only 10
    // stays.
    LoadLibraryCodeKeys(keys_, records_.keyGroups(), 10);
    keys_.SetKeyChecked(kPower, true);
    refresh();
    EXPECT_EQ(logic_.list().RowCount(), 1);
    ASSERT_TRUE(logic_.canApplyScope());
    // Hands back the source and exactly the listed codes.
    logic_.applyScope();
    ASSERT_EQ(scope_.calls.size(), 1u);
    EXPECT_EQ(scope_.calls[0].first, CandidateSource::Factory);
    EXPECT_EQ(scope_.calls[0].second, std::vector<std::int32_t>{10});

    // The user database's entry has another POWER code: nothing to hand back.
    logic_.setCandidates(CandidateSource::MyDatabase, {{0, 1, true}});
    // With no rows, applyScope adds no call; the user database was read once, by this refresh.
    refresh();
    EXPECT_EQ(logic_.list().RowCount(), 0);
    EXPECT_FALSE(logic_.canApplyScope());
    logic_.applyScope();
    EXPECT_EQ(scope_.calls.size(), 1u);
    EXPECT_EQ(records_.myDatabaseReads, 1);
}

} // namespace
