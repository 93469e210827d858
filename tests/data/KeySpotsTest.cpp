/*
 * Checks how PictureKeySpots numbers a model's keys for its picture: each spot holds a 1-based id,
 * the key's place in the list and its role. The result depends on visibility, page assignment, the
 * split value, the model id and the page. It also checks that KeyListOfModel copies a model's key
 * records in order.
 */
#include "data/KeySpots.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t kAll = kPageAssignAllPages;
constexpr std::uint8_t kMacro = kPageAssignMacro;

// Only visibility and page assignment matter here; number, code and name stay zero or empty.
ModelKeyEntry Key(bool visible, std::uint8_t pageAssign) {
    return {0, 0, "", visible, pageAssign};
}

using R = KeySpotRole;

} // namespace

TEST(KeySpots, NumberKeysTheWayTheKeyTableListsThem) {
    struct Case {
        const char* what;
        std::vector<ModelKeyEntry> keys;
        int split;
        std::int32_t modelId;
        int page;
        std::vector<KeySpot> expected;
    };
    // Each case gives the keys, split, model id and page. The expected spots read as {id, place in
    // the list, role}; for example, the first case numbers keys 0 and 2 as ids 1 and 2, skipping
    // the hidden key 1.
    const std::vector<Case> cases = {
        {"visible keys count from 1, hidden ones are skipped",
         {Key(true, kAll), Key(false, kAll), Key(true, kAll)},
         0,
         1,
         0,
         {{1, 0, R::Shown}, {2, 2, R::Shown}}},
        {"macro keys follow the visible count, wherever they stand",
         {Key(true, kAll), Key(false, kMacro), Key(true, kAll), Key(false, kMacro)},
         0,
         1,
         0,
         {{1, 0, R::Shown}, {2, 2, R::Shown}, {3, 1, R::Macro}, {4, 3, R::Macro}}},
        {"with macro keys a hidden linked key gets no id",
         {Key(true, kAll), Key(false, 7), Key(false, kMacro)},
         0,
         1,
         0,
         {{1, 0, R::Shown}, {2, 2, R::Macro}}},
        {"without macro keys, linked keys follow the visible count",
         {Key(true, kAll), Key(true, 5), Key(false, 9)},
         0,
         1,
         0,
         {{1, 0, R::Shown}, {2, 1, R::Shown}, {3, 1, R::Linked}, {4, 2, R::Linked}}},
        {"linked keys get no id while no key is hidden",
         {Key(true, kAll), Key(true, 5)},
         0,
         1,
         0,
         {{1, 0, R::Shown}, {2, 1, R::Shown}}},
        {"model 0x0A12 numbers linked keys from the last visible key",
         {Key(true, kAll), Key(true, kAll), Key(false, 3)},
         0,
         0x0A12,
         0,
         {{1, 0, R::Shown}, {2, 1, R::Shown}, {2, 2, R::Linked}}},
        {"pages other than 0 count only keys of every page",
         {Key(true, 4), Key(true, kAll), Key(true, kAll)},
         0,
         1,
         1,
         {{1, 1, R::Shown}, {2, 2, R::Shown}}},
        {"split models number every key by its place",
         {Key(true, kAll), Key(false, kAll), Key(true, kAll)},
         2,
         1,
         1,
         {{1, 0, R::Split}, {2, 1, R::Split}, {3, 2, R::Split}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureKeySpots(c.keys, c.split, c.modelId, c.page), c.expected) << c.what;
}

TEST(KeySpots, KeyListOfAModelKeepsRecordOrderAndVisibility) {
    RemoteModel model;
    // The fourth record field is the inverse of Visible: POWER with false comes out visible, and
    // M1 with true comes out hidden.
    model.Keys = {{"POWER", 1, 1, false, kAll}, {"M1", 2, 102, true, kMacro}};
    const auto list = KeyListOfModel(model);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].Visible);
    EXPECT_FALSE(list[1].Visible);
    EXPECT_EQ(list[1].Name, "M1");
    EXPECT_EQ(list[1].KeyNumber, 102);
    EXPECT_EQ(list[1].PageAssign, kMacro);
}
